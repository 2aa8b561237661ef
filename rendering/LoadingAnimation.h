#pragma once
// The busy marker of long operations (printing, recipe transfers): a small box in the middle of
// the screen whose filled bar moves one place to the right every second, from whatever thread
// the operation runs on. Users share it through a reference count (Acquire / Release, any thread,
// under a lock): the first Acquire shows it, the last Release hides it.
//
// The box is drawn by the GUI thread as an overlay of the screen refresh (ScreenOverlay), over
// the finished back buffer just before the copy to the window: a window of its own with a
// drawing thread is not possible on one SDL window, and neither display back-end may be drawn
// on from two threads. Its bar follows the tick (one step per second since it was shown); a kit
// timer on the GUI thread invalidates its area at each step, so it moves while the GUI loop runs.
// An operation that would block the GUI thread while the box is shown hands its blocking part to
// RunWhileShown, which runs it on a thread of its own and keeps the box moving meanwhile.
//
// The holder is installed by its owner on the GUI thread (one per process); Acquire and Release
// without an installed holder do nothing.

#include "platform/kit/CGUIAnimatable.h"
#include "platform/kit/CGUIRect.h"
#include "platform/os/Replaceable.h"
#include "rendering/ScreenRefresh.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

class CGfxWrap;

namespace Rnd {

class LoadingAnimWindow {
public:
    static constexpr int32_t kWidth = 80;
    static constexpr int32_t kHeight = 20;
    static constexpr uint32_t kFrameColour = 0xFF003F69u; // RGB (0, 63, 105)
    static constexpr uint32_t kStepMs = 1000;
    static constexpr int32_t kBars = 5;

    // Centred on a screen of this size; the first bar is filled at shownAtMs.
    LoadingAnimWindow(int32_t screenWidth, int32_t screenHeight, uint32_t shownAtMs);

    // Whole pixels.
    int32_t GetLeft() const { return m_left; }
    int32_t GetTop() const { return m_top; }
    CGUIRect GetArea() const;
    int32_t GetFilledBar(uint32_t nowMs) const;
    // Milliseconds until the filled bar moves next (1 to kStepMs).
    uint32_t GetTimeToNextStep(uint32_t nowMs) const;
    // Left edge of bar i inside the window (whole pixels).
    static int32_t BarLeft(int32_t bar) { return kWidth - 75 + 15 * bar; }
    void Draw(CGfxWrap& gfx, uint32_t nowMs) const;

private:
    int32_t m_left;
    int32_t m_top;
    uint32_t m_shownAtMs;
};

class LoadingAnimation : public ScreenOverlay, private CGUIAnimatable {
public:
    using Slot = Os::Replaceable<LoadingAnimation>;

    // The screen size the box is centred on. Not installed yet.
    LoadingAnimation(int32_t screenWidth, int32_t screenHeight);
    ~LoadingAnimation() override;
    LoadingAnimation(const LoadingAnimation&) = delete;
    LoadingAnimation& operator=(const LoadingAnimation&) = delete;

    // One more user of the installed holder (any thread).
    static void Acquire();
    // One user less; the last one hides the box (any thread).
    static void Release();
    // GUI thread: while the installed box is shown, runs work on a thread of its own and draws
    // the box at each of its steps until the work is done. Nothing else runs on the GUI thread
    // meanwhile: no screen object is drawn or called, and the operator's input waits in the
    // display's queue until the work is done. Without a shown box, or while a refresh draws, the
    // work runs here. What the work throws is thrown here.
    static bool RunWhileShown(const std::function<bool()>& work);

    void AddUser();
    void RemoveUser();
    int32_t GetUserCount() const;
    bool IsShown() const;
    std::optional<LoadingAnimWindow> GetWindow() const;

    // GUI thread: brings the kit timer and the shown area up to date after a change of users.
    void Update();
    void DrawOverlay(CGfxWrap& gfx) override;
    // GUI thread: puts the box on the window now, without redrawing any screen object (the
    // areas already waiting for a redraw stay listed for the next refresh).
    void DrawNow();

private:
    void DoAnimate() override;
    // Any thread: asks the GUI thread for Update.
    static void PostUpdate();
    void InvalidateArea(const CGUIRect& area);

    int32_t m_screenWidth;
    int32_t m_screenHeight;
    mutable std::mutex m_mutex;
    int32_t m_users = 0;
    std::optional<LoadingAnimWindow> m_window;
    // GUI thread: the area drawn last, to be redrawn when the box goes.
    std::optional<CGUIRect> m_drawnArea;
};

} // namespace Rnd
