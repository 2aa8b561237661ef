// The GUI runner: its creation and a creation that fails, the loop that reports the faults of
// handed-over work and goes on, the shut-down body, what it asks of the project, and how its
// project pictures are registered and requested.

#include "GuiTestFactory.h"
#include "GuiTestSupport.h"

#include "gui/GuiCommands.h"
#include "gui/InputModel.h"
#include "gui/RunnerGUIImpl.h"
#include "platform/kit/CGUICommand.h"
#include "platform/kit/CGUIFactoryManager.h"
#include "platform/kit/CGUIResourceManager.h"
#include "platform/os/Tick.h"
#include "project/AlarmServiceAbs.h"
#include "project/ProjectHeaderSettings.h"
#include "project/ProjectRoot.h"
#include "services/PanelServiceAbs.h"
#include "services/ScreenManagerAbs.h"
#include "services/SystemMessageList.h"
#include "utility/SystemMessageDispatcher.h"
#include "utility/SystemMessagePosters.h"
#include "services/Touchscreen.h"
#include "shell/ProjectSectionHeader.h"
#include "shell/SingleInstanceGuard.h"
#include "shell/SplashScreen.h"
#include "shell/WindowWin.h"
#include "tags/StandAloneValues.h"
#include "tags/UserLoggerAbs.h"
#include "tests/communication/FakeConfig.h"
#include "tools/projectwriter/ProjectFile.h"
#include "utility/Exceptions.h"
#include "utility/TimerRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// One list for all splash objects of a test. The splash is built anew for the shut-down, so lines
// kept in the object would be lost with the first one. The fixture empties the list before each
// test.
std::vector<std::string>& SplashLines()
{
    static std::vector<std::string> lines;
    return lines;
}

class RecordingSplash : public SplashScreenModel {
public:
    // The second flag decides which marker is written, so a test can tell the first splash from
    // the one made for the shut-down.
    RecordingSplash(bool, bool shutdownStyle)
    {
        SplashLines().push_back(shutdownStyle ? "<recreated for shut-down>" : "<created>");
    }
    void ShowMessage(const std::string& text) override { SplashLines().push_back(text); }
    void Redraw() override {}
    std::shared_ptr<SplashScreenPhoenixAbs> MakePhoenix() override
    {
        // Names this class as the one to be made again, so the splash that follows also writes to
        // SplashLines.
        return std::make_shared<SplashScreenPhoenix<RecordingSplash>>();
    }
};

// The screen loading's image resources: records what the runner asks of them.
class RecordingImageResources final : public ImageResourcesAbs {
public:
    bool RequestImage(int32_t kitImage) override
    {
        requested.push_back(kitImage);
        return true;
    }
    void FreeImage(int32_t kitImage) override { freed.push_back(kitImage); }
    int32_t RequestImageByName(const std::string& path) override
    {
        plain.push_back(path);
        // The 0 is no usable picture id here; the test of the project pictures expects this list
        // to stay empty.
        return 0;
    }
    int32_t RequestImageByNameWithOption(const std::string& path) override
    {
        withOption.push_back(path);
        // Ids are handed out in the order of registration, 500, 501 and so on, so an expected id
        // also tells which picture was registered first.
        return nextId++;
    }

    std::vector<int32_t> requested;
    std::vector<int32_t> freed;
    std::vector<std::string> plain;
    std::vector<std::string> withOption;
    int32_t nextId = 500;
};

// The screen manager as the runner gets it from the module factory.
class Screens : public ScreenManagerAbs, public GuiTest::RecordingScreens {
public:
    Screens(std::vector<std::string>& shared, GuiTest::EventLog& events) : m_shared(shared), m_events(events) {}
    ~Screens() override
    {
        // The runner's end destroys this object, and the calls would go with it. They are copied
        // out here so that a test can compare them afterwards.
        m_shared = calls;
        // Goes to the event log shared with the other modules, which makes the moment of
        // destruction comparable with their stops.
        m_events.push_back("screen manager destroyed");
    }
    bool HasPendingStartScreen() const override { return false; }
    void DropPendingStartScreen() override {}
    void ShowStartScreen() override {}
    void ChangeScreen(std::uint16_t, std::uint8_t) override {}
    std::uint16_t GetCurrentScreenId() const override { return kNoScreen; }

private:
    std::vector<std::string>& m_shared;
    GuiTest::EventLog& m_events;
};

// The project root's and the runner's module factory, with the screen manager of this suite.
class RootFactory : public GuiTest::ModuleFactory {
public:
    std::unique_ptr<ScreenManagerAbs> CreateScreenManager(void*, ProjectRoot&) override
    {
        events.push_back("screen manager made");
        // The screen manager gets references to two members of this factory, so the factory has to
        // live longer than the screens it makes.
        auto screens = std::make_unique<Screens>(screenCalls, events);
        screens->mainScreen = true;
        return screens;
    }

    // Stays empty while the screen manager lives, as its destructor fills it. A test therefore
    // resets the runner before it reads this.
    std::vector<std::string> screenCalls;
};

// The panel's touchscreen as the touch-lock timer reaches it.
class LockRecordingPanel : public KTN::Touch::PanelServiceAbs, public KTN::Touch::Touchscreen {
public:
    void SetDisplaySize(uint16_t, uint16_t) override {}
    void Attach(ScreenManagerAbs&) override {}
    void BacklightOn() override {}
    bool Disable() override { return true; }
    bool Enable() override { return true; }
    void EnableAll() override {}
    // Counts the calls; IsLocked derives its answer from the same count, so the panel reports
    // itself locked from the first call on.
    bool Lock() override
    {
        ++locks;
        return true;
    }
    bool IsDisabled() override { return false; }
    bool IsLocked() override { return locks != 0; }
    void RefreshView() override {}
    void SetLockIndicator(bool) override {}
    void SetDisableIndicator(bool) override {}
    void Stop() override {}
    void SetScreenSize(int32_t, int32_t) override {}
    void SetDefectReport(bool, uint32_t) override {}
    void ReportFailure(uint32_t, HwApi::Result) override {}

    int locks = 0;
};

// Answers from the project root like the real one, except that the language switch succeeds or
// fails as the test says, without language data.
class Project : public RunnerProjectFromRoot {
public:
    Project(ProjectRoot& root, bool languageLoads) : RunnerProjectFromRoot(root), m_languageLoads(languageLoads) {}
    bool SwitchLanguage(uint8_t, bool) override { return m_languageLoads; }

private:
    bool m_languageLoads;
};

class RunnerGUIImplTest : public ::testing::Test {
protected:
    RunnerGUIImplTest()
        : factory(std::make_shared<RootFactory>()),
          root(false, true, false, false, factory, nullptr, nullptr, nullptr, nullptr),
          window(std::make_shared<Wnd::WindowWin>(320, 240, "class", "title", 0, nullptr, false, true))
    {
        // Has to come before the splash is made: the constructor writes "<created>", which the
        // shut-down test expects as its first line.
        SplashLines().clear();
        SplashScreen::Create(std::make_shared<RecordingSplash>(false, false));
        // The handler is shared by the whole process. A command left by an earlier test would
        // otherwise run in this one and upset the counts of pending commands.
        CGUICommandHandler::GetInstance().Clear();
    }
    ~RunnerGUIImplTest() override { SplashScreen::Destroy(); }

    // Each call makes a new Project over the same root, so a test can end one runner and make the
    // next with the root's settings kept. The runner has to go before the fixture does, as it
    // works on root.
    std::unique_ptr<RunnerGUIImpl> MakeRunner(bool languageLoads = true, RunnerSubsystems subsystems = {})
    {
        return std::make_unique<RunnerGUIImpl>(root, window, std::make_unique<Project>(root, languageLoads),
                                               std::move(subsystems));
    }

    // The order of these members matters: the root is built with the factory, and members are
    // destroyed in reverse order, so the window and the root go before the fixture's hold on the
    // factory.
    std::shared_ptr<RootFactory> factory;
    ProjectRoot root;
    std::shared_ptr<Wnd::WindowWin> window;
};

TEST_F(RunnerGUIImplTest, CreationBuildsTheKitRootOverTheWindowAndRegistersTheRunner)
{
    auto runner = MakeRunner();
    EXPECT_EQ(GetRunnerGUI(), runner.get());
    EXPECT_EQ(CGUI::GetInstance(), runner.get());
    EXPECT_TRUE(CGUIFactoryManager::HasInstance());
    // Coordinates are fixed-point with 16 fraction bits, so the window's 320 pixels appear as 320
    // * 65536 = 20971520.
    EXPECT_EQ(runner->GetRelRect().x2, 320 * 0x10000);
    EXPECT_EQ(runner->GetLanguageIndex(), 0);
    // The texts of screen objects and unit texts come from the runner while it lives.
    EXPECT_NE(RunnerTextsSlot::Installed(), nullptr);
    runner.reset();
    // The registrations checked above have to be withdrawn with the runner; otherwise global
    // lookups would lead to a destroyed object.
    EXPECT_EQ(GetRunnerGUI(), nullptr);
    EXPECT_FALSE(CGUIFactoryManager::HasInstance());
    EXPECT_EQ(RunnerTextsSlot::Installed(), nullptr);
}

TEST_F(RunnerGUIImplTest, AStartLanguageThatCannotBeLoadedFailsTheCreationCleanly)
{
    try {
        // The exception leaves the constructor, so no runner destructor runs. The checks below
        // show that the global registrations made up to that point are undone all the same.
        MakeRunner(false);
        FAIL() << "created without its start language";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "initializing runner's GUI failed");
    }
    EXPECT_EQ(GetRunnerGUI(), nullptr);
    EXPECT_EQ(CGUI::GetInstance(), nullptr);
    EXPECT_FALSE(CGUIFactoryManager::HasInstance());
    // A later creation works.
    EXPECT_NE(MakeRunner(), nullptr);
}

TEST_F(RunnerGUIImplTest, WithoutASpecialFunctionRegistryTheStartStops)
{
    // Differs from the suite's factory in one answer: an empty pointer in place of the special
    // functions. Whatever fails is thus due to that alone.
    class NoFunctions final : public RootFactory {
    public:
        std::shared_ptr<SF::ModuleAbs> CreateSpecialFunctions() override { return {}; }
    };
    // A root of its own is needed, because the fixture's root was already built with the complete
    // factory. For the same reason the runner is constructed directly below and not through
    // MakeRunner.
    ProjectRoot bare(false, true, false, false, std::make_shared<NoFunctions>(), nullptr, nullptr, nullptr, nullptr);
    GuiTest::MessageCapture messages;
    EXPECT_THROW(RunnerGUIImpl(bare, window, std::make_unique<Project>(bare, true)), ShutDownError);
    // Asserted and not merely expected, as the next lines read entry 0 and must not run on an
    // empty list.
    ASSERT_EQ(messages.Entries().size(), 1u);
    EXPECT_EQ(messages.Entries()[0].id, 6u);
    EXPECT_NE(messages.Entries()[0].text.find(" Load Special Functions"), std::string::npos);
    EXPECT_EQ(GetRunnerGUI(), nullptr) << "what was made is released";
    EXPECT_FALSE(CGUIFactoryManager::HasInstance());
}

TEST_F(RunnerGUIImplTest, SystemMessagesGoToTheMessageListAndTheLogWhileTheRunnerLives)
{
    auto runner = MakeRunner();
    ASSERT_NE(SystemMessageListSlot::Installed(), nullptr) << "the list is made and configured";
    EXPECT_EQ(SystemMessage::Dispatcher::ObserverCount(), 2u) << "the router, then the logger";
    // Posted through the global entry point and not to the list itself, so the count below proves
    // that the message took the way through the dispatcher.
    SystemMessage::PostError("pump pressure low", SystemMessage::Action::None);
    EXPECT_EQ(SystemMessageListSlot::Installed()->QueueCount(), 1u);
    runner.reset();
    EXPECT_EQ(SystemMessageListSlot::Installed(), nullptr) << "the list goes with the runner";
    EXPECT_EQ(SystemMessage::Dispatcher::ObserverCount(), 0u) << "and the dispatcher with its router";
}

TEST_F(RunnerGUIImplTest, TheLoopReportsAFaultOfHandedOverWorkAndGoesOn)
{
    auto runner = MakeRunner();
    GuiTest::MessageCapture messages; // after the runner, which routes the messages itself
    int taskRuns = 0;
    // An interval of 0 makes the task due at every pass that runs the tasks, so taskRuns counts
    // those passes.
    runner->GetPeriodicTasks().Add([&] { ++taskRuns; }, 0);
    // The queue order carries the test: the first command throws, and the quit command behind it
    // is reached only if the loop survives the exception. A loop that gave up would let the
    // exception out of GuiLoop.
    PostGuiCommand(new GuiCallbackCommand([] { throw std::runtime_error("command failed"); }));
    PostGuiCommand(new CGUIQuitCmd());
    runner->GuiLoop();
    // One fault gives one message, with the exception's own text; the quit command adds none.
    ASSERT_EQ(messages.Entries().size(), 1u);
    EXPECT_EQ(messages.Entries()[0].text, "command failed");
    EXPECT_EQ(taskRuns, 1) << "the pass that failed ran its tasks; the last pass does not";
}

TEST_F(RunnerGUIImplTest, TheRuntimesFatalErrorEndsTheLoop)
{
    auto runner = MakeRunner();
    // The counterpart of the test above: an ordinary exception is reported and survived, while
    // this type has to pass through the loop to the caller. No quit command is queued, so the
    // exception alone ends the loop.
    PostGuiCommand(new GuiCallbackCommand([] { throw ShutDownError("stop"); }));
    EXPECT_THROW(runner->GuiLoop(), ShutDownError);
}

// Here begun is a balance and not a number of calls: a begin adds one and an end takes one off. A
// value of 1 means that one suspension is still open.
class Suspension : public JX::InputSuspension {
public:
    void BeginInputSuspend() override { ++begun; }
    void EndInputSuspend() override { --begun; }
    int begun = 0;
};

TEST_F(RunnerGUIImplTest, TheShutdownBodyRunsOnceAndEndsTheLoop)
{
    auto runner = MakeRunner();
    auto input = std::make_shared<Suspension>();
    // Set before the request, as the shut-down body suspends the input through this object.
    runner->SetInputSuspension(input);
    ShutdownCommand::Do();
    ShutdownCommand::Do(); // a second request (the window's close after the device's)
    EXPECT_EQ(SplashLines(), (std::vector<std::string>{"<created>", "<recreated for shut-down>", "Shutting down..."}));
    EXPECT_EQ(input->begun, 1);
    // Two requests leave a single command behind. It is the one that ends GuiLoop on the next
    // line, which would not return without it.
    EXPECT_EQ(CGUICommandHandler::GetInstance().GetPendingCount(), 1u);
    runner->GuiLoop();
    EXPECT_FALSE(runner->IsRunning());
    // The screen manager hands over its calls when it is destroyed, so the runner goes before they
    // are compared.
    runner.reset();
    EXPECT_EQ(factory->screenCalls, (std::vector<std::string>{"close script"}));
    // Has no expectation of its own: the request must simply return, without reaching the runner
    // that was just destroyed.
    ShutdownCommand::Do(); // the runner's body went with it
}

TEST_F(RunnerGUIImplTest, ALanguageRequestChangesTheLanguageUnderTheLoadingAnimation)
{
    auto runner = MakeRunner();
    // Posting and running are separate steps: the request waits in its own queue until RunPending
    // turns it into work for the command handler.
    runner->GetGuiRequestQueue().Post(GuiRequest::ChangeLanguage, 0, GuiRequest::LanguageObject(3), 0);
    runner->GetGuiRequestQueue().RunPending(true);
    CGUICommandHandler& commands = CGUICommandHandler::GetInstance();
    // One pass for each step of the change: show the animation, reload, hide it. The steps are
    // spread over passes, so a single Process would leave the change unfinished.
    for (int step = 0; step < 3; ++step) {
        commands.Process();
    }
    EXPECT_EQ(runner->GetLanguageIndex(), 3);
    runner.reset();
    // The order is the point: the reload lies between show and hide, so the animation covers it.
    EXPECT_EQ(factory->screenCalls, (std::vector<std::string>{"show 5 modal", "reload", "hide 5"}));
}

} // namespace

// Needs no runner: the project object is asked directly. Its sources are the header settings, the
// root, the configuration and the registered system values, each filled in here before the
// questions.
TEST_F(RunnerGUIImplTest, TheRunnersProjectAnswersWhatTheProjectFileAndItsValuesSay)
{
    namespace Layout = ProjectHeaderLayout;
    ProjectWriter::ProjectFile file;
    file.Set(Layout::TouchTimeA, 3);
    file.Set(Layout::TouchTimeB, 12);
    file.Set(Layout::ScreenSaverDims, false);
    // The header is taken from a built project file and not set field by field, so the settings
    // pass through the same byte layout that Apply reads.
    const std::vector<uint8_t> bytes = file.Build();
    ProjectSectionHeader header;
    std::copy(bytes.begin(), bytes.begin() + ProjectSectionHeader::kSize, header.Data());
    // The settings are applied in two groups, and both are needed for the answers checked below.
    ProjectHeaderSettings::Apply(header, root, ProjectHeaderSettings::Group::First);
    ProjectHeaderSettings::Apply(header, root, ProjectHeaderSettings::Group::Second);
    root.SetProjectByteL(1); // the tag set-up found a communication that publishes alarms
    root.GetLanguageState()->SetFromUInt8(3);
    auto configuration = std::make_shared<CommTest::FakeConfig>();
    configuration->prefetchingAfterDataSync = 1;
    root.SetConfiguration(configuration);
    auto sync = MakeNumericValueU32(0);
    auto x = MakeNumericValueU32(0);
    auto y = MakeNumericValueU32(0);
    // The root is given plain pointers while the test keeps the values, so it can change a value
    // or read it back without asking the root.
    root.RegisterSystemValue(uint32_t{112}, sync.get());
    root.RegisterSystemValue(uint32_t{133}, x.get());
    root.RegisterSystemValue(uint32_t{134}, y.get());

    RunnerProjectFromRoot project(root);
    // The file holds tenths of a second and the project answers in milliseconds: 3 becomes 300 and
    // 12 becomes 1200.
    EXPECT_EQ(project.GetTouchTimeAMs(), 300u);
    EXPECT_EQ(project.GetTouchTimeBMs(), 1200u);
    EXPECT_FALSE(project.GetScreenSaverDims());
    EXPECT_TRUE(project.GetAlarmRefresh());
    EXPECT_TRUE(project.GetPrefetchAfterSync());
    EXPECT_EQ(project.GetStartLanguage(), 3);
    EXPECT_EQ(project.GetSyncState(), 0u);
    // Changed after the project was made and asked once: the state has to be read from the value
    // at each call and not kept from the first.
    sync->SetFromUInt32(1);
    EXPECT_EQ(project.GetSyncState(), 1u);
    project.SetTouchPosition(17, 23);
    EXPECT_EQ(x->AsUInt32(), 17u);
    EXPECT_EQ(y->AsUInt32(), 23u);
    project.SetTouchPosition(-1, -1); // a release
    // The values are unsigned, so the -1 of a release is stored as 0xFFFFFFFF, which no real
    // coordinate equals.
    EXPECT_EQ(x->AsUInt32(), 0xFFFFFFFFu);
    EXPECT_EQ(y->AsUInt32(), 0xFFFFFFFFu);
}

TEST_F(RunnerGUIImplTest, TheExpiredTouchLockTimerLocksTheTouchscreenOnTheGuiThread)
{
    auto panel = std::make_shared<LockRecordingPanel>();
    // Set before the runner is made and withdrawn after it is gone, so the runner has the same
    // panel for its whole life.
    root.SetPanelService(panel);
    auto runner = MakeRunner();
    IdleTimerWorker& timers = runner->GetIdleTimers();
    timers.Arm(60000, IdleTimerWorker::TouchLock);
    // The worker's commands are handled directly in the test's thread, so the timeout comes at
    // once and not after the armed 60000 ms.
    timers.HandleCommand(static_cast<uint32_t>(QueueCodes::IdleTimer::Arm));
    timers.HandleCommand(static_cast<uint32_t>(QueueCodes::IdleTimer::Timeout));
    EXPECT_EQ(panel->locks, 0); // the worker only posts; the GUI thread locks
    CGUICommandHandler::GetInstance().Process();
    EXPECT_EQ(panel->locks, 1);
    runner.reset();
    root.SetPanelService(nullptr);
}

namespace {

// The user action log as the runner drives it; installed for its scope.
class RecordingUserLog : public UserLoggerAbs {
public:
    // Installs itself as the global log, so it has to be declared before the runner: the runner
    // writes the close entry while it is destroyed, and the log must still be installed then.
    explicit RecordingUserLog(GuiTest::EventLog& events) : m_events(events) { Install(this); }
    ~RecordingUserLog() override { Install(nullptr); }
    // A copy would clear the global log in its destructor while the first object is still in use,
    // so copying is ruled out.
    RecordingUserLog(const RecordingUserLog&) = delete;
    RecordingUserLog& operator=(const RecordingUserLog&) = delete;

    bool IsLoggingTagChanges() const override { return false; }
    void LogTagChange(DisplayableValue&, DisplayableValue&) override {}
    void LogStringTagChange(const StringTagValue&, const std::string&, const std::string&) override {}
    void BuildEventTable() override { m_events.push_back("event table built"); }
    void Flush(bool) override { m_events.push_back("log flushed"); }
    // The flag is kept visible as two different entries, so a test can tell the end of the runtime
    // from a shut-down of the device.
    void Close(bool runtimeClosed) override { m_events.push_back(runtimeClosed ? "<Runtime Closed>" : "<Shut Down>"); }

private:
    GuiTest::EventLog& m_events;
};

// Takes the remaining answers from the null service and counts the publishing, which is what the
// refresh test measures.
class CountingAlarms : public Alarm::ServiceNull {
public:
    void Publish() override { ++refreshes; }
    int refreshes = 0;
};

class RecordingUsers : public UserSessionAbs {
public:
    explicit RecordingUsers(uint32_t seconds) : logoutSeconds(seconds) {}
    uint32_t GetLogoutTimeSeconds() const override { return logoutSeconds; }
    // Turns both flags into text, so a failed comparison shows at once which of the two was wrong.
    void Logout(bool keepScreen, bool automatic) override
    {
        logouts.push_back(std::string(keepScreen ? "keep screen" : "logout screen") +
                          (automatic ? ", automatic" : ", by the user"));
    }
    uint32_t logoutSeconds;
    std::vector<std::string> logouts;
};

} // namespace

TEST_F(RunnerGUIImplTest, TheRunnerStartsTheSubsystemsAroundItAndStopsThemInOrderWhenItGoes)
{
    GuiTest::EventLog& events = factory->events;
    // Writes to the factory's event list, so the log's entries and those of the modules form one
    // sequence whose order can be compared.
    RecordingUserLog log(events);
    auto runner = MakeRunner();
    EXPECT_EQ(events, (GuiTest::EventLog{"event table built", "printer list read", "screen manager made",
                                         "graph blocks started"}));
    // Emptied between the phases, so that each comparison covers just what start, one-second step
    // or end added.
    events.clear();
    JX::RunnerInputHost input(*runner);
    // The step is called directly instead of letting the loop run for a second; flushing the log
    // is the one event it may cause.
    input.OneSecondStep();
    EXPECT_EQ(events, GuiTest::EventLog{"log flushed"});
    events.clear();
    runner.reset();
    // The close is logged while everything still runs; the graph blocks, which hand work to the
    // GUI thread, stop before the screens go.
    EXPECT_EQ(events, (GuiTest::EventLog{"<Runtime Closed>", "graph blocks stopped", "screen manager destroyed"}));
}

TEST_F(RunnerGUIImplTest, TheLoopFiresTheOneShotTimersOfTheGuiThreadWhenTheyAreDue)
{
    // A communication's start-up silence ends through such a timer: without it a lost PLC would
    // never be reported.
    Os::TickOverrideScope tick;
    // The start time sets the whole calculation: 1000 + 5000 makes the timer due at 6000, so 5999
    // is the last tick at which it must stay silent.
    Os::SetFakeTick(1000);
    auto runner = MakeRunner();
    JX::RunnerInputHost input(*runner);
    int fired = 0;
    auto& timers = KTN::Utility::TimerRegistry::Instance();
    timers.Start(5000, [&fired] { ++fired; });
    Os::SetFakeTick(5999);
    input.RunHandedOverWork();
    EXPECT_EQ(fired, 0);
    Os::SetFakeTick(6000);
    input.RunHandedOverWork();
    // A second pass at the same tick shows that the timer was removed when it fired; one still
    // registered would be due again.
    input.RunHandedOverWork();
    EXPECT_EQ(fired, 1) << "once";
    EXPECT_EQ(timers.PendingCount(), 0u);
    runner.reset();
}

TEST_F(RunnerGUIImplTest, TheAlarmServiceIsRefreshedOnceASecondWhenTheProjectAsksForIt)
{
    Os::TickOverrideScope tick;
    for (const bool refresh : {false, true}) {
        SCOPED_TRACE(refresh ? "refresh asked for" : "no refresh");
        auto alarms = std::make_shared<CountingAlarms>();
        root.SetAlarmService(alarms);
        // Set before the runner is made, because the setting decides whether the runner has a
        // refresh task at all, as the task count at the end of the loop shows.
        root.SetProjectByteL(refresh ? 1 : 0);
        auto runner = MakeRunner();
        // The refresh follows whole seconds of the tick and not the time since the last one. 5300
        // lies in second 5 and publishes at once, 5999 is still second 5 and adds nothing, and
        // 6000 starts second 6 and publishes again after just 700 ms.
        Os::SetFakeTick(5300);
        runner->GetPeriodicTasks().Run();
        Os::SetFakeTick(5999);
        runner->GetPeriodicTasks().Run();
        EXPECT_EQ(alarms->refreshes, refresh ? 1 : 0);
        Os::SetFakeTick(6000);
        runner->GetPeriodicTasks().Run();
        EXPECT_EQ(alarms->refreshes, refresh ? 2 : 0);
        EXPECT_EQ(runner->GetPeriodicTasks().Size(), refresh ? 1u : 0u) << "no other periodic task";
        runner.reset();
        // Taken off after the runner has gone, so each round starts without the service of the
        // round before.
        root.SetAlarmService(nullptr);
    }
}

TEST_F(RunnerGUIImplTest, TheExpiredLogoutTimerLogsTheUserOutAutomaticallyOnTheGuiThread)
{
    struct Case {
        const char* name;
        uint32_t logoutSeconds;
        // The time left after the restart, in milliseconds; kOff stands for a slot that is not
        // running.
        int32_t remaining;
        std::vector<std::string> logouts;
    };
    const Case cases[] = {
        {"a logout time of a minute", 60, 60000, {"logout screen, automatic"}},
        {"no logout time: nobody is logged out, whatever slot 0 was armed with", 0, IdleTimerWorker::kOff, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto users = std::make_shared<RecordingUsers>(c.logoutSeconds);
        // The first subsystem is the user session; the others stay empty. The runner is local to
        // the round, so it is gone before the next one is made.
        auto runner = MakeRunner(true, {users, nullptr, nullptr, nullptr, nullptr});
        IdleTimerWorker& timers = runner->GetIdleTimers();
        // Armed with a time that differs from the project's on purpose. The restart must replace
        // the 5000 by the session's logout time, 60 s * 1000 = 60000, or switch the slot off when
        // that time is 0.
        timers.Arm(5000, IdleTimerWorker::AutoLogout);
        timers.RestartAll();
        timers.HandleCommand(static_cast<uint32_t>(QueueCodes::IdleTimer::Restart));
        EXPECT_EQ(timers.Remaining(IdleTimerWorker::AutoLogout), c.remaining);
        // Sent in both cases, even with the slot off: with no logout time the timeout must not
        // lead to a logout either.
        timers.HandleCommand(static_cast<uint32_t>(QueueCodes::IdleTimer::Timeout));
        EXPECT_TRUE(users->logouts.empty()) << "the worker only posts";
        CGUICommandHandler::GetInstance().Process();
        EXPECT_EQ(users->logouts, c.logouts);
    }
}

TEST_F(RunnerGUIImplTest, ProjectPicturesAreRegisteredOnceThroughTheImageResourcesAndRequestedThere)
{
    root.SetProjectDirectory("/panel/");
    // Two pictures make 0 and 1 the valid indices, so index 2 below is the first one beyond the
    // list.
    root.SetImageCount(2);
    root.GetImageNameTable().Insert(0, "pump.png");
    root.GetImageNameTable().Insert(1, "valve.png");
    auto runner = MakeRunner();
    RecordingImageResources resources;
    runner->SetImageResources(&resources);

    // Picture 1 is asked for first and so gets the first id, 500; picture 0 follows with 501. The
    // id depends on the order of first use and not on the index.
    EXPECT_EQ(runner->GetImage(1, false), 500);
    EXPECT_EQ(runner->GetImage(1, false), 500) << "registered once, then reused";
    EXPECT_EQ(runner->GetImage(0, true), 501);
    EXPECT_EQ(runner->GetImage(1, true), 500);
    EXPECT_EQ(resources.withOption, (std::vector<std::string>{"/panel/appl/bmp/valve.png", "/panel/appl/bmp/pump.png"}));
    // Holds just the two calls with true. With false the picture is registered and its id
    // returned, but the image itself is not requested.
    EXPECT_EQ(resources.requested, (std::vector<int32_t>{501, 500}));
    EXPECT_TRUE(resources.plain.empty());
    EXPECT_EQ(runner->GetImage(2, true), 0) << "beyond the list";
    // The index beyond the list is turned away before any registration, so the number of
    // registered paths stays at two.
    EXPECT_EQ(resources.withOption.size(), 2u);

    // Without them the kit's resource manager registers the file itself.
    runner->SetImageResources(nullptr);
    root.GetImageNameTable().Insert(2, "tank.png");
    runner.reset();
    // The count is raised between the two runners, so the new one starts with three pictures and
    // index 2, refused before, is valid.
    root.SetImageCount(3);
    runner = MakeRunner();
    const int32_t kitId = runner->GetImage(2, false);
    ASSERT_NE(kitId, 0);
    const std::string* path = CGUIResourceManager::GetInstance().GetImagePath(kitId);
    // The path is dereferenced below, so a missing entry has to stop the test here.
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(*path, "/panel/appl/bmp/tank.png");
}
