// The demo's tank trend through the runtime's own start-up (the module factory's wiring, the
// demo's simulated PLC), recording while the panel clock is set an hour on and back again, or back
// and on again, as the demo's "Clock +1 h" and "Clock -1 h" do: the graph still draws the samples
// recorded last and those just before the steps, "< Older" scrolls back over them, and no line
// crosses the seconds in which nothing was stamped.

#include "examples/demo/DemoTrends.h"
#include "gui/GuiLoop.h"
#include "gui/SpecialFunctionsAbs.h"
#include "platform/kit/CGUICompositeObject.h"
#include "platform/os/Clock.h"
#include "project/ProjectRoot.h"
#include "rendering/RendererInstall.h"
#include "rendering/RendererModel.h"
#include "screens/ScreenManager.h"
#include "tests/app/ActingRuntime.h"
#include "trends/TrendGraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

// A named namespace: the suite's files are compiled together.
namespace TrendClockStepStartup {

// The demo's tank block and its level curve's colour.
constexpr std::uint16_t kTankBlock = 1;
constexpr std::uint32_t kLevelColour = 0xFF1F5FBF;
// "< Older" on the demo's trend: 25 hundredths of the window back.
constexpr std::uint16_t kScrollOlder = 0x0C06;
constexpr std::int64_t kHour = 3600000;

// The panel clock goes back to where the test found it, whatever the test did to it.
class ClockKept {
public:
    ClockKept() : m_offset(Os::DeviceClock::Instance().OffsetMilliseconds()) {}
    ~ClockKept() { Os::DeviceClock::Instance().SetOffsetMilliseconds(m_offset); }
    ClockKept(const ClockKept&) = delete;
    ClockKept& operator=(const ClockKept&) = delete;

private:
    std::int64_t m_offset;
};

// Sets the panel's local time an hour on or back, as the demo's clock scripts do.
bool StepClock(std::int64_t by)
{
    Os::DeviceClock& clock = Os::DeviceClock::Instance();
    return Os::SetLocalTime(clock.ToLocal(clock.NowUtcMilliseconds() + by));
}

// The plot's columns in which the level curve is drawn, from its left. The graph is drawn afresh,
// as the next frame would, so that what the screen lays over it (a message band) does not count.
std::vector<bool> LevelColumnsDrawn(TrendGraph& graph)
{
    const CGUIRect whole = graph.GetAbsRect();
    GetDrawRenderer()->SetClipRect(whole);
    EXPECT_TRUE(graph.DoDraw());
    eGML_Screen* screen = Rnd::GetRendererModel()->GetScreenBitmap();
    const auto plot = graph.PlotRect();
    const auto near = [](std::uint32_t pixel, int shift) {
        return std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((kLevelColour >> shift) & 0xFF)) <
               40;
    };
    std::vector<bool> drawn;
    for (int x = plot.left >> 16; x < plot.right >> 16; ++x) {
        bool found = false;
        for (int y = plot.top >> 16; y < plot.bottom >> 16 && !found; ++y) {
            const std::uint32_t pixel = screen->GetPixel(x, y);
            found = near(pixel, 0) && near(pixel, 8) && near(pixel, 16);
        }
        drawn.push_back(found);
    }
    return drawn;
}

int LevelColumns(TrendGraph& graph)
{
    const std::vector<bool> drawn = LevelColumnsDrawn(graph);
    return static_cast<int>(std::count(drawn.begin(), drawn.end(), true));
}

// What a case sees of the running demo: its GUI loop, the tank trend, its time column and the
// special functions the keys run.
struct DemoTrend {
    GuiLoop& loop;
    TrendGraph& graph;
    const GraphColumn& times;
    SF::SpecialFunctionsAbs& functions;

    // Pumps the loop until the block holds `count` samples.
    bool Samples(std::uint32_t count) const
    {
        return TestSupport::PumpUntil(loop, [&] { return times.GetCount() >= count; });
    }
    // "< Older": the key names the graph by its object id and the step in hundredths of the window.
    void Older() const
    {
        const auto graphId = static_cast<std::uint32_t>(graph.GetObjectId());
        functions.Execute(kScrollOlder, SF::Argument::FromValue(SF::Argument::KindWord, graphId),
                          SF::Argument::FromValue(SF::Argument::KindWord, 25), nullptr, SF::ModeOperator, -1);
        TestSupport::PumpFor(loop, std::chrono::milliseconds(200));
    }
};

class TrendClockStepStartupTest : public TestSupport::ActingRuntimeTest {
protected:
    // Starts the demo on its Trends screen with the tank block recording in a window of 8 s, so
    // that the seconds before the steps outlast it: the shortest window (four samples) with the
    // value axes as they are (so fine a range is refused), then twice that, the value axes twice
    // their range (the curves in their middle half). Then runs the case and stops the block.
    void RunDemo(const std::function<void(const DemoTrend&)>& act)
    {
        const auto project = dir / "demo";
        std::filesystem::copy(std::filesystem::path(HMI_BINARY_DIR) / "examples" / "demo" / "project", project,
                              std::filesystem::copy_options::recursive);
        std::filesystem::remove_all(project / "data");
        const ClockKept clockKept;
        TestSupport::ActingRuntime application({"/opt/vrn", "-project", project.string()}, [&](RunnerGUIImpl& runner) {
            auto* screens = dynamic_cast<ScreenManager*>(&runner.GetScreenManager());
            ASSERT_NE(screens, nullptr);
            SF::SpecialFunctionsAbs* functions = runner.GetSpecialFunctions();
            ASSERT_NE(functions, nullptr);
            GraphBlockManagerAbs* blocks = runner.GetProject().GetGraphBlockManager();
            ASSERT_NE(blocks, nullptr);
            GuiLoop loop(runner);
            TrendGraph* graph = nullptr;
            ASSERT_TRUE(TestSupport::PumpUntil(loop, [&] {
                if (screens->GetCurrentScreenId() != Demo::kTrendsScreen) {
                    screens->ChangeScreen(Demo::kTrendsScreen, 0, false, false);
                }
                graph = screens->GetCurrentScreenId() == Demo::kTrendsScreen
                            ? TestSupport::FindInTree<TrendGraph>(screens->GetCurrentScreen())
                            : nullptr;
                return graph != nullptr;
            })) << "the Trends screen with its graph";
            ASSERT_EQ(blocks->StartStopGraphBlock(kTankBlock, 1), 1) << "the tank block records";
            const GraphColumn* times = graph->GetPositionColumn();
            ASSERT_NE(times, nullptr);
            graph->ZoomBy(1e-7);
            graph->ZoomBy(2.0);
            ASSERT_DOUBLE_EQ(graph->Window().Span(), 8000.0);
            act(DemoTrend{loop, *graph, *times, *functions});
            blocks->StartStopGraphBlock(kTankBlock, 0);
        });
        EXPECT_EQ(application.Run(), 0);
        ASSERT_TRUE(application.acted);
    }
};

TEST_F(TrendClockStepStartupTest, AfterTheClockIsSetBackTheTrendDrawsItsRecentSamplesAndOlderScrollsBackOverThem)
{
    int width = 0;
    int liveColumns = -1;
    bool liveFollows = false;
    double liveEndAfterNewest = -1.0;
    int olderColumns = -1;
    bool olderFollows = true;
    double olderMovedBy = 0.0;
    RunDemo([&](const DemoTrend& demo) {
        ASSERT_TRUE(demo.Samples(12)) << "twelve seconds before the steps";
        ASSERT_TRUE(StepClock(kHour));
        ASSERT_TRUE(demo.Samples(demo.times.GetCount() + 2)) << "two samples an hour ahead";
        ASSERT_TRUE(StepClock(-kHour));
        ASSERT_TRUE(demo.Samples(demo.times.GetCount() + 3)) << "three samples after the clock went back";
        ASSERT_LT(demo.times.GetValue(0), demo.times.GetValue(3)) << "the samples an hour ahead lie later";
        TestSupport::PumpFor(demo.loop, std::chrono::milliseconds(200));
        width = (demo.graph.PlotRect().right - demo.graph.PlotRect().left) >> 16;
        liveColumns = LevelColumns(demo.graph);
        liveFollows = demo.graph.IsAutoScroll();
        liveEndAfterNewest = demo.graph.Window().end - demo.times.GetValue(0);

        const TimeWindow live = demo.graph.Window();
        demo.Older();
        olderColumns = LevelColumns(demo.graph);
        olderFollows = demo.graph.IsAutoScroll();
        olderMovedBy = live.start - demo.graph.Window().start;
    });

    // The window ends 0.8 s after the newest sample: it holds the samples after the step back and
    // the last seconds before the steps, about half the plot, and between them the seconds in
    // which the clock ran ahead, empty.
    EXPECT_TRUE(liveFollows);
    EXPECT_NEAR(liveEndAfterNewest, 800.0, 1.0);
    EXPECT_GT(liveColumns, width * 3 / 10);
    EXPECT_LT(liveColumns, width * 7 / 10) << "no line over the seconds the clock ran ahead";
    // A quarter of the window back: the samples before the steps, the newest out of sight.
    EXPECT_FALSE(olderFollows);
    EXPECT_NEAR(olderMovedBy, 2000.0, 20.0);
    EXPECT_GT(olderColumns, width * 3 / 10);
}

TEST_F(TrendClockStepStartupTest, AfterTheClockIsSetBackAndOnAgainOlderDrawsTheSecondsBeforeAndNothingOverTheGap)
{
    // The newest sample before the steps and the oldest after them (a whole hour later than the
    // seconds recorded while the clock was back), and the window with the plot's columns drawn.
    double before = 0.0;
    double after = 0.0;
    double newest = 0.0;
    TimeWindow window;
    int width = 0;
    std::vector<bool> drawn;
    RunDemo([&](const DemoTrend& demo) {
        ASSERT_TRUE(demo.Samples(12)) << "twelve seconds before the steps";
        ASSERT_TRUE(StepClock(-kHour));
        const std::uint32_t stepped = demo.times.GetCount();
        ASSERT_TRUE(demo.Samples(stepped + 3)) << "three samples an hour back";
        ASSERT_TRUE(StepClock(kHour));
        const std::uint32_t on = demo.times.GetCount();
        ASSERT_TRUE(demo.Samples(on + 3)) << "three samples after the clock went on again";
        // Where the clock went on again: the first sample stamped an hour after the one before it.
        std::uint32_t first = 0;
        for (std::uint32_t age = 1; age < demo.times.GetCount() && first == 0; ++age) {
            if (demo.times.GetValue(age - 1) - demo.times.GetValue(age) > kHour / 2) {
                first = age - 1;
            }
        }
        ASSERT_NE(first, 0u) << "the clock went on again";
        after = demo.times.GetValue(first);
        // The samples before the step back are the oldest run: its newest is the latest time before `after`.
        for (std::uint32_t age = first + 1; age < demo.times.GetCount(); ++age) {
            if (demo.times.GetValue(age) < after) {
                before = std::max(before, demo.times.GetValue(age));
            }
        }
        ASSERT_GT(after - before, 2000.0) << "seconds in which nothing was stamped";
        TestSupport::PumpFor(demo.loop, std::chrono::milliseconds(200));
        newest = demo.times.GetValue(0);
        demo.Older();
        window = demo.graph.Window();
        width = (demo.graph.PlotRect().right - demo.graph.PlotRect().left) >> 16;
        drawn = LevelColumnsDrawn(demo.graph);
    });

    ASSERT_EQ(drawn.size(), static_cast<std::size_t>(width));
    const auto column = [&](double time) { return (time - window.start) / window.Span() * width; };
    // The window shows the last seconds before the steps, then the gap up to the samples stamped
    // after the clock went on again.
    ASSERT_GT(column(before), 12.0) << "the seconds before the steps in the window";
    ASSERT_LT(column(after), width - 3) << "window " << window.start - before << " to " << window.end - before
                                        << ", after " << after - before << ", newest " << newest - before;
    int beforeColumns = 0;
    for (int x = 3; x < static_cast<int>(column(before)) - 3; ++x) {
        beforeColumns += drawn[static_cast<std::size_t>(x)] ? 1 : 0;
    }
    EXPECT_GT(beforeColumns, (static_cast<int>(column(before)) - 6) * 8 / 10)
        << "the samples before the steps are drawn";
    int gapColumns = 0;
    for (int x = static_cast<int>(column(before)) + 3; x < static_cast<int>(column(after)) - 3; ++x) {
        gapColumns += drawn[static_cast<std::size_t>(x)] ? 1 : 0;
    }
    EXPECT_EQ(gapColumns, 0) << "a line over the gap, from column " << column(before) << " to " << column(after);
}

} // namespace TrendClockStepStartup
