// The trend graph: its scales, time window and time formats, and the control over a graph block
// (missing block, curves without data, visibility tags, following new samples, zoom limits).

#include "TrendsTestSupport.h"

#include "objects/core/TagBinderAbs.h"
#include "trends/AxisScale.h"
#include "trends/CurveMarker.h"
#include "trends/GraphTimeFormat.h"
#include "platform/kit/CGUICompositeObject.h"
#include "platform/kit/CGUIEventHandler.h"
#include "objects/style/ObjectCanvas.h"
#include "objects/pictures/PictureObject.h"
#include "platform/kit/CGUIException.h"
#include "trends/GraphMenu.h"
#include "trends/GraphRegistry.h"
#include "trends/GraphRuler.h"
#include "trends/GraphBlock.h"
#include "platform/kit/CGUIException.h"
#include "trends/TrendGraph.h"
#include "utility/Exceptions.h"
#include "utility/GuiCallQueue.h"
#include "project/ControlDefaults.h"
#include "rendering/ModuleVRN.h"
#include "rendering/RendererInstall.h"
#include "rendering/RendererModel.h"
#include "tests/fixtures/RunnerTextsFake.h"
#include "tests/rendering/RenderingFixture.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

using namespace TrendsTest;

// Checks the trend graph from its parts up to the whole control. The ruler, axis scale, time
// window, time format and marker tests work on plain values, while the later tests build a graph
// from a 256-byte header and raw curve records over a block or data arrays. Tag changes and new
// samples reach a graph through queued GUI calls, so a test runs the queue before it looks at the
// result. Timers are not waited for: the tests call the timer handlers themselves. Graphs that
// observe tags or a block are activated first and deactivated at the end.
class GraphBinder : public TagBinderAbs {
public:
    // The observer is hooked to the tag's own data, so setting a tag in a test notifies the graph
    // without a running project. A binder that ignored the call would leave the visibility, ruler
    // and label tests without their updates.
    void AddTagObserver(TagValue* tag, UpdateObserver* observer) override
    {
        tag->GetData()->AddObserver(DataModel::ObserverWord::Borrowed(observer));
    }
    void RemoveTagObserver(TagValue* tag, UpdateObserver* observer) override { tag->GetData()->RemoveObserver(observer); }
};

// Copies the double byte by byte because the header's range fields start at offsets such as 36 and
// 44, which are not multiples of eight. The caller keeps at + 8 within the 256 bytes.
void PutF64(std::array<std::uint8_t, 256>& h, std::size_t at, double value)
{
    std::memcpy(&h[at], &value, sizeof value);
}

// With a period of 1000 the sample at 10000 answers for times between 9000 and 10500, both ends
// excluded: 9001 and 10499 find it, 9000 and 10500 do not. The span is lopsided because the ruler
// may stand up to a period before a sample but only half a period after it.
TEST(GraphRulerTest, FindsTheSampleWithinHalfAPeriodAfterItOrAPeriodBefore)
{
    TimesColumn one({10000});
    TimeWindow window{0, 60000};
    GraphRuler ruler({}, 1000, window, &one, nullptr, GraphTimeFormat());
    const struct {
        double time;
        int32_t index;
    } cases[] = {{10000, 0}, {10499, 0}, {10500, -1}, {9001, 0}, {9000, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(ruler.FindSampleIndex(c.time), c.index) << c.time;
    }
    // Columns run from the newest sample to the oldest. 47400 lies 400 after 47000 and 600 before
    // 48000, so both samples would accept it and the nearer one, index 3, wins. 47600 is already
    // too far after 47000 and goes to 48000, index 2.
    TimesColumn many({50000, 49000, 48000, 47000, 46000});
    GraphRuler on({}, 1000, window, &many, nullptr, GraphTimeFormat());
    EXPECT_EQ(on.FindSampleIndex(47400), 3);
    EXPECT_EQ(on.FindSampleIndex(47600), 2);
    EXPECT_EQ(on.FindSampleIndex(44999), -1) << "more than a period older than the oldest";
}

TEST(GraphRulerTest, StepsMovesAndTakesTheWindowAlong)
{
    TimesColumn times({50000, 49000, 48000, 47000, 46000});
    // The window ends before most of the samples, so going to the newest one forces it to move. No
    // sample lies near the ruler's starting place either, which is why the index begins at -1.
    TimeWindow window{40000, 46500};
    std::vector<double> published;
    GraphRuler ruler({}, 1000, window, &times, nullptr, GraphTimeFormat());
    ruler.SetPublisher([&published](double t) { published.push_back(t); });
    EXPECT_EQ(ruler.Index(), -1);
    ruler.Step(false);
    EXPECT_EQ(ruler.Index(), 0) << "from no sample a step goes to the newest";
    // The sample at 50000 lies 3500 past the window's end, so both ends move by 3500 and the
    // window becomes 43500 to 50000. Its length has to survive, since following the ruler is a pan
    // and not a zoom.
    EXPECT_DOUBLE_EQ(window.end, 50000) << "the window follows the ruler";
    EXPECT_DOUBLE_EQ(window.Span(), 6500);
    ruler.Step(true);
    EXPECT_EQ(ruler.Index(), 0) << "nothing is newer";
    ruler.ToOldest();
    EXPECT_EQ(ruler.Index(), 4);
    ruler.Step(false);
    EXPECT_EQ(ruler.Index(), 4) << "nothing is older";
    // The argument is a share of the window's length, so 0.3 of 6500 takes the ruler from 46000 to
    // 47950 before it snaps.
    ruler.MoveBy(0.3); // 1950 ms: snaps onto the sample at 48000
    EXPECT_EQ(ruler.Index(), 2);
    EXPECT_DOUBLE_EQ(ruler.Position(), 48000);
    // The publisher receives the snapped sample time, not the 47950 that the move itself arrived
    // at.
    EXPECT_DOUBLE_EQ(published.back(), 48000);
}

TEST(GraphRulerTest, APressNearTheLineGrabsItAndTheReleaseSnapsItToItsSample)
{
    TimesColumn times({46000, 45000, 44000, 43000, 42000, 41000});
    TimeWindow window{40000, 46000}; // the ruler starts at 42000, 200 px into a 600 px plot
    GraphRuler ruler({}, 1000, window, &times, nullptr, GraphTimeFormat());
    const GraphRuler::Plot plot{0, 0, 600 * 0x10000, 300 * 0x10000};
    // The line stands at 200 px and is caught within about 20 px: 21 px away is refused, 19 px is
    // accepted. Positions are 16.16 fixed point, hence the factor 0x10000.
    EXPECT_FALSE(ruler.Press(221 * 0x10000, plot)) << "21 px away";
    // A refused press leaves no drag open, so the following move has to be turned down as well.
    EXPECT_FALSE(ruler.Drag(0.1));
    ASSERT_TRUE(ruler.Press(219 * 0x10000, plot));
    EXPECT_TRUE(ruler.IsDragging());
    // While dragging the ruler moves freely between samples: a tenth of the 6000 ms window takes
    // it from 42000 to 42600. Snapping waits for the release, where 43000 is 400 away and 42000 is
    // 600 away.
    EXPECT_TRUE(ruler.Drag(0.1)); // 600 ms on
    EXPECT_DOUBLE_EQ(ruler.Position(), 42600);
    EXPECT_TRUE(ruler.Release());
    EXPECT_DOUBLE_EQ(ruler.Position(), 43000) << "onto the sample within half a period";
    EXPECT_FALSE(ruler.IsDragging());
    EXPECT_DOUBLE_EQ(window.start, 40000) << "inside the window nothing pans";

    // With a band the ruler is caught from its line rightwards over the band's width, so 29 px to
    // the right still hits. The usual tolerance on the left no longer applies: 2 px before the
    // line misses.
    ruler.SetBand(30 * 0x10000); // a bar chart's slot: grabbed over its width, not before it
    const int32_t x = ruler.PixelOf(plot);
    EXPECT_TRUE(ruler.Press(x + 29 * 0x10000, plot));
    ruler.Release();
    EXPECT_FALSE(ruler.Press(x - 2 * 0x10000, plot));
}

TEST(AxisScaleTest, NiceStepPicksOneTwoFiveOrTenTimesAPowerOfTen)
{
    const struct {
        double span, a, b, step;
    } cases[] = {
        {95, 5, 10, 10},
        {0.3, 2, 4, 0.1},
        {1000, 5, 10, 100},
        {1.5, 5, 10, 0.2},
        {7, 2, 4, 2},
        {0, 5, 10, 1}, // no span: a step that still ends the tick loop
    };
    for (const auto& c : cases) {
        // The tolerance is relative to the step, so that 0.1 is held to the same precision as 100.
        EXPECT_NEAR(AxisScale::NiceStep(c.span, c.a, c.b), c.step, c.step * 1e-12) << c.span;
    }
}

// The margin is a tenth of the tracked span, but at least 1 % of the maximum. For 0.2 to 10 it is
// 0.98, giving 10.98 at the top and 0 instead of -0.78 at the bottom. For 100 to 100.5 a tenth
// would be 0.05, so 1.005 is used. Data that does go below zero, as in the last row, keeps its
// negative margin.
TEST(AxisScaleTest, AutoScaleAddsItsMarginAndKeepsNonNegativeDataAboveZero)
{
    const struct {
        double low, high, min, max;
    } cases[] = {
        {100.0, 100.5, 98.995, 101.505}, // span below 1 % of the maximum: the margin is 1 %
        {0.2, 10.0, 0.0, 10.98},         // -0.78 would show a negative range that no sample has
        {-5.0, 5.0, -6.0, 6.0},
    };
    for (const auto& c : cases) {
        AxisScale scale(0, 100);
        scale.SetAutoScale(true);
        scale.Track(c.low);
        scale.Track(c.high);
        ASSERT_TRUE(scale.ApplyAutoScale(200, 20)) << c.low;
        EXPECT_NEAR(scale.Min(), c.min, 1e-9) << c.low;
        EXPECT_NEAR(scale.Max(), c.max, 1e-9) << c.low;
        // Applying reports whether the range changed. A second call with unchanged extremes has to
        // return false, or a caller that redraws on true would keep redrawing.
        EXPECT_FALSE(scale.ApplyAutoScale(200, 20)) << "the same extremes apply once";
    }
    // Tracking a value on a scale without auto-scaling is allowed but must not move its fixed
    // range.
    AxisScale off(0, 100);
    off.Track(5);
    EXPECT_FALSE(off.ApplyAutoScale(200, 20));
}

TEST(AxisScaleTest, FixedStepDoublesUntilTheLabelsFitAndPercentModeShowsTheShare)
{
    AxisScale scale(0, 1000, 1.0);
    scale.SetRange(0, 1000, 200, 20); // room for 10 labels
    // 200 px at 20 px per label leaves room for ten. Doubling from 1 reaches 64, which would still
    // need more than 15 labels, and then 128, which needs fewer than 8.
    EXPECT_EQ(scale.Step(), 128.0);

    AxisScale percent(0, 200);
    percent.SetPercent(true);
    // The share is taken of the range given at construction, 0 to 200, and not of the visible
    // part: 50 shows as 25 % and 150 as 75 %. Setting a new visible range must therefore leave
    // that base alone.
    percent.SetRange(50, 150, 100, 20);
    EXPECT_DOUBLE_EQ(percent.ShownMin(), 25.0);
    EXPECT_DOUBLE_EQ(percent.ShownMax(), 75.0);
}

TEST(TimeWindowTest, AutoScrollKeepsTheEndMarginFreeAndClampsToTheSamples)
{
    TimeWindow window{0, 60000};
    // The samples run from 0 to 100000 with a period of 1000, which makes 101 of them. Following
    // the newest with a tenth kept free puts the window's end at 106000 and its start at 46000.
    // The result tells whether the window moved.
    EXPECT_TRUE(window.Clamp({100000, 0, 100000, 101, 1000}, true, 0.1));
    EXPECT_DOUBLE_EQ(window.end - 100000, 6000.0) << "newest sample 6 s from the edge";
    EXPECT_DOUBLE_EQ(window.Span(), 60000.0);

    TimeWindow still{30000, 90000};
    EXPECT_FALSE(still.Clamp({100000, 0, 100000, 101, 1000}, false, 0.1)) << "auto-scroll off: the window stays";

    TimeWindow beforeOldest{0, 60000};
    // Here the oldest sample is at 80000, with 21 samples up to 100000. The clamp to the oldest
    // one works even with auto-scroll off, unlike following the newest.
    beforeOldest.Clamp({100000, 80000, 100000, 21, 1000}, false, 0.0);
    EXPECT_DOUBLE_EQ(beforeOldest.start, 80000.0) << "nothing before the oldest sample";

    TimeWindow none{0, 60000};
    // Without samples there is nothing to follow, so the window has to stay even though
    // auto-scroll is on; the zero times must not be taken for a real sample.
    EXPECT_FALSE(none.Clamp({0, 0, 0, 0, 1000}, true, 0.1));
}

// A factor below 1 shortens the window. 60000 times 0.000001 would be 0.06 ms and is raised to the
// lower limit, while 60000 times 10000000 would be 600000000000 ms and is cut to ten years of 365
// days. Factor 0 is ignored rather than raised to the minimum. The anchor 0.5 keeps the middle at
// 30000 even when a limit takes effect.
TEST(TimeWindowTest, ZoomStaysBetweenFourSamplePeriodsAndTenYears)
{
    const struct {
        double factor, span;
    } cases[] = {
        {0.5, 30000.0},
        {0.000001, 4000.0},
        {10000000.0, 315360000000.0},
        {0.0, 60000.0}, // nothing
    };
    for (const auto& c : cases) {
        TimeWindow window{0, 60000};
        window.Zoom(c.factor, 0.5, 4000.0, 315360000000.0);
        EXPECT_DOUBLE_EQ(window.Span(), c.span) << c.factor;
        EXPECT_DOUBLE_EQ((window.start + window.end) / 2, 30000.0) << "around the centre";
    }
}

TEST(GraphTimeFormatTest, ThirteenFormatsAndTheFallback)
{
    // Times are shown in local time, so the zone is pinned before the first format call; tzset
    // makes the C library read the changed variable.
    setenv("TZ", "UTC", 1);
    tzset();
    // 2026-03-04 05:06:07 UTC in milliseconds since 1601.
    const std::int64_t time = (1772600767LL + 11644473600LL) * 1000 + 250;
    const struct {
        const char* format;
        const char* text;
    } cases[] = {
        {"hh:mm:ss", "05:06:07"},
        {"hh:mm.ss", "05:06.07"},
        {"hh:mm", "05:06"},
        {"DD.MM.YY", "04.03.26"},
        {"DD.MM.YY hh:mm", "04.03.26 05:06"},
        {"DD.MM.YY hh:mm:ss", "04.03.26 05:06:07"},
        {"DD.MM.YY hh:mm.ss", "04.03.26 05:06.07"},
        {"DD.MM.YYYY", "04.03.2026"},
        {"DD.MM.YYYY hh:mm", "04.03.2026 05:06"},
        {"DD.MM.YYYY hh:mm:ss", "04.03.2026 05:06:07"},
        {"DD.MM.YYYY hh:mm.ss", "04.03.2026 05:06.07"},
        {"YY/MM/DD", "26/03/04"},
        {"YY-MM-DD", "26-03-04"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GraphTimeFormat::FromText(c.format, true).Format(time), c.text) << c.format;
    }
    // Recording starts after the loop, so the expected list holds just the message for the unknown
    // text. Matching is case-sensitive: "hh:MM:ss" differs from a known format by its capitals
    // alone and falls back to hh:mm:ss.
    MessageRecorder messages;
    EXPECT_EQ(GraphTimeFormat::FromText("hh:MM:ss", true).Format(time), "05:06:07");
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Graph time format not found. Using hh:mm:ss instead."});
    unsetenv("TZ");
    tzset();
}

// An empty entry between two commas is kept, because a label's place in the list is the element it
// names: dropping it would shift the labels behind it. A comma at the very end opens no further
// entry, and an empty text gives no entries at all.
TEST(IndexAxisLabelsTest, AListTagTextSplitsAtItsCommas)
{
    using Labels = std::vector<std::string>;
    EXPECT_EQ(TrendGraph::SplitLabelList("a,b,c"), (Labels{"a", "b", "c"}));
    EXPECT_EQ(TrendGraph::SplitLabelList("a,,b"), (Labels{"a", "", "b"}));
    EXPECT_EQ(TrendGraph::SplitLabelList("a,"), (Labels{"a"}));
    EXPECT_EQ(TrendGraph::SplitLabelList(""), Labels{});
}

// The stroke width depends on the size for the two shapes made of lines: plus is 1 px wide at size
// 3 and 2 px at size 10, and cross is 2 px at size 10. The other shapes are listed at size 6 with
// a width of 1 px.
TEST(CurveMarkerTest, ShapesTheirPrimitiveKindsAndStrokeWidths)
{
    constexpr std::int32_t px = 0x10000;
    struct Case {
        std::uint8_t kind;
        std::uint8_t size;
        CurveMarker::Shape shape;
        std::uint32_t primitive;
        std::int32_t width;
    };
    const Case cases[] = {
        {0, 6, CurveMarker::Shape::Circle, 6, px},       {1, 3, CurveMarker::Shape::Plus, 1, px},
        {1, 10, CurveMarker::Shape::Plus, 1, 2 * px},    {2, 6, CurveMarker::Shape::Square, 6, px},
        {3, 10, CurveMarker::Shape::Cross, 1, 2 * px},   {4, 6, CurveMarker::Shape::Diamond, 6, px},
        {5, 6, CurveMarker::Shape::Triangle, 4, px},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        const auto marker = CurveMarker::Create(c.kind, c.size);
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->GetShape(), c.shape);
        EXPECT_EQ(marker->GetPrimitiveKind(), c.primitive);
        EXPECT_EQ(marker->GetLineWidth(), c.width);
    }
    EXPECT_EQ(CurveMarker::Create(6, 6), nullptr) << "kinds above 5 draw no marker";
    EXPECT_EQ(CurveMarker::Create(0, 1)->GetDetailCount(), 1u) << "a 1 px circle still has one edge";
    EXPECT_EQ(CurveMarker::Create(0, 6)->GetDetailCount(), 18u);
    // The points are x and y pairs around the marker's centre in 16.16 fixed point: (0, 2), (-3,
    // -2) and (3, -2) px. At size 6 the base is thus 6 px wide and the height 4 px.
    const std::vector<std::int32_t> triangle{0, 2 * px, -3 * px, -2 * px, 3 * px, -2 * px};
    EXPECT_EQ(CurveMarker::Create(5, 6)->GetPoints(), triangle);
}

// Fixture for the whole control. Its helpers write header and curve records as raw bytes, the form
// the constructor reads, so a test changes single bytes to select a mode. Most helpers store just
// the low byte of a tag or block number, which limits them to numbers below 256.
class TrendGraphTest : public TrendsFixture {
protected:
    // Defaults describe a graph over a block with a 60 s window, both value axes, a ruler and no
    // save tag. Ruler mode 0 gives a ruler, 1 gives none, and 2 gives one that its enable tag
    // switches. Tests for arrays or X/Y graphs patch the returned bytes before they build the
    // graph.
    static std::array<std::uint8_t, 256> Header(std::uint16_t block, std::uint8_t rulerMode = 0,
                                                std::uint32_t enableTag = 0, std::uint32_t saveTag = 0xFFFFFFFF)
    {
        std::array<std::uint8_t, 256> h{};
        h[248] = rulerMode;
        h[244] = static_cast<std::uint8_t>(enableTag);
        for (int i = 0; i < 4; ++i) {
            // The save tag is written in full, low byte first, because its default of all ones
            // means that there is no such tag. The low byte alone would read as tag 255.
            h[240 + i] = static_cast<std::uint8_t>(saveTag >> (8 * i));
        }
        h[0] = static_cast<std::uint8_t>(block);
        h[4] = 0x04 | 0x08 | 0x10;
        h[6] = 0xFF;
        h[8] = 0x03;
        h[9] = 10; // a tenth of the window after the newest sample
        h[12] = 60; // 60 s window
        // The X (of X/Y graphs), left and right ranges: 0 to 100 as doubles.
        for (std::size_t at = 36; at < 84; at += 16) {
            // The loop visits 36, 52 and 68 and writes the upper ends at 44, 60 and 76. The lower
            // ends stay 0 from the array's initialisation.
            PutF64(h, at + 8, 100.0);
        }
        // One byte for each of the three ranges says how its ends are stored; 0x0A marks both as
        // doubles, so it has to agree with what PutF64 writes.
        h[32] = h[33] = h[34] = 0x0A;
        return h;
    }
    // Builds a 40-byte record for a curve over time or array positions. Among the flag bits used
    // here, 0x01 shows the line, 0x10 limits the number of points to the value at byte 32, 0x40
    // ties the curve to its visibility tag, and 0x80 inverts that tag. For a data array graph the
    // first field is the array's index and not a tag.
    static std::vector<std::uint8_t> CurveBytes(std::uint32_t tag, std::uint8_t flags, std::uint32_t visibility)
    {
        std::vector<std::uint8_t> c(40, 0);
        c[0] = static_cast<std::uint8_t>(tag);
        c[8] = flags;
        c[10] = 2;
        c[36] = static_cast<std::uint8_t>(visibility);
        return c;
    }
    // A 32-byte X/Y record: the X tag first (bytes 0-3), the Y tag second (4-7).
    static std::vector<std::uint8_t> XYCurveBytes(std::uint32_t x, std::uint32_t y)
    {
        std::vector<std::uint8_t> c(32, 0);
        c[0] = static_cast<std::uint8_t>(x);
        c[4] = static_cast<std::uint8_t>(y);
        c[8] = 0x01;
        return c;
    }
    // The graph gets no parent, so it takes no part in event routing or drawing on a screen. That
    // is enough for tests that call its methods directly; the menu tests use OnScreen instead.
    std::unique_ptr<TrendGraph> MakeGraph(std::uint16_t block, const std::vector<std::vector<std::uint8_t>>& curves,
                                          std::int16_t width = 400, std::int16_t height = 300)
    {
        ObjectHeader header;
        header.right = width;
        header.bottom = height;
        return std::make_unique<TrendGraph>(nullptr, &binder, header, Header(block), curves, manager.get());
    }
    // A graph on a screen, where its menu can lie.
    TrendGraph& OnScreen(std::int16_t width, std::int16_t height)
    {
        ObjectHeader header;
        header.right = width;
        header.bottom = height;
        // Nothing here keeps an owning pointer to the new graph. A test that needs it gone before
        // the end deletes it through the returned reference.
        return *new TrendGraph(&screen, &binder, header, Header(1), {}, manager.get());
    }
    // Press and release go straight to the graph at (10, 10) px. With dx set, the release lands
    // that many pixels to the side, which turns the tap into a drag.
    static void Tap(TrendGraph& graph, std::int32_t dx = 0)
    {
        graph.OnButtonDown(10 * 0x10000, 10 * 0x10000);
        graph.OnButtonUp((10 + dx) * 0x10000, 10 * 0x10000);
    }
    CGUICompositeObject screen{nullptr, CGUIRect(0, 0, 800 * 0x10000, 600 * 0x10000)};
    GraphBinder binder;
};

TEST_F(TrendGraphTest, MissingBlockLeavesAxesOnlyAndSaysSo)
{
    MessageRecorder messages;
    // No block 7 is made, so the lookup fails. The graph must still be built with its curve
    // record, and exactly one message is reported.
    auto graph = MakeGraph(7, {CurveBytes(Level, 0x01, 0)});
    EXPECT_FALSE(graph->HasBlock());
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_NE(messages.Texts()[0].find("Graph block not found"), std::string::npos);
    EXPECT_EQ(graph->GetCurveCount(), 1u);
    graph->OnActivating(); // no block: nothing to register with, nothing read
    graph->Refresh();
}

TEST_F(TrendGraphTest, CurvesWithoutSamplerAndZeroCurvesAreUsable)
{
    Make(Block(1, {Level, Temperature}));
    auto none = MakeGraph(1, {});
    EXPECT_EQ(none->GetCurveCount(), 0u);
    EXPECT_EQ(none->GetCurveRecord(0), nullptr);
    // A tag that the block does not sample costs the curve its data but not its place: the record
    // is still counted and its flags can be read. Indexes past the last curve answer with 0 or
    // null instead of failing.
    auto unknown = MakeGraph(1, {CurveBytes(Speed, 0x01, 0)}); // the block does not sample it
    EXPECT_EQ(unknown->GetCurveCount(), 1u);
    EXPECT_EQ(unknown->GetCurveFlag(0), 0x01);
    EXPECT_EQ(unknown->GetCurveFlag(1), 0);
    EXPECT_FALSE(unknown->TestMaskBit(255));
    unknown->SetMaskBit(255);
    EXPECT_FALSE(unknown->TestMaskBit(255)) << "bit 255 is never set";
}

TEST_F(TrendGraphTest, VisibilityTagSetsTheMaskAndMayBeInverted)
{
    Make(Block(1, {Level, Temperature}));
    auto graph = MakeGraph(1, {CurveBytes(Level, 0x41, Motor), CurveBytes(Temperature, 0xC1, Motor)});
    // The tag is set before activation, and the mask is right without running the queue, so
    // activating has to read the current value itself. The later change to true arrives through
    // the observer and needs RunGuiCalls.
    motor->SetFromBool(false);
    graph->OnActivating();
    EXPECT_FALSE(graph->TestMaskBit(0));
    EXPECT_TRUE(graph->TestMaskBit(1)) << "inverted: visible while the tag is 0";
    motor->SetFromBool(true);
    RunGuiCalls();
    EXPECT_TRUE(graph->TestMaskBit(0));
    EXPECT_FALSE(graph->TestMaskBit(1));
    graph->OnDeactivated();
}

TEST_F(TrendGraphTest, FollowsNewSamplesWhileAutoScrollIsOnAndStaysWhenScrolledBack)
{
    // The block is made for 200 samples so that the 70 taken below all remain in it; with fewer,
    // the oldest would be overwritten while the window is checked.
    GraphBlock& block = Make(Block(1, {Level}, 200));
    auto graph = MakeGraph(1, {CurveBytes(Level, 0x01, 0)});
    graph->OnActivating();
    GraphBlockThread thread = Driver(block);
    block.StartStop(true);
    // More samples than the 60 s window holds, so that the oldest does not hold the window's start.
    for (int i = 0; i < 70; ++i) {
        level->SetFromInt16(static_cast<std::int16_t>(i * 10));
        thread.Cycle();
        NextSecond();
    }
    RunGuiCalls(); // the block's refreshes reach the graph here
    const double newest = block.GetXColumn(false)->GetValue(0);
    // A tenth of the 60000 ms window stays free after the newest sample, which is at index 0.
    EXPECT_DOUBLE_EQ(graph->Window().end - newest, 6000.0);

    // Scrolling back by half a window has to switch following off. Otherwise the next sample would
    // pull the view back to the newest data while somebody reads the old.
    graph->Scroll(-0.5);
    EXPECT_FALSE(graph->IsAutoScroll());
    const TimeWindow held = graph->Window();
    level->SetFromInt16(99);
    thread.Cycle();
    RunGuiCalls();
    EXPECT_DOUBLE_EQ(graph->Window().start, held.start) << "a scrolled-back graph stays where it is";

    // Switching following back on moves the window at once, without waiting for another sample.
    graph->SetAutoScroll(true);
    EXPECT_DOUBLE_EQ(graph->Window().end - block.GetXColumn(false)->GetValue(0), 6000.0);

    graph->Zoom(0.000001, -1, -1);
    EXPECT_DOUBLE_EQ(graph->Window().Span(), 4000.0) << "four sample periods";
    graph->OnDeactivated();
}

// A tap only starts the click timer; the menu opens or closes when it runs out, because until then
// a second tap could still make a double tap. Calling OnClickTimer plays that moment. The menu's
// 300 x 180 centred in 400 x 300 leaves 50 px at each side and 60 px above and below.
TEST_F(TrendGraphTest, ASingleTapOpensTheMenuADoubleTapOrAMovedReleaseDoesNot)
{
    TrendGraph& graph = OnScreen(400, 300);
    Tap(graph);
    ASSERT_TRUE(graph.IsClickTimerRunning());
    graph.OnClickTimer();
    ASSERT_NE(graph.GetMenu(), nullptr);
    EXPECT_EQ(graph.GetMenu()->GetAbsRect(), CGUIRect(50 * 0x10000, 60 * 0x10000, 350 * 0x10000, 240 * 0x10000))
        << "300 x 180, centred";
    EXPECT_EQ(graph.GetMenu()->GetButtonCount(), 7u) << "bit 7 makes no key";
    EXPECT_EQ(graph.GetMenu()->GetFrame().StyleType(), GraphMenu::kFrameStyle) << "the project's frame style 2";
    Tap(graph);
    graph.OnClickTimer();
    EXPECT_EQ(graph.GetMenu(), nullptr) << "a tap closes it";

    Tap(graph, 5);
    EXPECT_FALSE(graph.IsClickTimerRunning()) << "a release 5 px away is a drag";
    Tap(graph);
    // The second press comes while the first tap's timer is still running. The double click has to
    // stop that timer, or the menu would open on top of the zoom.
    graph.OnButtonDown(10 * 0x10000, 10 * 0x10000);
    graph.OnDoubleClick(10 * 0x10000, 10 * 0x10000);
    EXPECT_FALSE(graph.IsClickTimerRunning()) << "a double tap zooms and opens nothing";
    EXPECT_EQ(graph.GetMenu(), nullptr);
    graph.OnClickTimer();
    EXPECT_EQ(graph.GetMenu(), nullptr) << "a stopped timer that still comes due opens nothing";
}

TEST_F(TrendGraphTest, TheMenuKeysArePicturesWhoseFirstFollowsTheRecordingAndWhoseReleaseActs)
{
    GraphBlock& block = Make(Block(1, {Level}));
    TrendGraph& graph = OnScreen(400, 300);
    graph.OpenMenu();
    ASSERT_NE(graph.GetMenu(), nullptr);
    std::vector<PictureObject*> keys;
    // The menu's children are filtered by type, so the key count and the order in the list do not
    // depend on other objects that the menu may hold.
    for (CGUIObject* child : graph.GetMenu()->GetChildren()) {
        if (auto* key = dynamic_cast<PictureObject*>(child)) {
            keys.push_back(key);
        }
    }
    ASSERT_EQ(keys.size(), 7u);
    EXPECT_EQ(keys[0]->Common().PageCount(), 2u) << "recording off and on";
    EXPECT_EQ(keys[1]->Common().PageCount(), 1u);
    EXPECT_EQ(keys[0]->Common().CurrentPage(), 0u);
    // Sets the block's running state directly instead of starting it, which needs no thread. The
    // key changes its picture only once the queued call has run.
    block.GetRunningStateValue()->SetFromUInt8(1);
    GuiCallQueue::Instance().RunAll();
    EXPECT_EQ(keys[0]->Common().CurrentPage(), 1u) << "the block records";

    // A tap on the fifth key (no registry: its release only counts as an action).
    const CGUIRect key = keys[4]->GetAbsRect();
    // Mouse events carry whole pixels while the rectangle is in 16.16 fixed point, so the centre
    // is divided by 0x10000.
    const int x = (key.x1 + key.x2) / 2 / 0x10000;
    const int y = (key.y1 + key.y2) / 2 / 0x10000;
    CGUIEventHandler& events = CGUIEventHandler::GetInstance();
    // The events go in at the screen, so the hit test has to find the key inside the menu over the
    // graph. Both are needed, as the key acts on the release and not on the press.
    events.HandleEvent(CGUIMouseEvent(CGUIEventType::LeftButtonDown, x, y, true), screen);
    events.HandleEvent(CGUIMouseEvent(CGUIEventType::LeftButtonUp, x, y, false), screen);
    // The first expiry after an action only starts the time anew; the second, with no action in
    // between, closes the menu.
    graph.OnMenuTimer();
    EXPECT_NE(graph.GetMenu(), nullptr) << "the release restarts the closing time";
    graph.OnMenuTimer();
    EXPECT_EQ(graph.GetMenu(), nullptr);
}

// Both limits are exclusive: exactly 200 wide or exactly 80 high is refused with a message, and
// 201 x 81 opens. The recorder is created anew for each row, so a refusal cannot be counted
// against the next size.
TEST_F(TrendGraphTest, TheMenuNeedsMoreThan200By80AndClosesAfterItsLastAction)
{
    Make(Block(1, {Level}));
    const struct {
        std::int16_t width, height;
        bool opens;
    } cases[] = {{200, 300, false}, {400, 80, false}, {201, 81, true}};
    for (const auto& c : cases) {
        MessageRecorder messages;
        TrendGraph& graph = OnScreen(c.width, c.height);
        graph.OpenMenu();
        EXPECT_EQ(graph.GetMenu() != nullptr, c.opens) << c.width << "x" << c.height;
        EXPECT_EQ(messages.Texts().empty(), c.opens) << c.width << "x" << c.height;
        if (c.opens) {
            // The menu's usual 300 x 180 does not fit here, so it is cut down to the graph's own
            // rectangle.
            EXPECT_EQ(graph.GetMenu()->GetAbsRect(), graph.GetAbsRect()) << "a small graph's menu is its size";
        }
        delete &graph;
    }

    TrendGraph& graph = OnScreen(400, 300);
    graph.OpenMenu();
    ASSERT_NE(graph.GetMenu(), nullptr);
    graph.GetMenu()->RunKey(0x0C0A, 0); // no registry: the key only counts as an action
    graph.OnMenuTimer();
    EXPECT_NE(graph.GetMenu(), nullptr) << "an action restarts the closing time";
    graph.OnMenuTimer();
    EXPECT_EQ(graph.GetMenu(), nullptr);
}

// A screen's objects may be read in any order, so a button can name a graph that does not exist
// yet. The registry keeps it waiting under the graph's id, here 801, and hands it over when that
// graph attaches. Either side may be deleted first, so each has to take itself out of the other's
// list.
TEST_F(TrendGraphTest, AWindowEndButtonReadBeforeItsGraphIsLinkedAndAScreenChangeForgetsWaitingOnes)
{
    Make(Block(1, {Level}));
    auto registry = std::make_shared<GraphRegistry>();
    ObjectHeader buttonHeader;
    buttonHeader.right = 50;
    buttonHeader.bottom = 20;
    auto* button = new PictureObject(&screen, &binder, buttonHeader);
    registry->LinkButton(801, *button, 0, TrendButtonLinksAbs::kWindowEnd);
    EXPECT_EQ(registry->PendingCount(), 1u);
    TrendGraph& graph = OnScreen(400, 300);
    graph.AttachRegistry(registry, 801);
    EXPECT_EQ(registry->PendingCount(), 0u);
    EXPECT_EQ(graph.GetLinkedButtonCount(), 1u);
    // The graph holds a reference to the button without owning it. Were the link not removed here,
    // the graph would later update a deleted object.
    delete button;
    EXPECT_EQ(graph.GetLinkedButtonCount(), 0u) << "a button that goes leaves its graph";

    auto* waiting = new PictureObject(&screen, &binder, buttonHeader);
    registry->LinkButton(900, *waiting, 0, TrendButtonLinksAbs::kWindowStart);
    // The button for 900 is still waiting at this point. After the clear, a graph that attaches
    // under the same id must not receive it, since it belongs to the earlier screen.
    registry->Clear(); // the screen changed
    TrendGraph& other = OnScreen(400, 300);
    other.AttachRegistry(registry, 900);
    EXPECT_EQ(other.GetLinkedButtonCount(), 0u);
    delete waiting; // after the registry forgot it: nothing is told
    delete &other;
    delete &graph;
    EXPECT_EQ(registry->Find(801), nullptr) << "a graph that goes leaves the registry";
}

TEST_F(TrendGraphTest, RulerTagsThatAreMissingOrNoTextFailTheGraph)
{
    Make(Block(1, {Level}));
    ObjectHeader header;
    header.right = 400;
    header.bottom = 300;
    // Tag 30 does not exist, and Level exists but is a number where the ruler's time needs a text.
    // The last row passes the same unsuitable Level with mode 1 and must build, since that mode
    // creates no ruler. A null message marks the row that is expected not to throw.
    const struct {
        std::uint8_t mode;
        std::uint32_t enableTag, saveTag;
        const char* message;
    } cases[] = {
        {2, 30, 0xFFFFFFFF, GraphRuler::kEnableTagNotFound},
        {0, 0, 30, GraphRuler::kSaveTagNotFound},
        {0, 0, Level, TrendGraph::kInvalidTag},
        {1, 0, Level, nullptr}, // no ruler asked for: its tags are not looked at
    };
    for (const auto& c : cases) {
        const auto header256 = Header(1, c.mode, c.enableTag, c.saveTag);
        if (c.message == nullptr) {
            TrendGraph graph(nullptr, &binder, header, header256, {}, manager.get());
            EXPECT_EQ(graph.Ruler(), nullptr);
            continue;
        }
        try {
            // The failure comes out of the constructor, so the destructor of the graph does not
            // run; whatever was set up before the throw has to be released by the members
            // themselves.
            TrendGraph graph(nullptr, &binder, header, header256, {}, manager.get());
            ADD_FAILURE() << "built without its ruler tag: " << c.message;
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST_F(TrendGraphTest, TheRulerKeysMoveTheRulerOverTheSamplesAndWriteItsTime)
{
    GraphBlock& block = Make(Block(1, {Level}, 200));
    ObjectHeader header;
    header.right = 400;
    header.bottom = 300;
    // Motor enables the ruler and Text receives its time. Before activation the enable tag has not
    // been applied, so the ruler exists but is switched off.
    TrendGraph graph(nullptr, &binder, header, Header(1, 2, Motor, Text), {CurveBytes(Level, 0x01, 0)}, manager.get());
    ASSERT_NE(graph.Ruler(), nullptr);
    EXPECT_FALSE(graph.Ruler()->IsEnabled()) << "mode 2 follows its enable tag";
    motor->SetFromBool(true);
    graph.OnActivating();
    RunGuiCalls();
    EXPECT_TRUE(graph.Ruler()->IsEnabled());
    GraphBlockThread thread = Driver(block);
    block.StartStop(true);
    for (int i = 0; i < 10; ++i) {
        thread.Cycle();
        NextSecond();
    }
    RunGuiCalls();
    GraphColumn* times = block.GetXColumn(false);
    // To the end means the newest sample, index 0. Two steps back then reach index 2, and going to
    // the start reaches the last index in the column.
    graph.RulerToEnd();
    EXPECT_EQ(graph.Ruler()->Index(), 0);
    graph.StepRuler(false);
    graph.StepRuler(false);
    EXPECT_DOUBLE_EQ(graph.Ruler()->Position(), times->GetValue(2));
    graph.RulerToStart();
    EXPECT_DOUBLE_EQ(graph.Ruler()->Position(), times->GetValue(times->GetCount() - 1));
    auto* text = dynamic_cast<StringTagValue*>(TagRegistry::Instance().Find(Text));
    // The save tag holds the ruler's time as text in the default format, so it has to change along
    // with each move. The position is truncated to whole milliseconds before it is formatted.
    EXPECT_EQ(text->GetText(), GraphTimeFormat().Format(static_cast<std::int64_t>(graph.Ruler()->Position())));
    graph.OnDeactivated();
}

TEST_F(TrendGraphTest, AFlickScrollsOnSlowingDownUntilItStopsOrAPressStopsIt)
{
    Make(Block(1, {Level}));
    auto graph = MakeGraph(1, {CurveBytes(Level, 0x01, 0)});
    // The speed is divided by 15, and the result counts in 1/65536 of a window. 4800 gives 320,
    // below the threshold of 327, so no movement starts.
    graph->OnFlick(2, 4800);
    EXPECT_FALSE(graph->IsFlickRunning()) << "4800 / 15 is below 327: it stops at once";
    const TimeWindow before = graph->Window();
    // 15 times 0x1000 gives 4096 for each step, and 4096 / 65536 is a sixteenth of the window.
    // Direction 2 moves the window towards older times.
    graph->OnFlick(2, 15 * 0x1000); // a sixteenth of the window per step
    ASSERT_TRUE(graph->IsFlickRunning());
    graph->OnFlickStep();
    EXPECT_DOUBLE_EQ(graph->Window().start, before.start - before.Span() / 16);
    graph->OnFlickStep();
    // Each step is multiplied by 58982 / 65536, about 0.9. After two steps the window has moved
    // 1.9 times the first distance; the tolerance of 1 ms takes up the rounding of the integer
    // speed.
    EXPECT_NEAR(graph->Window().start, before.start - before.Span() / 16 * (1 + 58982.0 / 65536), 1.0)
        << "a tenth slower";
    graph->OnButtonDown(0, 0);
    // The step stands for a timer call that was already due when the press came. It must not start
    // the movement again.
    graph->OnFlickStep();
    EXPECT_FALSE(graph->IsFlickRunning()) << "a press stops it";
}

TEST_F(TrendGraphTest, ADataArrayGraphShowsTheArrayOverItsElementPositions)
{
    TagRegistry::Instance().AppendBucket(100, 10);
    // Each element holds its own tag id as its value, so a value read back tells which element it
    // came from.
    for (std::uint32_t id = 100; id < 110; ++id) {
        AddNumeric<std::int16_t>(id, static_cast<std::int16_t>(id));
    }
    // An array is described by its first tag and its length. It is the first one added, which
    // makes it array 0, the number that the curve records use.
    manager->GetArrayTable().Add({100, 10});
    ObjectHeader header;
    header.right = 400;
    header.bottom = 300;
    std::array<std::uint8_t, 256> h = Header(0, 1);
    h[5] = 2;  // a data array
    h[90] = 3;   // the element positions 0, 1, 2, ..., labelled from a list tag
    h[212] = Text;
    TagRegistry::Instance().Find(Text)->SetFromString("a,b,c");
    MessageRecorder messages;
    TrendGraph graph(nullptr, &binder, header, h, {CurveBytes(0, 0x01, 0)}, manager.get());
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_EQ(graph.IndexLabel(0), "a");
    EXPECT_EQ(graph.IndexLabel(2.7), "c") << "the position is truncated";
    EXPECT_EQ(graph.IndexLabel(3), "");
    EXPECT_TRUE(graph.ShowsGraphBlock()) << "the keys act on it";
    EXPECT_DOUBLE_EQ(graph.Window().start, 0.0);
    // Ten elements stand at the positions 0 to 9, so the window ends at 9 and not at 10.
    EXPECT_DOUBLE_EQ(graph.Window().end, 9.0);
    graph.OnActivating();
    graph.Refresh();
    EXPECT_DOUBLE_EQ(graph.Window().end, 9.0) << "the positions do not move on";
    // Replaces the list while the graph is active, which goes through the tag's observer. The new
    // text has eleven entries for ten elements: index 9 still gives "j", and index 10 gives
    // nothing although the list has a "k" there.
    ASSERT_TRUE(TagRegistry::Instance().Find(Text)->SetFromString("a,,c,d,e,f,g,h,i,j,k"));
    RunGuiCalls();
    EXPECT_EQ(graph.IndexLabel(1), "") << "an empty entry between two commas";
    EXPECT_EQ(graph.IndexLabel(9), "j");
    EXPECT_EQ(graph.IndexLabel(10), "") << "the list's eleventh entry lies beyond the arrays' ten elements";

    h[90] = 1; // first x value 10, step 2
    h[212] = 10;
    h[216] = 2;
    TrendGraph stepped(nullptr, &binder, header, h, {CurveBytes(0, 0x01, 0)}, manager.get());
    EXPECT_DOUBLE_EQ(stepped.Window().start, 10.0);
    // The last of ten elements stands at 10 + 9 * 2 = 28.
    EXPECT_DOUBLE_EQ(stepped.Window().end, 28.0);
    graph.OnDeactivated();

    // Without a manager there is no array table, so the array cannot be found. That is reported as
    // a message and the graph is still built, unlike the wrong kind of array, which throws.
    TrendGraph missing(nullptr, &binder, header, h, {CurveBytes(0, 0x01, 0)}, nullptr);
    EXPECT_FALSE(missing.ShowsGraphBlock());
    ASSERT_FALSE(messages.Texts().empty());
    EXPECT_NE(messages.Texts().back().find(TrendGraph::kArrayNotFound), std::string::npos);

    h[90] = 3;
    h[212] = Missing;
    TrendGraph unlabelled(nullptr, &binder, header, h, {CurveBytes(0, 0x01, 0)}, manager.get());
    EXPECT_NE(messages.Texts().back().find(TrendGraph::kInvalidTag), std::string::npos);
    EXPECT_EQ(unlabelled.IndexLabel(0), "") << "no list: no labels, the graph still usable";
}

// The columns count from the newest point. With at most four of the ten elements shown, index 0 is
// the fourth element, 103, and index 3 the first, 100; behind that comes 0. The positions shift in
// the same way, 10 + 3 * 2 = 16, so that a value and its position keep the same index.
TEST_F(TrendGraphTest, ALimitedArrayCurveShowsItsFirstElementsAndAnArrayOfTextsLeavesTheGraphUnbuilt)
{
    TagRegistry::Instance().AppendBucket(100, 10);
    for (std::uint32_t id = 100; id < 110; ++id) {
        AddNumeric<std::int16_t>(id, static_cast<std::int16_t>(id));
    }
    manager->GetArrayTable().Add({100, 10}); // array 0: ten elements
    manager->GetArrayTable().Add({Text, 1}); // array 1: a text
    ObjectHeader header;
    header.right = 400;
    header.bottom = 300;
    std::array<std::uint8_t, 256> h = Header(0, 1);
    h[5] = 2;   // a data array
    h[90] = 1;  // positions from 10 in steps of 2
    h[212] = 10;
    h[216] = 2;
    std::vector<std::uint8_t> limited = CurveBytes(0, 0x01 | 0x10, 0);
    limited[32] = 4; // at most four points
    TrendGraph graph(nullptr, &binder, header, h, {limited}, manager.get());
    const GraphColumn* values = graph.GetCurveValues(0);
    const GraphColumn* positions = graph.GetPositionColumn();
    ASSERT_NE(values, nullptr);
    ASSERT_NE(positions, nullptr);
    EXPECT_DOUBLE_EQ(values->GetValue(0), 103.0) << "the newest point is the fourth element";
    EXPECT_DOUBLE_EQ(values->GetValue(3), 100.0);
    EXPECT_DOUBLE_EQ(values->GetValue(4), 0.0);
    EXPECT_DOUBLE_EQ(positions->GetValue(0), 16.0) << "and it stands at the fourth position";

    MessageRecorder messages;
    // The array exists but holds a text, which cannot be plotted. This ends the construction with
    // an exception, and the recorder makes sure that it is not also reported as a missing array.
    EXPECT_THROW(TrendGraph(nullptr, &binder, header, h, {CurveBytes(1, 0x01, 0)}, manager.get()), CGUIException);
    EXPECT_TRUE(messages.Texts().empty()) << "not built, not reported as a missing array";
}

// The columns of a limited array curve already count from its last shown element, so the ruler's
// sample is the element drawn under it: shifting it once more would name another element.
TEST_F(TrendGraphTest, TheRulerValueOfALimitedArrayCurveIsTheElementUnderTheRuler)
{
    TagRegistry::Instance().AppendBucket(100, 10);
    std::vector<NumericValue<std::int16_t>*> elements;
    for (std::uint32_t id = 100; id < 110; ++id) {
        elements.push_back(&AddNumeric<std::int16_t>(id, static_cast<std::int16_t>(id)));
    }
    manager->GetArrayTable().Add({100, 10});
    std::array<std::uint8_t, 256> h = Header(0, 0);
    h[5] = 2;  // a data array
    h[90] = 1; // positions from 0 in steps of 1
    h[216] = 1;
    std::vector<std::uint8_t> limited = CurveBytes(0, 0x01 | 0x10, 0);
    limited[4] = static_cast<std::uint8_t>(Temperature); // the ruler's value goes there
    limited[32] = 4;                                     // at most four points
    // The renderer module is declared before the root and the graph, so it is destroyed after
    // them.
    Rnd::ModuleVRN module{std::make_shared<RenderingTest::HeadlessDisplay>(400, 300), ControlDefaults(), false};
    CGUICompositeObject root{nullptr, CGUIRect(0, 0, 400 * 0x10000, 300 * 0x10000)};
    ObjectHeader header;
    header.right = 400;
    header.bottom = 300;
    auto graph = std::make_unique<TrendGraph>(&root, &binder, header, h, std::vector<std::vector<std::uint8_t>>{limited},
                                              manager.get());
    ASSERT_NE(graph->Ruler(), nullptr);
    graph->OnActivating();
    GetDrawRenderer()->SetClipRect(CGUIRect(0, 0, 400 * 0x10000, 300 * 0x10000));
    // Draws first and reads the tag afterwards, so each check sees what the latest draw left
    // there. Reading the tag without a draw could return the value of the previous ruler position.
    const auto valueUnderRuler = [&] {
        EXPECT_TRUE(graph->DoDraw());
        return TagRegistry::Instance().Find(Temperature)->AsDouble();
    };

    // The ruler may go no further than the four points drawn, so the end is position 3 and its
    // value 103. One step back gives position 2 and 102. Counting from the tenth element would put
    // the ruler at position 9 instead.
    graph->RulerToEnd();
    EXPECT_DOUBLE_EQ(graph->Ruler()->Position(), 3.0) << "the fourth position, the last one drawn";
    EXPECT_DOUBLE_EQ(valueUnderRuler(), 103.0);
    graph->StepRuler(false);
    EXPECT_DOUBLE_EQ(valueUnderRuler(), 102.0);
    // The ruler does not move here. The value under it still has to follow the element, so it
    // cannot be kept from the last ruler move.
    elements[2]->SetFromDouble(55.0);
    RunGuiCalls();
    EXPECT_DOUBLE_EQ(valueUnderRuler(), 55.0) << "an element that changed under a resting ruler";
    graph->OnDeactivated();
}

// The two arrays start at the same tag, which is harmless because just their lengths are compared.
// The record takes array 1 as X and array 0 as Y, so the five Y elements get a column of eight to
// stay index for index with the X values.
TEST_F(TrendGraphTest, EachCurveOfAnXYArrayGraphIsAsLongAsItsOwnPairOfArrays)
{
    TagRegistry::Instance().AppendBucket(100, 10);
    for (std::uint32_t id = 100; id < 108; ++id) {
        AddNumeric<std::int16_t>(id, static_cast<std::int16_t>(id));
    }
    manager->GetArrayTable().Add({100, 5}); // array 0: the Y values, five elements
    manager->GetArrayTable().Add({100, 8}); // array 1: the X values, eight elements
    ObjectHeader header;
    header.right = 400;
    header.bottom = 300;
    std::array<std::uint8_t, 256> h = Header(0, 1);
    h[4] |= 0x01; // X/Y
    h[5] = 3;     // from data arrays
    TrendGraph graph(nullptr, &binder, header, h, {XYCurveBytes(1, 0)}, manager.get());
    ASSERT_NE(graph.GetCurveValues(0), nullptr);
    EXPECT_EQ(graph.GetCurveValues(0)->GetCount(), 8u) << "the Y column takes the length of its X array";
}

TEST_F(TrendGraphTest, AnXYGraphDrawsOneArrayAgainstAnotherOverAValueAxisWithoutRulerOrAutoScroll)
{
    // Array 0 holds the X values 0, 10, ..., 40; array 1 the Y values 0, 25, ..., 100: a diagonal.
    TagRegistry::Instance().AppendBucket(100, 20);
    for (std::uint32_t i = 0; i < 5; ++i) {
        AddNumeric<std::int16_t>(100 + i, static_cast<std::int16_t>(i * 10));
        AddNumeric<std::int16_t>(110 + i, static_cast<std::int16_t>(i * 25));
    }
    manager->GetArrayTable().Add({100, 5});
    manager->GetArrayTable().Add({110, 5});
    std::array<std::uint8_t, 256> h = Header(0);
    h[4] |= 0x01; // X/Y, 32-byte curve records
    h[5] = 3;     // over data arrays
    h[8] = 0x01;  // the left axis only
    // Replaces the default ranges so that the data fills the plot exactly: X from 0 to 40 and left
    // Y from 0 to 100. The third sample, 20 and 50, then lies in the middle of the plot, where the
    // pixels are checked.
    PutF64(h, 36, 0.0);
    PutF64(h, 44, 40.0);
    PutF64(h, 52, 0.0);
    PutF64(h, 60, 100.0);
    h[32] = h[33] = 0x0A; // the range ends are doubles
    std::vector<std::uint8_t> curve(32, 0);
    curve[4] = 1;    // Y: array 1; X: array 0
    curve[8] = 0x03; // the line and markers shown
    curve[10] = 3;
    curve[11] = 2; // square markers of 9 px
    curve[12] = 9;
    const std::uint32_t red = 0xFFFF0000;
    std::memcpy(&curve[16], &red, sizeof red);

    Rnd::ModuleVRN module{std::make_shared<RenderingTest::HeadlessDisplay>(200, 200), ControlDefaults(), false};
    CGUICompositeObject root{nullptr, CGUIRect(0, 0, 200 * 0x10000, 200 * 0x10000)};
    ObjectHeader header;
    header.right = 200;
    header.bottom = 200;
    MessageRecorder messages;
    auto graph = std::make_unique<TrendGraph>(&root, &binder, header, h, std::vector<std::vector<std::uint8_t>>{curve},
                                              manager.get());
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_TRUE(graph->IsXYGraph());
    EXPECT_FALSE(graph->IsDataArrayGraph());
    EXPECT_EQ(graph->Ruler(), nullptr) << "an X/Y graph never has a ruler";
    EXPECT_FALSE(graph->IsAutoScroll());
    EXPECT_DOUBLE_EQ(graph->Window().start, 0.0);
    EXPECT_DOUBLE_EQ(graph->Window().end, 40.0);
    // Both calls are meant for a time axis. Here they must leave the window at 0 to 40, as the
    // largest X value is not a newest sample to follow.
    graph->ScrollToEnd();
    graph->SetAutoScroll(true);
    EXPECT_FALSE(graph->IsAutoScroll()) << "the X axis does not scroll by itself";
    EXPECT_DOUBLE_EQ(graph->Window().end, 40.0);

    graph->OnActivating();
    GetDrawRenderer()->SetClipRect(CGUIRect(0, 0, 200 * 0x10000, 200 * 0x10000));
    ASSERT_TRUE(graph->DoDraw());
    // The diagonal crosses the plot's middle column at the middle row, and nowhere well above it.
    const GraphRuler::Plot plot = graph->PlotRect();
    const int midX = (plot.left + plot.right) / 2 / 0x10000;
    const int midY = (plot.top + plot.bottom) / 2 / 0x10000;
    const Rnd::RendererModel& model = *Rnd::GetRendererModel();
    EXPECT_EQ(model.GetScreenBitmap()->GetPixel(midX, midY - 1), red);
    // The line rises to the right, so a point to the right of the middle and below it is off the
    // line. The 9 px square reaches about 4 px from its centre and covers it, which tells a marker
    // from the bare line.
    EXPECT_EQ(model.GetScreenBitmap()->GetPixel(midX + 3, midY + 3), red) << "the middle sample's marker, beside the line";
    // The legend draws the same marker beside the curve's name.
    const TrendMarkerPainterAbs* legendMarker = graph->GetCurveRecord(0)->markers;
    ASSERT_NE(legendMarker, nullptr);
    KitCanvas canvas;
    EXPECT_NE(model.GetScreenBitmap()->GetPixel(20, 190), red);
    // The marker is drawn on a spot that was checked not to be red just before, so the red pixel
    // afterwards can come from this call alone.
    legendMarker->DrawMarker(canvas, 20 * 0x10000, 190 * 0x10000, red);
    EXPECT_EQ(model.GetScreenBitmap()->GetPixel(20, 190), red);
    EXPECT_NE(model.GetScreenBitmap()->GetPixel(midX, 50), red);

    h[84] = 0x80; // the X axis follows the X values drawn, 0 to 40, with a tenth's margin
    auto following = std::make_unique<TrendGraph>(&root, &binder, header, h,
                                                  std::vector<std::vector<std::uint8_t>>{curve}, manager.get());
    ASSERT_TRUE(following->DoDraw());
    EXPECT_DOUBLE_EQ(following->Window().start, 0.0) << "non-negative values keep the axis at 0";
    // The values reach 40 and the margin of a tenth makes that 44. The upper bound of 50 leaves
    // room for rounding the end up to a full step.
    EXPECT_GE(following->Window().end, 44.0);
    EXPECT_LE(following->Window().end, 50.0);
    following.reset();

    graph->Scroll(0.5);
    // Half of the window's 40 units is 20, so both ends move up by 20. No sample lies beyond 40,
    // yet scrolling there by hand stays possible.
    EXPECT_DOUBLE_EQ(graph->Window().start, 20.0);
    EXPECT_DOUBLE_EQ(graph->Window().end, 60.0);
    graph->Zoom(1000000000.0, -1, -1);
    EXPECT_LE(graph->Window().Span(), 40.0 * 1e6) << "the X axis's zoom stays bounded";
    graph->OnDeactivated();
}

// The second record names an X tag that the block does not sample. That curve keeps its place in
// the count but has no data, no message is given, and activating and refreshing have to cope with
// it next to the complete first curve.
TEST_F(TrendGraphTest, AnXYGraphOverAGraphBlockFindsBothSamplersAndLeavesOutACurveWithoutOne)
{
    Make(Block(1, {Level, Temperature}));
    std::array<std::uint8_t, 256> h = Header(1);
    h[4] |= 0x01;
    ObjectHeader header;
    header.right = 400;
    header.bottom = 300;
    MessageRecorder messages;
    TrendGraph graph(nullptr, &binder, header, h, {XYCurveBytes(Level, Temperature), XYCurveBytes(Missing, Level)},
                     manager.get());
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_TRUE(graph.HasBlock());
    EXPECT_EQ(graph.GetCurveCount(), 2u);
    EXPECT_NE(graph.GetCurveRecord(0)->textId, -1) << "the Y sampler's name";
    EXPECT_EQ(graph.Ruler(), nullptr);
    graph.OnActivating();
    graph.Refresh();
    graph.OnDeactivated();
}

TEST_F(TrendGraphTest, TheIndexAxisLabelsByItsModeNumbersProjectTextsOrNothing)
{
    TagRegistry::Instance().AppendBucket(100, 10);
    for (std::uint32_t id = 100; id < 110; ++id) {
        AddNumeric<std::int16_t>(id, static_cast<std::int16_t>(id));
    }
    manager->GetArrayTable().Add({100, 10});
    TestSupport::RunnerTextsFake texts;
    texts.texts[5] = "Pump";
    texts.texts[-1] = "Minus one";
    ObjectHeader header;
    header.right = 400;
    header.bottom = 300;
    struct Case {
        std::uint8_t mode;
        double position;
        const char* label;
    };
    // Mode 1 shows the position as a number, mode 2 uses it as the number of a project text, and
    // modes 0 and 4 give no label. A position of 1e12 does not fit a 32-bit text number, so the
    // range has to be checked before the conversion. None of the modes counts as an error, so no
    // message may appear.
    const Case cases[] = {
        {1, 5.0, "5"},
        {2, 5.0, "Pump"},
        {2, 5.9, "Pump"},       // truncated to the text number
        {2, -1.0, "Minus one"}, // a signed text number
        {2, 6.0, ""},           // a number without text
        {2, 1e12, ""},          // beyond the text numbers: none, not a wrapped one
        {0, 5.0, ""},
        {4, 5.0, ""},
    };
    for (const Case& c : cases) {
        std::array<std::uint8_t, 256> h = Header(0, 1);
        h[5] = 2;
        h[90] = c.mode;
        MessageRecorder messages;
        TrendGraph graph(nullptr, &binder, header, h, {CurveBytes(0, 0x01, 0)}, manager.get());
        EXPECT_TRUE(messages.Texts().empty()) << "mode " << int(c.mode);
        EXPECT_EQ(graph.IndexLabel(c.position), c.label) << "mode " << int(c.mode) << " at " << c.position;
    }
}

TEST_F(TrendGraphTest, AViewerGraphNamesItsCurvesTagsForTheArchiveEachOnce)
{
    GraphBlock& block = Make(Block(1, {Level, Temperature, Pressure, Speed}));
    // Names are looked up under 0xC0000 plus the tag id, the same number that an unnamed curve
    // gets as its text id.
    settings->names[0xC0000 + Level] = "Line1.Level";
    settings->names[0xC0000 + Temperature] = "Line1.Temp";
    settings->names[0xC0000 + Pressure] = "Line1.Press";
    settings->names[0xC0000 + Speed] = "Line1.Speed";
    ObjectHeader header;
    header.right = 400;
    header.bottom = 300;

    std::array<std::uint8_t, 256> h = Header(1);
    h[5] = 1; // the block's viewer buffer
    const std::vector<std::vector<std::uint8_t>> trendCurves{CurveBytes(Temperature, 0x01, 0), CurveBytes(Level, 0x01, 0),
                                                             CurveBytes(Missing, 0x01, 0), CurveBytes(Temperature, 0x01, 0)};
    TrendGraph viewer(nullptr, &binder, header, h, trendCurves, manager.get());
    // The list already holds a name, as it does when an earlier graph has added its own. Level is
    // therefore not repeated, Temperature is added once for its two records, and Missing adds
    // nothing.
    std::vector<std::string> names{"Line1.Level"};
    viewer.CollectCurveNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"Line1.Level", "Line1.Temp"}))
        << "record order, a name the list holds is not added again, a curve without sampler names nothing";

    h[5] = 0;
    TrendGraph live(nullptr, &binder, header, h, trendCurves, manager.get());
    names.clear();
    live.CollectCurveNames(names);
    EXPECT_TRUE(names.empty()) << "a live graph shows no archive";

    // The names of an X/Y curve go Y, then X.
    h[4] |= 0x01;
    // Sets the viewer buffer again after the live graph had cleared it; without it the X/Y graph
    // would name no curves either.
    h[5] = 1;
    TrendGraph xy(nullptr, &binder, header, h, {XYCurveBytes(Level, Temperature), XYCurveBytes(Speed, Pressure)}, manager.get());
    names.clear();
    xy.CollectCurveNames(names);
    // The first record has Level as X and Temperature as Y, so Temperature comes first. The second
    // gives Pressure before Speed for the same reason.
    EXPECT_EQ(names, (std::vector<std::string>{"Line1.Temp", "Line1.Level", "Line1.Press", "Line1.Speed"}));

    // Loading an archive for viewing asks the block, which asks its active viewer graphs.
    EXPECT_TRUE(block.CollectViewerCurveNames().empty());
    // The block asks the graphs that are active, so before this the list is empty. The first two
    // graphs share Temperature and Level, which appear once in the merged list, and the live graph
    // adds nothing although it is active too.
    viewer.OnActivating();
    xy.OnActivating();
    live.OnActivating();
    EXPECT_EQ(block.CollectViewerCurveNames(),
              (std::vector<std::string>{"Line1.Temp", "Line1.Level", "Line1.Press", "Line1.Speed"}));
    live.OnDeactivated();
    xy.OnDeactivated();
    viewer.OnDeactivated();
    EXPECT_TRUE(block.CollectViewerCurveNames().empty());
}

} // namespace
