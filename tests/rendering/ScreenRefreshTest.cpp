/*
 * Checks when a refresh or a window copy gives up separate rectangles for the whole area, how
 * suspension keeps pending areas, and how redraws are counted for the log. The tests drive a
 * RenderTest::World: they invalidate rectangles, refresh or copy, then look at a marker pixel, the
 * presented rectangles or the captured log lines. The log tests also set a category filter and
 * move the fake time, because the count depends on both.
 */
#include "tests/rendering/RenderTestSupport.h"

#include "platform/logger/LogCapture.h"
#include "platform/logger/Logger.h"
#include "utility/Logging.h"

#include <gtest/gtest.h>

namespace {

using namespace Rnd;

using RenderTest::World;

constexpr uint32_t kOpaqueRed = 0xFFFF0000u;

class ScreenRefreshTest : public ::testing::Test {
protected:
    // n one-pixel rectangles far enough apart that the kit keeps them apart.
    void InvalidateApart(int n) {
        for (int i = 0; i < n; ++i) {
            // Rectangles sit 12 pixels apart, 65 to a row: number 64 is at (768, 0) and number 65
            // at (0, 12). The 80 used at most stay in the first two rows, far from the marker
            // pixel.
            world.gfx->InvalidateRect(CGUIRect::FromPixels(i * 12 % 780, i * 12 / 780 * 12, i * 12 % 780 + 1,
                                                           i * 12 / 780 * 12 + 1));
        }
    }
    // A pixel that no invalidated rectangle touches: black again only after a full redraw.
    void MarkUntouched() { world.gfx->GetScreen()->SetPixel(400, 300, kOpaqueRed); }
    bool UntouchedRedrawn() const { return world.Pixel(400, 300) != kOpaqueRed; }

    World world{800, 480};
};

TEST_F(ScreenRefreshTest, MoreThanFiftyRectanglesGiveOneFullRedraw) {
    for (const int count : {50, 51, 80}) {
        // The marker is set anew in each round, because a full redraw paints it over.
        MarkUntouched();
        InvalidateApart(count);
        world.gfx->Refresh();
        EXPECT_EQ(UntouchedRedrawn(), count > 50) << count;
        EXPECT_EQ(world.gfx->GetInvalidatedRectCount(), 0u);
    }
}

TEST_F(ScreenRefreshTest, FiveOrMoreRectanglesAreCopiedAsTheWholeArea) {
    struct Case {
        int rects;
        int32_t phase;
        bool copied;
        size_t presentedRects; // 0: nothing presented
    };
    // From five rectangles on, phases 0 and 3 present one 800 x 480 area, while phases 1 and 2
    // present nothing and return false. Four rectangles are still presented one by one.
    const Case cases[] = {{4, 0, true, 4}, {4, 1, true, 4}, {5, 0, true, 1}, {5, 1, false, 0},
                          {5, 2, false, 0}, {5, 3, true, 1}, {60, 0, true, 1}};
    for (const Case& c : cases) {
        world.window.presented.clear();
        world.gfx->ClearInvalidatedRects();
        InvalidateApart(c.rects);
        EXPECT_EQ(world.gfx->CopyToWindow(c.phase), c.copied) << c.rects << " phase " << c.phase;
        if (c.presentedRects == 0) {
            EXPECT_TRUE(world.window.presented.empty());
            continue;
        }
        ASSERT_EQ(world.window.presented.size(), 1u);
        ASSERT_EQ(world.window.presented[0].size(), c.presentedRects) << c.rects;
        if (c.presentedRects == 1) {
            const KitPixelRect whole = world.window.presented[0][0];
            EXPECT_EQ(whole.width, 800);
            EXPECT_EQ(whole.height, 480);
        }
    }
}

TEST_F(ScreenRefreshTest, SuspendedRefreshDrawsNothingAndKeepsTheAreas) {
    world.gfx->refresh.SuspendRefresh();
    MarkUntouched();
    // Unlike in the test above, this rectangle covers the marker, so the redraw after resuming
    // must paint over it.
    world.gfx->InvalidateRect(CGUIRect::FromPixels(390, 290, 410, 310));
    world.gfx->Refresh();
    EXPECT_EQ(world.Pixel(400, 300), kOpaqueRed);
    EXPECT_EQ(world.gfx->GetInvalidatedRectCount(), 1u);
    EXPECT_TRUE(world.window.presented.empty());
    world.gfx->refresh.ResumeRefresh();
    world.gfx->Refresh();
    EXPECT_NE(world.Pixel(400, 300), kOpaqueRed);
}

class RedrawsLogTest : public ScreenRefreshTest {
protected:
    void SetUp() override {
        lq::Logger::Filter::ClearForTest();
        SetLogOutput("VrnDebug.log");
        SetLogReportingLevel(lq::Logger::Log::Test);
        ParseLogFilterList("Redraws");
        // Cleared last, so that lines written during the setup are not counted.
        capture.Clear();
    }
    // The logger's output and filters are shared by the whole process and would carry over into
    // later tests.
    void TearDown() override {
        CloseLogOutput();
        lq::Logger::Filter::ClearForTest();
    }
    void RefreshOnce() {
        world.gfx->InvalidateRect(CGUIRect::FromPixels(0, 0, 2, 2));
        world.gfx->Refresh();
    }
    size_t RedrawLines() const {
        size_t n = 0;
        for (const std::string& line : capture.Lines()) {
            n += line.find("[Redraws]") != std::string::npos ? 1 : 0;
        }
        return n;
    }

    lq::Logger::LogCapture capture;
};

TEST_F(RedrawsLogTest, CountIsReportedAtMostOnceASecond) {
    world.Advance(1001); // past the first report time
    RefreshOnce();
    EXPECT_EQ(RedrawLines(), 1u);
    for (int i = 0; i < 10; ++i) {
        // These ten refreshes are counted but not reported. The extra millisecond below makes the
        // eleventh report them all, hence the 11.
        world.Advance(100); // 1000 ms in all: not more than a second
        RefreshOnce();
    }
    EXPECT_EQ(RedrawLines(), 1u);
    world.Advance(1);
    RefreshOnce();
    ASSERT_EQ(RedrawLines(), 2u);
    EXPECT_NE(capture.Lines().back().find("[Redraws]: 11"), std::string::npos) << capture.Lines().back();
    // A suspended refresh is neither counted nor reported, although a report is long due.
    world.gfx->refresh.SuspendRefresh();
    world.Advance(5000);
    RefreshOnce();
    EXPECT_EQ(RedrawLines(), 2u);
    EXPECT_EQ(world.gfx->refresh.GetRedrawCount(), 0u);
}

TEST_F(RedrawsLogTest, NothingIsCountedWhileTheCategoryIsFilteredOut) {
    lq::Logger::Filter::ClearForTest();
    // Another category is let through, so the filter is active but does not include Redraws.
    ParseLogFilterList("Screen");
    world.Advance(5000);
    RefreshOnce();
    EXPECT_EQ(world.gfx->refresh.GetRedrawCount(), 0u);
    EXPECT_EQ(RedrawLines(), 0u);
}

} // namespace
