#pragma once
// Screen object type 7: a box that shows one text through a text holder, inside a plain frame
// painter that draws no background. Read from screen files, and built directly by the help screen
// and the gauges' scale labels. All text behaviour (sources, font, colours, alignment, margins,
// blinking) is the holder's. GUI thread only.

#include "objects/core/ScreenItemInterface.h"
#include "objects/core/ScreenObjectCommon.h"
#include "objects/style/ObjectCanvas.h"
#include "objects/text/TextStyle.h"
#include "platform/kit/CGUIObject.h"

#include <memory>
#include <string>

class FrameStylePainter;
class TextHolder;
struct ControlDefaults;

class StaticTextBox final : public ScreenItemInterface, public CGUIObject {
public:
    // The box at `area` (16.16), to be added to its parent by the caller.
    static std::unique_ptr<StaticTextBox> StaticTextBoxFromRecord(TagBinderAbs* container, const CGUIRect& area,
                                                                  const TextStyle& style,
                                                                  const ControlDefaults& controlStyle);
    // The box made under its kit parent at the position and size (16.16).
    StaticTextBox(CGUICompositeObject* parent, TagBinderAbs* container, const TextStyle& style, int32_t x, int32_t y,
                  int32_t width, int32_t height, const ControlDefaults& controlStyle);
    ~StaticTextBox() override;
    StaticTextBox(const StaticTextBox&) = delete;
    StaticTextBox& operator=(const StaticTextBox&) = delete;

    bool GetHeaderFlag() const override { return m_common.GetHeaderFlag(); }
    uint16_t GetTypeId() const override { return m_common.GetTypeId(); }
    int32_t GetObjectId() const override { return m_common.GetObjectId(); }
    // Nothing for a box of no width or height, or when the screen says not to draw.
    bool DoDraw() override;

    void SetText(const std::string& text);
    // Makes the holder's text object now instead of at the first draw.
    void CreateTextPart();

    ScreenObjectCommon& Common() { return m_common; }
    TextHolder& Holder() { return *m_holder; }

private:
    // The common member whose screen events refresh the holder's text.
    class BoxCommon final : public ScreenObjectCommon {
    public:
        BoxCommon(StaticTextBox& box, TagBinderAbs* binder) : ScreenObjectCommon(&box, binder, false, false, false), m_box(box) {}
        void RunHelperIfVisible(intptr_t, intptr_t) override;
        void OnScreenActivating() override { RunHelperIfVisible(0, 0); }

    private:
        StaticTextBox& m_box;
    };

    StaticTextBox(CGUICompositeObject* parent, TagBinderAbs* container, const CGUIRect& area, const TextStyle& style,
                  const ControlDefaults& controlStyle);
    void CreateParts(const ControlDefaults& controlStyle);

    BoxCommon m_common;
    TextStyle m_style;
    std::unique_ptr<FrameStylePainter> m_frame;
    std::unique_ptr<TextHolder> m_holder;
};
