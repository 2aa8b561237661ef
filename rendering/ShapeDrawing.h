#pragma once
// The graphics wrapper's own line, outline, fill and shape drawing on eGML primitives, with the
// wrapper's current colour, line width and global alpha: lines have widths, translucent colours
// blend once per pixel (translucent straight lines and rectangle outlines are drawn as fills that
// do not overlap; polylines as one outline), rounded shapes are render primitives. In kit
// drawing mode, lines, rectangle outlines and filled rectangles use the kit's plain routines.
//
// Coordinates are 16.16, with pixel centres at whole coordinates: a one-pixel line at y = 5
// covers row 5, and a fill covers the pixels whose centres it holds (left and top edges included),
// so the fill from x 0 to 11 covers pixels 0 to 10.

#include "platform/kit/CGUIRect.h"

#include <array>
#include <cstdint>

class CGfxWrap;

namespace Rnd {

class RenderPrimitiveeGML;

// One of the wrapper's three bevel frame styles (border types 0, 1, 2): an outer line and a bevel
// whose upper-left and lower-right bands have their own colours. Widths in whole pixels.
struct BevelFrameStyle {
    uint32_t outerColour = 0xFF000000u;
    uint32_t upperLeftColour = 0xFFFFFFFFu;
    uint32_t lowerRightColour = 0xFF808080u;
    int32_t outerWidth = 0;
    int32_t bevelWidth = 1;
};

class ShapeDrawing {
public:
    explicit ShapeDrawing(CGfxWrap& gfx) : m_gfx(gfx) {}

    void SetKitMode(bool on) { m_kitMode = on; }
    bool IsKitMode() const { return m_kitMode; }
    void SetFrameStyles(const std::array<BevelFrameStyle, 3>& styles) { m_frames = styles; }

    void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void Rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void FilledRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool filled);
    // Angles in 16.16 degrees, counter-clockwise from 3 o'clock.
    void DrawArc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool filled, int32_t startDegrees, int32_t endDegrees);
    void FillEllipseWithBorder(const CGUIRect& rect, int32_t borderWidth, uint32_t fill, uint32_t border);
    void DrawRoundRectFrame(const CGUIRect& rect, int32_t radiusX, int32_t radiusY);
    void FillRoundRect(const CGUIRect& rect, int32_t radiusX, int32_t radiusY, uint32_t border, uint32_t fill);
    // points: count x, y pairs; style = outline width.
    void DrawPolyline(const int32_t* points, uint32_t count, int32_t style, uint32_t fill, uint32_t outline);
    void FillPolygon(const int32_t* points, uint32_t count, bool smooth);
    void DrawSegments(const int32_t* points, int32_t count);
    void DrawShape(RenderPrimitiveeGML& shape);
    void DrawBorder(const CGUIRect& rect, int32_t type);
    // Dash styles 0 (solid) to 5 (5 pixels on, 5 off).
    void DrawDashedLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dashStyle);
    void DrawDottedLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // Caps 0 (none) to 5 at either end.
    void DrawStyledLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dashStyle, int32_t startCap,
                        int32_t endCap);

private:
    struct Point {
        int32_t x;
        int32_t y;
    };
    // Sets colour, blending and alpha attributes of the screen from an ARGB colour.
    bool UseColour(uint32_t argb) const;
    bool DrawPrimitive(const int32_t* points, uint32_t count, uint32_t flags, int32_t lineWidth) const;
    void DrawFrameStyle(const CGUIRect& rect, const BevelFrameStyle& style);
    // Draws the cap at end (pointing away from other) and answers where the line now ends.
    Point DrawCap(int32_t cap, Point end, Point other);
    void FillCapPolygon(const Point* points, uint32_t count);
    uint32_t WithGlobalAlpha(uint32_t argb) const;

    CGfxWrap& m_gfx;
    bool m_kitMode = false;
    std::array<BevelFrameStyle, 3> m_frames{};
};

} // namespace Rnd
