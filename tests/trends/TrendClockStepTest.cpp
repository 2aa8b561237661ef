// A panel clock set back or forward while a block records: the samples' times then run backwards
// once in the ring. The window keeps showing the samples recorded last and lets the operator
// scroll back over those before the step, the curve breaks at the step, and the block keeps
// every sample.

#include "TrendsTestSupport.h"

#include "objects/core/TagBinderAbs.h"
#include "platform/kit/CGUICompositeObject.h"
#include "project/ControlDefaults.h"
#include "platform/kit/eGML/eGML_Screen.h"
#include "rendering/ModuleVRN.h"
#include "rendering/RendererInstall.h"
#include "rendering/RendererModel.h"
#include "tests/rendering/RenderingFixture.h"
#include "trends/AxisScale.h"
#include "trends/GraphBlock.h"
#include "trends/SampleRunWalker.h"
#include "trends/SampleTimeRuns.h"
#include "trends/TrendGraph.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// A named namespace: the suite's files are compiled together.
namespace TrendClockStep {

using namespace TrendsTest;

TEST(SampleTimeRunsTest, ALaterOlderTimeBeginsARunAndNoLineCrossesASpanWithoutSamples)
{
    // Times in tens of a period of 10: a line joins neighbours at most 50 apart.
    constexpr double kPeriod = 10.0;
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
        {"falling all along", {50, 40, 30, 20}, 20, 50, {0}, {}},
        {"a gap of five periods is joined", {70, 20, 10}, 10, 70, {0}, {}},
        {"set forward", {3650, 3640, 30, 20}, 20, 3650, {0}, {2}},
        {"set on, then back", {45, 44, 3641, 3640, 40, 39}, 39, 3641, {0, 2}, {2, 4}},
        {"set back, then on", {3641, 3640, 40, 39, 45, 44}, 39, 3641, {0, 4}, {2, 4}},
        {"set back twice", {8, 7, 20, 19, 40, 39}, 7, 40, {0, 2, 4}, {2, 4}},
        {"set back onto the times already held", {40, 39, 40, 39}, 39, 40, {0, 2}, {2}},
        {"two samples of one second", {40, 39, 39, 38}, 38, 40, {0}, {}},
        {"one sample", {7}, 7, 7, {0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TimesColumn times(c.times);
        SampleTimeRuns runs;
        runs.Update(times);
        EXPECT_DOUBLE_EQ(runs.Earliest(), c.earliest);
        EXPECT_DOUBLE_EQ(runs.Latest(), c.latest);
        EXPECT_EQ(runs.HasSteps(), c.runStarts.size() > 1);
        std::vector<std::uint32_t> starts;
        for (const SampleTimeRuns::Run& run : runs.Runs()) {
            starts.push_back(run.first);
        }
        EXPECT_EQ(starts, c.runStarts);
        EXPECT_EQ(runs.Runs().back().end, c.times.size());
        std::vector<std::uint32_t> breaks;
        for (std::uint32_t age = 1; age < c.times.size(); ++age) {
            if (runs.JoinOf(times, age, kPeriod) != SampleTimeRuns::Join::Line) {
                breaks.push_back(age);
            }
        }
        EXPECT_EQ(breaks, c.breaks);
    }
}

TEST(SampleTimeRunsTest, TheNearestSampleIsSoughtInEveryRunAndTheRulersRunWinsATie)
{
    const TimesColumn times({45, 44, 3641, 3640, 40, 39, 3642});
    SampleTimeRuns runs;
    runs.Update(times);
    const struct {
        double time;
        std::int32_t keep;
        std::int32_t age;
    } cases[] = {
        {3640.4, -1, 3}, {44.2, -1, 1}, {39.9, -1, 4}, {39.2, 2, 5}, {3642.4, -1, 6}, {3641.4, 6, 2},
        {43.0, -1, 4} /* between two samples of a run: the nearer */, {38.5, -1, 5} /* before the oldest */,
        {37.9, -1, -1} /* a period before the oldest */, {3643.0, -1, -1} /* after the latest */,
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runs.Nearest(times, c.time, 0.5, c.keep), c.age) << c.time << " keeping " << c.keep;
    }
    const TimesColumn alike({40, 39, 40, 39});
    runs.Update(alike);
    EXPECT_EQ(runs.Nearest(alike, 40.0, 0.5, 3), 2) << "the ruler's run wins the tie";
    EXPECT_EQ(runs.Nearest(alike, 40.0, 0.5, -1), 0) << "else the newest";
}

TEST(SampleRunWalkerTest, EachRunIsWalkedFromTheSampleAfterTheWindowToTheFirstOneLeftOfIt)
{
    using Join = SampleTimeRuns::Join;
    // One sample a second from 100 down to 0.
    std::vector<double> falling;
    for (int t = 100; t >= 0; --t) {
        falling.push_back(t);
    }
    struct Case {
        const char* what;
        std::vector<double> times;
        double start, end;
        std::uint32_t count;
        std::uint32_t first, last;
        // Ages the walk begins a stretch at (joined to nothing) after the first.
        std::vector<std::uint32_t> restarts;
    };
    const std::vector<double> steps{45, 44, 43, 3641, 3640, 3639, 42, 41, 40, 39};
    const Case cases[] = {
        {"the newest sample inside the window", falling, 90, 110, 200, 0, 11, {}},
        {"the window scrolled back", falling, 20, 30, 200, 69, 81, {}},
        {"the window at the oldest samples", falling, 0, 5, 200, 94, 100, {}},
        {"a window between two samples", falling, 50.2, 50.8, 200, 49, 50, {}},
        {"the limit ends the walk", falling, 20, 30, 75, 69, 74, {}},
        {"the clock set on, then back: both runs", steps, 38.5, 44.5, 200, 0, 9, {6}},
        {"only the run an hour ahead", steps, 3630, 3645, 200, 3, 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TimesColumn times(c.times);
        SampleTimeRuns runs;
        runs.Update(times);
        SampleRunWalker walk(runs, times, c.start, c.end, c.count, 1.0);
        std::vector<std::uint32_t> ages;
        std::vector<std::uint32_t> restarts;
        for (SampleRunWalker::Sample sample; walk.Next(sample);) {
            EXPECT_DOUBLE_EQ(sample.time, c.times[sample.age]);
            if (!ages.empty() && sample.join == Join::None) {
                restarts.push_back(sample.age);
            }
            ages.push_back(sample.age);
        }
        ASSERT_FALSE(ages.empty());
        EXPECT_EQ(ages.front(), c.first);
        EXPECT_EQ(ages.back(), c.last);
        EXPECT_EQ(restarts, c.restarts);
        for (std::size_t i = 1; i < ages.size(); ++i) {
            EXPECT_LT(ages[i - 1], ages[i]) << "each sample once, by age";
        }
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
    // The ruler is drawn fully transparent: it stands on samples without hiding the curve.
    static constexpr std::uint32_t kClearRuler = 0x0000A000;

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
        std::memcpy(&h[252], &kClearRuler, 4);
        std::vector<std::uint8_t> curve(40, 0);
        curve[0] = Level;
        curve[4] = Pressure; // the level where the ruler stands
        curve[8] = 0x01;
        curve[10] = 2;
        for (const std::size_t at : {16, 20, 24}) {
            std::memcpy(&curve[at], &kBlue, 4);
        }
        ObjectHeader header;
        header.right = 400;
        header.bottom = 300;
        return std::make_unique<TrendGraph>(&root, &binder, header, h, std::vector<std::vector<std::uint8_t>>{curve},
                                            manager.get());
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
    // The plot in whole pixels.
    struct PixelPlot {
        int left, right, top, bottom;
    };
    // Draws the whole graph as a frame would, and answers where its plot lies.
    static PixelPlot Draw(TrendGraph& graph)
    {
        GetDrawRenderer()->SetClipRect(CGUIRect(0, 0, 400 * 0x10000, 300 * 0x10000));
        EXPECT_TRUE(graph.DoDraw());
        const auto plot = graph.PlotRect();
        return {plot.left >> 16, plot.right >> 16, plot.top >> 16, plot.bottom >> 16};
    }
    // The plot's columns that show the curve in a band of values (0-100 from the plot's bottom).
    int CurveColumns(TrendGraph& graph, double lowest, double highest)
    {
        const auto [left, right, top, bottom] = Draw(graph);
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
    // The graph shown over the block, and the block recording.
    std::unique_ptr<TrendGraph> ShowRecording(GraphBlock& block)
    {
        auto graph = MakeGraph();
        graph->OnActivating();
        block.StartStop(true);
        return graph;
    }
    int PlotWidth(TrendGraph& graph) { return (graph.PlotRect().right - graph.PlotRect().left) >> 16; }

    Rnd::ModuleVRN module{std::make_shared<RenderingTest::HeadlessDisplay>(400, 300), ControlDefaults(), false};
    CGUICompositeObject root{nullptr, CGUIRect(0, 0, 400 * 0x10000, 300 * 0x10000)};
    NoBinder binder;
};

TEST_F(TrendClockStepTest, AfterTheClockIsSetBackTheRecentSamplesStayInSightAndOlderScrollsBackOverThem)
{
    GraphBlock& block = Make(Block(1, {Level}, 400));
    auto graph = ShowRecording(block);
    GraphBlockThread thread = Driver(block);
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

TEST_F(TrendClockStepTest, AScrollBackLeavesAutoScrollOnOnlyWhileTheWindowStillReachesTheNewestSample)
{
    // A recording of 20 s in a window of 60 s, which starts at the first sample.
    struct Case {
        const char* what;
        double fraction;
        bool autoScroll;
    };
    const Case cases[] = {
        {"a quarter back: the window still ends after the newest sample", -0.25, true},
        {"three quarters back: it ends before", -0.75, false},
        {"on: it ends after", 0.25, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        manager = std::make_unique<GraphBlockManager>();
        manager->SetSettings(settings);
        GraphBlock& block = Make(Block(1, {Level}, 400));
        auto graph = ShowRecording(block);
        GraphBlockThread thread = Driver(block);
        Record(thread, 20, 50);
        ASSERT_TRUE(graph->IsAutoScroll());
        graph->ScrollBy(c.fraction);
        EXPECT_EQ(graph->IsAutoScroll(), c.autoScroll);
        const TimeWindow scrolled = graph->Window();
        Record(thread, 1, 50);
        if (!c.autoScroll) {
            EXPECT_DOUBLE_EQ(graph->Window().start, scrolled.start) << "the next sample leaves the window";
        }
        block.StartStop(false);
    }
}

// The clock stepped while the level swings: afterwards every sample in the ring is drawn at its
// own time and value, wherever the operator scrolls, no line crosses a span in which nothing was
// recorded, and the ruler shows the sample it stands on.
struct ClockStepScenario {
    const char* name;
    // Each phase: the clock step before it (ms), then that many samples, one a second.
    std::vector<std::pair<std::int64_t, int>> phases;
    // The sample (counted from the first) stamped with the second of the one before it, as a
    // loaded archive may hold them; -1: none.
    int sameSecondAs = -1;
};

class ClockStepScenarioTest : public TrendClockStepTest, public testing::WithParamInterface<ClockStepScenario> {
protected:
    static constexpr double kPeriod = 1000.0;
    static constexpr int kNear = 2;

    // Two seconds high, two low, with a small ramp: each sample's row tells it from its neighbours'.
    static std::int16_t Swing(int i) { return static_cast<std::int16_t>(((i / 2) % 2 != 0 ? 80 : 15) + (i % 3) * 5); }

    // Records the phases; the block is stopped afterwards.
    void RecordScenario(GraphBlock& block, GraphBlockThread& thread)
    {
        int i = 0;
        for (const auto& [step, samples] : GetParam().phases) {
            Os::DeviceClock::Instance().AdvanceManualTime(step);
            for (int k = 0; k < samples; ++k, ++i) {
                level->SetFromInt16(Swing(i));
                thread.Cycle();
                NextSecond();
            }
        }
        block.StartStop(false);
        if (GetParam().sameSecondAs >= 0) {
            const GraphColumn& times = *block.GetXColumn(false);
            const auto age = static_cast<std::uint32_t>(i - 1 - GetParam().sameSecondAs);
            // The block is stopped: nothing else writes the ring.
            block.SetTimeStamp(times.AgeToSlot(age), block.GetTimeStamp(times.AgeToSlot(age + 1)));
        }
        RunGuiCalls();
    }

    // What the ring holds, by age.
    struct Ring {
        std::vector<double> times;
        std::vector<double> values;
        // The line joins a sample to the next newer one: not later than it, at most five periods before.
        bool Joined(std::size_t age) const
        {
            return times[age] <= times[age - 1] && times[age - 1] - times[age] <= 5 * kPeriod;
        }
    };
    static Ring ReadRing(TrendGraph& graph)
    {
        Ring ring;
        const GraphColumn& times = *graph.GetPositionColumn();
        for (std::uint32_t age = 0; age < times.GetCount(); ++age) {
            ring.times.push_back(times.GetValue(age));
            ring.values.push_back(graph.GetCurveValues(0)->GetValue(age));
        }
        return ring;
    }

    // Draws the graph and checks its window against the ring; every sample seen at its place is
    // marked. Problems go to `problems`.
    void CheckWindow(TrendGraph& graph, const Ring& ring, std::vector<bool>& seen, std::vector<std::string>& problems)
    {
        const PixelPlot plot = Draw(graph);
        const int left = plot.left;
        const int right = plot.right;
        const int top = plot.top;
        const int bottom = plot.bottom;
        // The plot is opaque: its 32-bit pixels are read as they are, once drawn.
        const eGML_Screen& screen = *Rnd::GetRendererModel()->GetScreenBitmap();
        ASSERT_EQ(screen.GetBytesPerPixel(), 4);
        (void)screen.GetPixel(0, 0);
        const int height = bottom - top;
        // Column by column: blue[(x - left) * height + y - top].
        std::vector<std::uint8_t> blue(static_cast<std::size_t>((right - left) * height));
        for (int y = top; y < bottom; ++y) {
            const std::uint8_t* bytes = screen.GetBuffer() + static_cast<std::size_t>(y) * screen.GetPitch();
            const auto* row = reinterpret_cast<const std::uint32_t*>(bytes);
            for (int x = left; x < right; ++x) {
                const std::uint32_t p = row[x];
                blue[static_cast<std::size_t>((x - left) * height + y - top)] =
                    (p & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) < 0x60 && ((p >> 16) & 0xFF) < 0x60;
            }
        }
        const TimeWindow window = graph.Window();
        const auto X = [&](double t) { return left + (t - window.start) / window.Span() * (right - left); };
        const auto Y = [&](double v) { return bottom - v / 100.0 * (bottom - top); };
        const auto blueNear = [&](double x, double y) {
            const int column = static_cast<int>(x);
            const int row = static_cast<int>(y);
            for (int c = std::max(left, column - kNear); c <= std::min(right - 1, column + kNear); ++c) {
                for (int r = std::max(top, row - kNear); r <= std::min(bottom - 1, row + kNear); ++r) {
                    if (blue[static_cast<std::size_t>((c - left) * height + r - top)] != 0) {
                        return true;
                    }
                }
            }
            return false;
        };
        const auto where = [&](const char* what, double t) {
            return std::string(what) + " at " + std::to_string(static_cast<long long>(t - ring.times.back())) +
                   " ms after the oldest sample, window from " +
                   std::to_string(static_cast<long long>(window.start - ring.times.back()));
        };
        std::vector<bool> covered(static_cast<std::size_t>(right - left), false);
        const auto cover = [&](double from, double to) {
            const int last = std::min(right - 1, static_cast<int>(to) + 3);
            for (int c = std::max(left, static_cast<int>(from) - 3); c <= last; ++c) {
                covered[c - left] = true;
            }
        };
        for (std::size_t age = 0; age < ring.times.size(); ++age) {
            const double t = ring.times[age];
            // A sample on the plot's right edge draws its line outside: the next window shows it.
            if (t >= window.start && X(t) < right - 1) {
                cover(X(t), X(t));
                if (blueNear(X(t), Y(ring.values[age]))) {
                    seen[age] = true;
                } else {
                    problems.push_back(where("a sample not drawn", t));
                }
            }
            if (age == 0 || !ring.Joined(age)) {
                continue;
            }
            const double x1 = X(ring.times[age]);
            const double x2 = X(ring.times[age - 1]);
            if (x2 < left || x1 > right) {
                continue;
            }
            cover(x1, x2);
            const double middle = (ring.times[age] + ring.times[age - 1]) / 2;
            if (middle >= window.start && middle <= window.end &&
                !blueNear(X(middle), Y((ring.values[age] + ring.values[age - 1]) / 2))) {
                problems.push_back(where("two neighbours not joined", middle));
            }
        }
        for (int c = left + 3; c < right - 3; ++c) {
            const auto column = blue.begin() + (c - left) * height;
            if (!covered[c - left] && std::find(column, column + height, 1) != column + height) {
                problems.push_back(where("a line where nothing was recorded",
                                         window.start + (c - left) * window.Span() / (right - left)));
            }
        }
    }

    // Puts the ruler on a few samples of the window: it stands on each and shows its value.
    void CheckRuler(TrendGraph& graph, const Ring& ring, std::vector<std::string>& problems)
    {
        const TimeWindow window = graph.Window();
        std::vector<std::size_t> inside;
        for (std::size_t age = 0; age < ring.times.size(); ++age) {
            if (ring.times[age] > window.start + kPeriod && ring.times[age] < window.end - kPeriod) {
                inside.push_back(age);
            }
        }
        for (std::size_t k = 0; k < inside.size(); k += std::max<std::size_t>(1, inside.size() / 3)) {
            const double t = ring.times[inside[k]];
            graph.MoveRulerBy((t - graph.Ruler()->Position()) / window.Span());
            Draw(graph);
            bool shown = false;
            for (std::size_t age = 0; age < ring.times.size(); ++age) {
                shown = shown || (ring.times[age] == t && ring.values[age] == pressure->AsDouble());
            }
            const double at = graph.Ruler()->Position();
            if (at != t || !shown) {
                problems.push_back("the ruler put on the sample at " +
                                   std::to_string(static_cast<long long>(t - ring.times.back())) + " ms stands at " +
                                   std::to_string(static_cast<long long>(at - ring.times.back())) + " and shows " +
                                   std::to_string(pressure->AsDouble()));
            }
        }
    }
};

TEST_P(ClockStepScenarioTest, OlderAndNewerShowEverySampleAtItsTimeAndNoLineOverTheEmptySpan)
{
    GraphBlock& block = Make(Block(1, {Level}, 400));
    auto graph = ShowRecording(block);
    GraphBlockThread thread = Driver(block);
    RecordScenario(block, thread);
    const Ring ring = ReadRing(*graph);
    std::vector<bool> seen(ring.times.size(), false);
    std::vector<std::string> problems;
    const auto check = [&] {
        CheckWindow(*graph, ring, seen, problems);
        CheckRuler(*graph, ring, problems);
    };
    check();
    // "< Older" to the earliest time, then "Newer >" to the latest, a quarter of the window a key.
    for (const double step : {-0.25, 0.25}) {
        for (int press = 0; press < 1000; ++press) {
            const double before = graph->Window().start;
            graph->ScrollBy(step);
            if ((graph->Window().start - before) * step <= 0.0) {
                break; // the window went no further
            }
            check();
        }
    }
    for (std::size_t age = 0; age < seen.size(); ++age) {
        if (!seen[age]) {
            problems.push_back("the sample of age " + std::to_string(age) + " never drawn at its place");
        }
    }
    EXPECT_TRUE(problems.empty()) << problems.size() << " problems, the first: " << problems.front()
                                  << (problems.size() > 1 ? "; " + problems[1] : std::string())
                                  << (problems.size() > 2 ? "; " + problems.back() : std::string());
}

constexpr std::int64_t kHour = 3600000;

INSTANTIATE_TEST_SUITE_P(
    Steps, ClockStepScenarioTest,
    testing::Values(ClockStepScenario{"BackThenOn", {{0, 100}, {-kHour, 90}, {kHour, 20}}},
                    ClockStepScenario{"OnThenBack", {{0, 100}, {kHour, 90}, {-kHour, 20}}},
                    ClockStepScenario{"TwoSamplesInOneSecond", {{0, 100}}, 60}),
    [](const testing::TestParamInfo<ClockStepScenario>& info) { return std::string(info.param.name); });

} // namespace TrendClockStep
