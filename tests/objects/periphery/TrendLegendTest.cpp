// The trend legend over a fake trend graph on the headless display: one row per curve with its
// sample line and name, clicks that toggle a curve's mask bit and write its visibility tag, the
// PLC's writes to that tag, the list's own clicks and drags, and the stand-alone legend that finds
// its graph on activation.

#include "objects/periphery/TrendLegend.h"

#include "objects/periphery/TrendGraphAbs.h"
#include "objects/periphery/TrendLegendRow.h"
#include "objects/periphery/TrendLegendView.h"
#include "platform/display/HeadlessDisplay.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "tests/objects/support/ObjectsTestSupport.h"
#include "tests/platform/lq/OperatorPlc.h"
#include "tests/platform/kit/KitTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <string>
#include <vector>

namespace {

using ObjectsTest::kPx;

// Plays the graph's side of the legend: it keeps one mask bit per curve, where a set bit means the
// curve is off, and counts the requests for scales and redraws. The tests read and change its
// fields directly.
class FakeTrendGraph final : public TrendGraphAbs {
public:
    int32_t GetObjectId() const override { return objectId; }
    uint16_t GetCurveCount() const override { return curveCount; }
    const TrendCurveRecord* GetCurveRecord(uint32_t index) const override
    {
        return index < curves.size() ? &curves[index] : nullptr;
    }
    uint8_t GetCurveFlag(uint32_t index) const override { return index < curves.size() ? curves[index].flags : 0; }
    void SetMaskBit(uint32_t index) override
    {
        // Index 255 and above are ignored, though the bitset has 256 bits. The check also keeps
        // set, flip and reset from throwing on an index beyond the bitset.
        if (index < 255) {
            mask.set(index);
        }
    }
    void ClearMaskBit(uint32_t index) override
    {
        if (index < 255) {
            mask.reset(index);
        }
    }
    void ToggleMaskBit(uint32_t index) override
    {
        if (index < 255) {
            mask.flip(index);
        }
    }
    bool TestMaskBit(uint32_t index) const override { return index < 255 && mask.test(index); }
    void UpdateScales() override { ++scaleUpdates; }
    // Forced and plain requests are counted apart: a toggled row asks with force, a click or drag
    // on the list without.
    void RequestScaleUpdate(bool force) override { ++(force ? forcedRequests : plainRequests); }
    void InvalidatePlot() override { ++plotInvalidations; }
    void SetAutoScale(bool on) override { autoScale = on; }

    int32_t objectId = 5;
    // Kept apart from the size of curves, so that a test can claim more curves than there are
    // records.
    uint16_t curveCount = 0;
    std::vector<TrendCurveRecord> curves;
    std::bitset<256> mask;
    int scaleUpdates = 0;
    int forcedRequests = 0;
    int plainRequests = 0;
    int plotInvalidations = 0;
    bool autoScale = false;
};

// Keeps only the x of each marker, in drawing order. The vector is mutable because DrawMarker is
// const.
class CountingMarkers final : public TrendMarkerPainterAbs {
public:
    void DrawMarker(ObjectCanvas&, int32_t x, int32_t, uint32_t) const override { xs.push_back(x); }
    mutable std::vector<int32_t> xs;
};

// A curve that may be toggled and counts as shown while its tag is 1. Without kOnValue the shown
// value is 0.
constexpr uint8_t kLegendToggleOn1 = TrendCurveRecord::kToggleAllowed | TrendCurveRecord::kOnValue;

class TrendLegendTest : public testing::Test {
protected:
    // The display is declared first because world and input are built on it.
    TrendLegendTest() : display(320, 240), world(&display, 320, 240), input(&display), root(320, 240)
    {
        CGUIInputWindows::SetCurrent(&input);
        screen = new CGUICompositeObject(&root, 0, 0, 320 * kPx, 240 * kPx);
        style.backgroundColour = 0xFFFFFFFFu;
    }
    ~TrendLegendTest() override
    {
        // The objects must go here, in the body: graph, tags and binder are declared after root
        // and so are destroyed before it, while the views on the screen were built with them.
        root.DeleteAllObjects();
        TouchGestureRegistry::Destroy();
    }

    // Runs the window loop and the queued GUI calls at least once and until the display has
    // nothing pending. The limit of 100 passes ends the loop even if each pass posts new work.
    void Steps()
    {
        for (int i = 0; i < 100; ++i) {
            root.RunOnce();
            ObjectsTest::RunGuiCalls();
            if (!display.GetQueue().HasPending()) {
                break;
            }
        }
    }
    // A list of width x 100 pixels at (10, 10), rows of 20 pixels.
    TrendLegendView& MakeView(int width = 200, bool readOnly = false, int32_t rowHeight = 20)
    {
        // An earlier view is not deleted here, only the pointer moves on; a test that makes
        // several clears the screen in between. The name lookup turns text id 1 into "Curve 1" and
        // a negative id into an empty name.
        view = new TrendLegendView(screen, &binder, controlStyle, &graph, CGUIRect::FromSize(10 * kPx, 10 * kPx, width * kPx, 100 * kPx),
                                   style, rowHeight, readOnly, [](int32_t id) { return id < 0 ? std::string() : "Curve " + std::to_string(id); });
        return *view;
    }
    // Call this before MakeView, which builds its rows from the graph's curves. The count follows
    // the vector, so a test that wants more curves than records raises it afterwards.
    void AddCurve(uint8_t flags, uint32_t colour, TagValue* tag = nullptr, int32_t textId = 1)
    {
        TrendCurveRecord curve;
        curve.flags = flags;
        curve.colour = colour;
        curve.lineWidth = 3;
        curve.textId = textId;
        curve.visibilityTag = tag;
        graph.curves.push_back(curve);
        graph.curveCount = static_cast<uint16_t>(graph.curves.size());
    }

    KitDisplay::HeadlessDisplay display;
    KitTest::World world;
    CGUIInputWindows input;
    KitTest::TestRoot root;
    ObjectsTest::TagTable tags;
    ObjectsTest::RecordingServices services;
    ObjectsTest::DirectBinder binder;
    ControlDefaults controlStyle;
    TextStyle style;
    FakeTrendGraph graph;
    CGUICompositeObject* screen = nullptr;
    TrendLegendView* view = nullptr;
};

} // namespace

TEST_F(TrendLegendTest, OneRowPerCurveAndCurvesBeyondTheRecordsReadAsBlackWithoutName)
{
    AddCurve(0, 0xFFFF0000u);
    AddCurve(0, 0xFF00FF00u);
    // One curve more than there are records: for index 2 the graph returns nullptr, and the row
    // must still be made.
    graph.curveCount = 3;
    TrendLegendView& v = MakeView();
    ASSERT_EQ(v.GetRowCount(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(v.GetRow(i).GetRelRect(), CGUIRect::FromSize(0, static_cast<int32_t>(i) * 20 * kPx, 200 * kPx, 20 * kPx));
    }
    EXPECT_TRUE(v.GetRow(1).HasName());
    EXPECT_FALSE(v.GetRow(2).HasName()) << "text id -1 without a record";
    // The margins take 12 of the 200 pixels. Without a name the sample line gets the other 188.
    EXPECT_EQ(v.GetRow(2).GetSampleWidth(), 188 * kPx) << "the whole width left of the margins";
    EXPECT_TRUE(v.IsTouchEnabled());
    EXPECT_EQ(v.GetVerticalScrollBarPolicy(), CGUIScrollView::SCROLLBAR_NEVER);
}

TEST_F(TrendLegendTest, ANameNeedsFiftyPixelsBesideTheMargins)
{
    struct Case {
        int width;
        bool named;
        int32_t sample;
    };
    // With 12 pixels of margins, a width of 62 leaves exactly 50 and gets a name, while 61 leaves
    // 49 and gets none. Beside a name the sample is 36 wide whatever the width; without one it
    // takes all that is left, such as 28 of 40.
    const Case cases[] = {{61, false, 49}, {62, true, 36}, {100, true, 36}, {40, false, 28}};
    AddCurve(0, 0xFFFF0000u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        TrendLegendView& v = MakeView(c.width);
        EXPECT_EQ(v.GetRow(0).HasName(), c.named);
        EXPECT_EQ(v.GetRow(0).GetSampleWidth(), c.sample * kPx);
        // Removes the view before the next width, so that only one list at a time stands on the
        // screen.
        screen->DeleteAllObjects();
    }
}

TEST_F(TrendLegendTest, RowHeightZeroPutsEveryRowAtTheTop)
{
    AddCurve(0, 0xFFFF0000u);
    AddCurve(0, 0xFF0000FFu);
    TrendLegendView& v = MakeView(200, false, 0);
    // Row 1 would start at 1 * 0 = 0 and has no height, so it lies on row 0.
    EXPECT_EQ(v.GetRow(1).GetRelRect(), CGUIRect::FromSize(0, 0, 200 * kPx, 0));
}

TEST_F(TrendLegendTest, RowsBeyondWhatTheKitCanCountStopAtItsLastPixel)
{
    // 129 rows of 255 pixels already pass 32767 pixels.
    graph.curveCount = 200;
    TrendLegendView& v = MakeView(200, false, 255);
    ASSERT_EQ(v.GetRowCount(), 200u);
    // Row 100 starts at 100 * 255 = 25500 and still fits whole.
    EXPECT_EQ(v.GetRow(100).GetRelRect(), CGUIRect::FromSize(0, 25500 * kPx, 200 * kPx, 255 * kPx));
    // Row 128 starts at 128 * 255 = 32640 and would end at 32895; its end is held at 32767.
    EXPECT_EQ(v.GetRow(128).GetRelRect().y2, 0x7FFF * kPx);
    // Row 199 would start at 50745. Both its edges are held at 32767, which leaves a height of 0.
    EXPECT_EQ(v.GetRow(199).GetRelRect(), CGUIRect::FromSize(0, 0x7FFF * kPx, 200 * kPx, 0));
}

TEST_F(TrendLegendTest, AClickTogglesOnlyCurvesThatMayBeToggledInALegendThatIsNotReadOnly)
{
    struct Case {
        const char* name;
        uint8_t flags;
        bool readOnly;
        bool toggles;
    };
    const Case cases[] = {
        {"toggle allowed", kLegendToggleOn1, false, true},
        {"read-only legend", kLegendToggleOn1, true, false},
        {"curve without the toggle flag", TrendCurveRecord::kOnValue, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning a fresh graph clears curves, mask and counters from the case before, while the
        // address given to the views stays the same.
        graph = FakeTrendGraph{};
        TagValue* visible = tags.Make(3, 1);
        AddCurve(c.flags, 0xFFFF0000u, visible);
        TrendLegendRow& row = MakeView(200, c.readOnly).GetRow(0);
        // The tag starts at 1, which is the on value of each case, so the curve starts out shown.
        ASSERT_FALSE(graph.TestMaskBit(0));
        EXPECT_EQ(row.DoClick(50 * kPx, 15 * kPx), c.toggles);
        EXPECT_EQ(graph.TestMaskBit(0), c.toggles);
        EXPECT_EQ(visible->AsInt32(), c.toggles ? 0 : 1) << "the mask bit set means the curve is off";
        EXPECT_EQ(graph.forcedRequests, c.toggles ? 1 : 0);
        EXPECT_EQ(graph.plotInvalidations, c.toggles ? 1 : 0);
        if (c.toggles) {
            // A second click goes back: the mask bit is cleared and the tag gets its on value
            // again.
            row.DoClick(50 * kPx, 15 * kPx);
            EXPECT_FALSE(graph.TestMaskBit(0));
            EXPECT_EQ(visible->AsInt32(), 1);
        }
        screen->DeleteAllObjects();
    }
}

// The visibility tag on a simulated PLC: a tap on the row writes it at once; with the PLC's
// communication switched off the tap is said, the curve and the tag stay as they were, and the
// PLC gets nothing of it when it is back.
TEST_F(TrendLegendTest, ATapThePlcDidNotTakeLeavesTheCurveAndItsTag)
{
    TestSupport::MessageRecorder messages;
    TagValue* visible = tags.Make(3, 1);
    LqTest::OperatorPlc plc;
    plc.Place(*visible, 4);
    // The PLC's word gets the same 1 as the tag before the start, so both agree that the curve is
    // shown.
    plc.plc->WriteU16("M", 4, 1);
    ASSERT_TRUE(plc.Start());
    AddCurve(kLegendToggleOn1, 0xFFFF0000u, visible);
    TrendLegendRow& row = MakeView().GetRow(0);

    ASSERT_TRUE(plc.Off());
    row.DoClick(50 * kPx, 15 * kPx);
    // The message is looked for only after the queued GUI calls have run.
    ObjectsTest::RunGuiCalls();
    EXPECT_FALSE(graph.TestMaskBit(0)) << "the curve stays shown, as its tag says";
    EXPECT_EQ(visible->AsInt32(), 1);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"The value entered could not be written to the PLC"});
    ASSERT_TRUE(plc.On());
    // One cycle after the return gives a write that had been held back the chance to arrive; the
    // word must still be 1.
    plc.Cycle();
    EXPECT_EQ(plc.At(4), 1) << "nothing of the tap arrives later";

    row.DoClick(50 * kPx, 15 * kPx);
    ObjectsTest::RunGuiCalls();
    EXPECT_TRUE(graph.TestMaskBit(0));
    EXPECT_EQ(plc.At(4), 0) << "the PLC holds the curve's state at once";
    // Still the one message from the failed tap: a write that succeeds says nothing.
    EXPECT_EQ(messages.Texts().size(), 1u);
}

TEST_F(TrendLegendTest, ATouchOnARowReachesItThroughTheListThatTookThePress)
{
    AddCurve(kLegendToggleOn1, 0xFFFF0000u);
    AddCurve(kLegendToggleOn1, 0xFF00FF00u);
    MakeView();
    // Lets the new list settle on the display before the touch is sent.
    Steps();
    display.TouchDown(60, 35); // the second row: 30 to 50
    display.TouchUp(60, 35);
    Steps();
    EXPECT_FALSE(graph.TestMaskBit(0));
    EXPECT_TRUE(graph.TestMaskBit(1)) << "the row under the finger switched its curve";
    EXPECT_FALSE(graph.autoScale) << "a tap on a row is not a tap on the list";
    display.TouchDown(60, 35);
    display.TouchUp(60, 35);
    Steps();
    EXPECT_FALSE(graph.TestMaskBit(1));
}

TEST_F(TrendLegendTest, TheVisibilityTagSetsTheMaskBitByTheOnValue)
{
    TagValue* onIsOne = tags.Make(3, 1);
    TagValue* onIsZero = tags.Make(4, 1);
    TagValue* ignored = tags.Make(5, 0);
    AddCurve(kLegendToggleOn1, 0xFFFF0000u, onIsOne);
    // No kOnValue flag, so 0 is the on value and the tag's 1 means off.
    AddCurve(TrendCurveRecord::kToggleAllowed, 0xFF00FF00u, onIsZero);
    AddCurve(0, 0xFF0000FFu, ignored);
    MakeView();
    // The mask is already right when the view's constructor returns; no GUI call has to run first.
    EXPECT_FALSE(graph.TestMaskBit(0)) << "the tag holds the on value at construction";
    EXPECT_TRUE(graph.TestMaskBit(1));
    EXPECT_FALSE(graph.TestMaskBit(2));

    onIsOne->SetFromInt32(0);
    onIsZero->SetFromInt32(0);
    ignored->SetFromInt32(1);
    // Later tag changes reach the mask through the queued GUI calls, so these must run before the
    // mask is checked.
    ObjectsTest::RunGuiCalls();
    EXPECT_TRUE(graph.TestMaskBit(0)) << "0 with on value 1: the curve is off, its row framed";
    EXPECT_FALSE(graph.TestMaskBit(1));
    EXPECT_FALSE(graph.TestMaskBit(2)) << "a curve without the toggle flag ignores its tag";
    onIsOne->SetFromInt32(1);
    ObjectsTest::RunGuiCalls();
    EXPECT_FALSE(graph.TestMaskBit(0));
    // A lower bound only: the test does not fix how many updates each change causes.
    EXPECT_GE(graph.scaleUpdates, 4);
}

TEST_F(TrendLegendTest, ClicksOnTheListSwitchToAutomaticScalingAndDragsAskForScales)
{
    AddCurve(kLegendToggleOn1, 0xFFFF0000u, tags.Make(3, 1));
    // The list is read-only here: that stops rows from toggling their curves, but clicks and drags
    // on the list still reach the scaling.
    TrendLegendView& v = MakeView(200, true);
    Steps();
    display.TouchDown(100, 80); // below the only row
    display.TouchUp(100, 80);
    Steps();
    EXPECT_TRUE(graph.autoScale);
    EXPECT_GE(graph.plainRequests, 1);
    EXPECT_FALSE(graph.TestMaskBit(0));
    // The tap has already asked for scales, so the drag is measured against this count and must
    // add exactly one request.
    const int before = graph.plainRequests;
    v.DoDrag(0, 3 * kPx, 100 * kPx, 80 * kPx);
    EXPECT_EQ(graph.plainRequests, before + 1);
}

TEST_F(TrendLegendTest, ARowDrawsItsSampleLineAndAFrameWhileItsCurveIsOff)
{
    CountingMarkers markers;
    AddCurve(kLegendToggleOn1 | TrendCurveRecord::kMarkersShown, 0xFFFF0000u, tags.Make(3, 1));
    // Set before MakeView, so that the row finds the painter from its first drawing on.
    graph.curves[0].markers = &markers;
    MakeView();
    Steps();
    // The first drawing has already recorded markers. Clearing them leaves only those of the one
    // redraw that follows.
    markers.xs.clear();
    view->GetRow(0).Invalidate();
    Steps();
    // Row 0: (10, 10) to (210, 30); shrunk by one pixel; the line at y = 20 from x = 17 on.
    EXPECT_EQ(display.GetPixel(30, 20), 0xFFFF0000u);
    EXPECT_EQ(display.GetPixel(11, 11), 0xFFFFFFFFu);
    // Three markers sit at the start, middle and end of the 36 pixel sample: 17, 17 + 18 = 35 and
    // 17 + 36 = 53.
    EXPECT_EQ(markers.xs, (std::vector<int32_t>{17 * kPx, 35 * kPx, 53 * kPx}));
    graph.SetMaskBit(0);
    // The bit was set on the fake graph directly, which redraws nothing, so the row has to be
    // invalidated by hand.
    view->GetRow(0).Invalidate();
    Steps();
    // The same pixel was background while the curve was on; now it carries the frame in the
    // curve's colour.
    EXPECT_EQ(display.GetPixel(11, 11), 0xFFFF0000u);
}

TEST_F(TrendLegendTest, TheStandAloneLegendBuildsItsListForItsGraphOnActivation)
{
    AddCurve(0, 0xFFFF0000u);
    AddCurve(0, 0xFF00FF00u);
    ObjectHeader header;
    header.left = 20;
    header.top = 20;
    header.right = 120;
    header.bottom = 120;
    header.frameStyle = 0;
    TrendLegendRecord record;
    record.graphId = 5;
    record.rowHeight = 25;
    std::vector<int32_t> asked;
    // Notes each id it is asked for, so that the test can count the searches. Only the id of the
    // fake graph finds anything.
    auto finder = [&](int32_t id) -> TrendGraphAbs* {
        asked.push_back(id);
        return id == graph.objectId ? &graph : nullptr;
    };
    auto* legend = new TrendLegend(screen, &binder, controlStyle, header, record, style, finder);
    // The same record is used again with another id. The first legend must still look for graph 5,
    // so it may not depend on this variable after its construction.
    record.graphId = 6;
    auto* orphan = new TrendLegend(screen, &binder, controlStyle, header, record, style, finder);
    EXPECT_EQ(legend->GetView(), nullptr);
    legend->Common().OnScreenActivating();
    orphan->Common().OnScreenActivating();
    EXPECT_EQ(orphan->GetView(), nullptr);
    // The record's id 6 is not reported: without a found graph the answer is -1.
    EXPECT_EQ(orphan->GetGraphObjectId(), -1);
    EXPECT_FALSE(orphan->DoDraw()) << "without its graph the legend draws nothing";
    ASSERT_NE(legend->GetView(), nullptr);
    EXPECT_EQ(legend->GetGraphObjectId(), 5);
    EXPECT_EQ(legend->GetView()->GetRowCount(), 2u);
    // Row 1 starts at the record's row height, 25 pixels.
    EXPECT_EQ(legend->GetView()->GetRow(1).GetRelYPos(), 25 * kPx);
    const CGUIRect list = legend->GetListRect();
    EXPECT_GT(list.x1, 0) << "inside the frame";
    EXPECT_EQ(legend->GetView()->GetRelRect(), list);
    // A second activation must not search again, which the single 5 among the asked ids shows.
    legend->Common().OnScreenActivating();
    EXPECT_EQ(std::count(asked.begin(), asked.end(), 5), 1) << "the graph is found once and kept";

    // A new width reaches the list and its rows, which stay inside the frame.
    legend->SetWidth(150 * kPx);
    // The refresh after SetWidth is what the test relies on to carry the new width to the list and
    // its rows.
    legend->Common().Refresh(nullptr);
    // The frame takes the same inset on the left and on the right, so the list is 150 pixels wide
    // less twice its left edge.
    EXPECT_EQ(legend->GetView()->GetWidth(), 150 * kPx - 2 * list.x1);
    EXPECT_EQ(legend->GetView()->GetRow(0).GetWidth(), 150 * kPx - 2 * list.x1);
}

TEST(TrendLegendRecordTest, DecodesGraphIdRowHeightAndReadOnly)
{
    // The graph id is stored low byte first: 0x07, 0x01 and two zeros give 0x107, not 0x701. The
    // 30 in the fifth byte is the row height.
    const uint8_t bytes[TrendLegendRecord::kSize] = {0x07, 0x01, 0, 0, 30, 0xFF, 0xAA, 0xBB};
    const TrendLegendRecord record = TrendLegendRecord::Decode(bytes);
    EXPECT_EQ(record.graphId, 0x107);
    EXPECT_EQ(record.rowHeight, 30);
    EXPECT_TRUE(record.readOnly);
}
