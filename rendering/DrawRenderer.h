#pragma once
// The drawing and font fronts: state-less objects through which screen objects, controls and
// services draw and measure. Every operation ignores the front it is called on and forwards to
// the installed renderer model, adding only small fixed steps: the line width and the colour
// before a drawing call, rounding positions to whole pixels, measuring sample texts. Text
// measuring goes through FontRenderer by convention, the rest through DrawRenderer; both accept
// every operation. 16.16 values, ARGB colours, kit font and image ids; GUI thread only.

#include "platform/kit/CGUIRect.h"
#include "platform/kit/EcString.h"
#include "rendering/RendererModel.h"

#include <cstdint>
#include <memory>

namespace Rnd {

class RenderPrimitiveeGML;
class TextBitmapSource;

// The outline style of a polyline: its width (16.16), the fill and the outline colour.
struct PolylineStyle {
    int32_t lineWidth = 0x10000;
    uint32_t fill = 0;
    uint32_t outline = 0xFF000000u;
};

// Add 0x8000 and clear the fraction.
constexpr int32_t RoundToPixel(int32_t value)
{
    return static_cast<int32_t>((static_cast<int64_t>(value) + 0x8000) & ~int64_t{0xFFFF});
}
// Left and top down, right and bottom up to whole pixels.
constexpr CGUIRect RoundOutward(const CGUIRect& rect)
{
    CGUIRect out = rect;
    out.x1 = static_cast<int32_t>(static_cast<int64_t>(rect.x1) & ~int64_t{0xFFFF});
    out.y1 = static_cast<int32_t>(static_cast<int64_t>(rect.y1) & ~int64_t{0xFFFF});
    out.x2 = static_cast<int32_t>((static_cast<int64_t>(rect.x2) + 0xFFFF) & ~int64_t{0xFFFF});
    out.y2 = static_cast<int32_t>((static_cast<int64_t>(rect.y2) + 0xFFFF) & ~int64_t{0xFFFF});
    return out;
}

class RenderFront {
public:
    // --- clip, screen and state ---
    void SetClipRect(const CGUIRect& rect);
    void GetClipRect(CGUIRect& rect);
    // Saves the clip in force, then clips to its intersection with the rectangle rounded outward
    // (also when that is empty: nothing is drawn then). The caller restores the saved clip.
    void IntersectClipRect(const CGUIRect& rect, CGUIRect& saved);
    void InvalidateWholeScreen();
    int32_t GetScreenWidth();
    int32_t GetScreenHeight();
    void SetKitDrawingMode(bool on);
    bool GetKitDrawingMode();
    KitDeviceContext* GetWrapperContext();
    void SuspendRefresh();
    void ResumeRefresh();
    eGML_Screen* GetScreenBitmap();
    int32_t GetImageWidth(int32_t image);
    int32_t GetImageHeight(int32_t image);
    int32_t GetPaddingValue(int32_t type);

    // --- drawing (width and colour first) ---
    void FillRect(const int32_t& x1, const int32_t& y1, const int32_t& x2, const int32_t& y2, uint32_t colour);
    void DrawLine(const int32_t& x1, const int32_t& y1, const int32_t& x2, const int32_t& y2, uint32_t colour,
                  const int32_t& lineWidth);
    void DrawRectFrame(const int32_t& x1, const int32_t& y1, const int32_t& x2, const int32_t& y2, uint32_t colour,
                       const int32_t& lineWidth);
    void DrawArc(const int32_t& x1, const int32_t& y1, const int32_t& x2, const int32_t& y2, uint8_t filled,
                 int32_t startDegrees, int32_t endDegrees, uint32_t colour, const int32_t& lineWidth);
    void FillPolygon(const int32_t* points, uint32_t count, uint32_t colour, const int32_t& lineWidth,
                     uint8_t smooth);
    void DrawSegments(const int32_t* points, uint32_t count, uint32_t colour, const int32_t& lineWidth);
    void DrawBorder(const CGUIRect& rect, int32_t type);
    void CallObjectDraw(RendererCallback& object, int32_t value);
    void DrawDottedLine(const int32_t& x1, const int32_t& y1, const int32_t& x2, const int32_t& y2, uint32_t colour,
                        const int32_t& lineWidth);
    // Dash style 0 to 5, caps 0 to 5 at either end; all three 0 draw what DrawLine draws.
    void DrawStyledLine(const int32_t& x1, const int32_t& y1, const int32_t& x2, const int32_t& y2,
                        const int32_t& dashStyle, const int32_t& startCap, const int32_t& endCap, uint32_t colour,
                        const int32_t& lineWidth);
    void DrawRoundRectFrame(const CGUIRect& rect, int32_t radiusX, int32_t radiusY, uint32_t colour,
                            const int32_t& lineWidth);
    // Only the line width is set: the two colours are the call's own.
    void FillRoundRect(const CGUIRect& rect, int32_t radiusX, int32_t radiusY, uint32_t border, uint32_t fill,
                       const int32_t& lineWidth);
    // The filled ellipse in rect with its border (the ellipse objects use it).
    void BlitImageScaled(const CGUIRect& rect, int32_t borderWidth, uint32_t fill, uint32_t border);
    // count x, y pairs.
    void DrawPolyline(const int32_t* points, uint32_t count, const PolylineStyle& style);
    void DrawPolylineStyled(const int32_t* points, uint32_t count, const int32_t& lineWidth, uint32_t fill,
                            uint32_t outline);
    // A render shape of the screen's back buffer; null before a screen exists.
    std::unique_ptr<RenderPrimitiveeGML> CreateShape();
    void DrawShape(RenderPrimitiveeGML& shape, uint32_t colour, const int32_t& lineWidth);
    // The text objects' bitmaps, unrotated and rotated (angle in 16.16 degrees).
    void DrawBitmap(TextBitmapSource& text);
    void DrawBitmapRotated(TextBitmapSource& text, int32_t angle);

    // --- images: destination positions rounded to whole pixels ---
    // The full blit: source position and size, destination position and size, alpha, angle, pivot.
    void BlitImage(int32_t image, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight, int32_t dstX,
                   int32_t dstY, int32_t dstWidth, int32_t dstHeight, uint8_t alpha, int32_t angle, int32_t pivotX,
                   int32_t pivotY);
    void BlitImageInRect(int32_t image, const CGUIRect& rect, bool stretch, uint8_t alpha);
    void BlitImagePart(int32_t image, const CGUIRect& source, const CGUIRect& destination, uint8_t alpha);

    // --- fonts and texts ---
    void SetFont(uint32_t fontId, uint32_t style = 0);
    // Line gap of the font in whole pixels.
    int32_t GetFontMetric(uint32_t fontId);
    void MeasureText(const EcString& text, int32_t& width, int32_t& height, uint32_t fontId);
    int32_t GetTextWidth(uint32_t fontId, const EcString& text);
    // Height of "0g" plus the line gap (16.16).
    int32_t GetTextLineHeight(uint32_t fontId, uint32_t style);
    // Width over the number of characters, rounded to a whole pixel; 0 for an empty text.
    int32_t GetAverageCharWidth(uint32_t fontId, const EcString& text);
    void DrawText(const EcString& text, const int32_t& x, const int32_t& y, uint32_t fontId, uint32_t colour);

protected:
    RenderFront() = default;
};

class DrawRenderer : public RenderFront {};
class FontRenderer : public RenderFront {};

} // namespace Rnd
