// A panel clock set back or forward while a block records: the samples' times then run backwards
// once in the ring. The window keeps showing the samples recorded last and lets the operator
// scroll back over those before the step, the curve breaks at the step, and the block keeps
// every sample.

#include "TrendsTestSupport.h"

#include "objects/core/TagBinderAbs.h"
#include "platform/kit/CGUICompositeObject.h"
#include "project/ControlDefaults.h"
#include "rendering/ModuleVRN.h"
#include "rendering/RendererInstall.h"
#include "rendering/RendererModel.h"
#include "tests/rendering/RenderingFixture.h"
#include "trends/AxisScale.h"
#include "trends/GraphBlock.h"
#include "trends/SampleTimeRuns.h"
#include "trends/TrendGraph.h"

#include <cstring>
#include <vector>

// A named namespace: the suite's files are compiled together.
namespace TrendClockStep {

using namespace TrendsTest;

TEST(SampleTimeRunsTest, ATimeAtOrAfterTheNextNewerOneBeginsARunAndNoLineCrossesANewerRun)
{
    struct Case {
        const char* what;
        std::vector<double> times;
        double earliest;
        double latest;
        std::vector<std::uint32_t> runStarts;
        // Ages whose sample is not joined to the next newer one.
        std::vector<std::uint32_t> breaks;
    };
    const Case cases[] = {
        {"falling all along", {50, 40, 30, 20}, 20, 50, {}, {}},
        {"set forward", {3650, 3640, 30, 20}, 20, 3650, {}, {}},
        {"set on, then back", {45, 44, 3641, 3640, 40, 39}, 39, 3641, {2}, {2, 4}},
        {"set back twice", {8, 7, 20, 19, 40, 39}, 7, 40, {2, 4}, {2, 4}},
        {"set back before every sample", {6, 5, 40, 39}, 5, 40, {2}, {2}},
        {"set back onto the times already held", {40, 39, 40, 39}, 39, 40, {2}, {2, 3}},
        {"one sample", {7}, 7, 7, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SampleTimeRuns runs;
        runs.Update(TimesColumn(c.times));
        EXPECT_DOUBLE_EQ(runs.Earliest(), c.earliest);
        EXPECT_DOUBLE_EQ(runs.Latest(), c.latest);
        EXPECT_EQ(runs.HasSteps(), !c.runStarts.empty());
        const auto count = static_cast<std::uint32_t>(c.times.size());
        std::vector<std::uint32_t> starts;
        std::vector<std::uint32_t> breaks;
        for (std::uint32_t age = 1; age < count; ++age) {
            if (runs.StartsRun(age)) {
                starts.push_back(age);
            }
            if (!runs.Joined(age, c.times[age - 1], c.times[age])) {
                breaks.push_back(age);
            }
        }
        EXPECT_EQ(starts, c.runStarts);
        EXPECT_EQ(breaks, c.breaks);
        EXPECT_EQ(runs.NextRun(0, count), c.runStarts.empty() ? count : c.runStarts.front());
        EXPECT_EQ(runs.NextRun(count - 1, count), count) << "after the last run the walk ends";
    }
}

TEST(SampleTimeRunsTest, ANewSampleOrAForgetScansAgain)
{
    SampleTimeRuns runs;
    runs.Update(TimesColumn({50, 40}));
    runs.Update(TimesColumn({51, 50, 40}));
    EXPECT_DOUBLE_EQ(runs.Latest(), 51.0) << "one sample more";
    runs.Update(TimesColumn({2, 50, 40}));
    EXPECT_TRUE(runs.HasSteps()) << "the newest sample changed";
    runs.Forget();
    runs.Update(TimesColumn({2, 30, 40}));
    EXPECT_DOUBLE_EQ(runs.Latest(), 40.0) << "a loaded archive with the same ends";
}

TEST(TimeWindowTest, TheWindowFollowsTheSampleRecordedLastAcrossAClockStep)
{
    // A 60 s window, 1 s samples, a tenth of the window free after the newest sample.
    struct Case {
        const char* what;
        TimeWindow window;
        TimeWindow::Samples samples;
        bool autoScroll;
        TimeWindow expected;
    };
    const Case cases[] = {
        {"recording on", {0, 60000}, {100000, 0, 100000, 101, 1000}, true, {46000, 106000}},
        {"set forward an hour", {46000, 106000}, {3700000, 0, 3700000, 3700, 1000}, true, {3646000, 3706000}},
        {"set back an hour", {3646000, 3706000}, {105000, 0, 3704000, 3710, 1000}, true, {51000, 111000}},
        {"set back before every sample", {146000, 206000}, {10000, 5000, 160000, 66, 1000}, true, {5000, 65000}},
        {"scrolled back: stays", {40000, 100000}, {105000, 0, 3704000, 3710, 1000}, false, {40000, 100000}},
        {"scrolled onto later times: stays", {3640000, 3700000}, {105000, 0, 3704000, 3710, 1000}, false,
         {3640000, 3700000}},
        {"not beyond the latest time", {3800000, 3860000}, {105000, 0, 3704000, 3710, 1000}, false,
         {3703000, 3763000}},
        {"not before the earliest time", {-30000, 30000}, {105000, 0, 3704000, 3710, 1000}, false, {0, 60000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TimeWindow window = c.window;
        window.Clamp(c.samples, c.autoScroll, 0.1);
        EXPECT_DOUBLE_EQ(window.start, c.expected.start);
        EXPECT_DOUBLE_EQ(window.end, c.expected.end);
    }
}

// A block recording the level; the graph draws it blue from 0 to 100 on a white plot.
class TrendClockStepTest : public TrendsFixture {
protected:
    static constexpr std::uint32_t kBlue = 0xFF0000FF;

    std::unique_ptr<TrendGraph> MakeGraph()
    {
        std::array<std::uint8_t, 256> h = GraphHeader();
        h[0] = 1;
        h[8] = 0x01; // the left value axis
        h[9] = 10;   // a tenth of the window after the newest sample
        h[12] = 60;
        h[33] = 0x0A;
        h[87] = 0x01; // the left axis shows its values, not a share of the tag's range
        const double maximum = 100.0;
        std::memcpy(&h[60], &maximum, 8);
        std::memset(&h[20], 0xFF, 4);
        std::vector<std::uint8_t> curve(40, 0);
        curve[0] = Level;
        curve[8] = 0x01;
        curve[10] = 2;
        for (const std::size_t at : {16, 20, 24}) {
            std::memcpy(&curve[at], &kBlue, 4);
        }
        ObjectHeader header;
        header.right = 400;
        header.bottom = 300;
        return std::make_unique<TrendGraph>(&root, &binder, header, h, std::vector<std::vector<std::uint8_t>>{curve}, manager.get());
    }
    void Record(GraphBlockThread& thread, int samples, std::int16_t value)
    {
        level->SetFromInt16(value);
        for (int i = 0; i < samples; ++i) {
            thread.Cycle();
            NextSecond();
        }
        RunGuiCalls();
    }
    // The plot's columns that show the curve in a band of values (0-100 from the plot's bottom).
    int CurveColumns(TrendGraph& graph, double lowest, double highest)
    {
        GetDrawRenderer()->SetClipRect(CGUIRect(0, 0, 400 * 0x10000, 300 * 0x10000));
        EXPECT_TRUE(graph.DoDraw());
        const auto plot = graph.PlotRect();
        const int left = plot.left >> 16;
        const int right = plot.right >> 16;
        const int top = plot.top >> 16;
        const int bottom = plot.bottom >> 16;
        const int from = bottom - static_cast<int>(highest / 100.0 * (bottom - top));
        const int to = bottom - static_cast<int>(lowest / 100.0 * (bottom - top));
        int columns = 0;
        for (int x = left; x < right; ++x) {
            for (int y = from; y <= to; ++y) {
                const std::uint32_t p = Rnd::GetRendererModel()->GetScreenBitmap()->GetPixel(x, y);
                if ((p & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) < 0x60 && ((p >> 16) & 0xFF) < 0x60) {
                    ++columns;
                    break;
                }
            }
        }
        return columns;
    }
    int PlotWidth(TrendGraph& graph) { return (graph.PlotRect().right - graph.PlotRect().left) >> 16; }

    Rnd::ModuleVRN module{std::make_shared<RenderingTest::HeadlessDisplay>(400, 300), ControlDefaults(), false};
    CGUICompositeObject root{nullptr, CGUIRect(0, 0, 400 * 0x10000, 300 * 0x10000)};
    NoBinder binder;
};

TEST_F(TrendClockStepTest, AfterTheClockIsSetBackTheRecentSamplesStayInSightAndOlderScrollsBackOverThem)
{
    GraphBlock& block = Make(Block(1, {Level}, 400));
    auto graph = MakeGraph();
    graph->OnActivating();
    GraphBlockThread thread = Driver(block);
    block.StartStop(true);
    Record(thread, 100, 20);
    GraphColumn& times = *block.GetXColumn(false);

    Os::DeviceClock::Instance().AdvanceManualTime(3600000);
    Record(thread, 5, 80);
    EXPECT_TRUE(graph->IsAutoScroll());
    EXPECT_DOUBLE_EQ(graph->Window().end - times.GetValue(0), 6000.0) << "set forward: the window follows";
    EXPECT_GT(CurveColumns(*graph, 70, 90), 0);

    Os::DeviceClock::Instance().AdvanceManualTime(-3600000);
    Record(thread, 5, 50);
    ASSERT_LT(times.GetValue(0), times.GetValue(5)) << "the samples before the step carry later times";
    EXPECT_EQ(times.GetCount(), 110u) << "every sample kept";
    EXPECT_TRUE(graph->IsAutoScroll());
    EXPECT_DOUBLE_EQ(graph->Window().end - times.GetValue(0), 6000.0) << "set back: the window follows";
    // The window holds the last 44 s before the step and the 4 s after it; no line runs from
    // either to the samples stamped an hour ahead (it would reach the plot's right edge).
    const int width = PlotWidth(*graph);
    const int before = CurveColumns(*graph, 10, 30);
    EXPECT_GT(before, width * 2 / 3);
    EXPECT_LT(before, width * 4 / 5);
    const int after = CurveColumns(*graph, 40, 60);
    EXPECT_GT(after, width / 20);
    EXPECT_LT(after, width / 8);

    // "< Older" on the demo's trend: a quarter of the window.
    const TimeWindow live = graph->Window();
    graph->ScrollBy(-0.25);
    EXPECT_FALSE(graph->IsAutoScroll()) << "the window no longer holds the newest sample";
    EXPECT_DOUBLE_EQ(graph->Window().start, live.start - 15000.0);
    EXPECT_GT(CurveColumns(*graph, 10, 30), width * 9 / 10) << "the samples before the step fill the plot";
    Record(thread, 1, 50);
    EXPECT_DOUBLE_EQ(graph->Window().start, live.start - 15000.0) << "a new sample leaves it where it is";
    block.StartStop(false);
}

} // namespace TrendClockStep
