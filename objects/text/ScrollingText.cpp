/*
 * Runs a kit text through its box on request: SetScrolling starts and stops the animation, and the
 * destructor ends one still running.
 */
#include "objects/text/ScrollingText.h"

ScrollingText::ScrollingText(CGUIObject* parent, const std::string& text, const CGUIRect* area, int32_t padX,
                             int32_t padY, int32_t frame)
    : TextObjectCore<CGUIScrollingText>(padX, padY, frame, parent, EcString(), frame + padX, frame + padY, true)
{
    InsetArea(area, frame + padX, frame + padY);
    ScrollingCondition = SCROLL_ON_REQUEST;
    SetMultiLineFrom(text);
    SetTextString(ToEcString(text));
    SetTextHeight(GetAreaHeight());
}

ScrollingText::~ScrollingText()
{
    // Only a registered animation is stopped; a text that is not scrolling needs no call.
    if (IsScrollAnimationRegistered()) {
        StopScrolling();
    }
}

void ScrollingText::SetScrolling(bool on)
{
    if (ScrollingCondition != SCROLL_ON_REQUEST) {
        return;
    }
    if (on) {
        StartScrolling();
    } else {
        StopScrolling();
    }
}
