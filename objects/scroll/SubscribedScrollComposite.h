#pragma once
// A main screen larger than the display: the screen covers the display, and its objects lie in
// a composite of the screen's full size inside a touch scroll view, which the operator drags
// along the screen's longer side (vertically when it is taller than the display, else
// horizontally). A screen that fits the display does not scroll.

#include "objects/containers/SubscribedControl.h"

#include <cstdint>

class TouchScrollView;

class SubscribedScrollComposite final : public SubscribedComposite {
public:
    // rect: the screen's own rectangle (16.16); display size in pixels.
    SubscribedScrollComposite(CGUICompositeObject* parent, ProjectRoot* projectRoot, const CGUIRect& rect,
                              uint16_t id, uint16_t kind, int32_t displayWidth, int32_t displayHeight);
    ~SubscribedScrollComposite() override;

    // The screen's objects go into the scrolled content; the view itself stays a child here.
    void AddObject(CGUIObject* object) override;
    void RemoveObject(CGUIObject* object) override;

    TouchScrollView* GetScrollView() const { return m_view; }
    CGUICompositeObject* GetContent() const { return m_inner; }

    // Whether a screen of this size (16.16) needs one on a display of this size (pixels).
    static bool IsLargerThanDisplay(const CGUIRect& rect, int32_t displayWidth, int32_t displayHeight);

private:
    TouchScrollView* m_view = nullptr;     // kit child
    CGUICompositeObject* m_inner = nullptr; // kit child of the view's content
};
