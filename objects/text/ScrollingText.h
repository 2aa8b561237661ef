#pragma once
// The text object that runs through its box (on the kit's CGUIScrollingText). The runtime starts
// and stops the scrolling itself (ScrollingCondition 4); a list row derives from it.

#include "objects/text/TextObjectCore.h"
#include "platform/kit/CGUIScrollingText.h"

class ScrollingText : public TextObjectCore<CGUIScrollingText> {
public:
    ScrollingText(CGUIObject* parent, const std::string& text, const CGUIRect* area, int32_t padX, int32_t padY,
                  int32_t frame);
    // No scroll step reaches a destroyed text.
    ~ScrollingText() override;
    ScrollingText(const ScrollingText&) = delete;
    ScrollingText& operator=(const ScrollingText&) = delete;

    void SetSingleLine(bool) override {}
    // Only while the scrolling is left to the runtime (ScrollingCondition 4).
    void SetScrolling(bool on) override;
    bool IsScrolling() const override { return IsScrollAnimationRegistered(); }
    // The kit keeps the box's own position and size while it scrolls: nothing to put back.
    void RestoreScrollGeometry() override {}
};
