#pragma once
// Pictures of a screen: screen objects whose look comes entirely from their bound items (images
// as picture elements, captions as text items) in pages. PictureObject is the plain picture;
// ImageObject adds the caption of a page and is the base of the value and input pictures.
// Their common member runs the helper also while the picture is hidden and then lets the texts
// of the shown page read their sources again. GUI thread only.

#include "objects/actions/ClickableObjectBase.h"
#include "objects/core/ObjectHeader.h"
#include "objects/core/ScreenObjectCommonTagRef.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CGUICompositeObject;
class ConfigAbs;
class ObjectAction;
class PictureImagesAbs;
class PictureObject;
class ImageObject;
class TagValue;

// The common member of pictures: the picture gets the tag changes, the helper runs, screen
// activation and the edit value of a keyboard.
class PictureObjectMember final : public ScreenObjectCommonTagRef {
public:
    PictureObjectMember(PictureObject* picture, CGUIObject* owner, TagBinderAbs* tagBinder, DisplayableValue* holder,
                        bool touchable, bool longClickMode, bool doubleClickMode);

    void Refresh(DataModel::DataAbs* changed) override;
    void RunHelperIfVisible(intptr_t a, intptr_t b) override;
    void OnScreenActivating() override;
    void ShowEditValue(DisplayableValue* value) override;
    void EndShowEditValue() override;
    bool HasDirectEntry() const override;

    // The tag-reference member's own reaction, for the picture.
    void RefreshAsTagRef(DataModel::DataAbs* changed) { ScreenObjectCommonTagRef::Refresh(changed); }

private:
    // Set while the picture is built; called only once it stands.
    PictureObject* m_picture;
};

// A clickable object: press and release actions come from the record. While the finger moves
// on a held picture, the picture looks pressed only while the finger is inside it; a momentary
// picture also runs its press and release with the finger, and is released when it is hidden or
// disabled while pressed.
class PictureObject : public ClickableObjectBase {
public:
    // Touch mode from the header; the picture's own tag (may be null) is taken over. The frame
    // painter is the creator's.
    PictureObject(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ObjectHeader& header,
                  DisplayableValue* tagRefHolder = nullptr);
    ~PictureObject() override;

    // A picture button the runtime makes in code: the first project image, or with a second image
    // and a state value the second while the value is not 0 (one page per image); `stretch`
    // scales the image to the area, else it keeps its natural size. The press and release actions
    // are the caller's. A second image of kNoImage makes a one-image picture that follows no value.
    static constexpr uint16_t kNoImage = 0xFFFF;
    struct ImageButton {
        uint16_t firstImage = 0;
        uint16_t secondImage = kNoImage;
        TagValue* state = nullptr;
        bool stretch = false;
        uint32_t background = 0xFFC0C0C0;
    };
    // Made under `parent`, which owns it.
    static PictureObject* LoadImages(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ObjectHeader& header,
                                     int32_t objectId, const ImageButton& button, PictureImagesAbs& images,
                                     ConfigAbs* configuration);
    // A picture with a caption the runtime makes in code (not editable); the font is the font
    // registry's for the key and size. Made under `parent`, which owns it.
    struct Caption {
        std::string text;
        uint32_t fontKey = 0xFFFFFFFFu;
        uint16_t fontSize = 12;
        uint32_t textColour = 0xFF000000u;
        uint32_t background = 0xFFFFFFFFu;
    };
    static ImageObject* PictureObjectWithText(CGUICompositeObject* parent, TagBinderAbs* tagBinder,
                                              const ObjectHeader& header, int32_t objectId, const Caption& caption);

    // Called when the picture goes, for a service that keeps it (a container's navigation button).
    void SetLeaveNotice(std::function<void()> notice) { m_leaveNotice = std::move(notice); }

    PictureObjectMember& Common() { return *m_member; }
    const PictureObjectMember& Common() const { return *m_member; }

    // Press and release follow the finger; set by the reader after construction.
    void SetMomentary(bool on) { m_momentary = on; }
    bool IsMomentary() const { return m_momentary; }

    // The finger moved on the held picture (absolute position and movement, 16.16).
    bool DoDrag(int32_t dx, int32_t dy, int32_t x, int32_t y) override { return OnTouch(dx, dy, x, y); }
    bool OnTouch(int32_t dx, int32_t dy, int32_t x, int32_t y);
    void SetInvisible(bool invisible) override;
    void SetDisabled(bool disabled) override;
    void DoNotification(bool value) override;
    // Releases the pressed picture (button-up at (-1, -1)) and makes the kit forget the press.
    void CancelPress();

    // Hooks of the common member.
    virtual void OnRefresh(DataModel::DataAbs* changed) { m_member->RefreshAsTagRef(changed); }
    virtual void OnScreenActivating() {}
    virtual void ShowEditValue(DisplayableValue*) {}
    virtual void EndShowEditValue() {}
    virtual bool HasDirectEntry() const { return false; }

protected:
    // Without a header (no frame painter), for pictures the runtime places itself.
    PictureObject(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const CGUIRect& rect, bool autoRepeat,
                  bool touchIgnored);

private:
    TagRefMemberMaker MemberMaker();
    void CancelPressIfMomentary();
    void DragParent(int32_t dx, int32_t dy);

    PictureObjectMember* m_member = nullptr;
    std::function<void()> m_leaveNotice;
    bool m_momentary = false;
};

// The bit-state picture: a screen shown again (from the cache, its tags not followed while it
// was away) shows the page of its bit as it is now.
class PictureObjectSingle final : public PictureObject {
public:
    using PictureObject::PictureObject;
    void OnScreenActivating() override { Common().RunHelperIfVisible(0, 0); }
};

// A picture the screen manager lays over a screen, with no record behind it: it covers its
// rectangle, draws what its bound items draw (nothing without any) and runs its touch action when
// a touch on it completes.
class PictureObjectToggle final : public PictureObject {
public:
    PictureObjectToggle(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const CGUIRect& rect,
                        std::unique_ptr<ObjectAction> touchAction);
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
