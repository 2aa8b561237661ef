/*
 * Paints a screen object's background, choosing the colour anew at each draw from the state, the
 * blink phase or the stored colour. The fill is inset by the frame's border width, which leaves
 * the border area to the frame painter. OnPageShown enters a blinking object in the shared blink
 * set, whose phase Draw reads.
 */
#include "objects/style/FrameStyleHolder.h"

#include "objects/core/ScreenObjectCommon.h"
#include "objects/core/ScreenServices.h"
#include "objects/style/FrameStyles.h"
#include "objects/style/ObjectCanvas.h"
#include "platform/kit/CGUIObject.h"

FrameStyleHolder::FrameStyleHolder(ScreenObjectCommon* owner, FrameStylePainter* frame, uint32_t colour,
                                   uint32_t blinkColour, bool blink)
    : BoundItem(owner, false), m_frame(frame), m_colour(colour), m_blinkColour(blinkColour), m_blink(blink)
{
}

bool FrameStyleHolder::Draw(ObjectCanvas& canvas)
{
    // The scope must open before ApplyAlpha below, since it may lower this painter's alpha to 160
    // for the draw.
    const PressedAlphaScope scope(*this);
    const ScreenObjectCommon* owner = GetOwner();
    if (owner == nullptr || owner->GetOwner() == nullptr) {
        return false;
    }
    uint32_t colour = m_colour;
    // The state colour wins over blinking: in such a state the phase is not even asked.
    if (owner->IsStateKind1()) {
        colour = static_cast<uint32_t>(owner->CurrentStateValue());
    } else if (m_blink && ScreenServicesSlot::Get().GetBlinkSet().IsPhaseOn()) {
        colour = m_blinkColour;
    }
    const uint32_t c = ApplyAlpha(colour);
    if ((c >> 24) == 0) {
        return false;
    }
    const int32_t border = m_frame != nullptr ? m_frame->GetBorderWidth() : 0;
    const CGUIRect r = owner->GetOwner()->GetAbsRect();
    canvas.FillRect(r.GetX1() + border, r.GetY1() + border, r.GetX2() - border, r.GetY2() - border, c);
    return true;
}

void FrameStyleHolder::OnPageShown()
{
    const ScreenObjectCommon* owner = GetOwner();
    if (m_blink && owner != nullptr && owner->GetOwner() != nullptr) {
        ScreenServicesSlot::Get().GetBlinkSet().Add(owner->GetOwner());
    }
}

void FrameStyleHolder::SetColour(uint32_t colour, bool invalidate)
{
    m_colour = colour;
    const ScreenObjectCommon* owner = GetOwner();
    if (invalidate && owner != nullptr && owner->GetOwner() != nullptr) {
        owner->GetOwner()->Invalidate();
    }
}
