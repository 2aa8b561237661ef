#pragma once
// What the drawn shapes draw with: the rendering layer's shape drawing on the kit's current
// graphics wrapper, one call per shape part with its own colour and line width (16.16, absolute
// coordinates, ARGB). Each call leaves the wrapper's pen as it found it, and the canvas's end
// the clip. Without a wrapper nothing
// is drawn. GUI thread only.

#include "platform/kit/CGUIRect.h"
#include "rendering/ShapeDrawing.h"

#include <cstdint>
#include <memory>
#include <optional>

class CGfxWrap;

namespace Rnd {
class RenderPrimitiveeGML;
}

class ShapeCanvas {
public:
    // Kit drawing mode as the runtime's graphics wrapper has it (off for any other wrapper).
    ShapeCanvas();
    // Puts back the clip it narrowed.
    ~ShapeCanvas();
    ShapeCanvas(const ShapeCanvas&) = delete;
    ShapeCanvas& operator=(const ShapeCanvas&) = delete;

    bool IsKitMode() const;
    void SetKitMode(bool on);

    void FillRect(const CGUIRect& rect, uint32_t colour);
    void DrawRectFrame(const CGUIRect& rect, uint32_t colour, int32_t width);
    // The fill of a rounded rectangle (its outline is not drawn).
    void FillRoundRect(const CGUIRect& rect, int32_t radiusX, int32_t radiusY, uint32_t colour);
    void DrawRoundRectFrame(const CGUIRect& rect, int32_t radiusX, int32_t radiusY, uint32_t colour, int32_t width);
    // The ellipse in rect, filled, with a border of `width` (none for 0).
    void FillEllipse(const CGUIRect& rect, int32_t width, uint32_t fill, uint32_t border);
    // Angles in 16.16 degrees, counter-clockwise from 3 o'clock.
    void DrawArc(const CGUIRect& rect, int32_t startDegrees, int32_t endDegrees, uint32_t colour, int32_t width);
    // count x, y pairs forming a closed polygon.
    void FillPolygonWithBorder(const int32_t* points, uint32_t count, int32_t width, uint32_t fill, uint32_t border);
    void DrawPolygonOutline(const int32_t* points, uint32_t count, uint32_t colour, int32_t width);
    void DrawStyledLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dashStyle, int32_t startCap,
                        int32_t endCap, uint32_t colour, int32_t width);
    // A render shape of the wrapper's screen; null without a wrapper.
    std::unique_ptr<Rnd::RenderPrimitiveeGML> CreateShape() const;
    void DrawShape(Rnd::RenderPrimitiveeGML& shape, uint32_t colour, int32_t width);

    // Narrows the clip to its intersection with rect (rounded outward) until the canvas ends.
    void IntersectClip(const CGUIRect& rect);

private:
    CGfxWrap* m_gfx;
    std::optional<Rnd::ShapeDrawing> m_drawing;
    std::optional<CGUIRect> m_savedClip;
    bool m_clipWasSet = false;
};
