// Screen changes through the navigation commands: the history of screens left, going back, the
// completion that learns whether the change was made, and the ring of the last 100 screens.

#include "screens/ScreenHistoryChangeCommand.h"
#include "tests/screens/ScreensTestSupport.h"

#include <gtest/gtest.h>

using namespace ScreensTest;

namespace {

// Sends screen changes as commands, which wait until Step lets the GUI loop carry them out, and
// follows the history they leave behind. A change that is made pushes the screen being left; a
// step back takes the newest entry and does not push the screen it leaves. The position is the
// slot the next push will fill, so an unchanged position means nothing was pushed. The ring itself
// is also tested alone, without a manager.
class ScreenNavigationTest : public testing::Test, public ScreensFixture {
protected:
    ScreenNavigationTest() : ScreensFixture(1)
    {
        for (std::uint16_t id = 1; id <= 4; ++id) {
            project.AddScreen(id);
        }
    }
    void Go(std::uint16_t id)
    {
        ScreenChangeCall(Manager(), id, 0).Invoke();
        Step();
    }
    void Back()
    {
        PreviousScreenCommand::Post(Manager(), 0);
        Step();
    }
    ScreenHistory& History() { return Manager().GetHistory(); }
};

} // namespace

TEST_F(ScreenNavigationTest, ChangesKeepTheHistoryAndBackStepsConsumeIt)
{
    Manager().ShowStartScreen();
    Go(2);
    Go(3);
    EXPECT_EQ(CurrentId(), 3);
    EXPECT_EQ(History().Previous(), 2);
    EXPECT_TRUE(History().IsNavigatingForward());

    // The history holds 1 and 2 at this point. Going back uses up the 2 and does not add the 3,
    // which leaves 1 for the next step.
    Back();
    EXPECT_EQ(CurrentId(), 2);
    EXPECT_TRUE(History().IsNavigatingBack());
    EXPECT_FALSE(History().IsNavigatingForward());
    EXPECT_EQ(History().Previous(), 1) << "neither 2 nor 3 are left in it";
    Back();
    EXPECT_EQ(CurrentId(), 1);
    EXPECT_EQ(History().Previous(), ScreenHistory::kEmpty);
    Back();
    EXPECT_EQ(CurrentId(), 1) << "an empty history does nothing";
    EXPECT_EQ(CGUICommandHandler::GetInstance().GetPendingCount(), 0u);
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(ScreenNavigationTest, ARefusedChangeLeavesTheHistoryAndABackStepToItConsumesTheEntry)
{
    project.AddNameOnly(8);
    project.cacheCount = 0; // screens left are read again when asked for
    Manager().ShowStartScreen();
    Go(2);
    const std::uint16_t position = History().GetPosition();
    Go(8);
    EXPECT_EQ(CurrentId(), 2);
    EXPECT_EQ(History().GetPosition(), position);
    EXPECT_EQ(History().Previous(), 1);
    // The slot the next push would fill is still empty, so the refused change left no trace there.
    EXPECT_EQ(History().GetEntry(position), ScreenHistory::kEmpty);

    Go(3);
    // With a cache count of 0, screen 2 has to be read again to be shown, and without its file the
    // step back is refused. Its entry is used up all the same; otherwise each further step back
    // would fail on it again.
    std::filesystem::remove(project.GetScreenFilePath(2));
    Back();
    EXPECT_EQ(CurrentId(), 3);
    EXPECT_EQ(History().Previous(), 1) << "the entry of 2 went with the refused step";
}

TEST_F(ScreenNavigationTest, TheSameScreenAgainIsNoChangeAndStillCompletes)
{
    Manager().ShowStartScreen();
    Go(2);
    const std::uint16_t position = History().GetPosition();
    std::vector<bool> results;
    // Asking for the screen already shown reports true, as the wanted screen is there, but pushes
    // nothing.
    ScreenChangeCallWithDone(Manager(), 2, [&](bool changed) { results.push_back(changed); }).Invoke();
    Step();
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(History().GetPosition(), position);
}

TEST_F(ScreenNavigationTest, TheCompletionLearnsWhetherTheChangeWasMade)
{
    Manager().ShowStartScreen();
    const int restarts = project.idleRestarts;
    std::vector<bool> results;
    const auto record = [&](bool changed) { results.push_back(changed); };
    ScreenChangeCallWithDone(Manager(), 3, record).Invoke();
    ScreenChangeCallWithDone(Manager(), 9, record).Invoke();
    ScreenChangeCallWithDone(Manager(), 0xFFFF, record).Invoke();
    // An empty completion is allowed. One Step carries out all four commands in order: three
    // report, and the current screen 2 shows that the fourth ran as well.
    ScreenChangeCallWithDone(Manager(), 2, {}).Invoke();
    Step();
    EXPECT_EQ(results, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(CurrentId(), 2);
    EXPECT_EQ(project.idleRestarts, restarts) << "these changes leave the idle timers alone";
}

TEST_F(ScreenNavigationTest, AFirstCommandBeforeAnyScreenLeavesNothingToGoBackTo)
{
    // No start screen was shown, so this change leaves no screen that could be pushed.
    Go(2);
    EXPECT_EQ(CurrentId(), 2);
    EXPECT_EQ(History().Previous(), ScreenHistory::kEmpty);
    Back();
    EXPECT_EQ(CurrentId(), 2);
}

TEST(ScreenHistoryTest, TheRingKeepsTheLastHundredScreensLeft)
{
    ScreenHistory history;
    // Ids 0 to 99 fill the hundred slots; id 100 wraps round to slot 0 and replaces id 0, which
    // leaves the position at 1.
    for (std::int32_t id = 0; id < 101; ++id) {
        history.Push(id);
    }
    EXPECT_EQ(history.GetPosition(), 1);
    EXPECT_EQ(history.GetEntry(0), 100) << "the oldest was overwritten";
    EXPECT_EQ(history.GetEntry(1), 1);
    // Reads backwards from slot 0 (100) round to slot 99 (99) and down to slot 1 (1). After that
    // slot 0 comes up again, so the empty answer at the end depends on consuming having cleared
    // it.
    for (std::int32_t expected = 100; expected >= 1; --expected) {
        ASSERT_EQ(history.Previous(), expected);
        history.ConsumePrevious();
    }
    EXPECT_EQ(history.Previous(), ScreenHistory::kEmpty);
}

TEST_F(ScreenNavigationTest, AReloadOfTheScreenKeepsTheHistoryAndMarksTheWayBack)
{
    Manager().ShowStartScreen();
    Go(2);
    const std::uint16_t position = History().GetPosition();
    // A reload leaves no screen, so nothing is pushed; the direction still reads as back, although
    // the screen is the same.
    Manager().ReloadCurrentScreen();
    EXPECT_EQ(CurrentId(), 2);
    EXPECT_EQ(History().GetPosition(), position);
    EXPECT_EQ(History().Previous(), 1) << "a back step still returns to the screen before";
    EXPECT_TRUE(History().IsNavigatingBack());
    EXPECT_FALSE(History().IsNavigatingForward());
}
