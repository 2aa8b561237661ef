/*
 * Paints the rectangle white through the renderer taken at construction, then blits the image into
 * the place FitImage works out. The rectangle is in 16.16 fixed point while the renderer gives
 * image sizes in whole pixels, so FitImage first shifts those up to the same scale.
 */
#include "utility/ScaledPictureObject.h"

ScaledPictureObject::ScaledPictureObject(CGUICompositeObject* parent, const CGUIRect& rect, ImageResource_t image)
    : CGUIObject(parent, rect, 0), m_renderer(CurrentDrawRenderer()), m_image(image) {}

CGUIRect ScaledPictureObject::FitImage(const CGUIRect& rect, int32_t imageWidth, int32_t imageHeight) {
    const int32_t W = static_cast<int32_t>(static_cast<uint32_t>(imageWidth) << 16);
    const int32_t H = static_cast<int32_t>(static_cast<uint32_t>(imageHeight) << 16);
    const int32_t left = rect.GetX1();
    const int32_t top = rect.GetY1();
    const int32_t right = rect.GetX2();
    const int32_t bottom = rect.GetY2();
    // Both operands are 16.16, so the factor 65536 keeps the quotient in 16.16 too. The smaller
    // scale lets both sides fit: a 200 x 100 rectangle and a 400 x 100 image give 0.5 and 1.0, so
    // the image becomes 200 x 50 and lies from y 25 to 75.
    const auto sx = static_cast<int32_t>((static_cast<int64_t>(right - left) * 65536) / W);
    const auto sy = static_cast<int32_t>((static_cast<int64_t>(bottom - top) * 65536) / H);
    const int32_t s = sx >= sy ? sy : sx;
    const auto scaledWidth = static_cast<int32_t>((static_cast<int64_t>(s) * W) >> 16);
    const auto scaledHeight = static_cast<int32_t>((static_cast<int64_t>(s) * H) >> 16);
    const int32_t halfWidth = scaledWidth / 2;
    const int32_t halfHeight = scaledHeight / 2;
    const int32_t centreX = left + (right - left) / 2;
    const int32_t centreY = top + (bottom - top) / 2;
    return CGUIRect(centreX - halfWidth, centreY - halfHeight, centreX + halfWidth, centreY + halfHeight);
}

bool ScaledPictureObject::DoDraw() {
    const int32_t left = GetAbsXPos();
    const int32_t top = GetAbsYPos();
    const CGUIRect rect(left, top, left + GetWidth(), top + GetHeight());
    m_renderer->FillRect(rect.GetX1(), rect.GetY1(), rect.GetX2(), rect.GetY2(), 0xFFFFFFFF);
    if (m_image == 0) {
        return true;
    }
    const int32_t width = m_renderer->GetImageWidth(m_image);
    const int32_t height = m_renderer->GetImageHeight(m_image);
    // The shifted sizes are tested because FitImage divides by them: a width of 65536 would shift
    // out to 0 as well.
    if ((width << 16) == 0 || (height << 16) == 0) {
        return true; // an unknown or unloaded image: the white rectangle alone
    }
    m_renderer->BlitImageInRect(m_image, FitImage(rect, width, height), true, 255);
    return true;
}
