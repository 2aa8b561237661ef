/*
 * Lays a state's colour over a screen object as a fill or as crossed diagonals, inset by the
 * frame's border width at the time of the draw. The kind is fixed at construction: kind 4 fills
 * and any other kind hatches.
 */
#include "objects/style/StatePainter.h"
#include "platform/kit/FixedPoint.h"

#include "objects/core/ScreenObjectCommon.h"
#include "objects/style/FrameStyles.h"
#include "objects/style/ObjectCanvas.h"
#include "platform/kit/CGUIObject.h"

#include <vector>

namespace {

constexpr int32_t kHatchStep = 6 * Fixed16::kOne;

uint32_t WithAlpha(uint32_t c, uint8_t alpha)
{
    // A fully transparent colour stays invisible; 0xFF112233 with alpha 192 becomes 0xC0112233.
    return (c >> 24) == 0 ? c : (c & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha) << 24);
}

} // namespace

StatePainter::StatePainter(ScreenObjectCommon* owner, FrameStylePainter* frame, uint8_t kind, int32_t colour)
    : ObjectPainter(owner, false), m_frame(frame), m_kind(kind), m_colour(static_cast<uint32_t>(colour))
{
    if (kind == 4) {
        SetAlpha(192);
    }
}

bool StatePainter::Draw(ObjectCanvas& canvas)
{
    const ScreenObjectCommon* owner = GetOwner();
    if (owner == nullptr || owner->GetOwner() == nullptr) {
        return false;
    }
    const CGUIRect r = owner->GetOwner()->GetAbsRect();
    const int32_t border = m_frame != nullptr ? m_frame->GetBorderWidth() : 0;
    const int32_t x1 = r.GetX1() + border;
    const int32_t y1 = r.GetY1() + border;
    const int32_t x2 = r.GetX2() - border;
    const int32_t y2 = r.GetY2() - border;
    if (m_kind == 4) {
        // Restores the alpha in case SetAlpha changed it since construction; the fill itself uses
        // the constant.
        SetAlpha(192);
        canvas.FillRect(x1, y1, x2, y2, WithAlpha(m_colour, 192));
        return true;
    }
    const int32_t h = y2 - y1;
    const int32_t odd = (h & 1) != 0 ? Fixed16::kOne : 0;
    std::vector<CanvasSegment> segments;
    // Starting one height left of the rectangle lets diagonals that begin outside cross its left
    // part: with a height of 12 units they start at -12, -6, 0 and so on from x1.
    for (int32_t x = x1 - h; x < x2; x += kHatchStep) {
        segments.push_back({x, y1, x + h, y2});
        segments.push_back({x, y2 + odd, x + h + odd, y1});
    }
    canvas.DrawSegments(segments, WithAlpha(m_colour, GetAlpha()), Fixed16::kOne);
    return true;
}
