// The date and time in the title bar of the demo's main screens, through the running runtime on a
// virtual X display: it shows on the start screen, moves on with the seconds, and shows at once on
// the next screen.

#include "tests/app/DemoInWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

using TestSupport::Rgb;
using TestSupport::ScreenShot;

namespace DemoClockProcess {

// Inside the clock's frame, on the title bar.
constexpr int Left = 406, Top = 20, Right = 584, Bottom = 40;
constexpr int TanksButtonX = 280, TanksButtonY = 445;
// A pixel of the Tanks screen's own background.
constexpr Rgb TanksBackground{245, 245, 235};

// The clock's white text pixels, row by row.
std::vector<bool> ClockPixels(const ScreenShot& shot)
{
    std::vector<bool> pixels;
    for (int y = Top; y < Bottom; ++y) {
        for (int x = Left; x < Right; ++x) {
            const Rgb p = shot.At(x, y);
            pixels.push_back(p.r > 180 && p.g > 180 && p.b > 180);
        }
    }
    return pixels;
}

std::size_t Lit(const std::vector<bool>& pixels)
{
    std::size_t count = 0;
    for (const bool lit : pixels) {
        count += lit ? 1 : 0;
    }
    return count;
}

class DemoClockTest : public TestSupport::DemoInWindow {
protected:
    // Waits until the clock shows text that differs from `before` (any text when empty).
    bool WaitForClock(const std::vector<bool>& before, std::vector<bool>& now)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            now = ClockPixels(display.Shoot());
            if (Lit(now) > 50 && (before.empty() || now != before)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }
};

TEST_F(DemoClockTest, ShowsTheTimeAndMovesOnWithTheSeconds)
{
    ASSERT_TRUE(StartRuntime());
    std::vector<bool> first;
    ASSERT_TRUE(WaitForClock({}, first)) << "no clock on the start screen";
    std::vector<bool> later;
    EXPECT_TRUE(WaitForClock(first, later)) << "the clock stands still";

    ASSERT_TRUE(ClickUntil(TanksButtonX, TanksButtonY, 400, 400, TanksBackground, shot));
    std::vector<bool> tanks;
    EXPECT_TRUE(WaitForClock({}, tanks)) << "no clock on the next screen";
    StopRuntime();
}

} // namespace DemoClockProcess
