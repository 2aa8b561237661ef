// The touch scroll view on the headless display and the fake kit clock: the drag threshold that
// decides whether a release is a click, clicks handed to the parent, the scroll tags written by
// drags and read back from the PLC, the refresh timer, and flicks, which never carry the content
// beyond the view's own edges.

#include "objects/scroll/TouchScrollView.h"
#include "objects/scroll/SubscribedScrollComposite.h"

#include "objects/core/PeriodicCallback.h"

#include "platform/display/HeadlessDisplay.h"
#include "platform/kit/CGUIScrollBar.h"
#include "tests/objects/support/ObjectsTestSupport.h"
#include "tests/platform/kit/KitTestSupport.h"

#include <gtest/gtest.h>

namespace {

using ObjectsTest::kPx;

// A parent that takes every click handed to it.
class ClickCountingParent final : public CGUICompositeObject {
public:
    // Covers the whole 320 x 240 display, so a click the view passes on lands inside the parent
    // wherever the finger was.
    ClickCountingParent(CGUICompositeObject* parent) : CGUICompositeObject(parent, 0, 0, 320 * kPx, 240 * kPx) {}
    // Returning true reports the click as used. The count then tells whether the view handed a
    // click up or kept it.
    bool DoClick(int32_t, int32_t) override
    {
        ++clicks;
        return true;
    }
    int clicks = 0;
};

// Joins a headless display, a fake clock and an object tree so that a test can drive one scroll
// view by touches or by direct calls. Touches go through the display's queue and need Steps before
// their effect can be read; direct calls such as DoDrag work on the view at once. The members view
// and ContentTop refer to the view made last.
class TouchScrollViewTest : public testing::Test {
protected:
    TouchScrollViewTest() : display(320, 240), world(&display, 320, 240), input(&display), root(320, 240)
    {
        // The fixture's input becomes the current one before any object is built below.
        CGUIInputWindows::SetCurrent(&input);
        parent = new ClickCountingParent(&root);
        rangeTag = tags.Make(1);
        positionTag = tags.Make(2);
    }
    ~TouchScrollViewTest() override
    {
        // The objects go first, while the tags, the binder and the display they use still exist:
        // members are destroyed only after this body has run.
        root.DeleteAllObjects();
        TouchGestureRegistry::Destroy();
    }

    // A vertical view of 100 x 100 pixels at (10, 10) over content of contentHeight pixels.
    TouchScrollView& MakeView(int contentHeight, bool flick = true, uint32_t rangeId = 1, uint32_t positionId = 2)
    {
        // A second call in the same test adds another view at the same place and moves the member
        // on to it. A reference returned earlier still names the first view, which stays in the
        // parent.
        view = new TouchScrollView(parent, &binder, CGUIRect(10 * kPx, 10 * kPx, 110 * kPx, 110 * kPx), flick, true,
                                   rangeId, positionId);
        // Created without a parent and then handed to the view, which places it in its scrolled
        // container.
        view->AddObject(new CGUIObject(nullptr, 0, 0, 100 * kPx, contentHeight * kPx));
        // Must follow AddObject, because the scroll range comes from the content's size: 400 px of
        // content in a 100 px view leave 300 px to scroll.
        view->UpdateLayout();
        view->SetTouchEnabled(true);
        // OnFlick refuses to act with TARGET_NONE, so the flick tests depend on this direction.
        view->TargetDirection = CGUITouchScrollView::TARGET_VERTICAL;
        // Runs the first paint, which also writes the range tag.
        Steps();
        return *view;
    }
    void Steps()
    {
        // Work done in one round may queue more, so the rounds go on until the queue is empty. The
        // limit of 100 keeps a view that repaints without end from hanging the test.
        for (int i = 0; i < 100; ++i) {
            root.RunOnce();
            ObjectsTest::RunGuiCalls();
            if (!display.GetQueue().HasPending()) {
                break;
            }
        }
    }
    // Runs the kit's timers for ms milliseconds in 25 ms steps.
    void RunFor(uint32_t ms)
    {
        // A span that is no multiple of 25 is rounded up: 525 gives 21 steps and exactly 525 ms,
        // while 310 would give 13 steps and 325 ms.
        for (uint32_t t = 0; t < ms; t += 25) {
            // The clock moves before the queue is worked off, so a timer that falls due in this
            // step takes effect within it.
            world.clock.Advance(25);
            Steps();
        }
    }
    // Negative once the content is scrolled: 50 px down the content gives -50. The division drops
    // fractions of a pixel towards zero.
    int32_t ContentTop() const { return view->GetContainer()->GetRelYPos() / kPx; }
    // Presses and drags upwards by dy pixels, the finger staying down.
    void DragUp(int dy)
    {
        // Touches are in whole display pixels, not in 16.16 like the view's own methods. The start
        // (60, 100) lies inside the view, which spans 10 to 110 both ways.
        display.TouchDown(60, 100);
        Steps();
        display.TouchMove(60, 100 - dy);
        Steps();
    }

    // Declared first because world and input take its address when they are constructed.
    KitDisplay::HeadlessDisplay display;
    KitTest::World world;
    CGUIInputWindows input;
    KitTest::TestRoot root;
    ObjectsTest::TagTable tags;
    ObjectsTest::DirectBinder binder;
    ClickCountingParent* parent = nullptr;
    TouchScrollView* view = nullptr;
    TagValue* rangeTag = nullptr;
    TagValue* positionTag = nullptr;
};

TEST_F(TouchScrollViewTest, OnlyAVerticalDragBeyondFivePixelsMakesADrag)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> steps; // dx, dy in 16.16
        bool dragged;
    };
    // The first case moves 3 px one way and 2 px back, five in all, and is still no drag. The
    // second goes a single 16.16 unit past five pixels, 5 * 65536 + 1, and is one. Sideways travel
    // does not count, however long.
    const Case cases[] = {
        {"exactly five pixels", {{0, 3 * kPx}, {0, -2 * kPx}}, false},
        {"five pixels and the smallest step", {{0, 5 * kPx}, {0, 1}}, true},
        {"horizontal only", {{40 * kPx, 0}, {-40 * kPx, 0}}, false},
    };
    TouchScrollView& v = MakeView(400);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One view serves all the cases, so the press and the drag end start afresh. Otherwise the
        // third case would still carry the drag of the second.
        v.OnButtonDown(60 * kPx, 60 * kPx);
        v.DoDragEnd(60 * kPx, 60 * kPx);
        for (const auto& [dx, dy] : c.steps) {
            v.DoDrag(dx, dy, 60 * kPx, 60 * kPx);
        }
        EXPECT_EQ(v.IsDragged(), c.dragged);
    }
    v.SetTouchEnabled(false);
    v.DoDragEnd(60 * kPx, 60 * kPx);
    // 20 px is far past the threshold, so the distance of 0 comes from the disabled touch and not
    // from a short drag.
    EXPECT_FALSE(v.DoDrag(0, 20 * kPx, 60 * kPx, 60 * kPx));
    EXPECT_EQ(v.GetDragDistance(), 0) << "a view without touch ignores drags";
}

TEST_F(TouchScrollViewTest, AClickWithoutADragGoesToTheParentAClickAfterOneDoesNot)
{
    TouchScrollView& v = MakeView(400);
    // Press and release are queued together at one point, and Steps delivers both. With no
    // movement between them the view passes the click to its parent.
    display.TouchDown(60, 60);
    display.TouchUp(60, 60);
    Steps();
    EXPECT_EQ(parent->clicks, 1);
    world.clock.Advance(1000);

    v.OnButtonDown(60 * kPx, 60 * kPx);
    v.DoDrag(0, -10 * kPx, 60 * kPx, 50 * kPx);
    // The view returns true itself, so the click counts as used although the parent's counter
    // stays at 1.
    EXPECT_TRUE(v.DoClick(60 * kPx, 50 * kPx));
    EXPECT_EQ(parent->clicks, 1);
    EXPECT_FALSE(v.IsDragged()) << "a used click ends the drag";
}

TEST_F(TouchScrollViewTest, ADragScrollsTheContentAndWritesPositionAndRange)
{
    TouchScrollView& v = MakeView(400);
    EXPECT_EQ(rangeTag->AsInt32(), 300) << "written at the first paint";
    // The finger goes from y 100 to y 50. The content follows it to -50, while the position tag
    // holds the same distance as a positive 50.
    DragUp(50);
    EXPECT_EQ(ContentTop(), -50);
    EXPECT_EQ(positionTag->AsInt32(), 50);
    EXPECT_EQ(rangeTag->AsInt32(), 300);
    EXPECT_TRUE(v.IsDragged());

    // The PLC sets the position.
    positionTag->SetFromInt32(120);
    // The new tag value reaches the view through the GUI calls that Steps runs. Content and scroll
    // bar must then agree with it, the content with the opposite sign.
    Steps();
    EXPECT_EQ(ContentTop(), -120);
    EXPECT_EQ(v.GetVerticalScrollBar()->GetValue(), 120);
}

TEST_F(TouchScrollViewTest, AFlickStopsAtTheViewsOwnEdge)
{
    TouchScrollView& v = MakeView(400);
    DragUp(50);
    // 3000 px of speed: 1000 px of distance over 2000 ms, far beyond the content's end.
    ASSERT_TRUE(v.OnFlick(60 * kPx, 50 * kPx, 1, 3000 * kPx));
    // An id of -1 means that no flick animation is running.
    EXPECT_NE(v.GetFlickAnimationId(), -1);
    // A little longer than the 2000 ms of the animation, so it has ended and given up its id.
    RunFor(2100);
    EXPECT_EQ(ContentTop(), -300) << "the content's bottom at the view's bottom, wherever the display ends";
    EXPECT_EQ(v.GetFlickAnimationId(), -1);
    EXPECT_EQ(positionTag->AsInt32(), 300) << "the tags follow the flick";

    // A flick must continue a drag, so a new one is needed; 10 px is enough to pass the threshold.
    DragUp(10);
    // Direction 3 is downwards, 1 upwards. The 1000 px of distance exceed the 300 px back to the
    // top, so the edge ends the movement again.
    ASSERT_TRUE(v.OnFlick(60 * kPx, 50 * kPx, 3, 3000 * kPx));
    RunFor(2100);
    EXPECT_EQ(ContentTop(), 0) << "downwards it stops at the top";
}

TEST_F(TouchScrollViewTest, ContentSmallerThanTheViewStaysAtTheTopAfterAFlick)
{
    // Content of 60 px in a view of 100 px has nothing to scroll. Lining up its bottom with the
    // view's bottom would push its top to 100 - 60 = 40, hence the check for 0 in both directions.
    TouchScrollView& v = MakeView(60);
    for (int direction : {1, 3}) {
        SCOPED_TRACE(direction);
        DragUp(20);
        ASSERT_TRUE(v.OnFlick(60 * kPx, 50 * kPx, direction, 300 * kPx));
        RunFor(300);
        EXPECT_EQ(ContentTop(), 0);
    }
}

TEST_F(TouchScrollViewTest, FlicksThatDoNotContinueAVerticalDragDoNothing)
{
    TouchScrollView& v = MakeView(400);
    EXPECT_FALSE(v.OnFlick(60 * kPx, 50 * kPx, 1, 300 * kPx)) << "no drag beyond the threshold";
    DragUp(20);
    // The 20 px drag is valid here, so these refusals come from the directions alone, which are
    // not vertical.
    for (int direction : {2, 4}) {
        EXPECT_FALSE(v.OnFlick(60 * kPx, 50 * kPx, direction, 300 * kPx)) << direction;
    }
    v.TargetDirection = CGUITouchScrollView::TARGET_NONE;
    EXPECT_FALSE(v.OnFlick(60 * kPx, 50 * kPx, 1, 300 * kPx)) << "no target direction";
    EXPECT_EQ(v.GetFlickAnimationId(), -1);

    // Lies exactly over the first view, so it is driven by direct calls instead of touches. Its 20
    // px drag passes the threshold, which leaves the flick switch as the reason for the refusal.
    TouchScrollView& legend = MakeView(400, false);
    legend.OnButtonDown(60 * kPx, 60 * kPx);
    legend.DoDrag(0, -20 * kPx, 60 * kPx, 40 * kPx);
    EXPECT_FALSE(legend.OnFlick(60 * kPx, 50 * kPx, 1, 300 * kPx)) << "flick disabled";
}

TEST_F(TouchScrollViewTest, AFlickGestureReachesTheViewAsARawEvent)
{
    TouchScrollView& v = MakeView(400);
    DragUp(20);
    CGUIGestureRecord record;
    record.count = 1;
    // Whole pixels here, where OnFlick takes 16.16. A speed of 300 carries the content a third of
    // that, 100 px, which with the 20 px drag gives the -120 below.
    record.value = 300;
    record.phase = 2;
    // The event carries the record's address as an integer, so the record has to stay alive during
    // the call.
    EXPECT_TRUE(v.DoUserEvent(CGUIUserEvent(reinterpret_cast<intptr_t>(&record))));
    RunFor(300);
    EXPECT_EQ(ContentTop(), -120);
    record.phase = 1;
    EXPECT_FALSE(v.DoUserEvent(CGUIUserEvent(reinterpret_cast<intptr_t>(&record)))) << "a pinch does nothing";
}

TEST_F(TouchScrollViewTest, OnlyAViewWithBothTagsWritesThemAndHasARefreshTimer)
{
    TouchScrollView& both = MakeView(400);
    ASSERT_TRUE(both.HasRefreshCallback());
    both.RestartRefreshTimer();
    EXPECT_TRUE(both.IsRefreshTimerRunning());
    RunFor(525);
    EXPECT_FALSE(both.IsRefreshTimerRunning()) << "one-shot";
    both.RestartRefreshTimer();
    both.StopRefreshTimer();
    EXPECT_FALSE(both.IsRefreshTimerRunning());

    // A value the drag below would not write: 30 px of scrolling would give 30, so an unchanged -1
    // proves that nothing was written.
    positionTag->SetFromInt32(-1);
    TouchScrollView& single = MakeView(400, true, TouchScrollView::kNoTag, 2);
    EXPECT_FALSE(single.HasRefreshCallback());
    // Without a callback the restart is accepted and has no effect, so callers need not ask
    // HasRefreshCallback first.
    single.RestartRefreshTimer();
    EXPECT_FALSE(single.IsRefreshTimerRunning());
    single.OnButtonDown(60 * kPx, 60 * kPx);
    single.DoDrag(0, -30 * kPx, 60 * kPx, 30 * kPx);
    EXPECT_EQ(positionTag->AsInt32(), -1) << "no tag is written without both";
}

TEST_F(TouchScrollViewTest, APeriodicCallbackRunsEveryPeriodWhileStarted)
{
    // Declared outside the block because the callback holds a reference to it and the count is
    // read after the callback is gone.
    int runs = 0;
    {
        PeriodicCallback periodic(100, [&runs] { ++runs; });
        periodic.Start();
        // A second start must not add a second timer: 300 ms at a period of 100 ms give 3 runs,
        // and two timers would give 6.
        periodic.Start();
        RunFor(300);
        EXPECT_EQ(runs, 3);
        periodic.Stop();
        RunFor(300);
        EXPECT_EQ(runs, 3);
        // Left running on purpose at the end of the block, so that the destructor has a live timer
        // to remove.
        periodic.Start();
        EXPECT_TRUE(periodic.IsRunning());
    }
    RunFor(300);
    EXPECT_EQ(runs, 3) << "a destroyed callback leaves the timer";
}

} // namespace

namespace {

// A screen twice the display's height: it covers the display, and a drag moves its objects.
TEST_F(TouchScrollViewTest, AScreenTallerThanTheDisplayScrollsItsObjectsUnderTheFinger)
{
    const CGUIRect full = CGUIRect::FromSize(0, 0, 320 * kPx, 480 * kPx);
    // The rectangle is in 16.16 and the display size in whole pixels. A screen of exactly the
    // display's size does not count as larger.
    ASSERT_TRUE(SubscribedScrollComposite::IsLargerThanDisplay(full, 320, 240));
    EXPECT_FALSE(SubscribedScrollComposite::IsLargerThanDisplay(CGUIRect::FromSize(0, 0, 320 * kPx, 240 * kPx), 320,
                                                                 240));
    auto* screen = new SubscribedScrollComposite(&root, nullptr, full, 24, 0, 320, 240);
    screen->SetInvisible(false); // as the screen manager shows it
    screen->SetDisabled(false);
    // At y 400 it lies below the display's 240 rows and can be seen only by scrolling. It names
    // the screen as its parent, but the screen passes it on to its content.
    auto* lower = new CGUIObject(screen, 0, 400 * kPx, 50 * kPx, 50 * kPx);
    EXPECT_EQ(lower->GetParent(), screen->GetContent()) << "the screen's objects lie in the scrolled content";
    EXPECT_EQ(screen->GetHeight(), 240 * kPx) << "the screen itself covers the display";
    TouchScrollView* scroll = screen->GetScrollView();
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scroll->IsTouchEnabled());
    // The range is what the display cannot show: 480 - 240 = 240 px in height and 320 - 320 = 0 in
    // width.
    EXPECT_EQ(scroll->GetMaxScrollY(), 240 * kPx);
    EXPECT_EQ(scroll->GetMaxScrollX(), 0);
    Steps();

    display.TouchDown(60, 200);
    Steps();
    display.TouchMove(60, 120);
    Steps();
    display.TouchUp(60, 120);
    Steps();
    // Lets any movement after the release run out. The finger travelled 80 px, and the check below
    // leaves the exact end position open.
    RunFor(2000);
    EXPECT_GT(scroll->GetScrollPosY(), 0) << "the lower half comes up";
    // Removal hands the object back without a parent, so the test has to delete it itself.
    screen->RemoveObject(lower);
    EXPECT_EQ(lower->GetParent(), nullptr);
    delete lower;
    delete screen;
}

} // namespace
