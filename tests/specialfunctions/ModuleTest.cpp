// The module builds the registry from the project root: the root's configuration, touch and
// backlight service, control-status service and backlight level, and the screen manager's
// screen operations.

#include "RegistryFixture.h"

#include "specialfunctions/ModuleVRN.h"
#include "specialfunctions/UserFunctions.h"

#include "communication/ControlStatusService.h"
#include "project/ProjectRoot.h"
#include "services/ScreenManagerAbs.h"
#include "services/PanelServiceAbs.h"
#include "shell/SingleInstanceGuard.h"
#include "tags/NumericValue.h"
#include "tags/StringTagValue.h"
#include "tags/UserLoggerAbs.h"
#include "platform/kit/CGUICommand.h"

namespace {

using SfTest::Journal;

// Makes only what the project root makes itself.
class RootFactory : public Factory::ModuleFactoryAbs {
public:
    // Most parts are answered with an empty pointer. Printer, event manager, graph block manager
    // and recipe manager get their do-nothing classes instead, so callers of those have an object
    // to call.
    std::shared_ptr<Deserialization::FactoryAbs> CreateDeserializationFactory() override { return {}; }
    std::shared_ptr<JX::ModelGUIAbs> CreateModelGUI(std::shared_ptr<Wnd::WindowWin>*, ProjectRoot&) override { return {}; }
    std::shared_ptr<ConfigAbs> CreateConfiguration(ProjectRoot&) override { return {}; }
    std::shared_ptr<Rnd::ModuleAbs> CreateRenderModule(std::shared_ptr<Wnd::WindowWin>*, ControlDefaults&, ProjectRoot&,
                                                       bool) override
    {
        return {};
    }
    std::shared_ptr<GraphFactoryAbs> CreateGraphFactory() override { return {}; }
    std::shared_ptr<SF::ModuleAbs> CreateSpecialFunctions() override { return {}; }
    // False, as there is no user logger; the login test further down installs its own.
    bool CreateUserLogger(ProjectRoot&) override { return false; }
    std::unique_ptr<ScreenManagerAbs> CreateScreenManager(void*, ProjectRoot&) override { return {}; }
    std::shared_ptr<Factory::detail::Q2QModuleVRN> CreateQ2QModule() override { return {}; }
    std::shared_ptr<Tag::ModuleAbs> CreateTagModule() override { return {}; }
    std::shared_ptr<Tag::FactoryAbs> CreateTagFactory() override { return {}; }
    std::shared_ptr<CommEmulQ2Q::ModuleAbs> CreateQ2QEmulationModule() override { return {}; }
    std::shared_ptr<Wnd::Module> CreateWindowModule() override { return {}; }
    std::shared_ptr<Wnd::WindowWin> CreateRuntimeWindow(int, int, const std::string&, const std::string&,
                                                        ProjectRoot&) override
    {
        return {};
    }
    std::shared_ptr<Wnd::WindowWin> CreateHiddenWindow(int, int, const std::string&, const std::string&,
                                                       uint32_t) override
    {
        return {};
    }
    std::shared_ptr<KTN::Print::PrinterAbs> CreatePrinter(uint32_t, uint32_t) override
    {
        return std::make_shared<KTN::Print::PrinterNull>();
    }
    std::shared_ptr<Alarm::FactoryAbs> CreateAlarmFactory() override { return {}; }
    void ReservedNoOperation() override {}
    std::shared_ptr<RunnerGUI> CreateRunner(ProjectRoot&, std::shared_ptr<Wnd::WindowWin>) override { return {}; }
    std::shared_ptr<EventManagerAbs> CreateEventManager(ProjectRoot&) override { return std::make_shared<EventManagerNull>(); }
    std::shared_ptr<KTN::Touch::FactoryAbs> CreateTouchFactory() override { return {}; }
    std::shared_ptr<GraphBlockManagerAbs> CreateGraphBlockManager(uint32_t) override
    {
        return std::make_shared<GraphBlockManagerNull>();
    }
    std::shared_ptr<KTN::Core::ModuleAbs> CreateCoreModule() override { return {}; }
    std::shared_ptr<Wnd::WindowWin> CreateChildWindow(int, int, const std::string&, const std::string&,
                                                      Wnd::WindowHandle, uint32_t) override
    {
        return {};
    }
    std::shared_ptr<Tag::Gateway::ServiceAbs> CreateGatewayService() override { return {}; }
    std::unique_ptr<duvizud::ThreadScheduler::Handler> CreateThreadSchedulerHandler() override { return {}; }
    std::unique_ptr<KTN::Core::SingleInstanceGuard> CreateSingleInstanceGuard() override { return {}; }
    std::shared_ptr<RecipeManagerAbs> CreateRecipeManager(uint32_t) override
    {
        return std::make_shared<RecipeManagerNull>();
    }
    std::shared_ptr<TagAccessAbs> CreateTagAccess(ProjectRoot&) override { return {}; }
};

// The panel's touch and backlight service.
class Panel : public KTN::Touch::PanelServiceNull, public SfTest::FakeTouchscreen, public SfTest::FakeBacklight {
public:
    // The backlight half writes to the journal that the screen manager uses too, so calls of both
    // would appear in one order.
    explicit Panel(Journal& journal) : FakeBacklight(journal) {}
    // The base has to be named: a plain Stop() would call this override again without end.
    void Stop() override { PanelServiceNull::Stop(); }
};

// A screen manager that offers the screen operations.
class ModuleScreenManager : public ScreenManagerNull, public SfTest::FakeScreens {
public:
    using FakeScreens::FakeScreens;
};

class RecordingFactory : public SF::FactoryAbs {
public:
    void OnSpecialFunctionsCreated(const std::shared_ptr<SF::SpecialFunctionsAbs>& registry, bool flag) override
    {
        // Just the address is kept, for comparing identity; the test holds the shared pointer that
        // keeps the registry alive.
        told.emplace_back(registry.get(), flag);
    }
    std::vector<std::pair<SF::SpecialFunctionsAbs*, bool>> told;
};

class ModuleTest : public testing::Test {
protected:
    ModuleTest()
    {
        // Both are known to the root before a test creates a module. The root gets the plain
        // address of the level, which stays owned by the fixture, so a test can read directly what
        // a function wrote.
        root.SetPanelService(panel);
        root.RegisterSystemValue(uint32_t{25}, level.get());
    }
    // Commands that a test queued but never processed must not run in the next one, where the
    // objects they were made for no longer exist.
    ~ModuleTest() override { CGUICommandHandler::GetInstance().Clear(); }

    // Stands before the root because the root is given its address; this way it is destroyed after
    // the root.
    uint32_t rtMode = 0;
    ProjectRoot root{false, false, false, false, std::make_shared<RootFactory>(),
                     std::make_shared<Tag::CS::ServiceVRN>(), nullptr, nullptr, &rtMode};
    // Panel and screens are built with a reference to the journal, so it has to be declared before
    // them.
    Journal journal;
    std::shared_ptr<Panel> panel = std::make_shared<Panel>(journal);
    std::unique_ptr<NumericValue<std::uint8_t>> level = MakeNumericValueU8(50);
    ModuleScreenManager screens{journal};
    TestSupport::MessageRecorder messages;
};

TEST_F(ModuleTest, BuildsTheRegistryOnTheProjectsServices)
{
    auto factory = std::make_shared<RecordingFactory>();
    SF::ModuleVRN module(factory);
    SF::PermissionMap permissions;
    // Just these four ids are allowed, and for the operator mode only; this table is what
    // separates the calls that run from the refused 0x0020 at the end.
    for (const std::uint16_t id : std::initializer_list<std::uint16_t>{0x0081, 0x0067, 0x0097, 0x041C}) {
        SF::SpecialFunctions::AddPermission(permissions, id, SF::ModeOperator);
    }
    const std::shared_ptr<SF::SpecialFunctionsAbs> created = module.Create(permissions, root, screens);
    // The count of registered functions is asked of the concrete class, so the cast also proves
    // that the module made the real registry and not the do-nothing one.
    const auto registry = std::dynamic_pointer_cast<SF::SpecialFunctions>(created);
    ASSERT_NE(registry, nullptr);
    // Counts what is registered, not what is permitted: the table above has four ids. Registering
    // or dropping a function changes this number.
    EXPECT_EQ(registry->RegisteredCount(), 351u);
    ASSERT_EQ(factory->told.size(), 1u);
    // The factory is told once, and of the same object that Create returns.
    EXPECT_EQ(factory->told[0].first, created.get());
    EXPECT_TRUE(factory->told[0].second);

    // Runs a function as an operator would, with a number as first argument and an empty second
    // one.
    const auto run = [&](std::uint16_t id, std::uint32_t first) {
        return created->Execute(id, SF::Argument::FromValue(9, first), {}, nullptr, SF::ModeOperator, -1);
    };
    EXPECT_EQ(run(0x0081, 0), 1);
    // The level started at 50, so 80 shows that the function wrote to the value registered with
    // the root as system value 25.
    EXPECT_EQ(level->AsUInt32(), 80u);
    run(0x0067, 0);
    EXPECT_EQ(panel->locks, 1);
    // The 3 is the communication number and comes back in the message; as this is the whole list
    // of messages, the two calls before must have reported nothing.
    run(0x0097, 3);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Unable to write local DateTime to PLC with communication number 3"});
    // A dialog has to be open for 0x041C to reach the screen operations.
    screens.open = true;
    run(0x041C, 0);
    // The journal is never cleared in this test, so "Sign" being its single entry also means that
    // the earlier calls wrote nothing to it.
    EXPECT_EQ(journal, Journal{"Sign"});
    EXPECT_EQ(run(0x0020, 0), 0); // not in the permission table
}

TEST_F(ModuleTest, DoNothingModuleRunsNothingAndStillAcknowledgesThePlc)
{
    // Even the do-nothing module hands out a registry, so callers need no check for an empty
    // pointer.
    SF::ModuleNull module(std::make_shared<SF::FactoryNull>());
    const std::shared_ptr<SF::SpecialFunctionsAbs> registry = module.Create({}, root, screens);
    ASSERT_NE(registry, nullptr);
    int acknowledged = 0;
    // The call answers 0 because nothing runs, yet the callback must come exactly once: it is the
    // acknowledgement for the PLC, which has to be given for a function that does nothing as well.
    EXPECT_EQ(registry->ExecuteFromPlc(0x0081, {}, {}, 0, [&] { ++acknowledged; }), 0);
    EXPECT_EQ(acknowledged, 1);
    EXPECT_EQ(registry->Execute(0x0081, {}, {}, nullptr, SF::ModeOperator, -1), 0);
    // The same id raises the level to 80 with the real registry; here the start value of 50 must
    // remain.
    EXPECT_EQ(level->AsUInt32(), 50u);
    EXPECT_TRUE(messages.Messages().empty());
}

} // namespace

namespace {

// User management with nobody logged in and no rights at all.
class NobodyLoggedIn : public UserManagementAbs {
public:
    // The password is cleared in the caller's own string, and the result is reported before Login
    // returns, so nothing is left waiting after the call.
    void Login(const std::string&, std::string& password, Done done) override
    {
        password.clear();
        done(false);
    }
    bool LoginAndWait(const std::string&, std::string& password) override
    {
        password.clear();
        return false;
    }
    bool Logout(bool, bool) override { return true; }
    // The one answer a test can switch. With it set, the checks for a logged-in user pass while
    // the rights below are still denied, so the two refusals can be told apart.
    bool HasActiveUser() const override { return active; }
    std::string GetActiveUserName() const override { return {}; }
    // Only "op" is known; another name leads to the path of the unknown user.
    bool UserExists(const std::string& name) const override { return name == "op"; }
    bool IsPasswordChangeDue() override { return false; }
    bool HasDeviceRight(uint8_t) const override { return false; }
    bool HasRightOnUser(const std::string&, uint8_t) const override { return false; }
    // Lock, unlock and delete share one helper: it notes whether the caller asked to skip the
    // rights check and then refuses.
    bool LockUser(const std::string&, bool skipChecks) override { return record(skipChecks); }
    bool UnlockUser(const std::string&, bool skipChecks) override { return record(skipChecks); }
    bool DeleteUser(const std::string&, bool skipChecks) override { return record(skipChecks); }
    void CreateUser(const std::string&, std::string&, const std::string&, Done done) override { done(false); }
    void ChangePassword(const std::string&, std::string&, bool, Done done) override { done(false); }
    bool ChangeGroup(const std::string&, const std::string&, bool) override { return false; }
    bool RefreshLogoutTime(const std::string&) override { return false; }
    uint32_t GetLogoutTimeSeconds() const override { return 0; }

    // One entry for each lock, unlock or delete that got as far as the store. An empty list means
    // that the function refused earlier by itself.
    std::vector<bool> skipped;
    bool active = false;

private:
    bool record(bool skipChecks)
    {
        skipped.push_back(skipChecks);
        return false;
    }
};

TEST_F(ModuleTest, UserFunctionsRefuseWithTheirMessagesAndNeverSkipTheRightsCheck)
{
    auto users = std::make_shared<NobodyLoggedIn>();
    root.SetUserManagement(users);
    const SF::UserFunction function(SF::UserFunctionServices{&root});
    // All rows run with empty texts and nobody logged in: 0x0507 stops at the missing name, the
    // other two at the missing user.
    const struct {
        std::uint16_t id;
        std::int16_t parameter;
        const char* message;
    } cases[] = {
        {0x0507, 0, "Cannot load login dialog: no username given."},
        {0x0534, 0, "No active user present. Please login to perform action"},
        {0x0530, 0, "No active user present. Please login to perform action"},
    };
    for (const auto& c : cases) {
        SF::Completion none;
        const SF::Argument empty = SF::Argument::FromText(0, "");
        const SF::Call call{c.id, empty, empty, nullptr, c.parameter, SF::ModeScript, &none};
        EXPECT_EQ(function(call), 0) << std::hex << c.id;
        // An assertion and not an expectation, because back() on an empty list in the next line
        // would be undefined.
        ASSERT_FALSE(messages.Texts().empty());
        EXPECT_EQ(messages.Texts().back(), c.message) << std::hex << c.id;
    }
    // Logged in, but without the right to lock users.
    users->active = true;
    SF::Completion once;
    const SF::Argument empty = SF::Argument::FromText(0, "");
    // 0x0530 failed above for want of an active user. Now it gets past that check and fails at the
    // right to lock, which shows the order of the two checks.
    EXPECT_EQ(function(SF::Call{0x0530, empty, empty, nullptr, -1, SF::ModeOperator, &once}), 0);
    EXPECT_EQ(messages.Texts().back(), "No permission to lock/unlock users");
    users->active = false;
    // Delete by name from a script: the store is asked to check the rights.
    SF::Completion none;
    const SF::Argument name = SF::Argument::FromText(0, "op");
    // Nobody is logged in here, but the name is given, so the function goes on to the store; the 0
    // is the store's refusal.
    EXPECT_EQ(function(SF::Call{0x053E, name, name, nullptr, 0, SF::ModeScript, &none}), 0);
    // A single entry says two things: the refused 0x0530 calls never reached the store, and the
    // delete arrived with skipChecks false.
    EXPECT_EQ(users->skipped, std::vector<bool>{false});
}

} // namespace

namespace {

// Keeps the password a login got; the log records every string tag change it is shown.
class PasswordTaker : public NobodyLoggedIn {
public:
    bool LoginAndWait(const std::string&, std::string& password) override
    {
        // Copied before the clearing, as the string belongs to the caller and is empty afterwards.
        taken = password;
        password.clear();
        return accepts;
    }
    std::string taken;
    // Decides the result of the login; the password is taken and cleared either way.
    bool accepts = false;
};

class TagChangeRecorder : public UserLoggerAbs {
public:
    // Has to be true, so that the empty log later means that nothing was reported and not that
    // logging was off.
    bool IsLoggingTagChanges() const override { return true; }
    void LogTagChange(DisplayableValue&, DisplayableValue&) override {}
    void LogStringTagChange(const StringTagValue&, const std::string& from, const std::string& to) override
    {
        // Old and new text both go into the line, so a password would show up whether it was
        // written or cleared.
        lines.push_back(from + " -> " + to);
    }
    std::vector<std::string> lines;
};

TEST_F(ModuleTest, LoginFromTagsTakesThePasswordOnceAndLogsNoTraceOfIt)
{
    TagRegistry& tags = TagRegistry::Instance();
    // Two numbers starting at 9000: 9000 for the name and 9001 for the password.
    tags.AppendBucket(9000, 2);
    auto name = std::make_unique<StringTagValue>(40, DataModel::StrEncoding::Utf8);
    auto password = std::make_unique<StringTagValue>(40, DataModel::StrEncoding::Utf8);
    // Taken before the pointer is moved into the registry; the object itself stays where it is, so
    // the reference remains good until the registry is destroyed.
    StringTagValue& passwordTag = *password;
    tags.SetValue(9000, TagRegistry::ValueWord::Owned(std::move(name)));
    tags.SetValue(9001, TagRegistry::ValueWord::Owned(std::move(password)));
    static_cast<StringTagValue*>(tags.Find(9000))->SetText("op");
    // Written before the recorder is installed, so filling the tag leaves no line of its own.
    passwordTag.SetText("plc-secret");

    TagChangeRecorder log;
    UserLoggerAbs::Install(&log);
    auto users = std::make_shared<PasswordTaker>();
    root.SetUserManagement(users);
    const SF::UserFunction function(SF::UserFunctionServices{&root});
    SF::Completion none;
    // For 0x0540 the arguments are tag numbers, not texts; the function reads the name from 9000
    // and the password from 9001.
    const SF::Argument nameArgument = SF::Argument::FromValue(SF::Argument::KindWord, 9000);
    const SF::Argument passwordArgument = SF::Argument::FromValue(SF::Argument::KindWord, 9001);
    EXPECT_EQ(function(SF::Call{0x0540, nameArgument, passwordArgument, nullptr, 0, SF::ModePlc, &none}), 0)
        << "the refused login's result";
    // The recorder is a local object, so it is taken out again before the test goes on and well
    // before it ends.
    UserLoggerAbs::Install(nullptr);

    // The login got the text of the tag, not its number.
    EXPECT_EQ(users->taken, "plc-secret");
    EXPECT_EQ(passwordTag.GetText(), "") << "the tag is cleared after the attempt";
    EXPECT_TRUE(log.lines.empty()) << "the clearing is the login's own step: the typed password's line is the one";
    for (const std::string& line : log.lines) {
        EXPECT_EQ(line.find("plc-secret"), std::string::npos) << line;
    }
    for (const std::string& text : messages.Texts()) {
        EXPECT_EQ(text.find("plc-secret"), std::string::npos) << text;
    }
    users->accepts = true;
    // The refused attempt emptied the tag, so the password is written again for the accepted one.
    passwordTag.SetText("plc-secret");
    EXPECT_EQ(function(SF::Call{0x0540, nameArgument, passwordArgument, nullptr, 0, SF::ModeScript, &none}), 1)
        << "the login's result, there when the function returns";
    // Whoever presses the login again after a logout finds no password waiting in the tag.
    users->accepts = false;
    // Same call without refilling the tag: the accepted login cleared it too, so the empty text is
    // what reaches the user management.
    function(SF::Call{0x0540, nameArgument, passwordArgument, nullptr, 0, SF::ModeScript, &none});
    EXPECT_EQ(users->taken, "");
    // Drops the two tags so that later tests start without them; passwordTag must not be used
    // after this.
    TagRegistry::DestroyInstance();
}

} // namespace

namespace {

// Records what the user functions ask of the pop-ups and hands a fixed user list.
class RecordingDialogs : public SF::UserDialogsRefusing {
public:
    // Notes the kind asked for and returns a list with the single row "op", so the list can open
    // without any stored users.
    std::unique_ptr<ListItemSource> MakeUserList(SF::UserListKind kind, const std::string&) override
    {
        kinds.push_back(kind);
        return std::make_unique<TextListSource>(std::vector<std::string>{"op"});
    }
    void RunDialogCommand(std::uint16_t functionId, std::uint16_t dialogId, bool systemDialog) override
    {
        commands.push_back({functionId, dialogId, systemDialog});
    }
    struct Command {
        std::uint16_t function;
        std::uint16_t dialog;
        bool system;
        // Needed for comparing the whole vector of commands in one expectation.
        bool operator==(const Command&) const = default;
    };
    void MarkGroup(const std::string& group) override { marked.push_back(group); }
    std::vector<SF::UserListKind> kinds;
    std::vector<Command> commands;
    std::vector<std::string> marked;
};

TEST_F(ModuleTest, UserFunctionsOpenTheirListsAndRunTheDialogCommands)
{
    auto users = std::make_shared<NobodyLoggedIn>();
    root.SetUserManagement(users);
    RecordingDialogs dialogs;
    // The third service, the screen operations, stays empty; the functions called here get by
    // without it.
    const SF::UserFunction function(SF::UserFunctionServices{&root, &dialogs, nullptr});
    const SF::Argument dialog = SF::Argument::FromText(0x1234, "");
    const auto run = [&](std::uint16_t id) {
        SF::Completion none;
        return function(SF::Call{id, dialog, dialog, nullptr, 0, SF::ModeScript, &none});
    };
    // The queue belongs to the whole process, so the test compares against the count it finds and
    // does not assume zero.
    const std::size_t pending = CGUICommandHandler::GetInstance().GetPendingCount();
    // The user list opens for everybody; the group list needs somebody logged in.
    EXPECT_EQ(run(0x050B), 1);
    EXPECT_EQ(run(0x0534), 0);
    EXPECT_EQ(dialogs.kinds, std::vector<SF::UserListKind>{SF::UserListKind::Users});
    // One more command for two calls: 0x050B queued its list, while 0x0534 stopped before asking
    // for one, as nobody is logged in.
    EXPECT_EQ(CGUICommandHandler::GetInstance().GetPendingCount(), pending + 1);
    // The queued list is dropped unopened; it is enough that it was asked for.
    CGUICommandHandler::GetInstance().Clear();

    EXPECT_EQ(run(0x0500), 1);
    EXPECT_EQ(run(0x0524), 1);
    using Command = RecordingDialogs::Command;
    // Both calls got 0x1234 as argument. 0x0500 ignores it and names dialog 0 as a system dialog,
    // 0x0524 passes it on as the project's own dialog.
    EXPECT_EQ(dialogs.commands, (std::vector<Command>{{0x0500, 0, true}, {0x0524, 0x1234, false}}));
}

// Lock and unlock from a dialog: a system dialog names the user by its selected row, a project's
// dialog by the entered user name; the list reads its marks again after the handler ran, as it
// does after a group was marked.
TEST_F(ModuleTest, LockAndUnlockFromADialogTakeTheSystemDialogsSelectedRow)
{
    auto users = std::make_shared<NobodyLoggedIn>();
    root.SetUserManagement(users);
    RecordingDialogs dialogs;
    SfTest::Journal calls;
    SfTest::FakeScreens dialogScreens(calls);
    // An open dialog with a list is what the functions take the selected row from; the arguments
    // of the calls below are empty.
    dialogScreens.open = true;
    dialogScreens.target.hasList = true;
    const SF::UserFunction function(SF::UserFunctionServices{&root, &dialogs, &dialogScreens});
    const auto run = [&](std::uint16_t id) {
        SF::Completion none;
        return function(SF::Call{id, {}, {}, nullptr, -1, SF::ModeOperator, &none});
    };
    dialogScreens.target.screenId = 65124;
    dialogScreens.target.list.selected = "op";
    // The answer is 1 although the store refuses the lock: the result tells that the function was
    // carried out for a known user, not that the user is now locked.
    EXPECT_EQ(run(0x04B3), 1) << "the lock list's selected user";
    EXPECT_EQ(calls, std::vector<std::string>{"Refresh"});
    dialogScreens.target.list.selected = "nobody";
    EXPECT_EQ(run(0x04B4), 0) << "a user the management does not know";
    // One entry from the lock of "op"; the unlock of "nobody" must end before it reaches the
    // store.
    EXPECT_EQ(users->skipped.size(), 1u);

    // Emptied so that the "Refresh" expected below can only come from marking the group.
    calls.clear();
    dialogScreens.target.list.selected = "Operators";
    EXPECT_EQ(run(0x04B5), 1);
    // The selected row is passed on as a group name here and goes to the dialogs, not to the user
    // management.
    EXPECT_EQ(dialogs.marked, std::vector<std::string>{"Operators"});
    EXPECT_EQ(calls, std::vector<std::string>{"Refresh"});
}

} // namespace
