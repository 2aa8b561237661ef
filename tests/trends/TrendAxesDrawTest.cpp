// The axes as a trend graph draws them: every grid row of the value axis is one of its tick rows,
// the labels follow the flag words (a percent axis, labels inside the plot), and the horizontal
// axis of an X/Y graph labels every tick.

#include "TrendsTestSupport.h"

#include "platform/kit/CGUICompositeObject.h"
#include "project/ControlDefaults.h"
#include "rendering/ModuleVRN.h"
#include "rendering/RendererInstall.h"
#include "rendering/RendererModel.h"
#include "tests/rendering/RenderingFixture.h"
#include "objects/pictures/PictureObject.h"
#include "trends/GraphBlock.h"
#include "trends/TrendGraph.h"

#include <cstring>

namespace TrendAxesDraw {

using namespace TrendsTest;

// The tests build graph records byte by byte, let the graph lay itself out and draw, then check
// pixels, plot edges, axis ranges, label texts or the text a ruler leaves in a tag. A plot
// rectangle is read only after a draw, and recorded samples are handed over with RunGuiCalls
// before the graph is asked about them. Three fixtures supply the records: one with a headless 400
// by 300 display, two whose graphs are never painted. Coordinates are 16.16 fixed point, so
// dividing by this constant gives whole pixels.
constexpr int32_t kFixed = 0x10000;

// The display module is declared before the root object and the binder, so it exists before them
// and outlives them. A graph keeps to this order too: it is local to a test and is gone before the
// members it was given.
class TrendAxesDrawTest : public TrendsFixture {
protected:
    // A time trend of block 1 with a left axis of constants 0 to 100 and the given flag words.
    static std::array<std::uint8_t, 256> Header(std::uint16_t below, std::uint16_t left)
    {
        // The two flag words go to offsets 84 (below) and 86 (left). Numbers are copied with
        // memcpy because the record is plain bytes, so they take the host's byte order.
        std::array<std::uint8_t, 256> h = GraphHeader();
        h[0] = 1;
        h[8] = 0x01;
        h[12] = 60;
        h[33] = 0x0A; // both ends constant doubles
        const double min = 0.0;
        const double max = 100.0;
        std::memcpy(&h[52], &min, 8);
        std::memcpy(&h[60], &max, 8);
        std::memcpy(&h[84], &below, 2);
        std::memcpy(&h[86], &left, 2);
        std::memset(&h[20], 0xFF, 4); // a white plot
        return h;
    }
    std::unique_ptr<TrendGraph> MakeGraph(const std::array<std::uint8_t, 256>& h)
    {
        ObjectHeader header;
        header.right = 400;
        header.bottom = 300;
        return std::make_unique<TrendGraph>(&root, &binder, header, h, std::vector<std::vector<std::uint8_t>>{},
                                            manager.get());
    }
    // Returns void because ASSERT_TRUE needs it. A failed draw ends only this helper: the calling
    // test is marked as failed but runs on.
    void Draw(TrendGraph& graph)
    {
        // The clip rectangle covers the whole display, so that no earlier clip hides pixels the
        // tests read back.
        GetDrawRenderer()->SetClipRect(CGUIRect(0, 0, 400 * kFixed, 300 * kFixed));
        ASSERT_TRUE(graph.DoDraw());
    }
    static std::uint32_t Pixel(int x, int y) { return Rnd::GetRendererModel()->GetScreenBitmap()->GetPixel(x, y); }
    static bool White(std::uint32_t argb) { return (argb & 0xFFFFFF) == 0xFFFFFF; }
    // Rows of a column that are not the background it runs over.
    static std::vector<int> MarkedRows(int x, int top, int bottom, std::uint32_t background)
    {
        std::vector<int> rows;
        for (int y = top; y <= bottom; ++y) {
            if ((Pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF)) {
                rows.push_back(y);
            }
        }
        return rows;
    }
    Rnd::ModuleVRN module{std::make_shared<RenderingTest::HeadlessDisplay>(400, 300), ControlDefaults(), false};
    CGUICompositeObject root{nullptr, CGUIRect(0, 0, 400 * kFixed, 300 * kFixed)};
    NoBinder binder;
};

// Runs of neighbouring rows: a line between two pixel rows marks both.
std::size_t CountRuns(const std::vector<int>& rows)
{
    std::size_t runs = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A run begins at the first row and wherever a row does not directly follow the one
        // before: rows 20, 21, 50 give 2 runs. No rows give 0.
        runs += i == 0 || rows[i] != rows[i - 1] + 1 ? 1 : 0;
    }
    return runs;
}

TEST_F(TrendAxesDrawTest, SecondaryLinesStandOnTheTickRowsOrOnTheirOwnStep)
{
    Make(Block(1, {Level}));
    std::array<std::uint8_t, 256> h = Header(0x23, 0x123);
    // From 0 to 100, a step of 10 leaves the inner rows 10 to 90, which is 9 lines; a step of 5
    // leaves 5 to 95, which is 19. The lines at both ends are not counted.
    const struct {
        const char* what;
        std::uint8_t flags;
        std::int32_t step;
        std::size_t lines;
    } cases[] = {{"none asked for", 0x00, 0, 0}, {"at the ticks", 0x02, 0, 9}, {"every 5 of their own", 0x0A, 5, 19}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The header is shared by the cases, so flags and step are both written each time and
        // nothing of the previous case stays behind.
        h[220] = c.flags;
        std::memcpy(&h[228], &c.step, 4);
        auto graph = MakeGraph(h);
        Draw(*graph);
        const GraphRuler::Plot plot = graph->PlotRect();
        const int left = plot.left / kFixed;
        const int top = plot.top / kFixed;
        const int bottom = plot.bottom / kFixed;
        const int middle = (plot.left + plot.right) / 2 / kFixed;
        // This also guards the sampling below: the tick column lies 6 px left of the plot, so it
        // stays at least 9 px from the display's edge.
        ASSERT_GE(left, 15) << "the tick band and the labels stand left of the plot";
        // Inside the tick band, clear of the axis line (3 px left of the plot) and of the labels.
        const std::vector<int> ticks = MarkedRows(left - 6, top + 2, bottom - 2, Pixel(2, 2));
        // The graph has no curves, so what is not white in the middle column belongs to the grid.
        // Leaving out 2 px at the top and bottom drops the lines at 0 and 100.
        const std::vector<int> lines = MarkedRows(middle, top + 2, bottom - 2, 0xFFFFFFFF);
        EXPECT_EQ(CountRuns(ticks), 9U) << "0 to 100 by 10, the two ends left out";
        EXPECT_EQ(CountRuns(lines), c.lines);
        // Here the rows themselves are compared, not just their number: a grid line one pixel off
        // its tick would still give 9 runs. With the lines' own step only the count can be
        // checked.
        if (c.lines == 9) {
            EXPECT_EQ(lines, ticks) << "every line on a tick row";
        }
    }
}

TEST_F(TrendAxesDrawTest, APercentAxisLabelsItsShareAndLabelsInsideLeaveThePlotWide)
{
    Make(Block(1, {Level}));
    // The two left flag words differ in the bit 0x40 alone, so the difference in the plot's left
    // edge comes from where the labels stand.
    auto outside = MakeGraph(Header(0x23, 0x023));
    Draw(*outside);
    auto inside = MakeGraph(Header(0x23, 0x063));
    Draw(*inside);
    EXPECT_TRUE(outside->LeftScale().IsPercent()) << "without the absolute bit";
    // This graph is not drawn: whether the scale is a percent scale is settled when the graph is
    // made.
    EXPECT_FALSE(MakeGraph(Header(0x23, 0x123))->LeftScale().IsPercent());
    EXPECT_GT(outside->PlotRect().left, inside->PlotRect().left) << "labels inside ask for no width";
    auto bare = MakeGraph(Header(0x00, 0x000));
    Draw(*bare);
    EXPECT_EQ(bare->PlotRect().left, 4 * kFixed) << "a band of 2 px without line and ticks: the least 4 px";
    // Multiplying before halving keeps the half pixel: 13 px / 2 is 6.5 px, so the plot ends at
    // 293.5 px. Whole-pixel arithmetic would give 6 and miss the edge.
    EXPECT_EQ(bare->PlotRect().bottom, 300 * kFixed - 13 * kFixed / 2)
        << "below: half the left axis's label, taller than the bare band";

    // The axes are used without a graph here, because the label text needs only the configured
    // flags. Bit 0x02 at offset 8 adds the right axis, whose own flag word at offset 88 makes it
    // absolute while the left one stays in percent.
    GraphAxes axes;
    std::array<std::uint8_t, 256> h = Header(0x23, 0x023);
    h[8] = 0x03;
    const std::uint16_t absolute = 0x123;
    std::memcpy(&h[88], &absolute, 2);
    axes.Configure(h, GraphAxes::Horizontal::Time, false, 0, 0xFF000000);
    // The number is labelled as given: 50.0 is already the share. Zeros after the point are
    // dropped, and longer fractions are rounded, so 12.3456789 ends in 68 and not 67.
    EXPECT_EQ(axes.ValueLabel(AxisSide::Left, 50.0), "50 %");
    EXPECT_EQ(axes.ValueLabel(AxisSide::Right, 50.0), "50");
    EXPECT_EQ(axes.ValueLabel(AxisSide::Left, 12.3456789), "12.34568 %") << "five decimals";
}

TEST_F(TrendAxesDrawTest, ADoubleTapZoomsTheValueAxesAroundTheTappedRow)
{
    Make(Block(1, {Level}));
    std::array<std::uint8_t, 256> h = Header(0x23, 0x123);
    h[4] = 0x08; // touch navigation
    auto graph = MakeGraph(h);
    Draw(*graph);
    const GraphRuler::Plot plot = graph->PlotRect();
    // A quarter of the height above the bottom: the value 25 stays there.
    const int32_t y = plot.bottom - (plot.bottom - plot.top) / 4;
    // The tap halves the range of 100 to 50 and keeps 25 a quarter of the way up: 25 - 12.5 = 12.5
    // at the bottom and 25 + 37.5 = 62.5 at the top. The y passed in is in fixed point, from the
    // plot of the draw before.
    graph->OnDoubleClick((plot.left + plot.right) / 2, y);
    EXPECT_NEAR(graph->LeftScale().Min(), 12.5, 1e-6);
    EXPECT_NEAR(graph->LeftScale().Max(), 62.5, 1e-6);
    // The range halves again from 50 to 25, now around (12.5 + 62.5) / 2 = 37.5, which gives 25 to
    // 50.
    graph->ZoomBy(0.5);
    // A zoom key zooms the value axes too, around the plot's centre: 37.5 stays in the middle.
    EXPECT_NEAR(graph->LeftScale().Min(), 25.0, 1e-6);
    EXPECT_NEAR(graph->LeftScale().Max(), 50.0, 1e-6);
}

} // namespace TrendAxesDraw

namespace TrendAxesDraw {

// A data-array graph over the ten elements of the array from tag 100, at positions 10, 12, ... 28,
// labelled with numbers, with a ruler that writes into the text tag.
class IndexAxisTest : public TrendsFixture {
protected:
    IndexAxisTest()
    {
        TagRegistry::Instance().AppendBucket(100, 10);
        for (std::uint32_t id = 100; id < 110; ++id) {
            // Each element holds its own tag number.
            AddNumeric<std::int16_t>(id, static_cast<std::int16_t>(id));
        }
        manager->GetArrayTable().Add({100, 10});
    }
    std::unique_ptr<TrendGraph> MakeArrayGraph()
    {
        std::array<std::uint8_t, 256> h = GraphHeader();
        h[5] = 2;
        h[90] = 1;
        // First position 10 and spacing 2: the tenth element stands at 10 + 9 * 2 = 28.
        h[212] = 10;
        h[216] = 2;
        const std::uint32_t saveTag = Text;
        std::memcpy(&h[240], &saveTag, 4);
        std::vector<std::uint8_t> curve(40); // the curve of the table's first array
        curve[8] = 0x01;
        ObjectHeader header;
        header.right = 400;
        header.bottom = 300;
        // There is no parent and no display module in this fixture, so its graphs can be scrolled
        // and read but not drawn.
        return std::make_unique<TrendGraph>(nullptr, &binder, header, h, std::vector<std::vector<std::uint8_t>>{curve},
                                            manager.get());
    }
    NoBinder binder;
};

TEST_F(IndexAxisTest, TheEndKeyScrollsThePositionsAndTheRulerWritesAPositionNotADate)
{
    auto graph = MakeArrayGraph();
    graph->OnActivating();
    EXPECT_DOUBLE_EQ(graph->Window().start, 10.0) << "a screen that comes shows all positions";
    EXPECT_DOUBLE_EQ(graph->Window().end, 28.0);
    // The window is 28 - 10 = 18 long, so starting at 26 it ends at 44, well past the newest
    // position.
    graph->ScrollWindowToEnd();
    EXPECT_DOUBLE_EQ(graph->Window().start, 26.0) << "from the second-newest position, keeping the length";
    EXPECT_DOUBLE_EQ(graph->Window().end, 44.0);
    // The argument is a share of the window: two lengths of 18 back from 26 would be -10, and the
    // window stops at 10 instead.
    graph->ScrollBy(-2.0);
    EXPECT_DOUBLE_EQ(graph->Window().start, 10.0) << "never before the oldest position";
    EXPECT_DOUBLE_EQ(graph->Window().end, 28.0);

    ASSERT_NE(graph->Ruler(), nullptr);
    graph->RulerToEnd();
    EXPECT_EQ(TagRegistry::Instance().Find(Text)->ToString(), "28");
    // False steps towards the older elements, one spacing of 2 at a time. The tag is written again
    // on each move.
    graph->StepRuler(false);
    EXPECT_EQ(TagRegistry::Instance().Find(Text)->ToString(), "26");
    graph->OnDeactivated();
}

} // namespace TrendAxesDraw

namespace TrendAxesDraw {

class TimeAxisFormatTest : public TrendsFixture {
protected:
    std::unique_ptr<TrendGraph> MakeTimeGraph(std::uint32_t formatId)
    {
        std::array<std::uint8_t, 256> h = GraphHeader();
        h[0] = 1;
        h[12] = 60;
        std::memcpy(&h[16], &formatId, 4);
        const std::uint32_t saveTag = Text;
        std::memcpy(&h[240], &saveTag, 4);
        ObjectHeader header;
        header.right = 400;
        header.bottom = 300;
        return std::make_unique<TrendGraph>(nullptr, &binder, header, h, std::vector<std::vector<std::uint8_t>>{},
                                            manager.get());
    }
    NoBinder binder;
};

TEST_F(TimeAxisFormatTest, TheTimeAxisAndItsRulerUseTheRecordsTimeFormat)
{
    GraphBlock& block = Make(Block(1, {Level}, 200));
    settings->names[77] = "DD.MM.YYYY";
    settings->names[78] = "dd.mm.yyyy";
    // The recorder has to stand before the graphs are made, since the message about an unknown
    // format comes while a graph is built.
    MessageRecorder messages;
    auto dated = MakeTimeGraph(77);
    auto plain = MakeTimeGraph(0);
    EXPECT_TRUE(messages.Texts().empty()) << "no format named: hh:mm:ss without a word";
    auto unknown = MakeTimeGraph(78);
    ASSERT_EQ(messages.Texts().size(), 1U);
    EXPECT_NE(messages.Texts()[0].find("Graph time format not found"), std::string::npos);

    GraphBlockThread thread = Driver(block);
    block.StartStop(true);
    thread.Cycle();
    RunGuiCalls();
    // Index 0 is the newest sample. The block ran a single cycle, so this is the time the ruler
    // has to reach at the end.
    const auto newest = static_cast<std::int64_t>(block.GetXColumn(false)->GetValue(0));
    auto* text = dynamic_cast<StringTagValue*>(TagRegistry::Instance().Find(Text));
    dated->RulerToEnd();
    // The expected text comes from GraphTimeFormat itself, so the test checks which format a graph
    // picked, not how a time is written out. All three graphs write the same tag, so each is
    // compared before the next one moves its ruler.
    EXPECT_EQ(text->GetText(), GraphTimeFormat("DD.MM.YYYY").Format(newest));
    plain->RulerToEnd();
    EXPECT_EQ(text->GetText(), GraphTimeFormat().Format(newest));
    // An unknown name leaves the graph with the default format, besides the message it gave.
    unknown->RulerToEnd();
    EXPECT_EQ(text->GetText(), GraphTimeFormat().Format(newest));
}

} // namespace TrendAxesDraw

namespace TrendAxesDraw {

TEST_F(TrendAxesDrawTest, TheRulerTimeButtonShowsWhereTheRulerStandsAfterThePaintThatKeptItInTheWindow)
{
    GraphBlock& block = Make(Block(1, {Level}, 200));
    std::array<std::uint8_t, 256> h = GraphHeader();
    h[0] = 1;
    h[12] = 10; // a 10 s window over 20 samples
    std::memset(&h[240], 0xFF, 4);
    auto graph = MakeGraph(h);
    ObjectHeader buttonHeader;
    buttonHeader.right = 50;
    buttonHeader.bottom = 20;
    // Locals are destroyed in reverse order, so this button would go before the graph that is
    // linked to it. That is why the graph is reset by hand at the end.
    PictureObject button(&root, &binder, buttonHeader);
    graph->LinkTimeText(button, 3074, GraphTimeFormat());
    GraphBlockThread thread = Driver(block);
    block.StartStop(true);
    // One sample a second for 20 s is twice the window's length, so the oldest and the newest
    // sample cannot be in sight together.
    for (int i = 0; i < 20; ++i) {
        thread.Cycle();
        NextSecond();
    }
    RunGuiCalls();
    graph->OnActivating();
    Draw(*graph);
    graph->RulerToStart(); // the window follows the ruler to the oldest sample
    graph->ScrollWindowToEnd(); // and leaves it behind
    // This paint is the step under test: it brings the ruler back into the window, so position and
    // linked text are read only after it.
    Draw(*graph);
    const double position = graph->Ruler()->Position();
    EXPECT_GE(position, graph->Window().start);
    EXPECT_LE(position, graph->Window().end);
    EXPECT_EQ(graph->GetLinkedText(0), GraphTimeFormat().Format(static_cast<std::int64_t>(position)))
        << "not the time it stood at before the paint";
    graph->OnDeactivated();
    graph.reset(); // before the button it still holds
}

} // namespace TrendAxesDraw

namespace TrendAxesDraw {

TEST_F(TrendAxesDrawTest, TheXAndPositionAxesLabelEveryTickAndBarsShiftThemHalfASlot)
{
    std::array<std::uint8_t, 256> h = GraphHeader();
    const std::uint16_t below = 0x23;
    std::memcpy(&h[84], &below, 2);
    const GraphLayout::Rect content{0, 0, 400 * kFixed, 300 * kFixed};
    AxisScale left(0.0, 1.0);
    AxisScale right(0.0, 1.0);
    std::vector<double> labelled;
    GraphAxes::HorizontalView view;
    view.window = {0.0, 100.0};
    // The callback records each position a label is asked for. It holds the list by reference, so
    // the list must outlive the view.
    view.label = [&labelled](double at) {
        labelled.push_back(at);
        return std::string("x");
    };
    const struct {
        GraphAxes::Horizontal kind;
        bool bars;
        std::vector<double> ticks;
    } cases[] = {
        {GraphAxes::Horizontal::Values, false, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
        {GraphAxes::Horizontal::Positions, true, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
    };
    for (const auto& c : cases) {
        GraphAxes axes;
        axes.Configure(h, c.kind, c.bars, 0, 0xFF000000);
        const GraphLayout::Rect plot = axes.Layout(*GetDrawRenderer(), content, left, right, view);
        // Emptied after the layout, which is given the same callback, so that only the labels
        // asked for while drawing are compared.
        labelled.clear();
        axes.DrawHorizontalAxis(*GetDrawRenderer(), content, plot, view);
        // The comparison is exact and in order, so a missing, repeated or misplaced tick fails.
        // Without bars the tick at 100 is on the edge and counts; with bars the shift carries it
        // past the edge.
        EXPECT_EQ(labelled, c.ticks) << (c.bars ? "bars: the last tick's half slot lies beyond the end" : "values");
    }
}

TEST_F(TrendAxesDrawTest, APositionAxisWithAWholeStepLabelsTheTickOnThePlotsRightEdge)
{
    // Four positions three slots apart: the spacing, rounded through a float, may put the last tick a
    // fraction of a pixel beyond the plot's edge, where it must still be labelled.
    std::array<std::uint8_t, 256> h = GraphHeader();
    const std::uint16_t below = 0x27; // line, ticks, a fixed step, labels
    std::memcpy(&h[84], &below, 2);
    const std::int32_t step = 1;
    std::memcpy(&h[92], &step, 4);
    AxisScale left(0.0, 1.0);
    AxisScale right(0.0, 1.0);
    std::vector<double> labelled;
    GraphAxes::HorizontalView view;
    // Positions 1 to 4 put the last tick exactly on the right edge. In a plot of 382 px, or
    // 25034752 fixed units, a third is 8344917.33, which a float holds as 8344917.5; three of
    // those end half a unit too far.
    view.window = {1.0, 4.0};
    view.label = [&labelled](double at) {
        labelled.push_back(at);
        return std::string("x");
    };
    // Different widths give different rounding of the spacing. Some are wider than the 400 px
    // display, which does not matter because only the label calls are compared.
    for (const std::int32_t width : {400, 450, 457, 500, 613}) {
        const GraphLayout::Rect content{0, 0, width * kFixed, 300 * kFixed};
        GraphAxes axes;
        axes.Configure(h, GraphAxes::Horizontal::Positions, false, 0, 0xFF000000);
        const GraphLayout::Rect plot = axes.Layout(*GetDrawRenderer(), content, left, right, view);
        labelled.clear();
        axes.DrawHorizontalAxis(*GetDrawRenderer(), content, plot, view);
        EXPECT_EQ(labelled, (std::vector<double>{1, 2, 3, 4})) << width << " px";
    }
}

} // namespace TrendAxesDraw
