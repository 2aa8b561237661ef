#pragma once
// The one pop-up screen that a screen object shows directly (a pop-up it has read already, not
// one of the pop-up stack): while shown it is a kit child of the screen manager above the
// screens, marked as a pop-up and active; a framed one has a half-transparent layer behind it;
// the object that showed it shows page 1 of its items until it closes. It comes and goes with a
// slide of its kind on the kit's animation clock when the project wants pop-up animations, else
// at once. Showing another pop-up closes the one shown first, at once. When it closes it goes
// back, invisible, to the parent it was read under. GUI thread only.
//
// The slides (kind 0 from the left, 1 from the right, 2 from the top, 3 from the bottom): the
// animated set comes in from beyond that edge of the display, the other set from one own width
// or height beside its place; closing moves it back the way it came.

#include "platform/kit/CGUIAnimation.h"

#include <cstdint>

class CGUICompositeObject;
class CGUIObject;
class ScreenProjectAbs;
class SubscribedControl;

class AnimatedPopup final : public CGUIAnimationObserver {
public:
    static constexpr std::uint32_t kSlideMs = 200;
    // The layer behind a framed pop-up: black at half alpha.
    static constexpr std::uint32_t kLayerColour = 0x80000000;

    AnimatedPopup(ScreenProjectAbs& project, CGUICompositeObject& screens);
    ~AnimatedPopup() override;
    AnimatedPopup(const AnimatedPopup&) = delete;
    AnimatedPopup& operator=(const AnimatedPopup&) = delete;

    // popup: a pop-up screen object (anything else is ignored); kind 0 to 3 (taken modulo 4);
    // source: the object that shows page 1 while the pop-up is shown (may be null).
    void Show(CGUIObject* popup, std::uint8_t kind, bool animated, bool framed, CGUIObject* source);
    // With animate and the project's pop-up animation on, it slides out first.
    void Close(bool animate);

    // The pop-up shown now; null when none is shown or it is leaving.
    SubscribedControl* Get() const { return m_closing ? nullptr : m_popup; }
    // Null when the pop-up has no layer.
    const CGUIObject* GetLayer() const { return m_layer; }
    bool IsAnimating() const { return m_animationId >= 0; }

    void callback(int32_t status, CGUIAnimation* animation) override;

private:
    struct Place {
        std::int32_t x = 0;
        std::int32_t y = 0;
    };

    Place OffPlace() const;
    void Slide(Place from, Place to);
    void StopSlide();
    void EndClose();
    void ShowSourcePage(std::uint32_t page) const;
    bool IsBelowScreens(const CGUIObject* object) const;

    ScreenProjectAbs& m_project;
    CGUICompositeObject& m_screens;
    SubscribedControl* m_popup = nullptr;
    CGUICompositeObject* m_home = nullptr;
    // Compared by address before use: it or the home may have gone while the pop-up was shown.
    CGUIObject* m_source = nullptr;
    CGUIObject* m_layer = nullptr;
    Place m_place;
    std::uint8_t m_kind = 0;
    bool m_fromEdge = true;
    bool m_closing = false;
    std::int32_t m_animationId = -1;
};
