#pragma once
// The parts that draw images inside screen objects: an item of an object's pages, or an owned
// member of an object. An element draws into its owner's area less the frame painter's border,
// keeps its own copy of the picture style, can observe tags and runs a kit timer of its own.
// The two kinds are AnimatedPicture (one image, blink, zoom and pan) and ImagePlayer (a project
// animation). GUI thread only.

#include "objects/pictures/PictureStyle.h"
#include "objects/style/ObjectPainter.h"
#include "platform/kit/CGUIAnimatable.h"
#include "platform/kit/CGUIRect.h"
#include "utility/UpdateObserver.h"

#include <cstdint>

class CGUIObject;
class ConfigAbs;
class FrameStylePainter;
class ObjectCanvas;
class PictureImagesAbs;

class PictureElement : public BoundItem, public UpdateObserver, public CGUIAnimatable {
public:
    static constexpr uint8_t kAnimatedPictureKind = 1;
    static constexpr uint8_t kImagePlayerKind = 4;
    // Pan directions of PanBy.
    static constexpr uint32_t kPanRight = 0x1;
    static constexpr uint32_t kPanLeft = 0x2;
    static constexpr uint32_t kPanDown = 0x4;
    static constexpr uint32_t kPanUp = 0x8;

    PictureElement(ScreenObjectCommon* owner, const PictureStyle& style, FrameStylePainter* frame, uint8_t kind,
                   PictureImagesAbs& images, ConfigAbs* context);
    ~PictureElement() override;

    const PictureStyle& Style() const { return m_style; }
    uint8_t Kind() const { return m_kind; }
    void SetTouchFlag(bool on) { m_touch = on; }
    bool TouchFlag() const { return m_touch; }
    ConfigAbs* Context() const { return m_context; }

    void OnOwnerDeactivated() override { ReleaseImages(); }
    virtual void ReleaseImages() = 0;
    virtual void SetImage(int32_t image, bool invalidate) { (void)image, (void)invalidate; }
    virtual bool PanBy(uint32_t directions, int32_t xSteps, int32_t ySteps) { return (void)directions, (void)xSteps, (void)ySteps, false; }
    virtual bool ZoomAt(int32_t x, int32_t y, int32_t factor) { return (void)x, (void)y, (void)factor, false; }
    virtual void StartZoomIn(int32_t x, int32_t y) { (void)x, (void)y; }
    virtual void StartZoomOut(int32_t x, int32_t y) { (void)x, (void)y; }
    virtual bool IsZoomed() const { return false; }
    // Whole pixels of the image as the element shows it.
    virtual int32_t ImageWidth(int32_t image) const;
    virtual int32_t ImageHeight(int32_t image) const;

protected:
    void OnUpdate(DataModel::DataAbs*) override {}

    CGUIObject* OwnerObject() const;
    // The owner's area on the screen (16.16), invalid without an owner.
    CGUIRect OwnerArea() const;
    // The owner's area less the frame's border; marked invalid when that inverts it.
    CGUIRect DrawingArea() const;
    // Fills the area with the background colour unless the style has none; `blinkAware` takes
    // the off-phase colour while a blinking background is off. True when something was drawn.
    bool DrawBackground(ObjectCanvas& canvas, const CGUIRect& area, bool blinkAware);
    // Draws the image into the target rectangle clipped to the area, at the element's alpha
    // (160 during the owner's pressed look without a frame border).
    void BlitClipped(int32_t image, const CGUIRect& area, const CGUIRect* source, const CGUIRect& target, bool stretch);
    void InvalidateOwner();
    bool OwnerInvisible() const;
    PictureImagesAbs& Images() const { return m_images; }
    FrameStylePainter* Frame() const { return m_frame; }
    PictureStyle& MutableStyle() { return m_style; }

private:
    PictureStyle m_style;
    FrameStylePainter* m_frame;
    PictureImagesAbs& m_images;
    ConfigAbs* m_context;
    uint8_t m_kind;
    bool m_touch = false;
};
