// A screen that is left and later dropped from the screen cache while its objects still have
// requests waiting for the GUI thread: the runtime must go on, whatever the screens did before.

#include "tests/app/DemoInWindow.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>

using TestSupport::Rgb;
using TestSupport::ScreenShot;

namespace {

constexpr Rgb kMarked{60, 90, 160};

struct Point {
    int x;
    int y;
};

// Where each screen of the path shows itself (the demo's 800x480 window at the display's origin).
struct Check {
    const char* screen;
    Point pixel;
    Rgb colour;
};

constexpr Check kOverview{"Overview (its own button marked)", {100, 445}, kMarked};
constexpr Check kMore{"More (English marked)", {90, 165}, kMarked};
constexpr Check kParameters{"Parameters (first row selected)", {75, 80}, Rgb{20, 20, 20}};

std::string Describe(const ScreenShot& shot, const Check& check)
{
    const Rgb c = shot.At(check.pixel.x, check.pixel.y);
    return std::string(check.screen) + " not shown: pixel is " + std::to_string(c.r) + "," + std::to_string(c.g) + "," +
           std::to_string(c.b);
}

class ScreenReleaseTest : public TestSupport::DemoInWindow {
protected:
    void SetUp() override
    {
        DemoInWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(StartRuntime());
    }
    void TearDown() override
    {
        if (vrn && vrn->IsRunning()) {
            EXPECT_TRUE(TestSupport::WaitFor([&] { return std::filesystem::exists(project / "data" / "AppState"); }));
        }
        DemoInWindow::TearDown();
    }

    // Touches the point until the screen shows (a touch while a screen change still holds input
    // back is dropped); false when the runtime died or the screen never came.
    bool TouchUntil(Point touch, const Check& check, ScreenShot& last)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            display.Click(touch.x, touch.y);
            const bool shown = TestSupport::WaitFor(
                [&] {
                    if (!vrn->IsRunning()) {
                        return true;
                    }
                    last = display.Shoot();
                    return !last.Empty() && last.At(check.pixel.x, check.pixel.y) == check.colour;
                },
                std::chrono::seconds(20));
            if (!vrn->IsRunning()) {
                return false;
            }
            if (shown) {
                return true;
            }
        }
        return false;
    }
};

} // namespace

TEST_F(ScreenReleaseTest, MoreParametersBackBackKeepsTheRuntimeAliveEveryTime)
{
    ASSERT_TRUE(TestSupport::WaitForPixel(display, kOverview.pixel.x, kOverview.pixel.y, kOverview.colour, shot))
        << Describe(shot, kOverview) << vrn->Stderr();
    for (int run = 1; run <= 20; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        ASSERT_TRUE(TouchUntil({77, 269}, kMore, shot)) << Describe(shot, kMore) << vrn->Stderr();
        ASSERT_TRUE(TouchUntil({599, 254}, kParameters, shot)) << Describe(shot, kParameters) << vrn->Stderr();
        // Back to More, then back to the overview: the parameters screen goes from the cache.
        ASSERT_TRUE(TouchUntil({709, 444}, kMore, shot)) << Describe(shot, kMore) << vrn->Stderr();
        ASSERT_TRUE(TouchUntil({689, 424}, kOverview, shot)) << Describe(shot, kOverview) << vrn->Stderr();
        ASSERT_TRUE(vrn->IsRunning()) << vrn->Stderr();
    }
}
