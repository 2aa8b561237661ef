/*
 * Gives drawing code one front for the installed RendererModel. Plain lines, fills, images and
 * text measuring go to the model, fancier shapes go to a short-lived ShapeDrawing on the model's
 * wrapper, and text bitmaps go to free functions. Colour, line width, font and clip are state of
 * the model: a method sets what it needs just before drawing and does not put the old value back.
 * A model therefore has to be installed before the first call that uses it, and callers should not
 * count on a font or colour surviving another call.
 */
#include "rendering/DrawRenderer.h"

#include "rendering/GraphicsWrapper.h"
#include "rendering/RenderPrimitiveeGML.h"
#include "rendering/RendererInstall.h"
#include "rendering/ShapeDrawing.h"
#include "rendering/TextBitmapDrawing.h"

namespace Rnd {

namespace {

RendererModel& Model()
{
    // Dereferenced without a check, so an installed model is a precondition. It is looked up on
    // each call, so a model installed later is picked up at once.
    return *GetRendererModel();
}

void WidthAndColour(const int32_t& lineWidth, uint32_t colour)
{
    Model().SetLineWidth(lineWidth);
    Model().SetColor(colour);
}

// The shape drawing on the model's wrapper, in the model's drawing mode.
ShapeDrawing Shapes()
{
    ShapeDrawing shapes(Model().Wrapper());
    // A new ShapeDrawing does not share the model's mode by itself; it is copied here for each
    // drawing call, so a change of mode takes effect with the next shape.
    shapes.SetKitMode(Model().GetKitDrawingMode());
    return shapes;
}

} // namespace

void RenderFront::SetClipRect(const CGUIRect& rect)
{
    Model().SetClipRect(rect);
}

void RenderFront::GetClipRect(CGUIRect& rect)
{
    Model().GetClipRect(rect);
}

void RenderFront::IntersectClipRect(const CGUIRect& rect, CGUIRect& saved)
{
    // The old clip is stored before the new one is set, so the caller can restore it with
    // SetClipRect(saved). As saved is written before rect is read, the two must not be the same
    // object.
    Model().GetClipRect(saved);
    // Rounding outward first keeps pixels that rect covers only partly inside the clip.
    CGUIRect narrowed = RoundOutward(rect).Intersect(saved);
    if (!narrowed.IsValid()) {
        // An empty intersection still becomes the clip: nothing is drawn until it is restored.
        narrowed = CGUIRect();
    }
    Model().SetClipRect(narrowed);
}

void RenderFront::InvalidateWholeScreen()
{
    Model().InvalidateWholeScreen();
}

int32_t RenderFront::GetScreenWidth()
{
    return Model().GetScreenWidth();
}

int32_t RenderFront::GetScreenHeight()
{
    return Model().GetScreenHeight();
}

void RenderFront::SetKitDrawingMode(bool on)
{
    Model().SetKitDrawingMode(on);
}

bool RenderFront::GetKitDrawingMode()
{
    return Model().GetKitDrawingMode();
}

KitDeviceContext* RenderFront::GetWrapperContext()
{
    return Model().GetWrapperContext();
}

void RenderFront::SuspendRefresh()
{
    Model().SuspendRefresh();
}

void RenderFront::ResumeRefresh()
{
    Model().ResumeRefresh();
}

eGML_Screen* RenderFront::GetScreenBitmap()
{
    return Model().GetScreenBitmap();
}

int32_t RenderFront::GetImageWidth(int32_t image)
{
    return Model().GetImgWidth(image);
}

int32_t RenderFront::GetImageHeight(int32_t image)
{
    return Model().GetImgHeight(image);
}

int32_t RenderFront::GetPaddingValue(int32_t type)
{
    return Model().GetPaddingValue(type);
}

void RenderFront::FillRect(const int32_t& x1, const int32_t& y1, const int32_t& x2, const int32_t& y2, uint32_t colour)
{
    // A fill has no outline, so the model's line width is left as it was.
    Model().SetColor(colour);
    Model().FillRect(x1, y1, x2, y2);
}

void RenderFront::DrawLine(const int32_t& x1, const int32_t& y1, const int32_t& x2, const int32_t& y2,
                           uint32_t colour, const int32_t& lineWidth)
{
    WidthAndColour(lineWidth, colour);
    Model().DrawLine(x1, y1, x2, y2);
}

void RenderFront::DrawRectFrame(const int32_t& x1, const int32_t& y1, const int32_t& x2, const int32_t& y2,
                                uint32_t colour, const int32_t& lineWidth)
{
    WidthAndColour(lineWidth, colour);
    Model().DrawRectFrame(x1, y1, x2, y2);
}

void RenderFront::DrawArc(const int32_t& x1, const int32_t& y1, const int32_t& x2, const int32_t& y2, uint8_t filled,
                          int32_t startDegrees, int32_t endDegrees, uint32_t colour, const int32_t& lineWidth)
{
    WidthAndColour(lineWidth, colour);
    // Any non-zero byte counts as filled. The angles are passed on in whole degrees, unlike the
    // fixed-point coordinates.
    Model().DrawArc(x1, y1, x2, y2, filled != 0, startDegrees, endDegrees);
}

void RenderFront::FillPolygon(const int32_t* points, uint32_t count, uint32_t colour, const int32_t& lineWidth,
                              uint8_t smooth)
{
    WidthAndColour(lineWidth, colour);
    Model().FillPolygon(points, count, smooth != 0);
}

void RenderFront::DrawSegments(const int32_t* points, uint32_t count, uint32_t colour, const int32_t& lineWidth)
{
    WidthAndColour(lineWidth, colour);
    Model().DrawSegments(points, count);
}

void RenderFront::DrawBorder(const CGUIRect& rect, int32_t type)
{
    Model().DrawBorder(rect, type);
}

void RenderFront::CallObjectDraw(RendererCallback& object, int32_t value)
{
    // Hands control back to the object with the caller's value; the model is not touched here, so
    // clip, font and colour are whatever earlier calls left.
    object.OnRendererCall(value);
}

void RenderFront::DrawDottedLine(const int32_t& x1, const int32_t& y1, const int32_t& x2, const int32_t& y2,
                                 uint32_t colour, const int32_t& lineWidth)
{
    // DrawDottedLine takes neither width nor colour, so both must be in place before it runs.
    WidthAndColour(lineWidth, colour);
    Shapes().DrawDottedLine(x1, y1, x2, y2);
}

void RenderFront::DrawStyledLine(const int32_t& x1, const int32_t& y1, const int32_t& x2, const int32_t& y2,
                                 const int32_t& dashStyle, const int32_t& startCap, const int32_t& endCap,
                                 uint32_t colour, const int32_t& lineWidth)
{
    WidthAndColour(lineWidth, colour);
    // A line with style 0 and no caps needs no shape drawing and takes the same path as DrawLine.
    // One non-zero value among the three is enough to go through ShapeDrawing.
    if (dashStyle == 0 && startCap == 0 && endCap == 0) {
        Model().DrawLine(x1, y1, x2, y2);
        return;
    }
    Shapes().DrawStyledLine(x1, y1, x2, y2, dashStyle, startCap, endCap);
}

void RenderFront::DrawRoundRectFrame(const CGUIRect& rect, int32_t radiusX, int32_t radiusY, uint32_t colour,
                                     const int32_t& lineWidth)
{
    WidthAndColour(lineWidth, colour);
    Shapes().DrawRoundRectFrame(rect, radiusX, radiusY);
}

void RenderFront::FillRoundRect(const CGUIRect& rect, int32_t radiusX, int32_t radiusY, uint32_t border,
                                uint32_t fill, const int32_t& lineWidth)
{
    // Both colours travel as arguments, so only the width is set and the model's current colour
    // stays.
    Model().SetLineWidth(lineWidth);
    Shapes().FillRoundRect(rect, radiusX, radiusY, border, fill);
}

void RenderFront::BlitImageScaled(const CGUIRect& rect, int32_t borderWidth, uint32_t fill, uint32_t border)
{
    // Draws an ellipse with a border, not an image. Width and colours are arguments, so the
    // model's own are neither used nor changed here.
    Shapes().FillEllipseWithBorder(rect, borderWidth, fill, border);
}

void RenderFront::DrawPolyline(const int32_t* points, uint32_t count, const PolylineStyle& style)
{
    // Only unpacks the style, so both polyline entry points draw alike.
    DrawPolylineStyled(points, count, style.lineWidth, style.fill, style.outline);
}

void RenderFront::DrawPolylineStyled(const int32_t* points, uint32_t count, const int32_t& lineWidth, uint32_t fill,
                                     uint32_t outline)
{
    Shapes().DrawPolyline(points, count, lineWidth, fill, outline);
}

std::unique_ptr<RenderPrimitiveeGML> RenderFront::CreateShape()
{
    eGML_Screen* screen = Model().GetScreenBitmap();
    // Without a screen the result is null, and the caller has to test it before DrawShape, which
    // takes a reference. The caller owns the shape, but the shape is given a plain pointer to the
    // screen.
    return screen != nullptr ? std::make_unique<RenderPrimitiveeGML>(screen) : nullptr;
}

void RenderFront::DrawShape(RenderPrimitiveeGML& shape, uint32_t colour, const int32_t& lineWidth)
{
    WidthAndColour(lineWidth, colour);
    Shapes().DrawShape(shape);
}

void RenderFront::DrawBitmap(TextBitmapSource& text)
{
    // The Rnd:: prefix is needed: the bare name would find this method first and call itself
    // without end. The same holds for DrawBitmapRotated.
    Rnd::DrawBitmap(text);
}

void RenderFront::DrawBitmapRotated(TextBitmapSource& text, int32_t angle)
{
    Rnd::DrawBitmapRotated(text, angle);
}

void RenderFront::BlitImage(int32_t image, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight,
                            int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight, uint8_t alpha,
                            int32_t angle, int32_t pivotX, int32_t pivotY)
{
    // Only the target position is rounded to whole pixels; source area, target size, angle and
    // pivot go on unchanged.
    Model().BlitImgExt(image, srcX, srcY, srcWidth, srcHeight, RoundToPixel(dstX), RoundToPixel(dstY), dstWidth,
                       dstHeight, alpha, angle, pivotX, pivotY);
}

void RenderFront::BlitImageInRect(int32_t image, const CGUIRect& rect, bool stretch, uint8_t alpha)
{
    // The size comes from the unrounded edges, so rounding moves the image but does not change its
    // width or height.
    Model().BlitImgExt(image, RoundToPixel(rect.x1), RoundToPixel(rect.y1), rect.x2 - rect.x1, rect.y2 - rect.y1,
                       stretch, alpha);
}

void RenderFront::BlitImagePart(int32_t image, const CGUIRect& source, const CGUIRect& destination, uint8_t alpha)
{
    // Clears the 16 fraction bits of a 16.16 value: 2.5 (0x28000) becomes 2 (0x20000). Negative
    // values go down, so -0.5 becomes -1.
    const auto truncate = [](int32_t value) { return value & ~0xFFFF; };
    // The source is cut to whole pixels while the target position is rounded. The last arguments
    // are angle 0 and a pivot of 0x8000, one half in 16.16, for both axes.
    Model().BlitImgExt(image, truncate(source.x1), truncate(source.y1), truncate(source.GetWidth()),
                       truncate(source.GetHeight()), RoundToPixel(destination.x1), RoundToPixel(destination.y1),
                       destination.GetWidth(), destination.GetHeight(), alpha, 0, 0x8000, 0x8000);
}

void RenderFront::SetFont(uint32_t fontId, uint32_t style)
{
    Model().SetFont(fontId, style);
}

int32_t RenderFront::GetFontMetric(uint32_t fontId)
{
    // The metric belongs to the selected font, so the font is set first, with style 0. It stays
    // selected afterwards, also for the measuring methods below.
    Model().SetFont(fontId, 0);
    return Model().GetFontMetric();
}

void RenderFront::MeasureText(const EcString& text, int32_t& width, int32_t& height, uint32_t fontId)
{
    Model().SetFont(fontId, 0);
    Model().MeasureText(text, width, height);
}

int32_t RenderFront::GetTextWidth(uint32_t fontId, const EcString& text)
{
    int32_t width = 0;
    int32_t height = 0;
    MeasureText(text, width, height, fontId);
    return width;
}

int32_t RenderFront::GetTextLineHeight(uint32_t fontId, uint32_t style)
{
    Model().SetFont(fontId, style);
    int32_t width = 0;
    int32_t height = 0;
    // The sample joins a tall digit with a letter that reaches below the baseline, so the height
    // covers both.
    Model().MeasureText(ToEcString("0g"), width, height);
    // The measured height is 16.16 but the metric is in whole pixels, hence the factor: a height
    // of 16 pixels (0x100000) and a metric of 3 give 0x130000, which is 19 pixels.
    return height + Model().GetFontMetric() * 0x10000;
}

int32_t RenderFront::GetAverageCharWidth(uint32_t fontId, const EcString& text)
{
    const int32_t width = GetTextWidth(fontId, text);
    // Prevents a division by zero. The text was measured before this test, so an empty text still
    // changes the selected font.
    if (text.GetLength() == 0) {
        return 0;
    }
    // The 64-bit signed length keeps the division signed. A width of 50 pixels (0x320000) over 4
    // characters gives 0xC8000, or 12.5, which is then rounded to a whole pixel.
    return RoundToPixel(static_cast<int32_t>(width / static_cast<int64_t>(text.GetLength())));
}

void RenderFront::DrawText(const EcString& text, const int32_t& x, const int32_t& y, uint32_t fontId, uint32_t colour)
{
    // Text is drawn with style 0, the same as MeasureText uses, so measured and drawn sizes belong
    // to the same font setting.
    Model().SetFont(fontId, 0);
    Model().SetColor(colour);
    Model().DrawText(text, x, y);
}

} // namespace Rnd
