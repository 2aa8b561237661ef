// The demo's tank trend through the runtime's own start-up (the module factory's wiring, the
// demo's simulated PLC), recording while the panel clock is set an hour on and back again, as the
// demo's "Clock +1 h" and "Clock -1 h" do: after the step back the graph still draws the samples
// recorded last and those just before the steps, and "< Older" scrolls back over them.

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

#include <chrono>
#include <cstdlib>
#include <filesystem>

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

// The plot's columns in which the level curve is drawn. The graph is drawn afresh, as the next
// frame would, so that what the screen lays over it (a message band) does not count.
int LevelColumns(TrendGraph& graph)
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
    int columns = 0;
    for (int x = plot.left >> 16; x < plot.right >> 16; ++x) {
        for (int y = plot.top >> 16; y < plot.bottom >> 16; ++y) {
            const std::uint32_t pixel = screen->GetPixel(x, y);
            if (near(pixel, 0) && near(pixel, 8) && near(pixel, 16)) {
                ++columns;
                break;
            }
        }
    }
    return columns;
}

class TrendClockStepStartupTest : public TestSupport::ActingRuntimeTest {};

TEST_F(TrendClockStepStartupTest, AfterTheClockIsSetBackTheTrendDrawsItsRecentSamplesAndOlderScrollsBackOverThem)
{
    const auto project = dir / "demo";
    std::filesystem::copy(std::filesystem::path(HMI_BINARY_DIR) / "examples" / "demo" / "project", project,
                          std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(project / "data");
    const ClockKept clockKept;

    int width = 0;
    int liveColumns = -1;
    bool liveFollows = false;
    double liveEndAfterNewest = -1.0;
    int olderColumns = -1;
    bool olderFollows = true;
    double olderMovedBy = 0.0;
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
        // A window of 8 s, so that the seconds before the steps outlast it: the shortest window
        // (four samples) with the value axes as they are (so fine a range is refused), then twice
        // that, the value axes twice their range (the curves in their middle half).
        graph->ZoomBy(1e-7);
        graph->ZoomBy(2.0);
        ASSERT_DOUBLE_EQ(graph->Window().Span(), 8000.0);
        const auto samples = [&](std::uint32_t count) {
            return TestSupport::PumpUntil(loop, [&] { return times->GetCount() >= count; });
        };
        ASSERT_TRUE(samples(12)) << "twelve seconds before the steps";
        ASSERT_TRUE(StepClock(kHour));
        ASSERT_TRUE(samples(times->GetCount() + 2)) << "two samples an hour ahead";
        ASSERT_TRUE(StepClock(-kHour));
        ASSERT_TRUE(samples(times->GetCount() + 3)) << "three samples after the clock went back";
        ASSERT_LT(times->GetValue(0), times->GetValue(3)) << "the samples an hour ahead lie later";
        TestSupport::PumpFor(loop, std::chrono::milliseconds(200));
        width = (graph->PlotRect().right - graph->PlotRect().left) >> 16;
        liveColumns = LevelColumns(*graph);
        liveFollows = graph->IsAutoScroll();
        liveEndAfterNewest = graph->Window().end - times->GetValue(0);

        const TimeWindow live = graph->Window();
        // The key names the graph by its object id and the step in hundredths of the window.
        const auto graphId = static_cast<std::uint32_t>(graph->GetObjectId());
        functions->Execute(kScrollOlder, SF::Argument::FromValue(SF::Argument::KindWord, graphId),
                           SF::Argument::FromValue(SF::Argument::KindWord, 25), nullptr, SF::ModeOperator, -1);
        TestSupport::PumpFor(loop, std::chrono::milliseconds(200));
        olderColumns = LevelColumns(*graph);
        olderFollows = graph->IsAutoScroll();
        olderMovedBy = live.start - graph->Window().start;
        blocks->StartStopGraphBlock(kTankBlock, 0);
    });
    EXPECT_EQ(application.Run(), 0);
    ASSERT_TRUE(application.acted);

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

} // namespace TrendClockStepStartup
