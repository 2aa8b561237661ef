// The list engine: which item each selection operation picks, how many rows show as the list
// scrolls, the drag threshold, arrow repeats on the kit's timer, the limits of scrolling, the
// scroll tags, the positions kept across a rebuild of the screen and the selected row's text that
// runs through its row when it is too wide.

#include "controls/lists/ListBoxCore.h"
#include "controls/lists/ListComposite.h"
#include "controls/lists/ListPainting.h"
#include "objects/text/ScrollingText.h"
#include "objects/core/ScreenServices.h"
#include "platform/kit/CGUICompositeObject.h"
#include "platform/kit/CGUITimer.h"
#include "platform/os/Tick.h"
#include "tests/objects/support/ObjectsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using ObjectsTest::kPx;

// A row source that paints nothing: PaintRow just notes the index it is asked for, so a test can
// read from `painted` which items the core showed and in what order.
class CountSource final : public ListRowSource {
public:
    explicit CountSource(int& count) : m_count(count) {}
    void PaintRow(int index, bool, ListRowEntry&) override { painted.push_back(index); }
    int Count() const override { return m_count; }
    std::vector<int> painted;

private:
    // Held by reference, so the source follows the fixture's m_count. A second Make therefore
    // changes the count of a list that is still alive too, which does no harm where both are made
    // with 20 items.
    int& m_count;
};

// A list control of its own: a root composite at (0, 0) holds it at y = 100.
class CoreOwner final : public ListComposite {
public:
    CoreOwner(CGUICompositeObject* parent, int& count, int heightPx, int rowPx, bool arrows)
        : ListComposite(parent, nullptr, CGUIRect(0, 100 * kPx, 200 * kPx, (100 + heightPx) * kPx))
    {
        auto source = std::make_unique<CountSource>(count);
        // The pointer is taken before the source moves into the core, which then owns it; `rows`
        // is valid only as long as `core` is.
        rows = source.get();
        core = std::make_unique<ListBoxCore>(Common(), *this, 0, 200 * kPx, heightPx * kPx, rowPx * kPx,
                                             std::move(source), arrows);
        Common().SetHeaderValues(true, 1022, 77);
    }
    // The core was built on this composite and its common part, so it is dropped while both are
    // still whole.
    ~CoreOwner() override { core.reset(); }
    // The kit's timer ends up here. Counting the steps lets a test tell how often the timer fired
    // apart from how far the list scrolled, since a step at a scroll limit would not show in the
    // offset.
    void DoAnimate() override
    {
        ++timerSteps;
        core->OnTimer();
    }

    std::unique_ptr<ListBoxCore> core;
    CountSource* rows = nullptr;
    int timerSteps = 0;
};

class ListBoxCoreTest : public testing::Test {
protected:
    // With the defaults, 100 px hold three whole rows of 30 px and 10 px of a fourth; the numbers
    // expected in most tests follow from that. The list hangs under `root`, and `owner` is
    // overwritten without a delete, so a test that makes lists in a loop deletes each one itself.
    CoreOwner& Make(int count, int heightPx = 100, int rowPx = 30, bool arrows = false)
    {
        m_count = count;
        owner = new CoreOwner(&root, m_count, heightPx, rowPx, arrows);
        return *owner;
    }
    // Absolute y (16.16) of a pixel row inside the list.
    static int32_t At(int y) { return (100 + y) * kPx; }

    CGUICompositeObject root{nullptr, 0, 0, 800 * kPx, 600 * kPx};
    CoreOwner* owner = nullptr;
    int m_count = 0;
};

TEST_F(ListBoxCoreTest, SelectionOperationsPickTheirTargets)
{
    using Op = std::function<bool(ListBoxCore&)>;
    struct Case {
        const char* name;
        int count;
        int selected; // selected first (SelectIndex), -1: leave as built
        Op op;
        bool result;
        int target;
    };
    const Op first = [](ListBoxCore& c) { return c.SelectFirst(); };
    const Op last = [](ListBoxCore& c) { return c.SelectLast(); };
    const Op previous = [](ListBoxCore& c) { return c.SelectPrevious(); };
    const Op next = [](ListBoxCore& c) { return c.SelectNext(); };
    const Op pageUp = [](ListBoxCore& c) { return c.PageUp(); };
    const Op pageDown = [](ListBoxCore& c) { return c.PageDown(); };
    // Paging moves by one row less than the rows showing, so one row stays as a link: with 4
    // showing, 2 goes to 2 + 3 = 5 and 10 to 10 - 3 = 7. Beyond the ends the target is cut: 18 + 3
    // gives 19 and 2 - 3 gives 0. A refused operation returns false and keeps the selection; an
    // empty list reports 0 as selected.
    const Case cases[] = {
        {"empty: first", 0, -1, first, false, 0},
        {"empty: last", 0, -1, last, false, 0},
        {"empty: page up", 0, -1, pageUp, false, 0},
        {"empty: page down", 0, -1, pageDown, false, 0},
        {"empty: index 0", 0, -1, [](ListBoxCore& c) { return c.SelectIndex(0); }, false, 0},
        {"index beyond", 20, 3, [](ListBoxCore& c) { return c.SelectIndex(20); }, false, 3},
        {"index -1", 20, 3, [](ListBoxCore& c) { return c.SelectIndex(-1); }, false, 3},
        {"previous at 0", 20, 0, previous, false, 0},
        {"next at the end", 20, 19, next, false, 19},
        {"next", 20, 4, next, true, 5},
        {"last", 20, 4, last, true, 19},
        {"page down from 2 with 4 showing", 20, 2, pageDown, true, 5},
        {"page down near the end", 20, 18, pageDown, true, 19},
        {"page up below the rows showing", 20, 2, pageUp, true, 0},
        {"page up", 20, 10, pageUp, true, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoreOwner& list = Make(c.count);
        if (c.selected >= 0) {
            // Selecting a valid index has to succeed even if it is selected already, as in the
            // case that starts at 0.
            ASSERT_TRUE(list.core->SelectIndex(c.selected));
        }
        EXPECT_EQ(c.op(*list.core), c.result);
        EXPECT_EQ(list.core->Selected(), c.target);
        delete owner;
    }
}

TEST_F(ListBoxCoreTest, RowsCoverTheAreaAndOneMoreShowsOnceScrolledPastTheRemainder)
{
    CoreOwner& list = Make(20);
    // Four rows are needed to cover 100 px (4 * 30 = 120), and one more object is kept for the row
    // that comes in while scrolling.
    EXPECT_EQ(list.core->RowObjectCount(), 5);
    EXPECT_EQ(list.core->VisibleRows(), 4);
    // The four rows reach 20 px past the bottom edge. Scrolled by 20 they end exactly on it; at 21
    // one pixel would be left bare, so the fifth row has to show.
    list.core->ScrollTo(-20);
    EXPECT_EQ(list.core->VisibleRows(), 4);
    list.core->ScrollTo(-21);
    EXPECT_EQ(list.core->VisibleRows(), 5);
    list.core->Paint();
    // The exact match also shows that neither building the list nor ScrollTo painted a row before
    // Paint was called.
    EXPECT_EQ(list.rows->painted, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(ListBoxCoreTest, ScrollingStopsAtTheFirstAndTheLastItem)
{
    CoreOwner& list = Make(20);
    // False means that the wanted offset was cut to a limit, not that the list stood still: the
    // call with -900 below returns false as well, yet moves the list to -500.
    EXPECT_FALSE(list.core->ScrollTo(10));
    EXPECT_EQ(list.core->TotalOffset(), 0);
    // 20 rows of 30 px in 100 px: the last item ends at the bottom at -500.
    EXPECT_FALSE(list.core->ScrollTo(-900));
    EXPECT_EQ(list.core->TotalOffset(), -500);
    EXPECT_TRUE(list.core->ScrollTo(-45));
    // An offset of -45 is split into whole rows and a rest: 45 / 30 gives first item 1, and the
    // remaining 15 px push that row up by 15.
    EXPECT_EQ(list.core->First(), 1);
    EXPECT_EQ(list.core->RowOffset(), -15);
    // Selecting the last item aligns it to the bottom.
    list.core->SelectLast();
    EXPECT_EQ(list.core->TotalOffset(), -500);
    list.core->SelectFirst();
    EXPECT_EQ(list.core->TotalOffset(), 0);
}

TEST_F(ListBoxCoreTest, DragWithinTheThresholdNeitherScrollsNorCancelsTheClick)
{
    struct Case {
        int movedPx;
        int offset;
        int selected;
    };
    // Ten pixels still count as a click, eleven as a drag. The press at 40 is on row 1 (30 to 59).
    // Moved by 10, the release at 30 is still on row 1 and selects it. Moved by 11, the list
    // follows by the full 11 px, not just the part over the threshold, and the point released at
    // is again on item 1 (29 + 11 = 40), so the selection staying at 0 shows that the click was
    // dropped.
    const Case cases[] = {{10, 0, 1}, {11, -11, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.movedPx);
        CoreOwner& list = Make(20);
        list.core->OnPress(At(40));
        list.core->OnDrag(-c.movedPx * kPx, At(40 - c.movedPx));
        EXPECT_EQ(list.core->TotalOffset(), c.offset);
        list.core->OnClick(At(40 - c.movedPx));
        EXPECT_EQ(list.core->Selected(), c.selected);
        EXPECT_FALSE(list.core->Dragging());
        delete owner;
    }
}

TEST_F(ListBoxCoreTest, AfterADragTheListCoastsAndTheIndicatorGoesWhenItStops)
{
    // A hundred rows leave 2900 px to scroll, so the coasting ends by itself and not at the end of
    // the list.
    CoreOwner& list = Make(100);
    list.core->OnPress(At(80));
    // The first argument is the movement since the last call, the second the place reached: 80 -
    // 12 = 68, then 68 - 6 = 62.
    list.core->OnDrag(-12 * kPx, At(68));
    list.core->OnDrag(-6 * kPx, At(62));
    EXPECT_TRUE(list.core->Animating());
    list.core->OnClick(At(62));
    ASSERT_TRUE(list.IsAnimationTimerRunning());
    const int released = list.core->TotalOffset();
    // The steps are made by hand, without the clock. The bound of 100 turns a list that never
    // comes to rest into a failed check rather than an endless loop.
    for (int step = 0; step < 100 && list.IsAnimationTimerRunning(); ++step) {
        list.DoAnimate();
    }
    EXPECT_FALSE(list.IsAnimationTimerRunning());
    EXPECT_FALSE(list.core->Animating());
    EXPECT_LT(list.core->TotalOffset(), released) << "it went on in the drag's direction";
}

TEST_F(ListBoxCoreTest, ClickBelowTheLastItemSelectsNothing)
{
    CoreOwner& list = Make(2);
    list.core->SelectIndex(1);
    // Two rows of 30 px end at 60, so 80 is on bare ground. The return value is the selection that
    // stays, not a sign for a miss, and Previous reads -1 afterwards.
    EXPECT_EQ(list.core->OnClick(At(80)), 1);
    EXPECT_EQ(list.core->Selected(), 1);
    EXPECT_EQ(list.core->Previous(), -1);
}

TEST_F(ListBoxCoreTest, ArrowRowsShowOnlyForTallerContentAndRepeatOnTheKitTimer)
{
    // The fake clock is set before a list exists, so that its timer starts and runs on the same
    // clock.
    Os::SetFakeTick(10000);
    CoreOwner& fits = Make(3, 100, 20, true);
    EXPECT_FALSE(fits.core->ArrowsShown());
    delete owner;

    CoreOwner& list = Make(20, 100, 20, true);
    ASSERT_TRUE(list.core->ArrowsShown());
    // Each arrow takes one row height: 100 - 2 * 20 = 60. The up arrow is therefore at 0 to 19 and
    // the down arrow at 80 to 99, which is where the touches at 5 and 90 land.
    EXPECT_EQ(list.core->UsableHeightPx(), 60);
    // Down arrow: one row at once, then one every 150 ms while held.
    list.core->OnPress(At(90));
    EXPECT_EQ(list.core->TotalOffset(), -20);
    // Going on by single milliseconds lets the timer come due at its exact time; one jump of 300
    // ms could merge two repeats into one.
    for (int ms = 0; ms < 300; ++ms) {
        Os::AdvanceFakeTick(1);
        CGUITimer::GetInstance().Process();
    }
    EXPECT_EQ(list.timerSteps, 2);
    EXPECT_EQ(list.core->TotalOffset(), -60);
    list.core->OnRelease();
    // The click that ends a held arrow must not scroll again: the list is still at -60, as the
    // next step to -40 shows.
    list.core->OnClick(At(90));
    // A click step repeats every 300 ms.
    const int steps = list.timerSteps;
    list.core->ClickAt(At(5));
    EXPECT_EQ(list.core->TotalOffset(), -40);
    for (int ms = 0; ms < 600; ++ms) {
        Os::AdvanceFakeTick(1);
        CGUITimer::GetInstance().Process();
    }
    EXPECT_EQ(list.timerSteps - steps, 2);
    EXPECT_EQ(list.core->TotalOffset(), 0);
    // A press while the timer runs only stops it.
    list.core->OnPress(At(50));
    EXPECT_FALSE(list.IsAnimationTimerRunning());
    delete owner;
    owner = nullptr;
    // The fake clock is shared by the whole process, so the real one is put back for later tests,
    // after the list and its timer are gone.
    Os::SetFakeTick(std::nullopt);
}

TEST_F(ListBoxCoreTest, RowHeightZeroIsTakenAsOnePixel)
{
    CoreOwner& list = Make(5, 10, 0);
    EXPECT_EQ(list.core->RowHeightPx(), 1);
    EXPECT_EQ(list.core->RowObjectCount(), 11);
    // SelectAtY counts from the list's own top edge, unlike the press and click calls, which take
    // the absolute place that At gives.
    EXPECT_TRUE(list.core->SelectAtY(3 * kPx));
    EXPECT_EQ(list.core->Selected(), 3);
}

TEST_F(ListBoxCoreTest, ScrollTagsPublishRangeAndPositionAndAWrittenPositionIsClamped)
{
    ObjectsTest::TagTable tags;
    TagValue* range = tags.Make(1);
    TagValue* position = tags.Make(2);
    CoreOwner& list = Make(20);
    list.core->BindScrollTags(1, 2);
    list.core->SelectIndex(5);
    // The range is the distance that can be scrolled, 20 * 30 - 100 = 500. Item 5 ends at 180, so
    // showing it at the bottom takes 80. The tag holds the position as a positive number, the core
    // its offset as a negative one.
    EXPECT_EQ(range->AsInt32(), 500);
    EXPECT_EQ(position->AsInt32(), 80);
    struct Case {
        int written;
        int offset;
    };
    for (const Case c : {Case{120, -120}, Case{-30, 0}, Case{9000, -500}}) {
        SCOPED_TRACE(c.written);
        position->SetFromInt32(c.written);
        EXPECT_TRUE(list.core->OnScrollTagChanged(position->GetData()));
        EXPECT_EQ(list.core->TotalOffset(), c.offset);
    }
    // The core follows just the position tag; a change of the range tag, which it publishes
    // itself, is not taken as its own.
    EXPECT_FALSE(list.core->OnScrollTagChanged(range->GetData()));
    // `tags` is local and ends before the fixture's `root`, so the list bound to its tags has to
    // go first.
    delete owner;
    owner = nullptr;
}

TEST_F(ListBoxCoreTest, PositionsSurviveARebuildOfTheScreen)
{
    // These positions belong to the shared screen services, not to this test: they are cleared at
    // the start and reset at the end so that no place passes between tests.
    ListPositions& positions = ScreenServicesSlot::Get().GetListPositions();
    positions.Clear();
    CoreOwner& before = Make(20);
    before.core->RestoreSelection(0);
    before.core->SelectIndex(9);
    positions.BeginRebuild();
    // Make overwrites `owner`, and the old list must still be alive to save its place after the
    // new one is built.
    CoreOwner* old = owner;
    // The screen read again: its list starts at its initial item, then the old one saves.
    CoreOwner& after = Make(20);
    after.core->RestoreSelection(0);
    old->core->SaveSelection();
    delete old;
    positions.EndRebuild();
    after.core->RestoreSelection(0);
    // The place saved by the old list wins over the initial item: item 9 ends at 300, which puts
    // the list at 100 - 300 = -200.
    EXPECT_EQ(after.core->Selected(), 9);
    EXPECT_EQ(after.core->TotalOffset(), -200);
    // Later the operator moves on and the screen goes and comes back: the latest place stays.
    after.core->SelectIndex(2);
    after.core->SaveSelection();
    after.core->RestoreSelection(0);
    EXPECT_EQ(after.core->Selected(), 2);
    positions = ListPositions();
}

// Rows whose list lets the selected text scroll show their items in a text that can run through
// the row; the rows of other lists in plain texts, which never run.
TEST_F(ListBoxCoreTest, RowsOfAListWithRunningTextsCanRun)
{
    class TextSource final : public ListRowSource {
    public:
        // The flag given to the base class decides which kind of text RowTextObject puts into a
        // row.
        explicit TextSource(bool scroll) : ListRowSource(scroll) {}
        void PaintRow(int, bool, ListRowEntry& entry) override { ListPainting::RowTextObject(entry).SetText("item"); }
        int Count() const override { return 3; }
    };
    for (const bool scroll : {true, false}) {
        auto* list = new ListComposite(&root, nullptr, CGUIRect(0, 0, 200 * kPx, 100 * kPx));
        ListBoxCore core(list->Common(), *list, 0, 200 * kPx, 100 * kPx, 30 * kPx, std::make_unique<TextSource>(scroll),
                         false);
        // The row's text is asked for in PaintRow, so the list has to be painted before the row
        // entry is looked at.
        core.Paint();
        ListRowEntry* row = core.RowEntry(0);
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(row->text);
        EXPECT_EQ(dynamic_cast<ScrollingText*>(row->text.get()) != nullptr, scroll);
        // A plain text takes the request without effect, so code that starts a row's text need not
        // ask first which kind it is.
        row->text->SetScrolling(true);
        EXPECT_EQ(row->text->IsScrolling(), scroll);
        core.StopRowScrolls(false);
        EXPECT_FALSE(row->text->IsScrolling());
    }
}

} // namespace
