/*
 * Counts the users of the busy box from any thread and turns changes into drawing on the GUI
 * thread. The count and the box share one mutex; when the first user comes or the last one goes, a
 * command is posted whose Update invalidates the area and sets or stops the timer. DoAnimate then
 * invalidates at each step, and the refresh calls DrawOverlay. While RunWhileShown holds the GUI
 * thread, it paints through DrawNow itself.
 */
#include "rendering/LoadingAnimation.h"

#include "platform/kit/CGUICommand.h"
#include "platform/kit/FixedPoint.h"
#include "platform/kit/gfx/CGfxStateSaver.h"
#include "platform/kit/gfx/CGfxWrap.h"
#include "platform/os/Tick.h"

#include <chrono>
#include <future>

namespace Rnd {

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

void Fill(CGfxWrap& gfx, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour) {
    gfx.SetForegroundColor(colour);
    gfx.PlainFilledRect(Fixed16::FromPixels(left), Fixed16::FromPixels(top), Fixed16::FromPixels(right),
                        Fixed16::FromPixels(bottom));
}

// Carries no pointer to the holder: it is looked up when the command runs, since the one that
// posted it may have been removed by then.
class LoadingAnimUpdate : public CGUICommand {
public:
    void Do() override {
        if (LoadingAnimation* holder = LoadingAnimation::Slot::Installed()) {
            holder->Update();
        }
    }
};

} // namespace

LoadingAnimWindow::LoadingAnimWindow(int32_t screenWidth, int32_t screenHeight, uint32_t shownAtMs)
    : m_left(screenWidth / 2 - kWidth / 2), m_top(screenHeight / 2 - kHeight / 2), m_shownAtMs(shownAtMs) {}

CGUIRect LoadingAnimWindow::GetArea() const {
    return CGUIRect::FromPixels(m_left, m_top, m_left + kWidth, m_top + kHeight);
}

// Unsigned subtraction keeps the elapsed time right when the tick wraps past zero. Shown at 5000
// and asked at 7300, 300 ms of the current step have passed, so 700 is returned; exactly on a step
// it is 1000, never 0.
uint32_t LoadingAnimWindow::GetTimeToNextStep(uint32_t nowMs) const {
    return kStepMs - (nowMs - m_shownAtMs) % kStepMs;
}

// After 2300 ms two full steps have passed and bar 2 is filled; at 5000 ms it starts again at bar
// 0.
int32_t LoadingAnimWindow::GetFilledBar(uint32_t nowMs) const {
    return static_cast<int32_t>(((nowMs - m_shownAtMs) / kStepMs) % kBars);
}

void LoadingAnimWindow::Draw(CGfxWrap& gfx, uint32_t nowMs) const {
    CGfxStateSaver saver(gfx);
    gfx.SelectGUIBitmap(0);
    gfx.ResetCliprect();
    const int32_t l = m_left;
    const int32_t t = m_top;
    const int32_t r = l + kWidth;
    const int32_t b = t + kHeight;
    Fill(gfx, l, t, r, b, kFrameColour);
    Fill(gfx, l + 1, t + 1, r - 1, b - 1, kWhite);
    const int32_t filled = GetFilledBar(nowMs);
    for (int32_t bar = 0; bar < kBars; ++bar) {
        // Bars start at 5, 20, 35, 50 and 65 and are 8 pixels wide, so the last ends at 73 of 80.
        // Each is drawn solid first, then the unfilled ones are hollowed out to a one-pixel frame.
        const int32_t x = l + BarLeft(bar);
        Fill(gfx, x, t + 5, x + 8, b - 5, kFrameColour);
        if (bar != filled) {
            Fill(gfx, x + 1, t + 6, x + 7, b - 6, kWhite);
        }
    }
}

LoadingAnimation::LoadingAnimation(int32_t screenWidth, int32_t screenHeight)
    : m_screenWidth(screenWidth), m_screenHeight(screenHeight) {}

LoadingAnimation::~LoadingAnimation() { Slot::Remove(this); }

void LoadingAnimation::Acquire() {
    if (LoadingAnimation* holder = Slot::Installed()) {
        holder->AddUser();
    }
}

void LoadingAnimation::Release() {
    if (LoadingAnimation* holder = Slot::Installed()) {
        holder->RemoveUser();
    }
}

bool LoadingAnimation::RunWhileShown(const std::function<bool()>& work) {
    LoadingAnimation* holder = Slot::Installed();
    CGfxWrap* gfx = CGfxWrap::GetInstance();
    if (holder == nullptr || gfx == nullptr || gfx->IsRedrawing() || !holder->IsShown()) {
        return work();
    }
    std::future<bool> done = std::async(std::launch::async, work);
    holder->DrawNow();
    for (;;) {
        const std::optional<LoadingAnimWindow> window = holder->GetWindow();
        const uint32_t waitMs = window ? window->GetTimeToNextStep(GetTickCountMs()) : LoadingAnimWindow::kStepMs;
        // Waits no longer than the rest of the current step, so the bar moves on time, yet returns
        // as soon as the work ends.
        if (done.wait_for(std::chrono::milliseconds(waitMs)) == std::future_status::ready) {
            return done.get();
        }
        holder->DrawNow();
    }
}

void LoadingAnimation::AddUser() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only the change from 0 to 1 makes a box; later users keep its start time, so the bar
        // does not jump back.
        if (++m_users != 1) {
            return;
        }
        m_window.emplace(m_screenWidth, m_screenHeight, GetTickCountMs());
    }
    PostUpdate();
}

void LoadingAnimation::RemoveUser() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A release without a user is ignored, so the count never goes below zero.
        if (m_users == 0 || --m_users != 0) {
            return;
        }
        m_window.reset();
    }
    PostUpdate();
}

int32_t LoadingAnimation::GetUserCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_users;
}

bool LoadingAnimation::IsShown() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_window.has_value();
}

// Hands out a copy, so a caller can go on using the box while another thread hides it.
std::optional<LoadingAnimWindow> LoadingAnimation::GetWindow() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_window;
}

void LoadingAnimation::PostUpdate() { CGUICommandHandler::GetInstance().AddCommand(CGUICommandPtr(new LoadingAnimUpdate)); }

void LoadingAnimation::Update() {
    const std::optional<LoadingAnimWindow> window = GetWindow();
    // The area last drawn is invalidated even when the box is gone; that redraw is what wipes it
    // off the screen.
    if (m_drawnArea) {
        InvalidateArea(*m_drawnArea);
        m_drawnArea.reset();
    }
    if (!window) {
        StopAnimationTimer();
        return;
    }
    InvalidateArea(window->GetArea());
    StartAnimationTimer(window->GetTimeToNextStep(GetTickCountMs()));
}

void LoadingAnimation::DoAnimate() {
    const std::optional<LoadingAnimWindow> window = GetWindow();
    if (!window) {
        StopAnimationTimer();
        return;
    }
    InvalidateArea(window->GetArea());
    // The next call at the next step of the box's own phase, however late this one came.
    StartAnimationTimer(window->GetTimeToNextStep(GetTickCountMs()));
}

void LoadingAnimation::InvalidateArea(const CGUIRect& area) {
    if (CGfxWrap* gfx = CGfxWrap::GetInstance()) {
        gfx->InvalidateRect(area);
    }
}

void LoadingAnimation::DrawNow() {
    const std::optional<LoadingAnimWindow> window = GetWindow();
    CGfxWrap* gfx = CGfxWrap::GetInstance();
    if (!window || gfx == nullptr) {
        return;
    }
    // The copy draws the overlay first; the box's own area makes sure it is among the copied.
    gfx->InvalidateRect(window->GetArea());
    gfx->CopyToWindow(0);
}

void LoadingAnimation::DrawOverlay(CGfxWrap& gfx) {
    const std::optional<LoadingAnimWindow> window = GetWindow();
    if (!window) {
        return;
    }
    window->Draw(gfx, GetTickCountMs());
    m_drawnArea = window->GetArea();
}

} // namespace Rnd
