/*
 * Drives the scroll view, the slider, the table and the animations and compares positions, values
 * and pixels with figures worked out by hand. Nothing waits for real time: a test moves the fake
 * clock and then calls RunOnce on the root, which handles input, timers and painting. The scroll
 * and slider tests queue mouse messages in a window held in memory, while the table and animation
 * tests have no window and, where pixels matter, read the back buffer. Singletons are shared, so
 * each test has a World that resets them and must exist before the root and its objects.
 */
#include "KitTestSupport.h"

#include "platform/kit/CGUIAnimation.h"
#include "platform/kit/CGUISlider.h"
#include "platform/kit/CGUITableView.h"
#include "platform/kit/CGUITimer.h"
#include "platform/kit/CGUITouchScrollView.h"
#include "platform/kit/FixedPoint.h"

#include <gtest/gtest.h>

namespace {

using KitTest::MemoryWindow;
using KitTest::TestRoot;
// Positions and sizes are in 16.16 fixed point, so expected figures go through this. Scroll bar
// values are whole pixels instead: an offset of Px(150) shows as 150.
constexpr int32_t Px(int32_t pixels) { return Fixed16::FromPixels(pixels); }

// A 100 x 100 view over five pages of the same size stacked downwards, so the content is 500
// pixels high and scrolls by at most 500 - 100 = 400. The members are declared in the order they
// depend on each other: world and input take the window's address, and the root needs the clean
// state that world sets up.
class ScrollViewTest : public ::testing::Test {
protected:
    ScrollViewTest() : window(200, 200), world(&window, 200, 200), input(&window), root(200, 200) {
        // Has to come after world is built, as its constructor sets the current input windows to
        // null.
        CGUIInputWindows::SetCurrent(&input);
        view = new CGUITouchScrollView(&root, CGUIRect::FromPixels(0, 0, 100, 100));
        for (int i = 0; i < 5; ++i) {
            pages.push_back(new CGUIObject(view, CGUIRect::FromPixels(0, i * 100, 100, i * 100 + 100)));
        }
    }
    // Handles the queued input without moving the clock, so what changes here comes from the
    // messages and not from passing time. The limit of 50 further rounds keeps a queue that never
    // empties from hanging the test.
    void Drain() {
        root.RunOnce();
        for (int i = 0; i < 50 && window.GetQueue().HasPending(); ++i) {
            root.RunOnce();
        }
    }
    // Moves time in steps of 25 ms with one pass each, so that timers fire as in a running
    // program; RunFor(400) makes 16 passes. A time that is no multiple of 25 is rounded up.
    void RunFor(uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 25) {
            world.clock.Advance(25);
            root.RunOnce();
        }
    }

    MemoryWindow window;
    KitTest::World world;
    CGUIInputWindows input;
    TestRoot root;
    CGUITouchScrollView* view = nullptr;
    std::vector<CGUIObject*> pages;
};

TEST_F(ScrollViewTest, ChildrenGoToTheContentAndTheBarsFollowTheOffsets) {
    EXPECT_EQ(pages[0]->GetParent(), view->GetContainer());
    EXPECT_EQ(view->GetContentHeight(), Px(500));
    EXPECT_EQ(view->GetMaxScrollY(), Px(400));
    EXPECT_TRUE(view->GetContainer()->NotHitTestable);
    view->ScrollTo(0, Px(150));
    EXPECT_EQ(view->GetVerticalScrollBar()->GetValue(), 150);
    EXPECT_EQ(view->GetVerticalScrollBar()->GetMaximum(), 400);
    view->ScrollTo(0, Px(9999));
    EXPECT_EQ(view->GetScrollPosY(), Px(400)) << "clamped";
    // A bar set from outside moves the content.
    view->GetVerticalScrollBar()->SetValue(40);
    // The new value is passed on to the view with this call before the content's offset is
    // checked.
    view->GetVerticalScrollBar()->UpdateSlider();
    EXPECT_EQ(view->GetScrollPosY(), Px(40));
    // Page 1 starts at 100 in the content, less the offset of 40.
    EXPECT_EQ(pages[1]->GetAbsYPos(), Px(60));
    EXPECT_FALSE(view->GetVerticalScrollBar()->Invisible);
    EXPECT_TRUE(view->GetHorizontalScrollBar()->Invisible) << "policy 0 and nothing to scroll";
    view->SetVerticalScrollBarPolicy(CGUIScrollView::SCROLLBAR_NEVER);
    EXPECT_TRUE(view->GetVerticalScrollBar()->Invisible);
    EXPECT_EQ(view->GetVerticalScrollBarWidth(), 0);
}

TEST_F(ScrollViewTest, BarsMayBeDeletedAndReplaced) {
    // The view must notice that its bar is gone: it then returns null for it, and the scrolling
    // below has to work without one.
    delete view->GetVerticalScrollBar();
    EXPECT_EQ(view->GetVerticalScrollBar(), nullptr);
    view->ScrollTo(0, Px(10));
    // Made without a parent; the view adopts it and gives it the present offset, so its value is
    // 10 although it was never set here.
    auto* bar = new CGUIScrollBar(nullptr, CGUIRect::FromPixels(0, 0, 20, 100), CGUIScrollBar::VERTICAL);
    view->SetVerticalScrollBar(bar);
    EXPECT_EQ(view->GetVerticalScrollBar(), bar);
    EXPECT_EQ(bar->GetParent(), view);
    EXPECT_EQ(view->GetVerticalScrollBarWidth(), Px(20));
    EXPECT_EQ(bar->GetValue(), 10);
}

TEST_F(ScrollViewTest, DragMovesTheContentAndAKineticReleaseGoesOnAndStops) {
    view->SetKineticScrolling(false, true);
    window.Down(50, 90);
    window.Move(50, 70);
    window.Move(50, 40);
    Drain();
    // The whole drag counts: from 90 to 40 is 50 pixels, and dragging up scrolls down.
    EXPECT_EQ(view->GetScrollPosY(), Px(50));
    // The speed comes from the last move alone, 70 to 40, not from the whole drag.
    EXPECT_EQ(view->KineticSpeed, Px(30));
    window.Up(50, 40);
    Drain();
    EXPECT_TRUE(view->IsKineticScrollingRunning());
    RunFor(2000);
    EXPECT_FALSE(view->IsKineticScrollingRunning());
    EXPECT_GT(view->GetScrollPosY(), Px(150)) << "went on after the release";
    EXPECT_LE(view->GetScrollPosY(), view->GetMaxScrollY());
    // A press stops the movement at once.
    view->ScrollTo(0, 0);
    window.Down(50, 90);
    window.Move(50, 40);
    window.Up(50, 40);
    Drain();
    ASSERT_TRUE(view->IsKineticScrollingRunning());
    window.Down(50, 50);
    // The clock stands still during Drain, so the movement ends because of the press and not
    // because it ran out.
    Drain();
    EXPECT_FALSE(view->IsKineticScrollingRunning());
    window.Up(50, 50);
    Drain();
}

TEST_F(ScrollViewTest, SnapsTheClosestChildToTheTarget) {
    view->TargetDirection = CGUITouchScrollView::TARGET_VERTICAL;
    // The target line lies in the middle of the 100 pixel view.
    view->TargetPosition = Px(50);
    view->ScrollTo(0, Px(130));
    // At offset 130 the middle of page 1 is at 150 - 130 = 20 and that of page 2 at 120, so they
    // are 30 and 70 away from the line at 50.
    EXPECT_EQ(view->FindClosestChildToTarget(), pages[1]);
    // Nothing was dragged, so there is no speed to go on with and the view snaps: page 1's middle
    // reaches the line at offset 100.
    view->StartKineticOrSnap();
    RunFor(400);
    EXPECT_EQ(view->GetScrollPosY(), Px(100));
    view->ScrollToObject(pages[3], false);
    // Reached without moving the clock: page 3's middle is at 350, and 350 - 50 = 300.
    EXPECT_EQ(view->GetScrollPosY(), Px(300));
}

TEST_F(ScrollViewTest, BounceBackLetsTheContentOvershootAndReturn) {
    // 0x3333 of 0x10000 is about 0.2, so pulling down by 50 pixels at the top gives an offset of
    // about -10.
    view->BounceBackFactor = 0x3333;
    window.Down(50, 10);
    window.Move(50, 60);
    Drain();
    EXPECT_LT(view->GetScrollPosY(), 0);
    EXPECT_GT(view->GetScrollPosY(), -Px(11)) << "only a fifth of the movement";
    window.Up(50, 60);
    Drain();
    RunFor(400);
    EXPECT_EQ(view->GetScrollPosY(), 0);
}

// Built in the same order as ScrollViewTest, but with no widget: each test makes its own sliders
// under the root.
class SliderTest : public ::testing::Test {
protected:
    SliderTest() : window(300, 100), world(&window, 300, 100), input(&window), root(300, 100) {
        CGUIInputWindows::SetCurrent(&input);
    }
    MemoryWindow window;
    KitTest::World world;
    CGUIInputWindows input;
    TestRoot root;
};

TEST_F(SliderTest, KnobGeometryFollowsValueRangeAndBase) {
    // A local object under the fixture's root, so it is destroyed at the end of the test, before
    // its parent.
    CGUISlider slider(&root, CGUIRect::FromPixels(0, 0, 220, 20), 0, 0, 100, 1, 0, CGUISlider::HORIZONTAL);
    slider.SetKnobWidth(Px(20));
    slider.SetTrackDistance(0);
    EXPECT_EQ(slider.GetMinPos(), 0);
    // The knob's travel is the length less the knob: 220 - 20 = 200 pixels for 100 values, so 25
    // puts the knob at 50.
    EXPECT_EQ(slider.GetMaxPos(), Px(200));
    slider.SetValue(25);
    EXPECT_EQ(slider.GetKnobRect(), CGUIRect::FromPixels(50, 0, 70, 20));
    slider.SetBase(1);
    EXPECT_EQ(slider.GetValue(), 75) << "changing the base mirrors the value";
    EXPECT_EQ(slider.GetKnobRect(), CGUIRect::FromPixels(50, 0, 70, 20)) << "the knob stays";
    slider.SetTrackDistance(Px(150));
    // With L = 220, k = 20 and a = 150 this is min(150, 50) = 50. A distance past the middle thus
    // still gives a minimum below the maximum.
    EXPECT_EQ(slider.GetMinPos(), Px(50)) << "min(a, L - k - a)";
    EXPECT_EQ(slider.GetMaxPos(), Px(150));
    slider.SetStepSize(10);
    slider.SetValue(47);
    // Values go to the nearest step: 47 becomes 50, not 40.
    EXPECT_EQ(slider.GetValue(), 50);
    slider.SetRange(0, 30);
    EXPECT_EQ(slider.GetValue(), 30) << "the range keeps the value inside";
}

// One drag: the slider's base, the x at which the pointer is released, and the value it must
// leave.
struct DragCase {
    int32_t base;
    int pointerX;
    int32_t expected;
};

TEST_F(SliderTest, DragSetsTheValueUnderThePointerAndNeverReportsHandled) {
    // The knob's middle goes under the pointer, so the value is (x - 10) / 2: 60 gives 25, 62
    // gives 26, and 61 stays at 25. Far outside, at 500, it stops at 100. Base 1 counts from the
    // other end, so 60 gives 100 - 25 = 75.
    const DragCase cases[] = {{0, 10, 0}, {0, 60, 25}, {0, 61, 25}, {0, 62, 26}, {0, 500, 100}, {1, 60, 75}, {1, 62, 74}};
    for (const DragCase& c : cases) {
        auto* parent = new CGUICompositeObject(&root, CGUIRect::FromPixels(0, 0, 300, 100));
        auto* slider = new CGUISlider(parent, CGUIRect::FromPixels(0, 0, 220, 20), 0, 0, 100, 1, c.base,
                                      CGUISlider::HORIZONTAL);
        slider->SetKnobWidth(Px(20));
        int changes = 0;
        slider->SetChangedCallback([&changes](CGUISlider&) { ++changes; });
        // Pressed 5 pixels from the left edge, not at the knob's middle; the expected values show
        // that this offset is not kept during the drag.
        window.Down(5, 10);
        window.Move(c.pointerX, 10);
        window.Up(c.pointerX, 10);
        for (int i = 0; i < 10; ++i) {
            root.RunOnce();
        }
        EXPECT_EQ(slider->GetValue(), c.expected) << c.base << " at " << c.pointerX;
        EXPECT_EQ(CGUIEventHandler::GetInstance().GetPressedObject(), nullptr);
        delete parent;
        // Sets the next case's press well apart in time from this release.
        world.clock.Advance(1000);
    }
}

TEST(TableViewTest, RowsCellsAndHiddenRows) {
    KitTest::World world(nullptr, 200, 200);
    TestRoot root(200, 200);
    auto* table = new CGUITableView(&root, CGUIRect::FromPixels(0, 0, 200, 200));
    table->AddColumn(ToEcString("Name"), Px(100));
    table->AddColumn(ToEcString("Value"), Px(80));
    for (int i = 0; i < 3; ++i) {
        table->SetCellText(table->AddRow(), 0, ToEcString("row " + std::to_string(i)));
    }
    // Has neither parent nor size of its own; the table adopts it and UpdateTable lays it out in
    // its cell.
    auto* button = new CGUIObject(nullptr, CGUIRect());
    table->SetCellObject(1, 1, button);
    table->SetRowHidden(0, true);
    table->UpdateTable();
    EXPECT_EQ(button->GetParent(), table);
    // The first column's 100 pixels plus an inset of 2.
    EXPECT_EQ(button->GetRelXPos(), Px(102));
    EXPECT_EQ(button->GetRelYPos(), Px(32)) << "first shown row, below the header";
    // The answer is the row's index in the table, not its place among the shown rows, which would
    // be 0.
    EXPECT_EQ(table->GetRowAt(Px(10), Px(35)), 1);
    EXPECT_EQ(table->GetVerticalScrollBar()->GetMaximum(), 1);
    // Paints once with a hidden row and a cell object present, before the rows are removed.
    root.Invalidate();
    root.RunOnce();
    table->RemoveAllRows();
    EXPECT_EQ(table->GetRowCount(), 0u);
}

TEST(TableViewTest, TheScrollBarShowsOnlyWhenRowsOverflowAndCoversNoColumn) {
    KitTest::World world(nullptr, 200, 200);
    TestRoot root(200, 200);
    // A header and two rows fit 100 px; the columns fill the table but for 6 px.
    auto* table = new CGUITableView(&root, CGUIRect::FromPixels(0, 0, 200, 100));
    table->AddColumn(ToEcString("Message"), Px(144));
    table->AddColumn(ToEcString("Confirm"), Px(50));
    auto* key = new CGUIObject(nullptr, CGUIRect());
    table->SetCellObject(table->AddRow(), 1, key);
    table->UpdateTable();
    CGUIScrollBar* bar = table->GetVerticalScrollBar();
    EXPECT_TRUE(bar->Invisible) << "one row fits: no bar";
    EXPECT_EQ(key->GetRelXPos(), Px(146));
    // Four rows now, while only two fit below the header.
    for (int i = 0; i < 3; ++i) {
        table->AddRow();
    }
    table->UpdateTable();
    EXPECT_FALSE(bar->Invisible) << "four rows do not fit";
    EXPECT_LE(key->GetRelXPos() + key->GetWidth(), bar->GetRelXPos()) << "the last column gives way to the bar";
    // 50 less the inset of 2 on both sides: the column is moved to make room, not narrowed.
    EXPECT_EQ(key->GetWidth(), Px(46)) << "the last column keeps its width";
    for (int i = 0; i < 3; ++i) {
        // Hides rows 1 to 3 and leaves row 0, which holds the key.
        table->SetRowHidden(static_cast<size_t>(i + 1), true);
    }
    // Scrolled on purpose before the update: once all shown rows fit, the table must go back to
    // the top, or the remaining row could stay out of sight with no bar to reach it.
    bar->SetValue(1);
    table->UpdateTable();
    EXPECT_TRUE(bar->Invisible) << "fitting again";
    EXPECT_EQ(bar->GetValue(), 0);
    EXPECT_EQ(key->GetRelXPos(), Px(146));
}

TEST(TableViewTest, ColumnLinesDivideTheRowsButNotTheHeader) {
    KitTest::World world(nullptr, 200, 200);
    TestRoot root(200, 200);
    auto* table = new CGUITableView(&root, CGUIRect::FromPixels(0, 0, 200, 100));
    table->AddColumn(ToEcString("Message"), Px(144));
    table->AddColumn(ToEcString("Confirm"), Px(50));
    // A strong row colour, so that a missing line would show as the row's fill.
    table->SetRowColor(table->AddRow(), 0xFF00FF00u);
    table->UpdateTable();
    root.Invalidate();
    root.RunOnce();
    // The line between the columns is the first column's last pixel; the header is one row high.
    EXPECT_EQ(world.BackBufferPixel(143, 40), table->GridColor) << "in a row";
    // The same x as above, but at y = 2, where the header must cover the line's column.
    EXPECT_EQ(world.BackBufferPixel(143, 2), table->HeaderColor) << "in the header band";
}

TEST(AnimationTest, MoveReachesTheEndAtItsDurationAndReportsFinished) {
    KitTest::World world(nullptr, 200, 200);
    TestRoot root(200, 200);
    auto* target = new CGUIObject(&root, CGUIRect::FromPixels(0, 0, 10, 10));
    // Outlives the animation, which calls it while the clock is moved below.
    struct Observer : CGUIAnimationObserver {
        void callback(int32_t status, CGUIAnimation*) override { statuses.push_back(status); }
        std::vector<int32_t> statuses;
    } observer;
    auto* move = new CGUIAnimationMove(target, 4, 19, Px(0), Px(0), Px(100), Px(50), 300, true, 25);
    // Kept because the animation deletes itself when it finishes: from then on only the id may be
    // used, not the pointer.
    const int32_t id = move->GetID();
    move->AddObserver(&observer);
    move->SetDeleteAfterFinish(true);
    move->StartAnimation();
    world.clock.Advance(150);
    root.RunOnce();
    // At 150 of 300 ms x is at 50 of 100, while y, on its own curve, is already past 25 of 50.
    EXPECT_EQ(target->GetRelXPos(), Px(50)) << "ease-in-out is half way at half time";
    EXPECT_GT(target->GetRelYPos(), Px(25)) << "ease-out is ahead";
    world.clock.Advance(150);
    root.RunOnce();
    EXPECT_EQ(target->GetRelXPos(), Px(100));
    EXPECT_EQ(target->GetRelYPos(), Px(50));
    EXPECT_EQ(observer.statuses.back(), ANIMATION_FINISHED);
    EXPECT_EQ(CGUIAnimationHandler::GetInstance().GetAnimation(id), nullptr) << "deleted after it finished";
}

TEST(AnimationTest, ZeroDurationFinishesAtOnceAndADeletedTargetStopsIt) {
    KitTest::World world(nullptr, 200, 200);
    TestRoot root(200, 200);
    auto* target = new CGUIObject(&root, CGUIRect::FromPixels(0, 0, 10, 10));
    CGUIAnimationMove instant(target, 0, 0, 0, 0, Px(7), Px(8), 0);
    instant.StartAnimation();
    // Finished inside StartAnimation, with neither a clock step nor a pass of the root.
    EXPECT_TRUE(instant.IsFinished());
    EXPECT_EQ(target->GetRelXPos(), Px(7));
    CGUIAnimationMove slow(target, 0, 0, 0, 0, Px(70), Px(80), 1000, false);
    slow.StartAnimation();
    delete target;
    // Deleting the target is enough to stop the animation, even before the next pass.
    EXPECT_FALSE(slow.IsRunning());
    world.clock.Advance(500);
    root.RunOnce(); // must not touch the deleted target
}

} // namespace
