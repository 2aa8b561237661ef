#pragma once
// While a loading animation or a help screen is shown, the native windows that the current
// screen (or the help screen) keeps beside the kit (video players, HTML views) would stay on top
// of it: the guard takes them down when it is captured and asks the GUI thread, through the GUI
// request queue, to bring them back when it is restored. GUI thread only.

#include <cstdint>
#include <memory>

class GuiRequestQueue;
class GuiRequestTarget;
class SubscribedControl;

// What the guard does with the native windows of a screen; the media controls answer it. Without
// one the screens have no native windows and the guard does nothing.
class NativeWindowsAbs {
public:
    virtual ~NativeWindowsAbs() = default;
    // The screen's native player of any kind, or null.
    virtual GuiRequestTarget* FindPlayer(SubscribedControl& screen) = 0;
    // Takes the player's native window down.
    virtual void ReleasePlayer(GuiRequestTarget& player) = 0;
    virtual bool HasViews(SubscribedControl& screen) = 0;
    // Hides (false) or shows (true) the screen's native views.
    virtual void ShowViews(SubscribedControl& screen, bool shown) = 0;
    // The screen as the object of the GUI request that brings its views back.
    virtual GuiRequestTarget* AsRequestTarget(SubscribedControl& screen) = 0;
};

// What the guard looks at when it is captured.
struct FocusGuardScene {
    // The current main screen, or null.
    SubscribedControl* screen = nullptr;
    // The help screen shown, or null.
    SubscribedControl* helpScreen = nullptr;
    NativeWindowsAbs* windows = nullptr;
    GuiRequestQueue* requests = nullptr;
};

class ModalFocusGuard {
public:
    // Takes the player and the views down.
    static std::unique_ptr<ModalFocusGuard> Capture(const FocusGuardScene& scene);
    // Asks for the player's and the views' return (the help screen's views when they were
    // taken from it).
    void Restore();

    GuiRequestTarget* GetPlayer() const { return m_player; }
    SubscribedControl* GetScreen() const { return m_screen; }
    bool TookViews() const { return m_views; }
    bool TookHelpViews() const { return m_help; }

private:
    explicit ModalFocusGuard(GuiRequestQueue* requests) : m_requests(requests) {}

    GuiRequestQueue* m_requests;
    // The targets' lifetime tokens are kept beside them: the screen may be deleted before the
    // guard is restored, and its requests must then not be posted.
    GuiRequestTarget* m_player = nullptr;
    std::weak_ptr<const void> m_playerLifetime;
    SubscribedControl* m_screen = nullptr;
    GuiRequestTarget* m_screenTarget = nullptr;
    std::weak_ptr<const void> m_screenLifetime;
    bool m_help = false;
    bool m_views = false;
};
