/*
 * Runs a text through its box by drawing it twice, one cycle apart, at an offset that a timer
 * advances. DoDraw checks the scrolling condition and starts or stops the run; DoAnimate moves the
 * offset and invalidates the parent, which leads to the next draw. The running flag, the offset
 * and the timer change together in StartScrolling and StopScrolling.
 */
#include "platform/kit/CGUIScrollingText.h"

#include "platform/kit/CGUIObject.h"
#include "platform/kit/FixedPoint.h"
#include "platform/kit/gfx/CFntWrap.h"
#include "platform/kit/gfx/CGfxWrap.h"

namespace {
constexpr int32_t kGapPixels = 20;
}

CGUIScrollingText::CGUIScrollingText(CGUIObject* parent, const EcString& text, int32_t x, int32_t y, bool singleLine)
    : CGUIText(parent, text, x, y, singleLine) {}

// Copies the settings but not the run: the copy has its own fresh animation base, no offset, and
// is not scrolling.
CGUIScrollingText::CGUIScrollingText(const CGUIScrollingText& other)
    : CGUIText(other), CGUIAnimatable(), ScrollingCondition(other.ScrollingCondition),
      ScrollVertical(other.ScrollVertical), AnimationInterval(other.AnimationInterval),
      AnimationStepSize(other.AnimationStepSize) {}

// The timer must not call DoAnimate on a destroyed object.
CGUIScrollingText::~CGUIScrollingText() { StopAnimationTimer(); }

void CGUIScrollingText::StartScrolling() {
    if (m_scrolling) {
        return;
    }
    m_scrolling = true;
    m_offset = 0;
    StartAnimationTimer(AnimationInterval);
}

void CGUIScrollingText::StopScrolling() {
    if (!m_scrolling) {
        return;
    }
    m_scrolling = false;
    m_offset = 0;
    StopAnimationTimer();
    if (GetParentObject() != nullptr) {
        GetParentObject()->Invalidate();
    }
}

// Distance after which the picture repeats: a text 100 px wide plus the 20 px gap gives 120 px.
int32_t CGUIScrollingText::CycleLength() {
    int32_t width = 0;
    int32_t height = 0;
    GetTextExtent(width, height);
    return (ScrollVertical ? height : width) + Fixed16::FromPixels(kGapPixels);
}

bool CGUIScrollingText::ConditionHolds() {
    int32_t width = 0;
    int32_t height = 0;
    GetTextExtent(width, height);
    const bool notFitting = ScrollVertical ? height > GetTextHeight() : width > GetTextWidth();
    const bool focused = GetParentObject() != nullptr && GetParentObject()->IsFocussed();
    switch (ScrollingCondition) {
    case SCROLL_ALWAYS:
        return true;
    case SCROLL_FOCUSED:
        return focused;
    case SCROLL_NOT_FITTING:
        return notFitting;
    case SCROLL_FOCUSED_AND_NOT_FITTING:
        return focused && notFitting;
    default:
        // For on-request scrolling or an unknown condition, the present state is kept.
        return m_scrolling;
    }
}

void CGUIScrollingText::DoAnimate() {
    if (!m_scrolling) {
        StopAnimationTimer();
        return;
    }
    const int32_t cycle = CycleLength();
    m_offset += Fixed16::FromPixels(AnimationStepSize);
    if (cycle > 0 && m_offset >= cycle) {
        // Subtracting the cycle keeps the overshoot, so the speed stays even: with cycle 120 and
        // step 7, 119 goes to 126 and then to 6.
        m_offset -= cycle;
    }
    if (GetParentObject() != nullptr) {
        GetParentObject()->Invalidate();
    }
}

void CGUIScrollingText::ClipToTextBox(int32_t x, int32_t y) {
    // The running text stays inside its own box, not the whole parent: a list row's text cell
    // leaves the row's other cells alone. EndClip puts the clip back.
    CGfxWrap* gfx = CGfxWrap::GetInstance();
    if (gfx == nullptr || GetParentObject() == nullptr || !gfx->IsCliprectSet()) {
        return;
    }
    const CGUIRect parent = GetParentObject()->GetAbsRect();
    const CGUIRect box(parent.x1 + x, parent.y1 + y, parent.x1 + x + GetTextWidth(), parent.y1 + y + GetTextHeight());
    CGUIRect clip;
    gfx->GetCliprect(clip);
    // Intersecting can only narrow the clip, so the text does not spill past limits already in
    // force.
    gfx->SetCliprect(clip.Intersect(box));
}

void CGUIScrollingText::DoDraw() {
    if (ScrollingCondition != SCROLL_ON_REQUEST) {
        const bool should = ConditionHolds();
        if (should && !m_scrolling) {
            StartScrolling();
        } else if (!should && m_scrolling) {
            StopScrolling();
        }
    }
    if (!m_scrolling) {
        CGUIText::DoDraw();
        return;
    }
    // Draw the running text twice, one cycle apart, cut to the box.
    const int32_t savedX = TextXPos;
    const int32_t savedY = TextYPos;
    const int32_t savedH = HorizontalAlignment;
    const int32_t savedV = VerticalAlignment;
    const int32_t cycle = CycleLength();
    BeginClip();
    ClipToTextBox(savedX, savedY);
    // With cycle 120 and offset 90 the copies start at -90 and +30 px from the box. At offset 120
    // the second copy stands where the first one starts after the wrap, so no jump shows.
    for (int copy = 0; copy < 2; ++copy) {
        if (ScrollVertical) {
            TextYPos = savedY - m_offset + copy * cycle;
            // Start alignment makes the shifted position the start of the text; centring or end
            // alignment would displace it.
            VerticalAlignment = ALIGN_START;
        } else {
            TextXPos = savedX - m_offset + copy * cycle;
            HorizontalAlignment = ALIGN_START;
        }
        CGUIText::DoDraw();
    }
    EndClip();
    // The shifted position was only for drawing; left in place, it would add up from draw to draw
    // and move the box.
    TextXPos = savedX;
    TextYPos = savedY;
    HorizontalAlignment = savedH;
    VerticalAlignment = savedV;
}
