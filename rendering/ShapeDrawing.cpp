/*
 * Turns lines, rectangles, ellipses, polygons, bevel frames, dashes and line caps into eGML
 * primitives on the wrapper's current target. Point lists go to DrawPrimitive once the screen's
 * colour states are set, usually by UseColour; rounded shapes are built as RenderPrimitiveeGML and
 * go through DrawShape; bevel frames build their own coloured triangles. The wrapper's foreground
 * colour and line width are shared input, so a compound shape sets them before it calls a simpler
 * one. Fill, border and outline colours passed as arguments are multiplied by the global alpha
 * first, while the foreground colour is used as it stands.
 */
#include "rendering/ShapeDrawing.h"

#include "platform/kit/FixedPoint.h"
#include "platform/kit/eGML/eGML_Screen.h"
#include "platform/kit/gfx/CGfxWrap.h"
#include "rendering/RenderPrimitiveeGML.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Rnd {

namespace {

constexpr int32_t kOne = Fixed16::kOne;
constexpr int32_t kHalf = Fixed16::kHalf;
constexpr int32_t kWholeTurn = 360 << 16;
constexpr uint32_t kLineStrip = 10;
constexpr uint32_t kFilledQuad = 12;
constexpr uint32_t kFilledPolygon = 24 | 4;
constexpr uint32_t kPolygonOutline = 24 | 2;
constexpr uint32_t kTriangles = 100;
constexpr int32_t kPatch = 39321; // 0.6 pixel
constexpr int32_t kDashEndBack = 58983; // 0.9 pixel

uint8_t AlphaOf(uint32_t argb) { return static_cast<uint8_t>(argb >> 24); }

// Saves the wrapper's colour and line width, which the compound shapes change while they draw.
class PenSaver {
public:
    // Reads colour and width at construction, so it has to be declared before the first change;
    // the destructor then also covers the early returns.
    explicit PenSaver(CGfxWrap& gfx) : m_gfx(gfx), m_colour(gfx.GetForegroundColor()), m_width(gfx.GetLineWidth()) {}
    ~PenSaver() {
        m_gfx.SetForegroundColor(m_colour);
        m_gfx.SetLineWidth(m_width);
    }
    PenSaver(const PenSaver&) = delete;
    PenSaver& operator=(const PenSaver&) = delete;

private:
    CGfxWrap& m_gfx;
    uint32_t m_colour;
    int32_t m_width;
};

struct DashPattern {
    int32_t dash;
    int32_t gap;
};

DashPattern PatternOf(int32_t style, int32_t lineWidth) {
    const int32_t w = Fixed16::FromPixels(std::max(1, Fixed16::ToPixels(lineWidth)));
    switch (style) {
    case 1: return {w, w};
    case 2: return {w, 3 * w};
    case 3: return {3 * w, w};
    case 4: return {3 * w, 3 * w};
    default: return {5 * kOne, 5 * kOne};
    }
}

} // namespace

uint32_t ShapeDrawing::WithGlobalAlpha(uint32_t argb) const {
    // The global alpha is 16.16 with 0x10000 as full strength: alpha 128 at 0x8000 becomes 128 *
    // 32768 >> 16 = 64. The clamp keeps a factor above full strength or below zero from spoiling
    // the byte that is shifted to the top.
    const int64_t alpha = (static_cast<int64_t>(AlphaOf(argb)) * m_gfx.GetGlobalAlpha()) >> 16;
    return (static_cast<uint32_t>(std::clamp<int64_t>(alpha, 0, 255)) << 24) | (argb & 0x00FFFFFFu);
}

bool ShapeDrawing::UseColour(uint32_t argb) const {
    eGML_Screen* screen = m_gfx.GetScreen();
    // False means that there is nothing to draw, and callers stop on it; the render states then
    // still hold the values of an earlier drawing.
    if (screen == nullptr || AlphaOf(argb) == 0) {
        return false;
    }
    screen->SetRenderState(eGML_RS_COLOR, screen->ToNativeColor(argb));
    screen->SetRenderState(eGML_RS_ALPHA, AlphaOf(argb));
    screen->SetRenderState(eGML_RS_BLENDING, AlphaOf(argb) < 255 ? 1u : 0u);
    return true;
}

bool ShapeDrawing::DrawPrimitive(const int32_t* points, uint32_t count, uint32_t flags, int32_t lineWidth) const {
    eGML_Screen* screen = m_gfx.GetScreen();
    eGML_Bitmap* target = m_gfx.GetTarget();
    if (screen == nullptr || target == nullptr || count == 0) {
        return false;
    }
    auto primitive = screen->CreatePrimitive(count);
    if (!primitive) {
        return false;
    }
    // Pixel centres lie on whole coordinates here and half a pixel further in the layer below.
    int32_t* placed = primitive->Lock();
    // Each point has two values, and counting them in size_t keeps count * 2 from wrapping in 32
    // bits. The shift is made in the primitive's own buffer, so the caller's points stay unchanged
    // and can be drawn again, as DrawPolyline does for fill and outline.
    for (size_t k = 0; k < static_cast<size_t>(count) * 2; ++k) {
        placed[k] = Fixed16::Add(points[k], kHalf);
    }
    primitive->Commit();
    screen->SetRenderState(eGML_RS_LINEWIDTH, static_cast<uint32_t>(lineWidth));
    return primitive->Draw(target, flags | (m_kitMode ? RenderPrimitiveeGML::kKitModeFlag : 0u));
}

void ShapeDrawing::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int32_t width = m_gfx.GetLineWidth();
    const uint32_t colour = m_gfx.GetForegroundColor();
    if (width <= 0 || AlphaOf(colour) == 0) {
        return;
    }
    // Stands before the test for equal ends, so in kit mode a line of zero length still reaches
    // the kit.
    if (m_kitMode) {
        m_gfx.PlainLine(x1, y1, x2, y2);
        return;
    }
    if (x1 == x2 && y1 == y2) {
        return;
    }
    const bool horizontal = y1 == y2;
    const bool vertical = x1 == x2;
    // Moves the line half a pixel when its upper edge, y1 minus half the width, falls on a whole
    // coordinate, which is a pixel centre here. At y = 5 a width of 2 gives 4, so the line moves
    // to 4.5 and, after DrawPrimitive's half pixel, covers rows 4 and 5 fully. A width of 1 gives
    // 4.5 and stays, covering row 5. Vertical lines follow the same rule in x.
    if (horizontal && (Fixed16::Sub(y1, width / 2) & 0xFFFF) == 0) {
        y1 = y2 = Fixed16::Sub(y1, kHalf);
    }
    if (vertical && (Fixed16::Sub(x1, width / 2) & 0xFFFF) == 0) {
        x1 = x2 = Fixed16::Sub(x1, kHalf);
    }
    if (!UseColour(colour)) {
        return;
    }
    if (AlphaOf(colour) < 255 && (horizontal || vertical)) {
        // A fill of the line's own pixels, so that a translucent line blends each pixel once.
        if (x2 < x1) {
            std::swap(x1, x2);
        }
        if (y2 < y1) {
            std::swap(y1, y2);
        }
        if (horizontal) {
            // The fill begins at the line's coordinate and reaches the whole width down, or right
            // for a vertical line; it is not centred on it. Rect's translucent branch counts on
            // this when it places its edges.
            const int32_t right = Fixed16::Add(x2, kOne);
            const int32_t bottom = Fixed16::Add(y2, width);
            const int32_t quad[8] = {x1, y1, right, y1, right, bottom, x1, bottom};
            DrawPrimitive(quad, 4, kFilledQuad, kOne);
        } else {
            const int32_t bottom = Fixed16::Add(y2, kOne);
            const int32_t quad[8] = {x1, y1, x2, bottom, Fixed16::Add(x2, width), bottom, Fixed16::Add(x1, width), y1};
            DrawPrimitive(quad, 4, kFilledQuad, kOne);
        }
        return;
    }
    const int32_t strip[4] = {x1, y1, x2, y2};
    DrawPrimitive(strip, 2, kLineStrip, width);
}

void ShapeDrawing::Rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int32_t width = m_gfx.GetLineWidth();
    if (width <= 0) {
        return;
    }
    // h is half the width in whole pixels and e the pixel an odd width has left over; together
    // they keep the outline inside x2 and y2. With x2 = 10 and width 3, right is 9 and the right
    // edge is centred on 8, covering pixels 7 to 9. With width 2, right is 10, the edge is asked
    // for at 9, Line moves it to 8.5, and it covers pixels 8 and 9.
    const int32_t w = Fixed16::ToPixels(width);
    const int32_t h = Fixed16::FromPixels(w / 2);
    const int32_t e = (w % 2 == 1) ? kOne : 0;
    // A damaged width reaches the geometry's largest value: every edge saturates instead of
    // wrapping round.
    using Fixed16::Add;
    using Fixed16::Sub;
    const int32_t right = Sub(x2, e);
    const int32_t bottom = Sub(y2, e);
    if (m_kitMode) {
        const int32_t left = Add(x1, h);
        const int32_t top = Add(y1, h);
        const int32_t farX = Sub(x2, h);
        const int32_t farY = Sub(y2, h);
        // From two pixels on the kit's outline is put together from four separate lines, moved
        // inwards by h so that their width stays within the rectangle.
        if (w < 2) {
            m_gfx.PlainRect(left, top, farX, farY);
        } else {
            m_gfx.PlainLine(left, top, farX, top);
            m_gfx.PlainLine(left, farY, farX, farY);
            m_gfx.PlainLine(left, top, left, farY);
            m_gfx.PlainLine(farX, top, farX, farY);
        }
        return;
    }
    if (AlphaOf(m_gfx.GetForegroundColor()) < 255 && width > kOne) {
        // Four edges that do not overlap: the corners belong to the top and bottom edges.
        const int32_t lowEdge = Add(Sub(bottom, width), kOne);
        const int32_t rightEdge = Add(Sub(right, width), kOne);
        Line(x1, y1, right, y1);
        Line(x1, lowEdge, right, lowEdge);
        Line(rightEdge, Add(y1, width), rightEdge, Sub(bottom, width));
        Line(x1, Add(y1, width), x1, Sub(bottom, width));
        return;
    }
    Line(x1, Add(y1, h), right, Add(y1, h));
    Line(x1, Sub(bottom, h), right, Sub(bottom, h));
    Line(Sub(right, h), y1, Sub(right, h), bottom);
    Line(Add(x1, h), y1, Add(x1, h), bottom);
}

void ShapeDrawing::FilledRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const uint32_t colour = m_gfx.GetForegroundColor();
    if (AlphaOf(colour) == 0) {
        return;
    }
    if (m_kitMode) {
        m_gfx.PlainFilledRect(x1, y1, x2, y2);
        return;
    }
    eGML_Screen* screen = m_gfx.GetScreen();
    if (screen == nullptr) {
        return;
    }
    // The colour attribute carries the alpha in its top byte.
    screen->SetRenderState(eGML_RS_COLOR, screen->ToNativeColor(colour) | (colour & 0xFF000000u));
    // x2 and y2 are outer edges and not the last pixels, so unlike Line nothing is added to them.
    const int32_t quad[8] = {x1, y1, x2, y1, x2, y2, x1, y2};
    DrawPrimitive(quad, 4, kFilledQuad, kOne);
}

void ShapeDrawing::Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool filled) {
    DrawArc(x1, y1, x2, y2, filled, 0, kWholeTurn);
}

void ShapeDrawing::DrawArc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool filled, int32_t startDegrees,
                           int32_t endDegrees) {
    // A zero width only rules out the outline; a filled arc does not depend on the pen for being
    // visible.
    if (!filled && m_gfx.GetLineWidth() == 0) {
        return;
    }
    RenderPrimitiveeGML arc(m_gfx.GetScreen());
    if (!arc.SetArc(CGUIRect(x1, y1, x2, y2), 0x7FFF, filled, m_gfx.GetLineWidth(), startDegrees, endDegrees)) {
        return;
    }
    arc.SetKitMode(m_kitMode);
    DrawShape(arc);
}

void ShapeDrawing::DrawShape(RenderPrimitiveeGML& shape) {
    eGML_Bitmap* target = m_gfx.GetTarget();
    // The shape is painted in the foreground colour, so callers with colours of their own have to
    // set it before each call.
    if (target == nullptr || !UseColour(m_gfx.GetForegroundColor())) {
        return;
    }
    shape.Draw(target, m_gfx.GetScreen());
}

void ShapeDrawing::FillEllipseWithBorder(const CGUIRect& rect, int32_t borderWidth, uint32_t fill, uint32_t border) {
    PenSaver pen(m_gfx);
    // The fill is placed half a pixel further by hand, because DrawShape does not pass through
    // DrawPrimitive, which adds that half for plain point lists.
    const CGUIRect moved(Fixed16::Add(rect.x1, kHalf), Fixed16::Add(rect.y1, kHalf), Fixed16::Add(rect.x2, kHalf),
                         Fixed16::Add(rect.y2, kHalf));
    RenderPrimitiveeGML ellipse(m_gfx.GetScreen());
    if (!ellipse.SetArc(moved, 0x7FFF, true, borderWidth, 0, kWholeTurn)) {
        return;
    }
    ellipse.SetKitMode(m_kitMode);
    // One ellipse serves twice, first as the fill and then, after SetKind(2), as the border. The
    // order matters: the border must lie over the fill's rim, and the change of kind and place
    // would also alter the fill.
    if (fill != 0) {
        // The value 1 is the smallest 16.16 step, not one pixel.
        m_gfx.SetLineWidth(1);
        m_gfx.SetForegroundColor(WithGlobalAlpha(fill));
        DrawShape(ellipse);
    }
    ellipse.SetKind(2);
    // Takes back the half pixel added above, unless the shape reports itself solid; then the
    // border stays where the fill was drawn.
    if (!ellipse.IsSolid()) {
        ellipse.Translate(eGML_Vector2{-kHalf, -kHalf});
    }
    ellipse.SetLineWidth(borderWidth);
    m_gfx.SetForegroundColor(WithGlobalAlpha(border));
    if (borderWidth != 0 && AlphaOf(border) != 0) {
        DrawShape(ellipse);
    }
}

void ShapeDrawing::DrawRoundRectFrame(const CGUIRect& rect, int32_t radiusX, int32_t radiusY) {
    const int32_t width = m_gfx.GetLineWidth();
    RenderPrimitiveeGML shape(m_gfx.GetScreen());
    if (!shape.SetRoundedRect(rect, width, radiusX, radiusY)) {
        return;
    }
    shape.SetKind(2);
    shape.SetKitMode(m_kitMode);
    // Shifts the frame by the same half pixel up and left as the border in FillRoundRect, so that
    // a frame and a filled shape made from one rectangle share their outline.
    shape.Translate(eGML_Vector2{-kHalf, -kHalf});
    shape.SetLineWidth(width);
    DrawShape(shape);
}

void ShapeDrawing::FillRoundRect(const CGUIRect& rect, int32_t radiusX, int32_t radiusY, uint32_t border,
                                 uint32_t fill) {
    PenSaver pen(m_gfx);
    const int32_t width = m_gfx.GetLineWidth();
    RenderPrimitiveeGML shape(m_gfx.GetScreen());
    if (!shape.SetRoundedRect(rect, width, radiusX, radiusY)) {
        return;
    }
    shape.SetKitMode(m_kitMode);
    if (AlphaOf(fill) != 0) {
        m_gfx.SetForegroundColor(WithGlobalAlpha(fill));
        DrawShape(shape);
    }
    if (AlphaOf(border) != 0) {
        // With a width of zero the colour is left alone: it is the fill's if a fill was drawn,
        // otherwise the caller's foreground colour.
        if (width > 0) {
            m_gfx.SetForegroundColor(WithGlobalAlpha(border));
        }
        shape.SetKind(2);
        shape.Translate(eGML_Vector2{-kHalf, -kHalf});
        shape.SetLineWidth(width);
        DrawShape(shape);
    }
}

void ShapeDrawing::DrawPolyline(const int32_t* points, uint32_t count, int32_t style, uint32_t fill,
                                uint32_t outline) {
    if (points == nullptr || count == 0) {
        return;
    }
    if (AlphaOf(fill) != 0 && UseColour(WithGlobalAlpha(fill))) {
        DrawPrimitive(points, count, kFilledPolygon, m_gfx.GetLineWidth());
    }
    if (style > 0 && AlphaOf(outline) != 0) {
        // The width is not put back here, so the wrapper keeps style as its line width after the
        // call. FillCapPolygon brackets its call with SaveState and RestoreState.
        m_gfx.SetLineWidth(style);
        // One closed outline: its joints are painted once, however translucent the colour.
        if (UseColour(WithGlobalAlpha(outline))) {
            DrawPrimitive(points, count, kPolygonOutline, style);
        }
    }
}

void ShapeDrawing::FillPolygon(const int32_t* points, uint32_t count, bool smooth) {
    const int32_t width = m_gfx.GetLineWidth();
    // A line width of zero suppresses this polygon too, though it is drawn in the foreground
    // colour with no separate outline.
    if (width == 0 || points == nullptr || m_gfx.GetTarget() == nullptr || !UseColour(m_gfx.GetForegroundColor())) {
        return;
    }
    DrawPrimitive(points, count, (smooth ? 10u : 2u) | 16u, width);
}

void ShapeDrawing::DrawSegments(const int32_t* points, int32_t count) {
    if (m_gfx.GetLineWidth() == 0 || count <= 0 || points == nullptr) {
        return;
    }
    for (int32_t i = 0; i + 1 < count; i += 2) {
        Line(points[i * 2], points[i * 2 + 1], points[i * 2 + 2], points[i * 2 + 3]);
    }
}

void ShapeDrawing::DrawBorder(const CGUIRect& rect, int32_t type) {
    if (m_gfx.GetTarget() == nullptr || type < 0 || type > 2) {
        return;
    }
    // Only the alpha of this black colour counts, since DrawFrameStyle takes the colours from the
    // style. A global alpha of 0x8000 gives 32768 * 255 >> 16 = 127. The foreground colour stays
    // changed after the call.
    const int64_t alpha = std::clamp<int64_t>((static_cast<int64_t>(m_gfx.GetGlobalAlpha()) * 255) >> 16, 0, 255);
    m_gfx.SetForegroundColor(static_cast<uint32_t>(alpha) << 24);
    DrawFrameStyle(rect, m_frames[static_cast<size_t>(type)]);
}

void ShapeDrawing::DrawFrameStyle(const CGUIRect& rect, const BevelFrameStyle& style) {
    eGML_Screen* screen = m_gfx.GetScreen();
    const uint32_t alpha = AlphaOf(m_gfx.GetForegroundColor());
    if (screen == nullptr || alpha == 0) {
        return;
    }
    const int32_t o = Fixed16::FromPixels(style.outerWidth);
    const int32_t g = Fixed16::FromPixels(style.bevelWidth);
    std::vector<int32_t> v;
    // Corners bottom-left, bottom-right, top-right, top-left, inset by d.
    const auto ring = [&](int32_t d) {
        v.insert(v.end(), {rect.x1 + d, rect.y2 - d, rect.x2 - d, rect.y2 - d, rect.x2 - d, rect.y1 + d, rect.x1 + d,
                           rect.y1 + d});
    };
    // The order in which the rings are added fixes the vertex numbers b, i and p below. With an
    // outer line there are three rings and the patch, 15 points; without one the first ring is
    // already the bevel's outer ring, and there are 11. The points skip DrawPrimitive and its half
    // pixel, so whole coordinates here are pixel edges.
    ring(0);
    const bool outer = o > 0;
    if (outer) {
        ring(o);
    }
    ring(o + g);
    // The centre of the pixel in the bevel's top right corner, where the two bands meet on a
    // diagonal. The patch is a triangle with sides of 1.2 pixels over the lower left half of that
    // pixel, in the lower-right colour.
    const int32_t px = rect.x2 - o - kHalf;
    const int32_t py = rect.y1 + o + kHalf;
    v.insert(v.end(), {px - kPatch, py - kPatch, px - kPatch, py + kPatch, px + kPatch, py + kPatch});
    const int b = outer ? 4 : 0;  // the bevel's outer ring
    const int i = outer ? 8 : 4;  // its inner ring
    const int p = outer ? 12 : 8; // the patch
    enum : int { BL = 0, BR = 1, TR = 2, TL = 3 };
    std::vector<uint16_t> indices;
    std::vector<uint32_t> colours;
    // Adds three indices and one colour per call, which keeps the two lists in step: one colour
    // for each triangle.
    const auto triangle = [&](int a, int c, int d, uint32_t colour) {
        indices.insert(indices.end(), {static_cast<uint16_t>(a), static_cast<uint16_t>(c), static_cast<uint16_t>(d)});
        colours.push_back(screen->ToNativeColor(colour));
    };
    if (outer) {
        for (int k = 0; k < 4; ++k) {
            // Each side of the outer line is two triangles between corner k and the next one; the
            // remainder leads from the last corner back to the first.
            const int n = (k + 1) % 4;
            triangle(k, n, 4 + n, style.outerColour);
            triangle(k, 4 + n, 4 + k, style.outerColour);
        }
    }
    // The upper-left colour covers the top and left sides, the lower-right colour the bottom and
    // right sides. The patch comes last, so that it is painted over both bands.
    triangle(b + TL, b + TR, i + TR, style.upperLeftColour);
    triangle(b + TL, i + TR, i + TL, style.upperLeftColour);
    triangle(b + TL, i + TL, i + BL, style.upperLeftColour);
    triangle(b + TL, i + BL, b + BL, style.upperLeftColour);
    triangle(b + BL, i + BL, i + BR, style.lowerRightColour);
    triangle(b + BL, i + BR, b + BR, style.lowerRightColour);
    triangle(b + TR, b + BR, i + BR, style.lowerRightColour);
    triangle(b + TR, i + BR, i + TR, style.lowerRightColour);
    triangle(p, p + 1, p + 2, style.lowerRightColour);
    auto primitive = screen->CreatePrimitive(static_cast<uint32_t>(v.size() / 2));
    eGML_Bitmap* target = m_gfx.GetTarget();
    if (!primitive || target == nullptr) {
        return;
    }
    std::copy(v.begin(), v.end(), primitive->Lock());
    primitive->Commit();
    primitive->SetTriangles(indices, colours);
    screen->SetRenderState(eGML_RS_ALPHA, alpha);
    screen->SetRenderState(eGML_RS_BLENDING, alpha < 255 ? 1u : 0u);
    primitive->Draw(target, kTriangles);
}

void ShapeDrawing::DrawDashedLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dashStyle) {
    if (dashStyle <= 0) {
        Line(x1, y1, x2, y2);
        return;
    }
    const DashPattern pattern = PatternOf(dashStyle, m_gfx.GetLineWidth());
    const double length = std::hypot(Fixed16::ToDouble(x2 - x1), Fixed16::ToDouble(y2 - y1));
    const int32_t total = Fixed16::FromDouble(length);
    // The sum is formed in 64 bits because dash and gap of a very wide line can pass the 32-bit
    // range together. The loop allows one dash more than the whole periods, for the remainder: 23
    // pixels in style 5 hold 2 periods and get dashes at 0 to 5, 10 to 15 and 20 to 23.
    const int64_t periods = total / (static_cast<int64_t>(pattern.dash) + pattern.gap);
    const bool vertical = Fixed16::RoundToPixel(x1) == Fixed16::RoundToPixel(x2);
    const bool horizontal = Fixed16::RoundToPixel(y1) == Fixed16::RoundToPixel(y2);
    // The point at distance step from (x, y) towards the end, with the remaining length.
    const auto advance = [&](int32_t& x, int32_t& y, int32_t& remaining, int32_t step) {
        if (remaining <= step) {
            x = x2;
            y = y2;
            remaining = 0;
            return;
        }
        // Measures the step as a share of what is left, from the current point to the true end.
        // Rounding errors therefore do not add up over many dashes, and the last step lands
        // exactly on the end.
        const double f = static_cast<double>(step) / remaining;
        x += static_cast<int32_t>(std::lround((x2 - x) * f));
        y += static_cast<int32_t>(std::lround((y2 - y) * f));
        remaining -= step;
    };
    // Snaps a dash along a vertical or horizontal line to whole pixels, its end 0.9 pixel short.
    const auto snap = [](int32_t& start, int32_t& end) {
        const int32_t s = Fixed16::RoundToPixel(start);
        const int32_t e = Fixed16::RoundToPixel(end);
        start = s;
        // A dash from 2.0 to 7.0 ends at 6.1, and one from 7.0 to 2.0 ends at 2.9. When both ends
        // round to the same pixel, the end keeps its unrounded value.
        if (s != e) {
            end = e > s ? e - kDashEndBack : e + kDashEndBack;
        }
    };
    int32_t x = x1;
    int32_t y = y1;
    int32_t remaining = total;
    for (int64_t dashes = 0; dashes <= periods && remaining >= kOne; ++dashes) {
        // Snapping works on copies; x and y keep the exact position, so that rounding one dash
        // does not move the next.
        int32_t sx = x;
        int32_t sy = y;
        advance(x, y, remaining, pattern.dash);
        int32_t ex = x;
        int32_t ey = y;
        if (vertical) {
            snap(sy, ey);
        }
        if (horizontal) {
            snap(sx, ex);
        }
        Line(sx, sy, ex, ey);
        if (remaining < kOne) {
            break;
        }
        advance(x, y, remaining, pattern.gap);
    }
}

void ShapeDrawing::DrawDottedLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    DrawDashedLine(x1, y1, x2, y2, 5);
}

void ShapeDrawing::DrawStyledLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dashStyle,
                                  int32_t startCap, int32_t endCap) {
    Point start{x1, y1};
    Point end{x2, y2};
    // The caps come first because each one shortens the line: the dashes then run between the
    // points that DrawCap returns, and not through the caps.
    start = DrawCap(startCap, start, end);
    end = DrawCap(endCap, end, start);
    DrawDashedLine(start.x, start.y, end.x, end.y, dashStyle);
}

void ShapeDrawing::FillCapPolygon(const Point* points, uint32_t count) {
    CGfxWrap::DrawingState saved = m_gfx.SaveState();
    // Reads the first point without a test, so count must be at least 1.
    int32_t left = points[0].x;
    int32_t top = points[0].y;
    int32_t right = left;
    int32_t bottom = top;
    std::vector<int32_t> values;
    for (uint32_t k = 0; k < count; ++k) {
        left = std::min(left, points[k].x);
        right = std::max(right, points[k].x);
        top = std::min(top, points[k].y);
        bottom = std::max(bottom, points[k].y);
        values.insert(values.end(), {points[k].x, points[k].y});
    }
    CGUIRect clip;
    m_gfx.GetCliprect(clip);
    // Limits drawing to the polygon's box with a pixel to spare on each side for the outline, and
    // to the clip already set, so that a cap cannot paint outside the caller's area.
    m_gfx.SetCliprect(CGUIRect(Fixed16::FloorPixel(Fixed16::Sub(left, kOne)), Fixed16::FloorPixel(Fixed16::Sub(top, kOne)),
                               Fixed16::CeilPixel(Fixed16::Add(right, kOne)), Fixed16::CeilPixel(Fixed16::Add(bottom, kOne)))
                          .Intersect(clip));
    const uint32_t colour = m_gfx.GetForegroundColor();
    DrawPolyline(values.data(), count, kOne, colour, colour);
    m_gfx.RestoreState(saved);
}

ShapeDrawing::Point ShapeDrawing::DrawCap(int32_t cap, Point end, Point other) {
    const double dx = Fixed16::ToDouble(end.x) - Fixed16::ToDouble(other.x);
    const double dy = Fixed16::ToDouble(end.y) - Fixed16::ToDouble(other.y);
    const double length = std::hypot(dx, dy);
    // Ends that coincide give no direction, and the divisions by length below would fail; the line
    // then keeps its end and gets no cap.
    if (cap <= 0 || cap > 5 || length == 0.0) {
        return end;
    }
    const int32_t width = m_gfx.GetLineWidth();
    const double w = Fixed16::ToDouble(width);
    const bool onePixel = width == kOne;
    // d is the cap's length and s half its breadth, in pixels. A one-pixel line gets 10 and 4.5,
    // larger in proportion so that the cap stays visible; a line of 4 pixels gets 20 and 10.
    const double d = onePixel ? 10.0 : 5.0 * w;
    const double s = onePixel ? w / 2 + 4 * w : w / 2 + 2 * w;
    // u along the line towards the end, n across it.
    const double ux = dx / length;
    const double uy = dy / length;
    const double nx = -uy;
    const double ny = ux;
    const double ex = Fixed16::ToDouble(end.x);
    const double ey = Fixed16::ToDouble(end.y);
    // A cap of a very wide line reaches past the geometry's range; its points stop at the edge.
    const auto fixed = [](double pixels) {
        return Fixed16::FromDouble(std::clamp(pixels, double{Fixed16::kSmallestPixels}, double{Fixed16::kLargestPixels}));
    };
    // Gives the point back pixels before the end and side pixels across. For a line running right
    // to (100, 50), u is (1, 0) and n is (0, 1), so at(10, 4.5) is (90, 54.5).
    const auto at = [&](double back, double side) {
        return Point{fixed(ex - ux * back + nx * side), fixed(ey - uy * back + ny * side)};
    };
    switch (cap) {
    case 1: {
        const Point triangle[3] = {end, at(d, s), at(d, -s)};
        FillCapPolygon(triangle, 3);
        // The line stops at the triangle's base, as its full width would otherwise show beside the
        // narrow tip.
        return at(d, 0);
    }
    case 2: {
        const Point tip = at(w, 0);
        Line(tip.x, tip.y, at(d, s).x, at(d, s).y);
        Line(tip.x, tip.y, at(d, -s).x, at(d, -s).y);
        // The two formulas meet at 8 pixels, where 1.25 * 8 - 2 is 8 as well; at 16 pixels the
        // head's half breadth is 18 instead of 16.
        const double half = width >= 8 * kOne ? 1.25 * w - 2.0 : w;
        const Point head[3] = {end, at(2 * w, half), at(2 * w, -half)};
        FillCapPolygon(head, 3);
        return at(2 * w, 0);
    }
    case 3: {
        const Point bar[4] = {at(0, s), at(d, s), at(d, -s), at(0, -s)};
        FillCapPolygon(bar, 4);
        return at(1.0, 0);
    }
    case 4: {
        // Dividing by the root of 2 makes each side of the diamond d long: for d = 10, r is about
        // 7.07 and the diamond about 14.1 long. The line ends in its middle.
        const double r = d / std::sqrt(2.0);
        const Point diamond[4] = {end, at(r, r), at(2 * r, 0), at(r, -r)};
        FillCapPolygon(diamond, 4);
        return at(r, 0);
    }
    default: {
        // The centre lies half a diameter back, so that the circle just touches the line's end.
        const Point centre = at(d / 2, 0);
        const int32_t radius = Fixed16::FromDouble(d / 2);
        CGfxWrap::DrawingState saved = m_gfx.SaveState();
        CGUIRect clip;
        m_gfx.GetCliprect(clip);
        const CGUIRect circle(centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius);
        m_gfx.SetCliprect(circle.RoundedOutward().Intersect(clip));
        const uint32_t colour = m_gfx.GetForegroundColor();
        FillEllipseWithBorder(circle, kOne, colour, colour);
        m_gfx.RestoreState(saved);
        return centre;
    }
    }
}

} // namespace Rnd
