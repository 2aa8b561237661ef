#pragma once
// The screen object of a picture record of its own (type 8): it owns one picture element, an
// image player when its style marks an animation, else an animated picture. With its touch flag
// set the picture pans under a dragging finger, zooms at a zoom gesture or under two pinching
// fingers, glides on after a flick and toggles its zoom at a double click; without it, touches
// pass to the objects below. GUI thread only.

#include "objects/core/DraggableObjectBase.h"
#include "objects/core/ObjectHeader.h"
#include "objects/core/ScreenItemInterface.h"
#include "objects/core/ScreenObjectCommon.h"
#include "objects/pictures/PictureStyle.h"
#include "platform/kit/CGUIObject.h"

#include <cstdint>
#include <memory>
#include <string>

class CGUICompositeObject;
class DisplayableValue;
class ConfigAbs;
class FrameStylePainter;
class PictureElement;
class PictureImagesAbs;
class PictureMemoryAbs;
class ProjectRoot;
struct ControlDefaults;

class AnimatedPictureObject final : public ScreenItemInterface, public DraggableObjectBase {
public:
    // Bit 0 of the record's first flag byte.
    static constexpr uint8_t kTouchFlag = 0x01;

    AnimatedPictureObject(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ObjectHeader& header,
                          uint8_t recordFlags);
    ~AnimatedPictureObject() override;

    // Makes the frame painter (style type 2) and the element from the style.
    void Build(const PictureStyle& style, const ControlDefaults& frameStyle, PictureImagesAbs& images,
               ConfigAbs* context);
    // The project root keeps the picture's temporary image file and its image across screens.
    void SetProjectRoot(ProjectRoot* root) { m_root = root; }

    // Shows an image file: it is checked, copied to the picture's temporary image file and shown
    // from there. False (with a message when the copy fails) when it cannot be shown.
    bool SetImageFile(const std::string& path, PictureMemoryAbs& memory);
    // The shown file image stays across screen changes.
    void SetKeepFileImage(bool on) { m_keepFileImage = on; }
    // The folder of the picture selection list; the name chosen there is shown from it.
    void SetFolder(const std::string& folder);
    // Made on first use, emptied and returned for the file selection list, which writes the chosen
    // name into it.
    DisplayableValue& GetFileNameValue();
    bool IsFileImageActive() const { return m_fileImageActive; }

    bool GetHeaderFlag() const override { return m_common.GetHeaderFlag(); }
    uint16_t GetTypeId() const override { return m_common.GetTypeId(); }
    int32_t GetObjectId() const override { return m_common.GetObjectId(); }
    bool DoDraw() override;

    bool DoClick(int32_t x, int32_t y) override;
    bool OnButtonUp(int32_t x, int32_t y) override;
    bool OnButtonDown(int32_t x, int32_t y) override;
    bool OnDoubleClick(int32_t x, int32_t y) override;
    bool DoDrag(int32_t dx, int32_t dy, int32_t absX, int32_t absY) override;
    bool DoZoom(int32_t x, int32_t y, int32_t factor) override;

    // A flick reported by the touch gestures: direction 1 up, 2 right, 3 down, 4 left, speed in
    // 16.16. The picture glides on, every frame step, slowing down until it stops.
    bool StartFling(int32_t direction, int32_t speed);
    void DoAnimate() override;
    int32_t FlingSpeed() const { return m_flingSpeed; }

    ScreenObjectCommon& Common() { return m_common; }
    PictureElement* Element() const { return m_element.get(); }
    bool IsTouchable() const { return m_touch; }
    // While two fingers pinch, a drag does not pan.
    bool IsGestureLocked() const { return m_gestureLock; }

protected:
    void OnPinch(int32_t x, int32_t y, int32_t factor, int32_t dx, int32_t dy) override;
    void OnGestureEnd() override { m_gestureLock = false; }
    void OnGestureFlick(int32_t x, int32_t y, int32_t direction, int32_t speed) override;

private:
    // The member lets the element go of its images when the screen lets go of its pictures, and
    // passes geometry changes on. (The element observes its own run tag.)
    class Member final : public ScreenObjectCommon {
    public:
        Member(AnimatedPictureObject& picture, TagBinderAbs* tagBinder);
        void NotifyItemsA() override;
        void NotifyItemsB() override;
        void OnGeometryChanged() override;
        void Refresh(DataModel::DataAbs* changed) override;

    private:
        AnimatedPictureObject& m_picture;
    };

    void OnFileNameChosen();

    Member m_common;
    std::unique_ptr<FrameStylePainter> m_frame;
    std::unique_ptr<PictureElement> m_element;
    // Where the element's images come from (set with the element).
    PictureImagesAbs* m_images = nullptr;
    ProjectRoot* m_root = nullptr;
    int32_t m_objectId;
    int32_t m_fileImage = 0;
    int32_t m_recordImage = 0;
    bool m_fileImageActive = false;
    // On from the start: a picture the operator loaded is shown again when its screen comes back.
    bool m_keepFileImage = true;
    int32_t m_flingDirection = 0;
    int32_t m_flingSpeed = 0;
    bool m_touch;
    bool m_gestureLock = false;
    std::string m_folder;
    std::unique_ptr<DisplayableValue> m_fileName;
};
