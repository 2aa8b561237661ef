#pragma once
// A text that runs through its box. While scrolling, the drawn text is shifted by the scroll
// offset (AnimationStepSize pixels per AnimationInterval ms) and wraps around: a copy follows
// one gap behind, so the text runs without a break. The box's own position and size stay as they
// are; the getters and setters always address them. The parent is invalidated at every step.
//
// ScrollingCondition: 0 always, 1 while the parent has the focus, 2 while the text does not fit,
// 3 both, 4 only on request (StartScrolling). Conditions other than 4 are checked at each draw.

#include "platform/kit/CGUIAnimatable.h"
#include "platform/kit/CGUIText.h"

class CGUIScrollingText : public CGUIText, public CGUIAnimatable {
public:
    enum Condition : int32_t {
        SCROLL_ALWAYS = 0,
        SCROLL_FOCUSED = 1,
        SCROLL_NOT_FITTING = 2,
        SCROLL_FOCUSED_AND_NOT_FITTING = 3,
        SCROLL_ON_REQUEST = 4,
    };

    CGUIScrollingText(CGUIObject* parent, const EcString& text, int32_t x, int32_t y, bool singleLine = true);
    CGUIScrollingText(const CGUIScrollingText& other);
    ~CGUIScrollingText() override;

    void StartScrolling();
    void StopScrolling();
    bool IsScrolling() const { return m_scrolling; }
    // The scroll step is registered with the kit timer.
    bool IsScrollAnimationRegistered() const { return IsAnimationTimerRunning(); }
    // Offset of the drawn text (16.16, grows while scrolling).
    int32_t GetScrollOffset() const { return m_offset; }

    void DoAnimate() override;
    void DoDraw() override;

    int32_t ScrollingCondition = SCROLL_ON_REQUEST;
    bool ScrollVertical = false;
    uint32_t AnimationInterval = 30;
    int32_t AnimationStepSize = 1;

private:
    bool ConditionHolds();
    int32_t CycleLength();
    // Narrows the clip BeginClip set to the text box at (x, y) of the parent.
    void ClipToTextBox(int32_t x, int32_t y);

    bool m_scrolling = false;
    int32_t m_offset = 0;
};
