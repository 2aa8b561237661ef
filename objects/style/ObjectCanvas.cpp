/*
 * Turns the painters' drawing calls into filled rectangles and lines on the kit's graphics
 * wrapper. Frames and borders are built from FillRect bands and segments from DrawLine; these two
 * fetch the wrapper at each call and do nothing when there is none. Both set colour and line width
 * through a PenScope, which puts the shared graphics state back when the call ends.
 */
#include "objects/style/ObjectCanvas.h"
#include "platform/kit/FixedPoint.h"

#include "platform/kit/gfx/CGfxWrap.h"

namespace {


// The kit graphics state a drawing step changes, restored afterwards.
class PenScope {
public:
    // SetLineWidth's return value is kept as the width to put back, and the old colour is read
    // before the body overwrites it.
    PenScope(CGfxWrap& gfx, uint32_t argb, int32_t width)
        : m_gfx(gfx), m_colour(gfx.GetForegroundColor()), m_width(gfx.SetLineWidth(width))
    {
        gfx.SetForegroundColor(argb);
    }
    ~PenScope()
    {
        m_gfx.SetForegroundColor(m_colour);
        m_gfx.SetLineWidth(m_width);
    }
    PenScope(const PenScope&) = delete;
    PenScope& operator=(const PenScope&) = delete;

private:
    CGfxWrap& m_gfx;
    uint32_t m_colour;
    int32_t m_width;
};

// Light and dark edge colours of the three border types.
struct BorderLook {
    uint32_t topLeft;
    uint32_t bottomRight;
};

BorderLook LookOf(int borderType)
{
    // Type 0 has the dark edge at top left and the light one at bottom right, type 2 one grey on
    // both; other values get the raised look.
    switch (borderType) {
    case 0:
        return {0xFF808080, 0xFFFFFFFF};
    case 2:
        return {0xFFA0A0A0, 0xFFA0A0A0};
    default:
        return {0xFFFFFFFF, 0xFF808080};
    }
}

} // namespace

void KitCanvas::FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t argb)
{
    if (CGfxWrap* gfx = CGfxWrap::GetInstance()) {
        const PenScope pen(*gfx, argb, Fixed16::kOne);
        gfx->FilledRect(x1, y1, x2, y2);
    }
}

void KitCanvas::DrawRectFrame(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t argb, int32_t width)
{
    // Four bands inside the rectangle: no stroke reaches outside the object.
    FillRect(x1, y1, x2, y1 + width, argb);
    FillRect(x1, y2 - width, x2, y2, argb);
    // The side bands leave out the rows already filled, so a translucent colour is not laid on
    // twice at the corners.
    FillRect(x1, y1 + width, x1 + width, y2 - width, argb);
    FillRect(x2 - width, y1 + width, x2, y2 - width, argb);
}

void KitCanvas::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t argb, int32_t width)
{
    if (CGfxWrap* gfx = CGfxWrap::GetInstance()) {
        const PenScope pen(*gfx, argb, width);
        gfx->Line(x1, y1, x2, y2);
    }
}

void KitCanvas::DrawSegments(const std::vector<CanvasSegment>& segments, uint32_t argb, int32_t width)
{
    for (const CanvasSegment& s : segments) {
        DrawLine(s.x1, s.y1, s.x2, s.y2, argb, width);
    }
}

void KitCanvas::DrawBorder(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int borderType)
{
    const BorderLook look = LookOf(borderType);
    const int32_t w = GetPaddingValue(borderType);
    // The top-left colour also takes the top right and bottom left corners, leaving the other
    // colour the bottom right one.
    FillRect(x1, y1, x2, y1 + w, look.topLeft);
    FillRect(x1, y1 + w, x1 + w, y2, look.topLeft);
    FillRect(x1 + w, y2 - w, x2, y2, look.bottomRight);
    FillRect(x2 - w, y1 + w, x2, y2 - w, look.bottomRight);
}

int32_t BorderPadding(int borderType) { return borderType == 2 ? Fixed16::kOne : 2 * Fixed16::kOne; }

int32_t KitCanvas::GetPaddingValue(int borderType) const { return BorderPadding(borderType); }
