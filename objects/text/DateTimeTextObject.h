#pragma once
// Screen object type 1011: the panel's date and time as text, formatted by a pattern of the
// project. Its text is the last text item of page 0; its helper formats the clock into it. While
// its screen is active the object is one of the clock's displays, and every change of the clock
// runs the helper again; the object also leaves the clock when it is destroyed, so that a clock
// change never reaches a deleted object. Takes no touches. GUI thread only.

#include "objects/core/ObjectAction.h"
#include "objects/core/ObjectHeader.h"
#include "objects/core/ScreenItemInterface.h"
#include "objects/core/ScreenObjectCommonTagRef.h"
#include "objects/style/ObjectCanvas.h"
#include "platform/kit/CGUIObject.h"
#include "utility/DateTimeClockModel.h"

#include <memory>
#include <string>

struct ControlDefaults;

class DateTimeTextObject final : public ScreenItemInterface, public CGUIObject {
public:
    // clock: the clock the object follows while its screen is active; may be null.
    DateTimeTextObject(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ObjectHeader& header,
                       const ControlDefaults& controlStyle, KTN::Utility::DateTimeClockModel* clock);
    ~DateTimeTextObject() override;
    DateTimeTextObject(const DateTimeTextObject&) = delete;
    DateTimeTextObject& operator=(const DateTimeTextObject&) = delete;

    bool GetHeaderFlag() const override { return m_common.GetHeaderFlag(); }
    uint16_t GetTypeId() const override { return m_common.GetTypeId(); }
    int32_t GetObjectId() const override { return m_common.GetObjectId(); }
    bool DrawDecorations() override;
    bool DoDraw() override;

    // The last item of the page shows the text; the object is repainted only when it changed.
    void SetText(uint32_t page, const std::string& text);

    ScreenObjectCommonTagRef& Common() { return m_common; }

private:
    class ClockCommon final : public ScreenObjectCommonTagRef, public KTN::Utility::ClockDisplayAbs {
    public:
        ClockCommon(CGUIObject* owner, TagBinderAbs* binder, KTN::Utility::DateTimeClockModel* clock);
        ~ClockCommon() override;
        ClockCommon(const ClockCommon&) = delete;
        ClockCommon& operator=(const ClockCommon&) = delete;

        void OnScreenActivating() override;
        void OnScreenDeactivated() override;
        void RefreshClock() override { CallHelper(); }

    private:
        KTN::Utility::DateTimeClockModel* m_clock;
    };

    ClockCommon m_common;
};

// Formats the clock by the pattern into the object's text, unless the object or the container
// that binds its tags is Invisible. Runs once when made.
class DateTimeTextHelper final : public ObjectAction {
public:
    // clock null: the device's time at each run.
    DateTimeTextHelper(DateTimeTextObject& object, std::string pattern, const KTN::Utility::DateTime* clock);

    bool Execute(intptr_t a, intptr_t b) override;

private:
    DateTimeTextObject& m_object;
    std::string m_pattern;
    const KTN::Utility::DateTime* m_clock;
};
