/*
 * Draws one image of a style, or its second image while the blink phase is on, through a view
 * rectangle that zooming and panning move over the image. The first draw of an image loads it, and
 * loading measures it and sets up the view, the displayed size and the saved copies that ending a
 * zoom-out returns to. ZoomAt and PanBy then change the view, and the next Draw blits it. Draw
 * also leaves the target rectangle behind, which ZoomAt needs to turn a screen point into an image
 * point. Sizes and factors are 16.16 fixed point, so 0x10000 is 1.0.
 */
#include "objects/pictures/AnimatedPicture.h"

#include "objects/core/ScreenObjectCommon.h"
#include "objects/core/ScreenServices.h"
#include "objects/pictures/PictureFileCheck.h"
#include "objects/pictures/PictureImages.h"
#include "objects/style/ObjectCanvas.h"
#include "platform/kit/CGUIObject.h"
#include "shell/ConfigAbs.h"
#include "utility/ImageHeaderProbe.h"

#include <algorithm>

namespace {

constexpr int32_t kAnimOne = 0x10000;
// Zooming in stops once the accumulated factor is 0.2 or less.
constexpr int32_t kAnimMinimumZoom = 13107;

int32_t AnimMul(int32_t a, int32_t b)
{
    return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> 16);
}

// A zero divisor yields 1.0, a neutral factor, so an empty rectangle cannot cause a division by
// zero.
int32_t AnimDiv(int32_t a, int32_t b)
{
    return b == 0 ? kAnimOne : static_cast<int32_t>((static_cast<int64_t>(a) << 16) / b);
}

} // namespace

AnimatedPicture::AnimatedPicture(ScreenObjectCommon* owner, FrameStylePainter* frame, const PictureStyle& style,
                                 PictureImagesAbs& images, ConfigAbs* context)
    : PictureElement(owner, style, frame, kAnimatedPictureKind, images, context)
{
}

// The timer stops first, so no tick is left to reach a picture whose images are gone. Virtual
// calls made here run this class's versions.
AnimatedPicture::~AnimatedPicture()
{
    StopAnimationTimer();
    ReleaseImages();
}

bool AnimatedPicture::ShowsSecond() const
{
    return Style().Has(PictureStyle::kImageBlinks) && ScreenServicesSlot::Get().GetBlinkSet().IsPhaseOn();
}

int32_t AnimatedPicture::CurrentImage() const
{
    return ShowsSecond() ? Style().image2 : Style().image;
}

bool AnimatedPicture::Draw(ObjectCanvas& canvas)
{
    const CGUIRect area = DrawingArea();
    const bool background = DrawBackground(canvas, area, true);
    // The blink phase is read once, so the image number and the loaded flag that LoadImage uses
    // belong to the same image.
    const bool second = ShowsSecond();
    const int32_t image = second ? Style().image2 : Style().image;
    // Loading has to come before the zoom state and the image size are read below, since a first
    // load sets both through ResetView.
    if (!LoadImage(image, second) || !area.IsValid()) {
        return background;
    }
    const bool natural = IsZoomed() || Style().scaleMode == 0;
    const CGUIRect target =
        PlaceImage(Style(), area, OwnerArea(), ImageWidth(image), ImageHeight(image), natural);
    if (Style().scaleMode != 0 || TouchFlag()) {
        BlitClipped(image, area, &m_view, target, true);
    } else {
        BlitClipped(image, area, nullptr, target, false);
    }
    m_lastTarget = target;
    return true;
}

void AnimatedPicture::OnPageShown()
{
    CGUIObject* object = OwnerObject();
    if (object != nullptr &&
        (Style().Has(PictureStyle::kImageBlinks) || Style().Has(PictureStyle::kBackgroundBlinks))) {
        ScreenServicesSlot::Get().GetBlinkSet().Add(object);
    }
}

bool AnimatedPicture::IsTransparent() const
{
    return Style().Has(PictureStyle::kNoBackground) && Style().image == 0;
}

// The old image is freed under its old number before the style is overwritten; afterwards that
// number would be lost. The new one is not requested here: m_imageChanged makes the next LoadImage
// do it and measure the image again.
void AnimatedPicture::SetImage(int32_t image, bool invalidate)
{
    if (m_firstLoaded) {
        Images().FreeImage(Style().image);
        m_firstLoaded = false;
    }
    MutableStyle().image = image;
    m_imageChanged = true;
    if (invalidate) {
        InvalidateOwner();
    }
}

// Returns false just for image number 0, which stands for no image. A request is made once per
// loaded flag, and ReleaseImages relies on these flags to free what was requested.
bool AnimatedPicture::LoadImage(int32_t image, bool second)
{
    bool& loaded = second ? m_secondLoaded : m_firstLoaded;
    if ((!loaded || m_imageChanged) && image != 0) {
        Images().RequestImage(image);
        m_imageChanged = false;
        loaded = true;
        m_imageWidth = Images().ImageWidth(image) * kAnimOne;
        m_imageHeight = Images().ImageHeight(image) * kAnimOne;
        ResetView();
    }
    return image != 0;
}

void AnimatedPicture::ReleaseImages()
{
    if (m_firstLoaded) {
        Images().FreeImage(Style().image);
    }
    if (m_secondLoaded) {
        Images().FreeImage(Style().image2);
    }
    m_firstLoaded = false;
    m_secondLoaded = false;
}

// Gives the displayed size in whole pixels, whichever image is asked for, so that placement
// follows the current zoom.
int32_t AnimatedPicture::ImageWidth(int32_t) const
{
    return m_displayedWidth >> 16;
}

int32_t AnimatedPicture::ImageHeight(int32_t) const
{
    return m_displayedHeight >> 16;
}

// With a scale mode the whole image is in view and the zoom factor is image pixels per screen
// pixel: an image 800 wide fitted to 400 gives 2.0. Without one, an image larger than the area
// shows its top left part and counts as zoomed: 1000x300 in an area of 400x300 gets a 400x300
// view.
void AnimatedPicture::ResetView()
{
    m_displayedWidth = m_imageWidth;
    m_displayedHeight = m_imageHeight;
    const CGUIRect area = OwnerArea();
    const int32_t areaWidth = area.x2 - area.x1;
    const int32_t areaHeight = area.y2 - area.y1;
    m_panLimits = CGUIRect(0, 0, m_imageWidth, m_imageHeight);
    if (Style().scaleMode != 0 || (m_imageWidth <= areaWidth && m_imageHeight <= areaHeight)) {
        m_zoomed = false;
        m_view = CGUIRect(0, 0, m_imageWidth, m_imageHeight);
        if (Style().scaleMode != 0) {
            const CGUIRect fitted = FitRect(area, m_imageWidth, m_imageHeight);
            m_displayedWidth = fitted.x2 - fitted.x1;
            m_displayedHeight = fitted.y2 - fitted.y1;
            m_fitZoomFactor = m_displayedWidth == m_imageWidth ? kAnimOne : AnimDiv(m_imageWidth, m_displayedWidth);
            m_zoomFactor = m_fitZoomFactor;
        }
    } else {
        m_zoomed = true;
        m_view = CGUIRect(0, 0, std::min(areaWidth, m_imageWidth), std::min(areaHeight, m_imageHeight));
    }
    m_smallerThanArea = m_imageWidth < areaWidth && m_imageHeight < areaHeight;
    m_cannotZoomIn = false;
    m_cannotZoomOut = false;
    m_savedView = m_view;
    m_savedPanLimits = m_panLimits;
    m_savedDisplayedWidth = m_displayedWidth;
    m_savedDisplayedHeight = m_displayedHeight;
}

// Drops zoom and pan for the new geometry. Before loading there is no image size to work with, and
// LoadImage resets the view itself.
void AnimatedPicture::RefreshView()
{
    const bool second = ShowsSecond();
    if (second ? m_secondLoaded : m_firstLoaded) {
        ResetView();
    }
}

// The limits are the image's edges seen from the view's corner: a view starting at 100 in an image
// 800 wide gives -100 to 700.
void AnimatedPicture::UpdatePanLimits()
{
    m_panLimits = CGUIRect(-m_view.x1, -m_view.y1, m_imageWidth - m_view.x1, m_imageHeight - m_view.y1);
}

bool AnimatedPicture::ZoomAt(int32_t x, int32_t y, int32_t factor)
{
    // Each limit blocks its own direction only, so a picture zoomed in fully can still be zoomed
    // out.
    if (factor == kAnimOne || (factor > kAnimOne && m_cannotZoomOut) || (factor < kAnimOne && m_cannotZoomIn)) {
        return false;
    }
    const int32_t viewWidth = m_view.x2 - m_view.x1;
    const int32_t viewHeight = m_view.y2 - m_view.y1;
    const int32_t targetWidth = m_lastTarget.x2 - m_lastTarget.x1;
    const int32_t targetHeight = m_lastTarget.y2 - m_lastTarget.y1;
    // The point's distance from the target's corner, converted from screen to image pixels: 200 on
    // a target 400 wide showing 800 image pixels becomes 400.
    const int32_t dx = AnimMul(x - m_lastTarget.x1, targetWidth == 0 ? kAnimOne : AnimDiv(viewWidth, targetWidth));
    const int32_t dy = AnimMul(y - m_lastTarget.y1, targetHeight == 0 ? kAnimOne : AnimDiv(viewHeight, targetHeight));

    const int32_t wantedWidth = AnimMul(factor, viewWidth);
    const int32_t wantedHeight = AnimMul(factor, viewHeight);
    const int32_t newWidth = std::min(wantedWidth, m_imageWidth);
    const int32_t newHeight = std::min(wantedHeight, m_imageHeight);
    const bool widthCapped = newWidth < wantedWidth;
    const bool heightCapped = newHeight < wantedHeight;
    m_cannotZoomOut = widthCapped && heightCapped;
    int32_t effective = factor;
    // Where the image's edge caps a side, the displayed size follows the view's real growth. A
    // 900x900 view of a 1000x1000 image asked for 1.15 wants 1035 and gets 1000, so the effective
    // step is about 1.11. With one side capped, the larger ratio counts when zooming out.
    if (!m_smallerThanArea && (widthCapped || heightCapped)) {
        const int32_t ratioWidth = AnimDiv(newWidth, viewWidth);
        const int32_t ratioHeight = AnimDiv(newHeight, viewHeight);
        effective = factor > kAnimOne ? std::max(ratioWidth, ratioHeight) : std::min(ratioWidth, ratioHeight);
    }
    if (effective <= 0) {
        return false;
    }

    m_displayedWidth = AnimDiv(m_displayedWidth, effective);
    m_displayedHeight = AnimDiv(m_displayedHeight, effective);
    if (m_smallerThanArea) {
        if (m_displayedWidth < m_imageWidth && m_displayedHeight < m_imageHeight) {
            // Never smaller than the picture's natural size.
            m_displayedWidth = m_imageWidth;
            m_displayedHeight = m_imageHeight;
        } else {
            // A small picture that is still enlarged may shrink further even though its view
            // already spans the whole image.
            m_cannotZoomOut = false;
        }
    }

    // Keeps the focus point at the same relative place. With the view at 0 to 800, dx 400 and
    // factor 0.85, the left edge becomes 400 - 340 = 60 and the width 680, so image point 400
    // stays in the middle. The clamp below wins over this near the image's edges.
    const int32_t left = m_view.x1 + dx - AnimMul(factor, dx);
    const int32_t top = m_view.y1 + dy - AnimMul(factor, dy);
    const int32_t clampedLeft = std::max(0, std::min(left, m_imageWidth - newWidth));
    const int32_t clampedTop = std::max(0, std::min(top, m_imageHeight - newHeight));
    m_view = CGUIRect(clampedLeft, clampedTop, clampedLeft + newWidth, clampedTop + newHeight);
    UpdatePanLimits();

    m_zoomed = m_displayedWidth != m_savedDisplayedWidth && m_displayedHeight != m_savedDisplayedHeight;
    m_zoomFactor = AnimMul(m_zoomFactor, effective);
    // From 1.0, steps of 0.85 reach about 0.23 after nine and 0.197 after ten, so the eleventh is
    // refused.
    m_cannotZoomIn = m_zoomFactor <= kAnimMinimumZoom;
    return true;
}

// Steps are scaled by the zoom factor: 10 steps at 2.0 move the view 20 image pixels. The move is
// cut at the image's edge, and false means that the view did not move.
bool AnimatedPicture::PanBy(uint32_t directions, int32_t xSteps, int32_t ySteps)
{
    const int32_t dx = AnimMul(xSteps * kAnimOne, m_zoomFactor);
    const int32_t dy = AnimMul(ySteps * kAnimOne, m_zoomFactor);
    const int32_t width = m_view.x2 - m_view.x1;
    const int32_t height = m_view.y2 - m_view.y1;
    int32_t left = m_view.x1;
    int32_t top = m_view.y1;
    if ((directions & kPanRight) != 0 && m_view.x2 < m_imageWidth) {
        left += dx;
    } else if ((directions & kPanLeft) != 0 && m_view.x1 > 0) {
        left -= dx;
    }
    if ((directions & kPanDown) != 0 && m_view.y2 < m_imageHeight) {
        top += dy;
    } else if ((directions & kPanUp) != 0 && m_view.y1 > 0) {
        top -= dy;
    }
    left = std::max(0, std::min(left, m_imageWidth - width));
    top = std::max(0, std::min(top, m_imageHeight - height));
    if (left == m_view.x1 && top == m_view.y1) {
        return false;
    }
    m_view = CGUIRect(left, top, left + width, top + height);
    UpdatePanLimits();
    return true;
}

void AnimatedPicture::StartZoomIn(int32_t x, int32_t y)
{
    m_focusX = x;
    m_focusY = y;
    m_mode = ZoomMode::In;
    StartAnimationTimer(kZoomPeriodMs);
}

void AnimatedPicture::StartZoomOut(int32_t x, int32_t y)
{
    m_focusX = x;
    m_focusY = y;
    m_mode = ZoomMode::Out;
    StartAnimationTimer(kZoomPeriodMs);
}

// Brings back the view that ResetView saved; the zoom factor returns to the fitted one, or 1.0 if
// nothing was fitted.
void AnimatedPicture::RestoreSaved()
{
    m_view = m_savedView;
    m_panLimits = m_savedPanLimits;
    m_displayedWidth = m_savedDisplayedWidth;
    m_displayedHeight = m_savedDisplayedHeight;
    m_zoomFactor = m_fitZoomFactor;
    m_zoomed = false;
    m_cannotZoomIn = false;
    m_cannotZoomOut = false;
}

void AnimatedPicture::OnZoomTick()
{
    if (m_mode == ZoomMode::In) {
        m_zoomAnimationFactor = AnimMul(m_zoomAnimationFactor, kZoomInStep);
        // Ends the run once the accumulated factor is at most 0.5. Four ticks zoom, down to about
        // 0.52, and the fifth only stops the timer.
        if (m_zoomAnimationFactor <= 0x8000) {
            StopAnimationTimer();
            m_zoomAnimationFactor = kAnimOne;
            m_mode = ZoomMode::Idle;
        } else {
            ZoomAt(m_focusX, m_focusY, kZoomInStep);
        }
    } else if (m_mode == ZoomMode::Out) {
        ZoomAt(m_focusX, m_focusY, kZoomOutStep);
        // Steps of 0.85 and 1.15 do not cancel out (their product is about 0.98), so the run ends
        // on reaching or passing the saved width and then takes the saved values exactly.
        if (m_displayedWidth <= m_savedDisplayedWidth || m_cannotZoomOut) {
            RestoreSaved();
            StopAnimationTimer();
            m_mode = ZoomMode::Idle;
        }
    } else {
        StopAnimationTimer();
    }
    InvalidateOwner();
}

// Halts the animation but keeps the view and zoom reached so far. Resetting the accumulated factor
// gives the next zoom-in its full run.
void AnimatedPicture::StopZoom()
{
    StopAnimationTimer();
    m_zoomAnimationFactor = kAnimOne;
    m_mode = ZoomMode::Idle;
}

bool AnimatedPicture::CheckImageFile(PictureMemoryAbs& memory, const std::string& path)
{
    if (!m_checkFile) {
        return true;
    }
    KTN::Utility::ImageFileProbe file(path);
    return CheckImageFile(memory, file);
}

// The check is used up by one call, whatever the verdict; later calls pass until SetCheckFile asks
// again. A rejected file has already been replaced by a built-in picture when false is returned.
bool AnimatedPicture::CheckImageFile(PictureMemoryAbs& memory, KTN::Utility::ImageDataSource& file)
{
    if (!m_checkFile) {
        return true;
    }
    m_checkFile = false;
    // Without a configuration nothing is reserved, and a negative setting counts as 0 because the
    // cast to unsigned would turn it into a huge reserve.
    const std::int64_t reserve = Context() != nullptr ? Context()->GetMinimumFreeMemory() : 0;
    switch (CheckPictureFile(file, static_cast<uint64_t>(std::max<std::int64_t>(reserve, 0)), memory)) {
    case PictureFileVerdict::Accepted: return true;
    case PictureFileVerdict::Unsupported: SetImage(kUnsupportedImage, true); return false;
    case PictureFileVerdict::TooLarge: SetImage(kTooLargeImage, true); return false;
    }
    return false;
}
