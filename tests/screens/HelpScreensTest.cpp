// The screen manager's help screens, loading animations, focus guard and screen-saver request:
// which help screen an entry opens, one help screen at a time with its scripts, its closing by the
// object it was opened for and by a screen change, unreadable help files, the video of a help
// entry, the native windows taken down and asked back, the counted loading animations and the
// saver's dimming and screen.

#include "gui/GuiRequestHandlers.h"
#include "gui/GuiRequestQueue.h"
#include "gui/SpecialFunctionsAbs.h"
#include "objects/pictures/AnimatedPictureObject.h"
#include "factory/FactoryVRN.h"
#include "objects/periphery/HelpScreen.h"
#include "objects/scroll/TouchScrollView.h"
#include "objects/periphery/VideoPlayerControl.h"
#include "platform/kit/CGUIEvent.h"
#include "platform/kit/CGUIEventHandler.h"
#include "project/HelpEntryTable.h"
#include "project/ProjectRoot.h"
#include "services/Backlight.h"
#include "tests/screens/ScreensTestSupport.h"
#include "tools/projectwriter/ControlRecords.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace ScreensTest;

namespace {

// The tests run a real screen manager on a project whose special functions, backlight, request
// queue and native windows only record what is asked of them. Opening a help screen or a loading
// animation takes a focus guard: the player is released and the native views are hidden, and
// giving the guard back queues one request for each. Help screens, animations and the saver are
// driven through the manager, and the tests compare the order of scripts, log entries and queued
// requests. The manager is created at its first use, so a test can change the project before that.
// Work handed to the GUI thread happens in Step.
class HelpTestFunctions final : public SF::SpecialFunctionsAbs {
public:
    // Records the call without carrying it out, so a request to close the help screen leaves that
    // screen open in these tests.
    int Execute(std::uint16_t id, const SF::Argument&, const SF::Argument&, SF::ScreenObject*, int mode,
                std::int16_t parameter) override
    {
        calls.push_back({id, mode, parameter});
        return 1;
    }
    int ExecuteFromPlc(std::uint16_t, const SF::Argument&, const SF::Argument&, std::int16_t,
                       SF::Completion done) override
    {
        // The completion is optional and runs before this returns.
        if (done) {
            done();
        }
        return 0;
    }
    bool IsAllowed(std::uint16_t, int) const override { return true; }

    struct Call {
        std::uint16_t id;
        int mode;
        std::int16_t parameter;
    };
    std::vector<Call> calls;
};

// Keeps the light level in memory. The saver sets 10 and the normal level is 80, so the level
// alone shows whether dimming took place.
class HelpTestBacklight final : public KTN::Touch::Backlight {
public:
    bool SetLevel(uint8_t value) override { return (level = value), true; }
    bool SetDynamicLevel(uint8_t) override { return true; }
    bool GetLevel(uint8_t* value) override { return (*value = level), true; }
    bool EnterSaverLevel() override { return (level = 10), true; }
    bool RestoreLevel(uint8_t value) override
    {
        // Counted because restoring 80 over 80 would not show in the level.
        ++restores;
        return (level = value), true;
    }
    bool SetLdv() override { return true; }
    bool On() override { return true; }
    bool Off() override { return true; }
    bool Notify() override { return false; }
    void ApplyLevel(uint8_t) override {}
    uint8_t level = 80;
    int restores = 0;
};

// A native player or a screen as the object of a GUI request.
class HelpTestTarget final : public GuiRequestTarget {
public:
    void RefreshTable(bool, int32_t) override {}
    void SubScreenScrollEnd() override {}
    void ShowNativeControls(int32_t) override {}
    void ShowPage(bool) override {}
    void OpenVideo() override {}
};

// Every screen has a player and native views; records what is done with them.
class HelpTestWindows final : public NativeWindowsAbs {
public:
    // Returns the help player for the one screen named in helpScreenOf and the common player for
    // every other, so the log can tell whose player was released.
    GuiRequestTarget* FindPlayer(SubscribedControl& screen) override
    {
        return &screen == helpScreenOf ? &helpPlayer : &player;
    }
    void ReleasePlayer(GuiRequestTarget& released) override
    {
        // Told apart by address; whatever is not the common player is logged as the help player.
        log.push_back(&released == &player ? "release player" : "release help player");
    }
    bool HasViews(SubscribedControl&) override { return true; }
    void ShowViews(SubscribedControl& screen, bool shown) override
    {
        log.push_back(std::string(shown ? "show" : "hide") + " views of " + std::to_string(screen.GetId()));
    }
    // Every screen shares one target, so in a queued views request the value, not the object,
    // shows whose views are meant.
    GuiRequestTarget* AsRequestTarget(SubscribedControl&) override { return &screenTarget; }

    HelpTestTarget player;
    HelpTestTarget helpPlayer;
    HelpTestTarget screenTarget;
    // Null until a test names the open help screen; up to then each screen gets the common player.
    SubscribedControl* helpScreenOf = nullptr;
    std::vector<std::string> log;
};

// The test project with a help table, special functions, a request queue, a backlight and the
// screen saver's idle timer.
class HelpTestProject final : public ForwardingTestProject {
public:
    using ForwardingTestProject::ForwardingTestProject;

    // Starts from the wrapped project's environment and replaces only what the help tests need. It
    // is used when screens are read, so videoRoot has to be set before the help screen is opened.
    ObjectReadEnvironment MakeReadEnvironment() const override
    {
        ObjectReadEnvironment environment = m_inner.MakeReadEnvironment();
        // The method is const but the environment needs a pointer it can change things through, so
        // that executed functions land in the calls list.
        environment.actions.specialFunctions = const_cast<HelpTestFunctions*>(&functions);
        if (videoRoot != nullptr) {
            environment.projectRoot = videoRoot;
        }
        return environment;
    }

    const HelpEntryTable* GetHelpEntries() const override { return &entries; }
    SF::SpecialFunctionsAbs* GetSpecialFunctions() override { return &functions; }
    GuiRequestQueue* GetGuiRequests() override { return requests.get(); }
    void ClearSystemMessages() override { ++messageClears; }
    KTN::Touch::Backlight* GetBacklight() override { return &light; }
    bool ScreenSaverDims() const override { return dims; }
    void ArmScreenSaver(std::uint32_t timeoutMs) override { armed.push_back(timeoutMs); }

    HelpEntryTable entries;
    // The project root that names the help videos (null: none).
    ProjectRoot* videoRoot = nullptr;
    HelpTestFunctions functions;
    // Held by pointer so that a test can put an empty queue in its place between cases and count
    // from zero.
    std::unique_ptr<GuiRequestQueue> requests = std::make_unique<GuiRequestQueue>();
    HelpTestBacklight light;
    bool dims = true;
    int messageClears = 0;
    // Every timeout handed over, in order and in milliseconds; 0 switches the timer off.
    std::vector<std::uint32_t> armed;
};

// A screenId of 0xFFFF makes an entry without a screen of its own, for which the asking screen's
// help screen is used.
HelpEntry HelpEntryFor(std::uint16_t screenId)
{
    HelpEntry entry;
    entry.helpScreenId = screenId;
    entry.firstTextId = 7;
    return entry;
}

class HelpScreensTest : public testing::Test {
protected:
    HelpScreensTest() : world(nullptr, kWidth, kHeight), inner(dir.Path()), project(inner), root(kWidth, kHeight)
    {
        inner.AddScreen(1);
        inner.AddScreen(2);
        AddHelpScreen(50, 1, 3);
        AddHelpScreen(51, 4, 5);
        // Entry 0 leads to screen 50 and entry 1 names no screen. Screen 51 is reached only by its
        // id or as a screen's own help.
        project.entries.Assign({HelpEntryFor(50), HelpEntryFor(0xFFFF)});
    }
    // The command handler is one instance for all tests, so commands left in it would run in the
    // next one.
    ~HelpScreensTest() override { CGUICommandHandler::GetInstance().Clear(); }

    // Kind 33 makes the file a help screen. The two script numbers turn up in inner.scripts, which
    // lets a test read the order of opening and closing.
    void AddHelpScreen(std::uint16_t id, std::uint16_t openScript, std::uint16_t closeScript)
    {
        ProjectWriter::ScreenFile file;
        file.Settings().kind = 33;
        file.Settings().rect = {20, 20, 200, 200};
        file.Settings().openScript = openScript;
        file.Settings().closeScript = closeScript;
        file.SetName("Help " + std::to_string(id));
        file.Add(ProjectWriter::ScreenRecords::Line({0, 0, 10, 10}, {}));
        inner.AddScreenFile(id, std::move(file));
    }

    // Creates the manager at the first call and shows the start screen right away, so changes to
    // the project that should affect the start must come before it.
    ScreenManager& Manager()
    {
        if (m_manager == nullptr) {
            m_manager = new ScreenManager(&root, project, 1);
            m_manager->ShowStartScreen();
        }
        return *m_manager;
    }
    void DestroyManager()
    {
        delete m_manager;
        // Cleared so that the next Manager() call builds a new one instead of using the deleted
        // object.
        m_manager = nullptr;
    }
    std::vector<std::uint16_t> VisibleIds()
    {
        std::vector<std::uint16_t> shown;
        for (CGUIObject* child : Manager().GetChildren()) {
            if (auto* screen = dynamic_cast<SubscribedControl*>(child); screen && screen->IsVisibleInTree()) {
                shown.push_back(screen->GetId());
            }
        }
        return shown;
    }
    // The last child lies on top, so this is what covers everything else, or null without
    // children.
    CGUIObject* TopChild() { return Manager().GetChildren().empty() ? nullptr : Manager().GetChildren().back(); }
    // With 0 the clock stands still and the loop runs once, which is enough for work posted from
    // elsewhere.
    void Step(std::uint32_t ms = 0)
    {
        world.clock.Advance(ms);
        root.RunOnce();
    }

    // Members are built in this order and later ones use earlier ones: inner needs the directory
    // and project needs inner.
    LinuxPaths paths;
    TestSupport::TempDir dir;
    TestSupport::MessageRecorder messages;
    KitTest::World world;
    TestProject inner;
    HelpTestProject project;
    KitTest::TestRoot root;

private:
    ScreenManager* m_manager = nullptr;
};

} // namespace

TEST_F(HelpScreensTest, AnEntryOpensItsHelpScreenOrTheAskingScreensOwn)
{
    // The fallback for the last two cases: both entry 1 and the entry past the table's two end up
    // at 51.
    Manager().GetCurrentScreen()->SetHelpScreenId(51);
    struct Case {
        const char* name;
        std::uint16_t entry;
        std::uint16_t shown;
    };
    const std::vector<Case> cases = {
        {"the entry's screen", 0, 50},
        {"an entry without a screen of its own", 1, 51},
        {"an entry beyond the table", 9, 51},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one round only, and the help screen opened for it is closed before the round
        // ends.
        CGUIObject asker(nullptr, 0, 0, 10, 10);
        Manager().ShowHelpForObject(c.entry, &asker);
        ASSERT_TRUE(Manager().IsHelpActive());
        EXPECT_EQ(Manager().GetHelpScreenId(), c.shown);
        SubscribedControl* help = Manager().GetHelp().GetScreen();
        EXPECT_EQ(TopChild(), help) << "above the screens";
        EXPECT_FALSE(help->Invisible);
        EXPECT_EQ(CGUIEventHandler::GetInstance().GetTopModalObject(), help);
        Manager().CloseHelp();
        EXPECT_FALSE(Manager().IsHelpActive());
        EXPECT_EQ(Manager().GetHelpScreenId(), 0xFFFF);
    }
    EXPECT_EQ(CGUIEventHandler::GetInstance().GetTopModalObject(), nullptr);
    // One clearing for each of the three cases.
    EXPECT_EQ(project.messageClears, 3) << "the messages go with every help screen";
}

TEST_F(HelpScreensTest, ASecondHelpScreenClosesTheFirstWithItsScriptBeforeItOpens)
{
    CGUIObject asker(nullptr, 0, 0, 10, 10);
    Manager().ShowHelpScreen(50, &asker);
    Manager().ShowHelpScreen(51, &asker);

    // Script 3 before 4 shows that the old help screen is closed completely before the new one
    // starts.
    EXPECT_EQ(inner.scripts, (std::vector<std::uint16_t>{1, 3, 4})) << "open 50, close 50, open 51";
    EXPECT_EQ(Manager().GetHelpScreenId(), 51);
    int helpScreens = 0;
    for (CGUIObject* child : Manager().GetChildren()) {
        auto* screen = dynamic_cast<SubscribedControl*>(child);
        // Counts hidden screens too, so a first help screen that was merely hidden would make this
        // 2.
        helpScreens += screen != nullptr && screen->GetKind() == 33 ? 1 : 0;
    }
    EXPECT_EQ(helpScreens, 1);
    EXPECT_EQ(Manager().GetHelp().GetScreenName(), "Help 51");
}

TEST_F(HelpScreensTest, OnlyTheObjectWhoseHelpIsShownClosesItThroughTheSpecialFunction)
{
    CGUIObject asker(nullptr, 0, 0, 10, 10);
    CGUIObject other(nullptr, 0, 0, 10, 10);
    Manager().CloseHelpForObject(&asker);
    EXPECT_TRUE(project.functions.calls.empty()) << "nothing is shown";

    Manager().ShowHelpForObject(0, &asker);
    // The help screen belongs to asker, so a request from another object has no effect.
    Manager().CloseHelpForObject(&other);
    EXPECT_TRUE(project.functions.calls.empty());
    Manager().CloseHelpForObject(&asker);
    ASSERT_EQ(project.functions.calls.size(), 1u);
    EXPECT_EQ(project.functions.calls[0].id, 0xFFFE);
    // The closing runs as a special function in operator mode, not as a direct call of CloseHelp.
    EXPECT_EQ(project.functions.calls[0].mode, SF::ModeOperator);
    EXPECT_EQ(project.functions.calls[0].parameter, -1);

    // A help entry shown for a value is closed for that value only.
    Manager().ShowHelpEntry(0, 42, nullptr);
    // The entry was opened for the value 42 without an object, so asker, the target of the earlier
    // help screen, no longer matches and the count stays at 1.
    Manager().CloseHelpForObject(&asker);
    EXPECT_EQ(project.functions.calls.size(), 1u);
}

TEST_F(HelpScreensTest, AScreenChangeClosesTheHelpScreen)
{
    CGUIObject asker(nullptr, 0, 0, 10, 10);
    Manager().ShowHelpForObject(0, &asker);
    // Drops the open script, so that the first entry is whatever the screen change runs first.
    inner.scripts.clear();
    ASSERT_EQ(Manager().ChangeScreen(2, 0, false, false), 1);

    EXPECT_FALSE(Manager().IsHelpActive());
    EXPECT_EQ(inner.scripts.front(), 3) << "the help screen's close script";
    EXPECT_EQ(CGUIEventHandler::GetInstance().GetTopModalObject(), nullptr);
    EXPECT_EQ(VisibleIds(), std::vector<std::uint16_t>{2});
}

TEST_F(HelpScreensTest, AVideoHelpScreenOpensTheEntrysVideoWhenShownAndReleasesItWhenClosed)
{
    ProjectRoot videoRoot(false, true, false, false, Factory::VRN::Create(0), nullptr, nullptr, nullptr, nullptr);
    videoRoot.SetProjectDirectory(dir.Path().string() + "/");
    videoRoot.GetVideoNameTable().Insert(4, "intro.mp4");
    // The name is in the table but no such file is written, which gives the second half of the
    // test its failing video.
    videoRoot.GetVideoNameTable().Insert(5, "missing.mp4");
    std::filesystem::create_directories(dir.Path() / "appl" / "vid");
    // The content is no real video. The test only needs a file that can be found and read.
    std::ofstream(dir.Path() / "appl" / "vid" / "intro.mp4") << "video";
    // Set before the help screen is opened, because the read environment takes the root from here.
    project.videoRoot = &videoRoot;
    ProjectWriter::ScreenFile file;
    file.Settings().kind = 33;
    file.Settings().rect = {20, 20, 200, 200};
    std::vector<std::uint8_t> record(12, 0xFF);
    record[0] = HelpScreen::Video;
    record[1] = 0;
    record[3] = 0;
    file.Add(ProjectWriter::ControlRecords::HelpScreen({10, 10, 170, 150}, record, {}));
    inner.AddScreenFile(52, std::move(file));
    HelpEntry found = HelpEntryFor(52);
    // Both entries open screen 52 and differ only in the video, so the screen file is the same for
    // the good and the missing one.
    found.videoId = 4;
    HelpEntry missing = HelpEntryFor(52);
    missing.videoId = 5;
    project.entries.Assign({found, missing});
    // Searches again at each call, because the second help screen replaces the first and a kept
    // pointer would refer to a deleted object. Without a help screen it returns null.
    const auto helpObject = [this]() -> HelpScreen* {
        SubscribedControl* help = Manager().GetHelp().GetScreen();
        for (CGUIObject* child : help != nullptr ? help->GetChildren() : std::vector<CGUIObject*>{}) {
            if (auto* object = dynamic_cast<HelpScreen*>(child)) {
                return object;
            }
        }
        return nullptr;
    };
    const auto video = [&helpObject]() { return helpObject() != nullptr ? helpObject()->GetVideo() : nullptr; };

    CGUIObject asker(nullptr, 0, 0, 10, 10);
    Manager().ShowHelpForObject(0, &asker);
    ASSERT_NE(video(), nullptr);
    ASSERT_NE(video()->GetWindow(), nullptr) << "started when the help screen was shown";
    // Showing the help screen is enough to open the video; no Step is needed.
    EXPECT_TRUE(video()->IsOpened());
    EXPECT_FALSE(video()->GetWindow()->Invisible);
    EXPECT_EQ(video()->GetVideoPath(), dir.Path().string() + "/appl/vid/intro.mp4");
    EXPECT_TRUE(helpObject()->GetAbsRect().Encloses(video()->GetWindow()->GetAbsRect()))
        << "inside the help object, not shifted by the object's position a second time";
    EXPECT_EQ(video()->GetAbsXPos(), helpObject()->GetView()->GetAbsXPos());
    EXPECT_TRUE(messages.Texts().empty());
    // The controller finds the video through the help screen's directory, by the video kind.
    EXPECT_EQ(Manager().GetHelp().GetVideo(), video());
    Manager().UpdateHelpScreen(0);
    EXPECT_TRUE(video()->Invisible) << "hidden while a window lies over it";
    // The same video object becomes visible again, so the update hides it without closing it.
    Manager().UpdateHelpScreen(1);
    EXPECT_FALSE(video()->Invisible);

    Manager().ShowHelpForObject(1, &asker);
    // The player object exists even though its file is missing; it just stays closed, and one
    // message names the path.
    ASSERT_NE(video(), nullptr);
    EXPECT_FALSE(video()->IsOpened());
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Can't find or read from file '" + dir.Path().string() +
                                                         "/appl/vid/missing.mp4' !"});
    Manager().CloseHelp();
    EXPECT_FALSE(Manager().IsHelpActive());
    // The local videoRoot ends with this test while project lives on in the fixture, so the
    // pointer must not stay.
    project.videoRoot = nullptr;
}

TEST_F(HelpScreensTest, ATapOnAHelpTextThatFitsItsViewClosesTheHelpScreen)
{
    ProjectWriter::ScreenFile file;
    file.Settings().kind = 33;
    file.Settings().rect = {20, 20, 200, 200};
    std::vector<std::uint8_t> record(12, 0xFF);
    // Makes the help object show the entry's first text, which HelpEntryFor set to id 7.
    record[0] = HelpScreen::FirstText;
    record[1] = 0;
    record[3] = 0;
    file.Add(ProjectWriter::ControlRecords::HelpScreen({10, 10, 170, 150}, record, {}));
    inner.AddScreenFile(53, std::move(file));
    // Replaces the whole table, so entry 0 now opens screen 53.
    project.entries.Assign({HelpEntryFor(53)});
    CGUIObject asker(nullptr, 0, 0, 10, 10);
    Manager().ShowHelpForObject(0, &asker);
    ASSERT_TRUE(Manager().IsHelpActive());
    Step();

    CGUIEventHandler& events = CGUIEventHandler::GetInstance();
    events.HandleEvent(CGUIMouseEvent(CGUIEventType::LeftButtonDown, 100, 100, true), root);
    // Pressed and released at one point with no move between, which makes it a tap rather than a
    // scroll.
    events.HandleEvent(CGUIMouseEvent(CGUIEventType::LeftButtonUp, 100, 100, false), root);
    ASSERT_EQ(project.functions.calls.size(), 1u);
    EXPECT_EQ(project.functions.calls[0].id, HelpController::kCloseHelpFunction);
}

TEST_F(HelpScreensTest, AHelpScreenThatCannotBeReadIsReportedAndShowsNothing)
{
    inner.AddNameOnly(60);
    ProjectWriter::ScreenFile damaged;
    damaged.Settings().kind = 33;
    damaged.Add(ProjectWriter::ScreenRecords::Line({0, 0, 10, 10}, {}));
    // The file holds one object but claims three, so reading starts well and then runs out of
    // data.
    damaged.OverrideObjectCount(3);
    inner.AddScreenFile(61, damaged);
    ProjectWriter::ScreenFile mainScreen;
    inner.AddScreenFile(62, mainScreen); // not a help screen
    HelpTestWindows windows;
    Manager().SetNativeWindows(&windows);
    const std::string notReadable = "Can't find or read from file '";
    struct Case {
        // Per screen: how many messages the failure gives, and whether the native windows had
        // already been taken down when it was noticed.
        std::uint16_t id;
        std::size_t reports;
        bool guardTaken;
    };
    // Screen 60 fails before any window is touched. 61 and 62 fail later, so their guard is taken
    // and has to be given back.
    for (const Case& c : std::vector<Case>{{60, 1, false}, {61, 2, true}, {62, 2, true}}) {
        SCOPED_TRACE(c.id);
        // The recorder collects over all rounds, so each round looks only at the messages from
        // this index on.
        const std::size_t before = messages.Messages().size();
        // A fresh queue per round, so that PendingCount covers this failure alone.
        project.requests = std::make_unique<GuiRequestQueue>();
        windows.log.clear();
        CGUIObject asker(nullptr, 0, 0, 10, 10);
        Manager().ShowHelpScreen(c.id, &asker);

        EXPECT_FALSE(Manager().IsHelpActive());
        EXPECT_FALSE(Manager().GetHelp().HoldsFocusGuard()) << "given back";
        const auto reported = messages.Messages();
        ASSERT_EQ(reported.size(), before + c.reports);
        for (std::size_t i = before; i < reported.size(); ++i) {
            EXPECT_EQ(reported[i].id, 2u);
            // A result of 0 from rfind with position 0 means that the text begins with this
            // phrase.
            EXPECT_EQ(reported[i].text.rfind(notReadable, 0), 0u) << reported[i].text;
            EXPECT_EQ(reported[i].action, SystemMessage::Action::None)
                << "an unreadable help file never ends the runtime";
        }
        EXPECT_EQ(windows.log.empty(), !c.guardTaken);
        EXPECT_EQ(project.requests->PendingCount(), c.guardTaken ? 2u : 0u) << "player and views asked back";
        // The failed request's object is no help target.
        Manager().CloseHelpForObject(&asker);
        EXPECT_TRUE(project.functions.calls.empty());
    }
}

TEST_F(HelpScreensTest, HelpScreenTakesTheNativeWindowsDownAndAsksThemBack)
{
    HelpTestWindows windows;
    Manager().SetNativeWindows(&windows);
    CGUIObject asker(nullptr, 0, 0, 10, 10);
    Manager().ShowHelpForObject(0, &asker);
    // The views taken down are those of screen 1 below, not of the help screen. The player goes
    // first, and the requests to come back keep that order.
    EXPECT_EQ(windows.log, (std::vector<std::string>{"release player", "hide views of 1"}));
    // Nothing is asked back while the help screen is open; both requests come with its closing.
    EXPECT_EQ(project.requests->PendingCount(), 0u);

    // The views of the help screen follow the request's update.
    windows.log.clear();
    Manager().UpdateHelpScreen(1);
    EXPECT_EQ(windows.log, std::vector<std::string>{"show views of 50"});

    Manager().CloseHelp();
    const std::vector<GuiRequestQueue::Request> pending = project.requests->Pending();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].kind, GuiRequest::ObjectRestore);
    EXPECT_EQ(pending[0].object, static_cast<GuiRequestTarget*>(&windows.player));
    EXPECT_EQ(pending[0].value, 0);
    EXPECT_EQ(pending[1].kind, GuiRequest::ScreenOrObjectUpdate);
    EXPECT_EQ(pending[1].object, static_cast<GuiRequestTarget*>(&windows.screenTarget));
    // 0 stands for the views of the normal screen; on a help screen the same request carries 1.
    EXPECT_EQ(pending[1].value, 0) << "the views were the screen's";

    windows.log.clear();
    // A late update request can arrive after the closing and must then do nothing.
    Manager().UpdateHelpScreen(1);
    EXPECT_TRUE(windows.log.empty()) << "no help screen shown";
}

TEST_F(HelpScreensTest, LoadingAnimationsAreCountedAndTheFocusGuardComesBackAtTheFirstHide)
{
    HelpTestWindows windows;
    Manager().SetNativeWindows(&windows);
    Manager().ShowLoadingAnimation(3, GuiLoadingRect{}, false);
    Manager().ShowLoadingAnimation(3, GuiLoadingRect{}, false);
    const LoadingAnimations& animations = Manager().GetLoadingAnimations();
    EXPECT_EQ(animations.UseCount(3), 2);
    // The second show raises the count but finds the guard already held, so there is no second
    // release or hide.
    EXPECT_EQ(windows.log, (std::vector<std::string>{"release player", "hide views of 1"})) << "taken once";
    LoadingAnimationObject* shown = Manager().FindLoadingAnimation(3);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(TopChild(), shown->GetPicture());

    Manager().HideLoadingAnimation(3);
    EXPECT_EQ(Manager().FindLoadingAnimation(3), shown) << "still shown once";
    EXPECT_EQ(animations.UseCount(3), 1);
    // Guard and count are separate: the first hide gives the guard back although the animation is
    // still shown once.
    EXPECT_FALSE(animations.HoldsFocusGuard()) << "the players and views already come back";
    EXPECT_EQ(project.requests->PendingCount(), 2u);

    Manager().HideLoadingAnimation(3);
    EXPECT_EQ(Manager().FindLoadingAnimation(3), nullptr);
    // Still the two requests of the first hide, since the last hide holds no guard to return.
    EXPECT_EQ(project.requests->PendingCount(), 2u) << "no second guard to give back";
}

TEST_F(HelpScreensTest, HidingAKindThatIsNotShownOnlyGivesBackTheGuard)
{
    HelpTestWindows windows;
    Manager().SetNativeWindows(&windows);
    Manager().ShowLoadingAnimation(1, GuiLoadingRect{}, false);
    // One guard serves all kinds, so hiding kind 4 gives back what showing kind 1 took, while the
    // use count of kind 1 stays.
    Manager().HideLoadingAnimation(4);
    EXPECT_FALSE(Manager().GetLoadingAnimations().HoldsFocusGuard());
    EXPECT_NE(Manager().FindLoadingAnimation(1), nullptr);
    EXPECT_EQ(Manager().GetLoadingAnimations().UseCount(1), 1);
}

TEST_F(HelpScreensTest, AnimationsMoveStayOnTopOfAChangeBlockInputWhenModalAndGoWithTheManager)
{
    // The area is 40 pixels wide and 20 high (50 - 10 and 30 - 10), which gives a picture 20
    // pixels square.
    Manager().ShowLoadingAnimation(1, GuiLoadingRect{10, 10, 50, 30}, true);
    EXPECT_EQ(Manager().MoveLoadingAnimationTo(1, 100, 60), 1);
    // Kind 2 is not shown, so there is nothing to move and the result is 0.
    EXPECT_EQ(Manager().MoveLoadingAnimationTo(2, 100, 60), 0);
    LoadingAnimationObject* shown = Manager().FindLoadingAnimation(1);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetPicture()->GetRelXPos(), 100 * kPx);
    EXPECT_EQ(shown->GetPicture()->GetRelYPos(), 60 * kPx);
    EXPECT_EQ(shown->GetPicture()->GetWidth(), 20 * kPx) << "a square of the area's smaller side";
    EXPECT_EQ(CGUIEventHandler::GetInstance().GetTopModalObject(), shown);
    // The object itself is as wide as the manager so that it catches input everywhere; only its
    // picture is small.
    EXPECT_EQ(shown->GetWidth(), Manager().GetWidth()) << "a modal animation covers the manager";

    ASSERT_EQ(Manager().ChangeScreen(2, 0, false, false), 1);
    // The change brings in a new screen, which would otherwise lie above the picture.
    EXPECT_EQ(TopChild(), shown->GetPicture()) << "raised again after the change";

    // The event handler outlives the manager. If the animation stayed registered as modal, the
    // handler would keep pointing at a deleted object.
    DestroyManager();
    EXPECT_EQ(CGUIEventHandler::GetInstance().GetTopModalObject(), nullptr);
}

TEST_F(HelpScreensTest, ALoadingAnimationAskedForOnAnotherThreadIsShownOnTheGuiThread)
{
    // Creates the manager on this thread first; otherwise the worker would build it and show the
    // start screen there.
    Manager();
    std::thread worker([this] { Manager().ShowLoadingAnimation(4, GuiLoadingRect{}, false); });
    worker.join();
    // The worker has finished, so its request is waiting, and only the loop turn in Step carries
    // it out.
    EXPECT_EQ(Manager().FindLoadingAnimation(4), nullptr);
    Step();
    EXPECT_NE(Manager().FindLoadingAnimation(4), nullptr);
}

TEST_F(HelpScreensTest, TheScreenSaverDimsChangesToItsScreenAndTheNextInputRestoresTheLight)
{
    struct Case {
        const char* name;
        bool dims;
        std::uint16_t target;
        // The level expected while the saver runs: 10 if the project dims, 80 if the light is left
        // alone.
        std::uint8_t savedLevel;
        std::int32_t screenAfter;
    };
    const std::vector<Case> cases = {
        {"dimmed, with a screen", true, 2, 10, 2},
        {"not dimmed, with a screen", false, 2, 80, 2},
        {"without a screen it only dims", true, 0xFFFF, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new manager, as the saver's screen of the previous one would still be
        // current and in the history.
        DestroyManager();
        project.dims = c.dims;
        // Assigning a new value resets level and counter but keeps the object's address, so
        // pointers already handed out stay valid.
        project.light = HelpTestBacklight();
        ASSERT_TRUE(Manager().HasScreenSaverRequest());
        // Building the manager showed the start screen, and showing a screen arms the timer too;
        // that entry is dropped here.
        project.armed.clear();
        // Input without a running saver must not touch the light, so both the result and the
        // restore counter are checked.
        EXPECT_FALSE(Manager().EndScreenSaver()) << "no saver started";
        EXPECT_EQ(project.light.restores, 0);

        Manager().SetScreenSaver(120000, c.target);
        EXPECT_EQ(project.armed, std::vector<std::uint32_t>{120000});
        EXPECT_TRUE(Manager().StartScreenSaver());
        Step();
        EXPECT_EQ(project.light.level, c.savedLevel);
        EXPECT_EQ(Manager().CurrentScreenId(), c.screenAfter);
        // Without a target no change takes place, so there is no screen left behind to look for.
        if (c.target != 0xFFFF) {
            EXPECT_EQ(Manager().GetHistory().Previous(), 1) << "a change like every other: the screen left is kept";
        }

        EXPECT_TRUE(Manager().EndScreenSaver());
        EXPECT_EQ(project.light.level, 80);
        EXPECT_EQ(Manager().CurrentScreenId(), c.screenAfter) << "the saver's screen stays";
    }
}

TEST_F(HelpScreensTest, AShownScreenArmsItsOwnScreenSaver)
{
    ProjectWriter::ScreenFile saving;
    // The file counts in minutes and the timer in milliseconds: 2 * 60 * 1000 = 120000.
    saving.Settings().screenSaverMinutes = 2;
    saving.Settings().screenSaverScreenId = 1;
    inner.AddScreenFile(3, saving);
    Manager();
    project.armed.clear();
    ASSERT_EQ(Manager().ChangeScreen(3, 0, false, false), 1);
    EXPECT_EQ(project.armed, std::vector<std::uint32_t>{120000});
    EXPECT_EQ(Manager().GetScreenSaverRequest().GetTarget(), 1);

    ASSERT_EQ(Manager().ChangeScreen(2, 0, false, false), 1);
    EXPECT_EQ(project.armed, (std::vector<std::uint32_t>{120000, 0})) << "a screen without a saver switches it off";
}

TEST_F(HelpScreensTest, ALoadingAnimationOverAHelpScreenTakesTheHelpScreensWindowsAndAsksThemBackThere)
{
    HelpTestWindows windows;
    Manager().SetNativeWindows(&windows);
    CGUIObject asker(nullptr, 0, 0, 10, 10);
    Manager().ShowHelpForObject(0, &asker);
    // Set only after the help screen is open. Opening it took the common player of screen 1; from
    // now on the help screen has its own.
    windows.helpScreenOf = Manager().GetHelp().GetScreen();
    windows.log.clear();

    Manager().ShowLoadingAnimation(2, GuiLoadingRect{}, false);
    // With a help screen open, the guard works on it instead of on screen 1 below.
    EXPECT_EQ(windows.log, (std::vector<std::string>{"release help player", "hide views of 50"}));
    Manager().HideLoadingAnimation(2);
    const std::vector<GuiRequestQueue::Request> pending = project.requests->Pending();
    // Just the animation's two requests: the guard of the help screen itself is still held and
    // returns its windows when that closes.
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].object, static_cast<GuiRequestTarget*>(&windows.helpPlayer));
    EXPECT_EQ(pending[1].kind, GuiRequest::ScreenOrObjectUpdate);
    EXPECT_EQ(pending[1].value, 1) << "the views come back on the help screen";
}
