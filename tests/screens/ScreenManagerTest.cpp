// The screen manager shows the start screen, changes screens with their scripts and tells the
// others (system values, the PLC's status word, the subscriptions); a screen it cannot have leaves
// the current one; a reload reads the screen anew; a change asked for on another thread is made
// on the GUI thread; a bit-state picture held when its screen is left is released.

#include "objects/core/ObjectAction.h"
#include "objects/core/ObjectHeader.h"
#include "objects/pictures/PictureObject.h"
#include "platform/kit/CGUIEventHandler.h"
#include "project/ScreenObjectTypes.h"
#include "tests/screens/ScreensTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace ScreensTest;

namespace {

// Changes screens directly through the manager and checks both what is shown and what the
// recording project was told: numbers, texts, PLC screens, scripts and input depth. ChangeScreen
// answers 1 when the change was made and 0 when it was refused or left to the GUI thread, and Step
// runs the work that waits for a frame. An aux word set by a test marks one reading of a screen,
// so a later look tells a cached screen from one read again. Screen 1 is the start screen and
// stays pending until it is shown or dropped.
class ScreenManagerTest : public testing::Test, public ScreensFixture {
protected:
    ScreenManagerTest() : ScreensFixture(1)
    {
        project.AddScreen(1);
        project.AddScreen(2);
    }
    SubscribedControl* Current() { return Manager().GetCurrentScreen(); }
};

} // namespace

TEST_F(ScreenManagerTest, StartScreenIsShownAndTheChangeIsToldAround)
{
    EXPECT_TRUE(Manager().HasPendingStartScreen());
    EXPECT_FALSE(Manager().HasCurrentMainScreen());
    Manager().ShowStartScreen();

    EXPECT_EQ(CurrentId(), 1);
    EXPECT_EQ(VisibleScreens(), std::vector<std::uint16_t>{1});
    EXPECT_TRUE(Manager().HasCurrentMainScreen());
    EXPECT_FALSE(Manager().HasPendingStartScreen());
    EXPECT_EQ(project.numbers[147], 1);
    EXPECT_EQ(project.numbers[138], -1) << "no screen before";
    EXPECT_EQ(project.texts[4], "Screen_1.mgf");
    EXPECT_EQ(project.texts[5], "Screen_1");
    EXPECT_EQ(project.texts[142], "Screen 1");
    EXPECT_EQ(project.plcScreens, std::vector<std::uint16_t>{1});
    EXPECT_EQ(project.subscriptionUpdates, 1);
    EXPECT_EQ(project.idleRestarts, 1);
    EXPECT_EQ(project.input.depth, 0) << "input comes back after the change";
    EXPECT_TRUE(messages.Texts().empty());

    // The duration covers the first redraw as well, so it is not there until a frame has run.
    Step();
    EXPECT_TRUE(project.numbers.count(132)) << "the change's duration after the first redraw";

    ASSERT_EQ(Manager().ChangeScreen(2, 0, false, false), 1);
    EXPECT_EQ(VisibleScreens(), std::vector<std::uint16_t>{2});
    EXPECT_EQ(project.numbers[138], 1);
    EXPECT_EQ(project.plcScreens, (std::vector<std::uint16_t>{1, 2}));
}

TEST_F(ScreenManagerTest, DroppedStartScreenIsNotShown)
{
    Manager().DropPendingStartScreen();
    Manager().ShowStartScreen();
    EXPECT_EQ(CurrentId(), -1);
    EXPECT_TRUE(VisibleScreens().empty());
}

TEST_F(ScreenManagerTest, AScreenThatCannotBeHadLeavesTheCurrentOneWithItsMessage)
{
    project.AddNameOnly(5);
    ProjectWriter::ScreenFile damaged;
    damaged.Add(ProjectWriter::ScreenRecords::Line({0, 0, 10, 10}, {}));
    // The file holds one line object but announces three, so reading runs out after the first.
    damaged.OverrideObjectCount(3); // records the file does not hold
    project.AddScreenFile(6, damaged);
    ProjectWriter::ScreenFile message;
    message.Settings().kind = 34; // not a main screen
    project.AddScreenFile(7, message);
    Manager().ShowStartScreen();

    struct Case {
        std::uint16_t id;
        std::string message;
    };
    // Five ways to fail, in order: a name without a file, a damaged file, a file of the wrong
    // kind, an id the project does not know, and the id 0xFFFF. Where a file name is known the
    // message must carry it, otherwise the id.
    const std::vector<Case> cases = {
        {5, "Missing_5.mgf"},
        {6, "Screen_6.mgf"},
        {7, "Screen_7.mgf"},
        {9, "Invalid Screen Id<9>"},
        {0xFFFF, "Requested screen does not exist in current visualization"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Messages pile up over the cases, so each case counts from here and expects exactly one
        // more.
        const std::size_t before = messages.Texts().size();
        EXPECT_EQ(Manager().ChangeScreen(c.id, 0, false, false), 0);
        EXPECT_EQ(CurrentId(), 1);
        EXPECT_EQ(VisibleScreens(), std::vector<std::uint16_t>{1});
        EXPECT_EQ(project.input.depth, 0);
        const auto texts = messages.Texts();
        ASSERT_EQ(texts.size(), before + 1) << "one report";
        EXPECT_NE(texts.back().find(c.message), std::string::npos) << texts.back();
    }
    // Still just the start screen: a refused change sends nothing to the PLC.
    EXPECT_EQ(project.plcScreens, std::vector<std::uint16_t>{1});
}

TEST_F(ScreenManagerTest, ScriptsRunAroundAChangeButNotAroundAReload)
{
    ProjectWriter::ScreenFile withScripts;
    withScripts.Settings().openScript = 3;
    // Different numbers for the two scripts, so the recorded list shows which of them ran and in
    // what order.
    withScripts.Settings().closeScript = 4;
    project.AddScreenFile(3, withScripts);
    Manager().ShowStartScreen();

    Manager().ChangeScreen(3, 0, false, false);
    EXPECT_EQ(project.scripts, std::vector<std::uint16_t>{3});
    // A mark on this object; it would survive if the reload kept the screen instead of reading the
    // file again.
    Current()->SetAuxWord(77);
    Manager().ReloadCurrentScreen();
    EXPECT_EQ(project.scripts, std::vector<std::uint16_t>{3}) << "a reload runs neither script";
    EXPECT_NE(Current()->GetAuxWord(), 77) << "read anew";
    EXPECT_EQ(VisibleScreens(), std::vector<std::uint16_t>{3}) << "the screen stays shown";
    Manager().ChangeScreen(1, 0, false, false);
    EXPECT_EQ(project.scripts, (std::vector<std::uint16_t>{3, 4}));
    EXPECT_EQ(VisibleScreens(), std::vector<std::uint16_t>{1});
}

TEST_F(ScreenManagerTest, ADeferredOpenScriptRunsAfterTheChangeAndHoldsTheInput)
{
    project.deferOpenScripts = true;
    ProjectWriter::ScreenFile withScript;
    withScript.Settings().openScript = 5;
    project.AddScreenFile(3, withScript);
    // Both screens use script 5, so a run shows as one more 5 in the list.
    project.AddScreenFile(4, withScript);
    Manager().ChangeScreen(3, 0, false, false);
    EXPECT_EQ(project.scripts, std::vector<std::uint16_t>{5}) << "the first change runs it at once";

    Manager().ChangeScreen(4, 0, false, false);
    EXPECT_EQ(project.scripts, std::vector<std::uint16_t>{5});
    // Input is held from the change until the script has run, so the user cannot act on a screen
    // whose open script is still due. The first step leaves it held; the second runs the script
    // and lets it go.
    EXPECT_EQ(project.input.depth, 1);
    Step();
    EXPECT_EQ(project.scripts, std::vector<std::uint16_t>{5}) << "two frame steps after the change";
    Step();
    EXPECT_EQ(project.scripts, (std::vector<std::uint16_t>{5, 5}));
    EXPECT_EQ(project.input.depth, 0);
}

TEST_F(ScreenManagerTest, ScreensLeftAreKeptWhileRankedAndUpToTheConfiguredCount)
{
    project.AddScreen(3);
    // With room for two, the third screen forces a choice. Visits go 1, 2, 1, 3, 2, 1, and the
    // marks 77 and 88 tell the first readings of 1 and 2 from later ones.
    project.cacheCount = 2;
    const auto go = [this](std::uint16_t id) { Manager().ChangeScreen(id, std::uint8_t{0}); };
    Manager().ShowStartScreen();
    Current()->SetAuxWord(77); // marks this reading of screen 1
    go(2);
    Current()->SetAuxWord(88);
    go(1);
    EXPECT_EQ(Current()->GetAuxWord(), 77) << "taken from the cache: the history ranks it";

    go(3);
    EXPECT_EQ(Manager().GetLoads().GetCachedCount(), 1u) << "the count was reached: 3 is not kept, 2 ranks below 1";
    go(2);
    EXPECT_NE(Current()->GetAuxWord(), 88) << "it had gone and was read anew";
    // Leaving the cache does not delete a screen at once: it stays a child of the manager until a
    // later change clears it away. That makes four here, with two readings of screen 2 among them.
    EXPECT_EQ(Manager().GetChildren().size(), 4u) << "1 cached, 2 shown; 3 and the old 2 wait for the next change";
    go(1);
    EXPECT_EQ(Manager().GetChildren().size(), 2u) << "1 shown, 2 left; the screens no longer in use were deleted";
}

TEST_F(ScreenManagerTest, AChangeAskedForOnAnotherThreadIsMadeOnTheGuiThread)
{
    Manager().ShowStartScreen();
    // Starts at -1, a value ChangeScreen is not expected to give, so the 0 below must come from
    // the call.
    int answer = -1;
    std::thread other([&] { answer = Manager().ChangeScreen(2, 0, false, false); });
    // Joining first means the answer and the manager's state are read after the other thread is
    // done, and that nothing but the Step below can make the change.
    other.join();
    EXPECT_EQ(answer, 0) << "not made by the call";
    EXPECT_EQ(CurrentId(), 1);
    EXPECT_EQ(Manager().GetChildren().size(), 1u) << "nothing was read on the other thread";
    Step();
    EXPECT_EQ(CurrentId(), 2);
    EXPECT_EQ(VisibleScreens(), std::vector<std::uint16_t>{2});
}

namespace {

// Counts the runs of a picture's press or release action.
class ReleaseCounter final : public ObjectAction {
public:
    // Holds a reference to the test's own count, so both pictures add to the same totals and a
    // release too many would show as 2.
    explicit ReleaseCounter(int& count) : m_count(count) {}
    bool Execute(intptr_t, intptr_t) override
    {
        ++m_count;
        return true;
    }

private:
    int& m_count;
};

} // namespace

TEST_F(ScreenManagerTest, ABitStatePictureHeldWhenItsScreenIsLeftIsReleased)
{
    // Linked with each other, the screens stay loaded when they are left: the release is not the
    // one a picture runs when it goes.
    project.AddScreen(3, 1, {{4, 255, 10}});
    project.AddScreen(4, 1, {{3, 255, 10}});
    Manager().ShowStartScreen();
    ASSERT_EQ(Manager().ChangeScreen(3, 0, false, false), 1);
    // Stays usable after the change to 4 because the link from 4 keeps this screen cached; the
    // check with FindCached below confirms it is the same object.
    SubscribedControl& first = *Current();
    int presses = 0;
    int releases = 0;
    // A momentary bit picture: its press sets the bit, its release clears it.
    const auto addPicture = [&first, &presses, &releases](int16_t left) {
        // Each picture is 40 wide and 30 high: a left of 10 gives 10 to 50 and a left of 60 gives
        // 60 to 100, so they do not overlap and a press meets one of them.
        ObjectHeader header;
        header.typeId = ScreenObjectType::BitStatePicture;
        header.left = left;
        header.top = 10;
        header.right = static_cast<int16_t>(left + 40);
        header.bottom = 40;
        header.touchByte = 1;
        auto* picture = new PictureObject(&first, &first, header);
        picture->SetMomentary(true);
        picture->SetPressAction(std::make_unique<ReleaseCounter>(presses));
        picture->SetReleaseAction(std::make_unique<ReleaseCounter>(releases));
        first.RegisterObject(ScreenObjectType::BitStatePicture, &picture->Common());
        return picture;
    };
    // This picture is not pressed. It is there to show that leaving the screen releases the held
    // one and not each bit-state picture on it.
    addPicture(10);
    PictureObject* held = addPicture(60);
    held->OnButtonDown(held->GetAbsXPos() + 5 * kPx, held->GetAbsYPos() + 5 * kPx);
    // OnButtonDown is called directly, past the event handler, so the handler has to be told which
    // object is pressed. The manager's release is expected to clear this again.
    CGUIEventHandler::GetInstance().SetPressedObject(held);
    ASSERT_EQ(presses, 1);
    ASSERT_EQ(releases, 0);

    ASSERT_EQ(Manager().ChangeScreen(4, 0, false, false), 1);
    ASSERT_EQ(Manager().GetLoads().FindCached(3), &first) << "kept loaded";
    EXPECT_EQ(releases, 1) << "only the held picture's release ran";
    EXPECT_EQ(CGUIEventHandler::GetInstance().GetPressedObject(), nullptr);
    // Back to the screen with both pictures and away once more, now with nothing pressed: the
    // count must stay at 1.
    ASSERT_EQ(Manager().ChangeScreen(3, 0, false, false), 1);
    ASSERT_EQ(Manager().ChangeScreen(4, 0, false, false), 1);
    EXPECT_EQ(releases, 1) << "nothing held: nothing released";
}
