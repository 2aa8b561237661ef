/*
 * Checks the loading box both by the pixels that reach the window and by its count of users. The
 * fixture installs one holder in a shared slot and as the overlay of the refresh, so the static
 * Acquire, Release and RunWhileShown calls act on it. A test changes the user count, lets Step run
 * one pass of the GUI loop, and then reads pixels. The exception is RunWhileShown, which has to
 * get the box to the window without such a pass.
 */
#include "tests/rendering/RenderTestSupport.h"

#include "platform/kit/CGUICommand.h"
#include "platform/kit/CGUITimer.h"
#include "rendering/LoadingAnimation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace Rnd;

using RenderTest::World;

constexpr uint32_t kFrame = LoadingAnimWindow::kFrameColour;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

class LoadingAnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The slot is shared by the program, so the holder it had before is kept and put back at
        // the end.
        previous = LoadingAnimation::Slot::Install(&holder);
        world.gfx->refresh.SetOverlay(&holder);
    }
    void TearDown() override {
        // The holder is declared after the world and therefore destroyed first; the refresh must
        // not keep a pointer to it.
        world.gfx->refresh.SetOverlay(nullptr);
        LoadingAnimation::Slot::Remove(&holder, previous);
    }
    // One pass of the GUI loop: commands, timers, refresh.
    void Step(uint32_t ms = 0) {
        // Time moves first, so that timers due within this span fire in the same pass. The refresh
        // comes last and shows what commands and timers changed. With 0 ms a pass still handles
        // waiting commands.
        world.Advance(ms);
        CGUICommandHandler::GetInstance().Process();
        CGUITimer::GetInstance().Process();
        world.gfx->Refresh();
    }
    // The bar's inside as the window shows it.
    uint32_t BarInside(int32_t bar) const {
        // The box starts at x 360. Four pixels in from a bar's left edge lies its inside, and row
        // 240 is the middle of the screen.
        return world.window.PresentedPixel(360 + LoadingAnimWindow::BarLeft(bar) + 4, 240);
    }

    World world{800, 480};
    LoadingAnimation holder{800, 480};
    LoadingAnimation* previous = nullptr;
};

TEST_F(LoadingAnimationTest, FilledBarMovesOncePerSecondAndWraps) {
    LoadingAnimation::Acquire();
    Step();
    EXPECT_EQ(world.window.PresentedPixel(360, 230), kFrame); // the box's corner, centred
    EXPECT_EQ(world.window.PresentedPixel(361, 231), kWhite);
    // Seven seconds are more than the five bars, so the filled bar goes 0, 1, 2, 3, 4 and then 0
    // and 1 again. The pixels are checked before each step, hence bar 0 at second 0.
    for (int32_t second = 0; second < 7; ++second) {
        const int32_t filled = second % 5;
        for (int32_t bar = 0; bar < 5; ++bar) {
            EXPECT_EQ(BarInside(bar), bar == filled ? kFrame : kWhite) << "second " << second << " bar " << bar;
        }
        Step(1000);
    }
    LoadingAnimation::Release();
    Step();
    EXPECT_EQ(world.window.PresentedPixel(360, 230), 0xFF000000u) << "the box is gone";
    EXPECT_FALSE(holder.IsShown());
}

TEST_F(LoadingAnimationTest, NestedUsersShareOneBox) {
    LoadingAnimation::Acquire();
    Step(400);
    LoadingAnimation::Acquire();
    // 400 + 700 = 1100 ms since the first user, so the second bar is filled. A phase restarted by
    // the second user would stand at 700 ms and still show bar 0.
    Step(700); // the second user does not restart the phase
    EXPECT_EQ(BarInside(1), kFrame);
    LoadingAnimation::Release();
    Step();
    EXPECT_TRUE(holder.IsShown());
    EXPECT_EQ(world.window.PresentedPixel(360, 230), kFrame);
    LoadingAnimation::Release();
    LoadingAnimation::Release(); // one too many changes nothing
    Step();
    EXPECT_EQ(holder.GetUserCount(), 0);
    EXPECT_EQ(world.window.PresentedPixel(360, 230), 0xFF000000u);
}

TEST_F(LoadingAnimationTest, UsersFromOtherThreadsAreCountedUnderTheLock) {
    std::vector<std::thread> users;
    for (int t = 0; t < 4; ++t) {
        users.emplace_back([] {
            for (int i = 0; i < 500; ++i) {
                LoadingAnimation::Acquire();
                LoadingAnimation::Release();
            }
            // The 500 pairs cancel out and this last call leaves one user per thread, so four
            // threads end at a count of 4. A lost update would show as another number.
            LoadingAnimation::Acquire();
        });
    }
    for (std::thread& user : users) {
        user.join();
    }
    EXPECT_EQ(holder.GetUserCount(), 4);
    EXPECT_TRUE(holder.IsShown());
    Step();
    EXPECT_EQ(world.window.PresentedPixel(360, 230), kFrame);
    for (int t = 0; t < 4; ++t) {
        LoadingAnimation::Release();
    }
    // The count alone decides this, so it holds at once, without another pass.
    EXPECT_FALSE(holder.IsShown());
}

// A blocking operation hands its work over while the box is shown: the box reaches the window
// while the work runs, without a pass of the GUI loop; without the box the work runs in place.
TEST_F(LoadingAnimationTest, WorkWhileShownRunsElsewhereAndTheBoxIsDrawnMeanwhile) {
    const std::thread::id gui = std::this_thread::get_id();
    std::thread::id ranOn;
    const auto work = [&ranOn] {
        ranOn = std::this_thread::get_id();
        // The pause gives the waiting thread time to draw the box before the work ends.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return true;
    };

    EXPECT_TRUE(LoadingAnimation::RunWhileShown(work));
    EXPECT_EQ(ranOn, gui) << "no box: in place";
    EXPECT_NE(world.window.PresentedPixel(360, 230), kFrame);

    LoadingAnimation::Acquire(); // no pass of the loop follows: only the work's wait draws
    EXPECT_TRUE(LoadingAnimation::RunWhileShown(work));
    EXPECT_NE(ranOn, gui);
    EXPECT_EQ(world.window.PresentedPixel(360, 230), kFrame);
    EXPECT_EQ(BarInside(0), kFrame);
    EXPECT_EQ(BarInside(1), kWhite);

    // The work's result reaches the caller unchanged, and an exception thrown on the other thread
    // is raised again on the calling one.
    EXPECT_FALSE(LoadingAnimation::RunWhileShown([] { return false; }));
    EXPECT_THROW(LoadingAnimation::RunWhileShown([]() -> bool { throw std::runtime_error("lost link"); }),
                 std::runtime_error);
    LoadingAnimation::Release();
    Step();
    EXPECT_EQ(world.window.PresentedPixel(360, 230), 0xFF000000u) << "the screen is drawn again under the box";
}

TEST(LoadingAnimWindowTest, CentredOnTheScreen) {
    // The box is 80 by 20 pixels: (800 - 80) / 2 = 360 and (480 - 20) / 2 = 230. An odd width
    // rounds down, as (801 - 80) / 2 also gives 360.
    const LoadingAnimWindow window(800, 480, 0);
    EXPECT_EQ(window.GetLeft(), 360);
    EXPECT_EQ(window.GetTop(), 230);
    EXPECT_EQ(LoadingAnimWindow(801, 481, 0).GetLeft(), 360);
}

} // namespace
