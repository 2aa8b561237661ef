// Animated screen changes on the fake clock: the new screen slides in while input is held, the
// change ends with the animation; containers of side-by-side transitions go again; transitions
// switched off end every change at once; a change during a transition ends the running one.

#include "screens/ScreenTransition.h"
#include "tests/screens/ScreensTestSupport.h"

#include <gtest/gtest.h>

using namespace ScreensTest;

namespace {

class ScreenTransitionTest : public testing::Test, public ScreensFixture {
protected:
    ScreenTransitionTest() : ScreensFixture(1)
    {
        // Each links to the others, so that all three stay cached.
        project.AddScreen(1, 1, {{2, 255, 1}, {3, 255, 1}});
        project.AddScreen(2, 1, {{1, 255, 1}, {3, 255, 1}});
        project.AddScreen(3, 1, {{1, 255, 1}, {2, 255, 1}});
        project.transitions = true;
        project.transitionMs = 400;
        // The fixture makes the manager on the first Manager() call, so the screens and settings
        // above must be in place before this line. Showing screen 1 also puts the first entry into
        // project.plcScreens.
        Manager().ShowStartScreen();
    }
    CGUIObject& Screen(std::uint16_t id) { return *Manager().GetLoads().FindCached(id); }
};

} // namespace

TEST_F(ScreenTransitionTest, SlideFromTheRightRunsOnTheClockAndEndsTheChange)
{
    ASSERT_EQ(Manager().ChangeScreen(2, 2, false, false), 1);
    EXPECT_EQ(Screen(2).GetRelXPos(), kWidth * kPx) << "starts right of the display";
    EXPECT_TRUE(Manager().IsChangePending());
    EXPECT_EQ(VisibleScreens(), (std::vector<std::uint16_t>{1, 2}));
    EXPECT_EQ(project.input.depth, 1) << "input waits for the end";
    // The 1 comes from the start screen; the PLC is told of screen 2 only once the slide has
    // ended.
    EXPECT_EQ(project.plcScreens, std::vector<std::uint16_t>{1});

    Step(200);
    EXPECT_EQ(Screen(2).GetRelXPos(), kWidth / 2 * kPx) << "half way at half time";
    EXPECT_TRUE(Manager().IsChangePending());

    Step(200);
    EXPECT_EQ(Screen(2).GetRelXPos(), 0);
    EXPECT_FALSE(Manager().IsChangePending());
    EXPECT_EQ(VisibleScreens(), std::vector<std::uint16_t>{2});
    EXPECT_EQ(project.input.depth, 0);
    EXPECT_EQ(project.plcScreens, (std::vector<std::uint16_t>{1, 2}));
}

TEST_F(ScreenTransitionTest, SideBySideTransitionPutsBothScreensBackWhenItEnds)
{
    Manager().ChangeScreen(2, 9, false, false);
    EXPECT_EQ(Screen(2).GetParent(), Screen(1).GetParent());
    EXPECT_NE(Screen(2).GetParent(), &Manager()) << "both move in one container";
    Step(400);
    EXPECT_EQ(Screen(1).GetParent(), &Manager());
    EXPECT_EQ(Screen(2).GetParent(), &Manager());
    // The two children left are the screens themselves; screen 1 stays a child, hidden but still
    // cached.
    EXPECT_EQ(Manager().GetChildren().size(), 2u) << "the container went";
    EXPECT_EQ(Screen(2).GetRelXPos(), 0);
    EXPECT_EQ(VisibleScreens(), std::vector<std::uint16_t>{2});
}

TEST_F(ScreenTransitionTest, SwitchedOffTransitionsEndEveryChangeAtOnce)
{
    // The constructor has already made the manager with transitions on, so this passes only if the
    // flag is asked for at the time of a change.
    project.transitions = false;
    for (int type = 1; type <= 13; ++type) {
        SCOPED_TRACE(type);
        // Screen 1 is shown at first, so sending odd types to 2 and even types to 1 makes every
        // round a change to another screen. Type 13 lies beyond the twelve kinds in the plan
        // table.
        Manager().ChangeScreen(type % 2 == 0 ? 1 : 2, type, false, false);
        EXPECT_FALSE(Manager().IsChangePending());
        EXPECT_EQ(project.input.depth, 0);
    }
}

TEST_F(ScreenTransitionTest, AChangeDuringATransitionEndsTheRunningOneFirst)
{
    Manager().ChangeScreen(2, 5, false, false);
    Step(100);
    // After 100 of 400 ms, type 5 has moved screen 1 about 80 pixels to the left. Ending that
    // slide must put it back at 0, or it would be out of place when shown again.
    Manager().ChangeScreen(3, 0, false, false);
    EXPECT_EQ(VisibleScreens(), std::vector<std::uint16_t>{3}) << "the screen left first does not stay";
    EXPECT_EQ(Screen(1).GetRelXPos(), 0);
    EXPECT_EQ(project.input.depth, 0);
    Step(400);
    EXPECT_EQ(VisibleScreens(), std::vector<std::uint16_t>{3});
}

TEST(TransitionPlanTest, StartAndEndOfEachKind)
{
    const TransitionScreen full{0, 0, 100, 50};
    struct Case {
        int type;
        TransitionPlan::Moved moved;
        std::int32_t startX, startY, endX, endY;
    };
    using M = TransitionPlan::Moved;
    // Types 1 to 4 move the new screen in, 5 to 8 move the old one away, and 9 to 12 move both in
    // a container. The coordinates belong to the part that moves, in the plain units given to
    // PlanTransition, not in kPx.
    const std::vector<Case> cases = {
        {1, M::NewScreen, -100, 0, 0, 0},      {2, M::NewScreen, 100, 0, 0, 0},
        {3, M::NewScreen, 0, -50, 0, 0},       {4, M::NewScreen, 0, 50, 0, 0},
        {5, M::OldScreen, 0, 0, -100, 0},      {6, M::OldScreen, 0, 0, 100, 0},
        {7, M::OldScreen, 0, 0, 0, -50},       {8, M::OldScreen, 0, 0, 0, 50},
        {9, M::Container, 0, 0, -100, 0},      {10, M::Container, -100, 0, 0, 0},
        {11, M::Container, 0, 0, 0, -50},      {12, M::Container, 0, -50, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const TransitionPlan plan = PlanTransition(c.type, 100, 50, full, full);
        EXPECT_EQ(plan.moved, c.moved);
        EXPECT_EQ(plan.startX, c.startX);
        EXPECT_EQ(plan.startY, c.startY);
        EXPECT_EQ(plan.endX, c.endX);
        EXPECT_EQ(plan.endY, c.endY);
    }
    // Type 10 starts its container at -100, so the old screen sits at 100 inside it and is seen
    // first at -100 + 100 = 0; when the container reaches 0, the new screen is in view. The width
    // of 200 holds both.
    const TransitionPlan right = PlanTransition(10, 100, 50, full, full);
    EXPECT_EQ(right.oldX, 100) << "the old screen right of the new one";
    EXPECT_EQ(right.containerWidth, 200);
    const TransitionPlan down = PlanTransition(12, 100, 50, full, full);
    EXPECT_EQ(down.oldY, 50) << "the old screen below the new one";
    EXPECT_EQ(down.containerHeight, 100);
}
