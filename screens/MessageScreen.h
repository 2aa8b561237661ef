#pragma once
// The one message screen of the screen manager: a screen of kind 34 that slides in from an edge
// of the display on the kit's animation clock, over the current screen (overlay) or pushing it
// aside inside a moving container, and leaves the way it came. A shade over the current screen
// closes it when touched; the object that commanded it learns when it is shown and when it closed.
// Pop-ups are closed when it comes; those opened while it moves are shown when it stops. One read
// by its id for a showing is deleted when it has closed; one handed over stays with the screen it
// covered. GUI thread only.

#include "platform/kit/CGUIAnimation.h"
#include "screens/PopupScreenReaders.h"

#include <cstdint>
#include <functional>
#include <memory>

class CGUICompositeObject;
class CGUIObject;
class ScreenProjectAbs;
class SubscribedControl;

class MessageScreen final : public CGUIAnimationObserver {
public:
    static constexpr std::uint32_t kSlideMs = 300;

    struct Hooks {
        std::function<SubscribedControl*()> currentScreen;
        std::function<void()> closeAllPopups;
        std::function<void()> flushDeferredPopups;
        std::function<PopupScreenRead()> makeRead;
    };

    MessageScreen(ScreenProjectAbs& project, CGUICompositeObject& screens, Hooks hooks);
    ~MessageScreen() override;
    MessageScreen(const MessageScreen&) = delete;
    MessageScreen& operator=(const MessageScreen&) = delete;

    // Transition types: overlay slides in (1 to 4) from the left, right, top or bottom edge (0 to
    // 3); otherwise the container pushes (10, 9, 12, 11). Closing reverses them.
    static int OpeningType(std::uint8_t edge, bool overlay);
    static int ClosingType(int openingType);

    // Read under parent (invisible); null after a report.
    SubscribedControl* Load(std::uint16_t screenId, CGUICompositeObject* parent);
    void Show(CGUIObject* object, std::uint8_t edge, bool overlay, bool dim, CGUIObject* notify);
    void ShowById(std::uint16_t screenId, std::uint8_t edge, bool overlay, bool dim, CGUIObject* notify);
    void Close(bool animate);

    // The message screen shown, or null.
    SubscribedControl* Get() const { return m_shown ? m_screen : nullptr; }
    bool IsAnimating() const { return m_animating; }
    int GetTransition() const { return m_type; }

    void callback(int32_t status, CGUIAnimation* animation) override;

private:
    // Moves `shown` in over or beside `reference` by `type`.
    void Place(SubscribedControl& shown, SubscribedControl& reference, int type);
    void StopAnimation();
    void RemoveShade();
    void PutCoveredBack(SubscribedControl* screen);
    void EndClose();
    // Lets go of the closed message screen; one read by ShowById is deleted.
    void ForgetScreen();

    ScreenProjectAbs& m_project;
    CGUICompositeObject& m_screens;
    Hooks m_hooks;
    SubscribedControl* m_screen = nullptr;
    SubscribedControl* m_covered = nullptr;
    CGUICompositeObject* m_container = nullptr;
    CGUIObject* m_shade = nullptr;
    CGUIObject* m_notify = nullptr;
    int m_type = 0;
    bool m_shown = false;
    // The screen shown was read by ShowById, not handed over by an object that keeps it.
    bool m_ownsScreen = false;
    bool m_animating = false;
    std::int32_t m_animationId = -1;
    // Cleared when the controller goes, so that a touch of the shade posted before does nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
