#pragma once
// A picture element with one image: an alternative image for the off half of the blink rhythm,
// a background, placement by scale mode, alignment and margins, and zoom and pan over the image
// (a view rectangle of the image drawn into the target), with zoom steps animated on a 40 ms kit
// timer. Images are loaded when first drawn and freed when the owner lets go of its pictures.

#include "objects/pictures/PictureElement.h"

#include <string>

class PictureMemoryAbs;
namespace KTN::Utility {
class ImageDataSource;
}

class AnimatedPicture : public PictureElement {
public:
    static constexpr int32_t kZoomInStep = 0xD999;  // 0.85
    static constexpr int32_t kZoomOutStep = 0x12667; // 1.15
    static constexpr uint32_t kZoomPeriodMs = 40;
    // The kit's built-in pictures for a file too large for the memory and for one it cannot show.
    static constexpr int32_t kTooLargeImage = 1;
    static constexpr int32_t kUnsupportedImage = 2;

    AnimatedPicture(ScreenObjectCommon* owner, FrameStylePainter* frame, const PictureStyle& style,
                    PictureImagesAbs& images, ConfigAbs* context);
    ~AnimatedPicture() override;

    bool Draw(ObjectCanvas& canvas) override;
    void OnPageShown() override;
    bool IsTransparent() const override;
    void SetImage(int32_t image, bool invalidate) override;
    void ReleaseImages() override;
    void OnGeometryChanged() override { RefreshView(); }

    // The next CheckImageFile checks the file; without it the check passes at once.
    void SetCheckFile(bool on) { m_checkFile = on; }
    // Whether the image file may be shown; when not, the element shows a built-in picture instead.
    // `path` is a device path, placed below the device root.
    bool CheckImageFile(PictureMemoryAbs& memory, const std::string& path);
    // The same for a file the caller opened itself (one the runtime wrote where it chose).
    bool CheckImageFile(PictureMemoryAbs& memory, KTN::Utility::ImageDataSource& file);

    bool PanBy(uint32_t directions, int32_t xSteps, int32_t ySteps) override;
    // factor (16.16) above 1.0 shows more of the image (zoom out), below 1.0 less (zoom in); the
    // point under (x, y) on the screen stays in place.
    bool ZoomAt(int32_t x, int32_t y, int32_t factor) override;
    void StartZoomIn(int32_t x, int32_t y) override;
    void StartZoomOut(int32_t x, int32_t y) override;
    bool IsZoomed() const override { return m_zoomed; }
    int32_t ImageWidth(int32_t image) const override;
    int32_t ImageHeight(int32_t image) const override;

    void DoAnimate() override { OnZoomTick(); }
    void StopAnimation() override { StopZoom(); }
    void StopZoom();

    // The part of the image shown (image pixels, 16.16).
    const CGUIRect& View() const { return m_view; }
    int32_t ZoomFactor() const { return m_zoomFactor; }
    int32_t DisplayedWidth() const { return m_displayedWidth; }
    int32_t DisplayedHeight() const { return m_displayedHeight; }
    const CGUIRect& LastTarget() const { return m_lastTarget; }
    bool CannotZoomIn() const { return m_cannotZoomIn; }
    bool CannotZoomOut() const { return m_cannotZoomOut; }
    int32_t CurrentImage() const;

private:
    enum class ZoomMode { In, Out, Idle };

    bool LoadImage(int32_t image, bool second);
    void ResetView();
    void RefreshView();
    void OnZoomTick();
    void UpdatePanLimits();
    void RestoreSaved();
    bool ShowsSecond() const;

    CGUIRect m_view;
    CGUIRect m_savedView;
    CGUIRect m_lastTarget{0, 0, 0, 0};
    CGUIRect m_savedPanLimits;
    CGUIRect m_panLimits;
    int32_t m_focusX = 0;
    int32_t m_focusY = 0;
    int32_t m_imageWidth = 0;
    int32_t m_imageHeight = 0;
    int32_t m_displayedWidth = 0;
    int32_t m_displayedHeight = 0;
    int32_t m_savedDisplayedWidth = 0;
    int32_t m_savedDisplayedHeight = 0;
    int32_t m_zoomFactor = 0x10000;
    int32_t m_fitZoomFactor = 0x10000;
    int32_t m_zoomAnimationFactor = 0x10000;
    ZoomMode m_mode = ZoomMode::Idle;
    bool m_firstLoaded = false;
    bool m_secondLoaded = false;
    bool m_imageChanged = false;
    bool m_zoomed = false;
    bool m_cannotZoomOut = false;
    bool m_cannotZoomIn = false;
    bool m_smallerThanArea = false;
    bool m_checkFile = false;
};
