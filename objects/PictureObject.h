#pragma once
// Pictures of a screen: screen objects whose look comes entirely from their bound items (images
// as picture elements, captions as text items) in pages. PictureObject is the plain picture;
// ImageObject adds the caption of a page and is the base of the value and input pictures.
// Their common member runs the helper also while the picture is hidden and then lets the texts
// of the shown page read their sources again. GUI thread only.

#include "objects/ObjectAction.h"
#include "objects/ObjectHeader.h"
#include "objects/ScreenItemInterface.h"
#include "objects/ScreenObjectCommonTagRef.h"
#include "platform/kit/CGUIObject.h"

#include <cstdint>
#include <memory>
#include <string>

class CGUICompositeObject;
class PictureObject;

// The common member of pictures: the picture gets the tag changes, the helper runs, screen
// activation and the edit value of a keyboard.
class PictureObjectMember final : public ScreenObjectCommonTagRef {
public:
    PictureObjectMember(PictureObject& picture, TagBinderAbs* tagBinder, DisplayableValue* holder, bool touchable,
                  bool longClickMode, bool doubleClickMode);

    void Refresh(DataModel::DataAbs* changed) override;
    void RunHelperIfVisible(intptr_t a, intptr_t b) override;
    void OnScreenActivating() override;
    void ShowEditValue(DisplayableValue* value) override;
    void EndShowEditValue() override;
    bool HasDirectEntry() const override;

    // The tag-reference member's own reaction, for the picture.
    void RefreshAsTagRef(DataModel::DataAbs* changed) { ScreenObjectCommonTagRef::Refresh(changed); }

private:
    PictureObject& m_picture;
};

class PictureObject : public ScreenItemInterface, public CGUIObject {
public:
    // Touch mode from the header; the picture's own tag (may be null) is taken over.
    PictureObject(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ObjectHeader& header,
                  DisplayableValue* tagRefHolder = nullptr);

    bool GetHeaderFlag() const override { return m_common.GetHeaderFlag(); }
    uint16_t GetTypeId() const override { return m_common.GetTypeId(); }
    int32_t GetObjectId() const override { return m_common.GetObjectId(); }
    bool DrawDecorations() override;
    bool DoDraw() override;

    PictureObjectMember& Common() { return m_common; }
    const PictureObjectMember& Common() const { return m_common; }

    // Press and release follow the finger; set by the reader after construction.
    void SetMomentary(bool on) { m_momentary = on; }
    bool IsMomentary() const { return m_momentary; }

    // The action a release of the picture runs; a click on a touchable picture runs it once.
    void SetReleaseAction(std::unique_ptr<ObjectAction> action) { m_releaseAction = std::move(action); }
    ObjectAction* GetReleaseAction() const { return m_releaseAction.get(); }
    bool DoClick(int32_t x, int32_t y) override;

    // Hooks of the common member.
    virtual void OnRefresh(DataModel::DataAbs* changed) { m_common.RefreshAsTagRef(changed); }
    virtual void OnScreenActivating() {}
    virtual void ShowEditValue(DisplayableValue*) {}
    virtual void EndShowEditValue() {}
    virtual bool HasDirectEntry() const { return false; }

private:
    PictureObjectMember m_common;
    std::unique_ptr<ObjectAction> m_releaseAction;
    bool m_momentary = false;
};

class ImageObject : public PictureObject {
public:
    using PictureObject::PictureObject;

    // The last item of the page takes the text (when it is a text item); the picture is redrawn.
    virtual void SetPageText(uint32_t page, const std::string& text);

    // The object's keyboard is a system keyboard that enters the value directly.
    void SetSystemKeyboard(bool on) { m_systemKeyboard = on; }
    bool IsSystemKeyboard() const { return m_systemKeyboard; }
    bool HasDirectEntry() const override { return m_systemKeyboard; }

private:
    bool m_systemKeyboard = false;
};
