// Locking and unlocking users from the system's lock list, through the runtime's own start-up:
// the lock-list function opens the system dialog with the users the logged-in user may lock, and
// the dialog's lock and unlock keys act on the user of its selected row, whose lock mark "*" the
// dialog's list shows and takes away again. The other user
// functions a script or the PLC calls act on the runtime's users the same way: the login from
// tags has ended when the function returns, unlock and delete by name, the logout time of a
// group. A new user starts in the language the runtime shows.

#include "tests/app/ActingRuntime.h"
#include "tests/app/TopDialogList.h"
#include "controls/lists/SelectionListCommand.h"
#include "factory/FactoryVRN.h"
#include "gui/RunnerGUIImpl.h"
#include "gui/SpecialFunctionsAbs.h"
#include "platform/kit/CGUICommand.h"
#include "platform/os/NamedMutex.h"
#include "project/ProjectRoot.h"
#include "tags/StringTagValue.h"
#include "tags/TagRegistry.h"
#include "tests/app/VrnProcess.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ProjectTableSections.h"
#include "tools/projectwriter/ScreenRecords.h"
#include "tools/projectwriter/UserDataFileWriter.h"
#include "users/UserManagement.h"
#include "utility/GuiCallQueue.h"
#include "utility/SystemMessageDispatcher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

// A named namespace: the suite's files are compiled together.
namespace LockUserDialogStartup {

using namespace ProjectWriter;
using ScreenRecords::ButtonRecord;

// Builds a project with two user groups and three users, starts the runtime on it and calls the
// user functions by their numbers, as a script would. One test goes through the lock-list dialog,
// where the selected row decides who is locked; the other passes names by tag, by name id or as
// plain text. Both need "alice" logged in before the functions that change users, since her group
// holds the rights. What the runtime did is copied into variables of the test and compared after
// the runtime has ended.
constexpr std::uint16_t kLockList = 0x0530;
constexpr std::uint16_t kLockSelected = 0x04B3;
constexpr std::uint16_t kUnlockSelected = 0x04B4;
constexpr std::uint16_t kNextRow = 0x0491;
constexpr std::uint16_t kLockListDialog = 65124;
constexpr std::uint16_t kListArea = 1172;
constexpr std::uint8_t kKeyboardKind = 6;
constexpr std::uint8_t kPictureAndText = 5;
constexpr std::uint8_t kTouchClick = 1;
constexpr std::uint16_t kLoginFromTags = 0x0540;
constexpr std::uint16_t kUnlockNamed = 0x0509;
constexpr std::uint16_t kDeleteFromTag = 0x053F;
constexpr std::uint16_t kRefreshLogoutTime = 0x050D;
constexpr std::uint32_t kGroupNameId = 0xFFFF0301;
constexpr std::uint32_t kSecondGroupNameId = 0xFFFF0302;
constexpr std::uint32_t kBobNameId = 0xFFFF0303;
// These two texts go both into the project's ini settings and into the user data file, so the two
// places must be given the same constants.
const std::string kText0 = "lock-text-zero-0";
const std::string kText1 = "lock-text-one-11";

// One group that may lock its own members; "alice", "bob" and "carol" in it.
void AddUsers(ProjectFolder& project)
{
    UserSettingsSection::Settings settings;
    // The passwords used here have at least 7 characters, as in "bob-pw1", and so stay above this
    // minimum.
    settings.minimumPasswordLength = 4;
    project.File().SetSection(Slot::UserSettings, std::make_shared<UserSettingsSection>(settings));
    auto groups = std::make_shared<UserGroupSection>();
    UserGroupSection::Group group;
    group.number = 0;
    group.id = 1;
    group.nameId = kGroupNameId;
    group.rightMask = 4 | 2 | 1; // lock, delete and create
    // One flag for each group, in the order of their numbers: "Shift" administers itself but not
    // "Night", and "Night" below administers neither.
    group.administers = {true, false};
    groups->Add(group);
    UserGroupSection::Group night;
    night.number = 1;
    night.id = 2;
    night.nameId = kSecondGroupNameId;
    night.administers = {false, false};
    groups->Add(night);
    project.File().SetSection(Slot::GroupRights, groups);
    // Groups carry a name id instead of a name, and this table gives the text for it. The id for
    // "bob" is entered the same way, so that a function can be handed a user's name as a number.
    project.TagNames().Set(kGroupNameId, "Shift");
    project.TagNames().Set(kSecondGroupNameId, "Night");
    project.TagNames().Set(kBobNameId, "bob");
    project.VrnIni().Set("Users", "VerifierText0", kText0);
    project.VrnIni().Set("Users", "VerifierText1", kText1);
    auto permissions = std::make_shared<PermissionSection>();
    // Holds all function numbers the two tests execute, and the list area of the dialog as well.
    for (const std::uint16_t id : {kLockList, kLockSelected, kUnlockSelected, kNextRow, kListArea, kLoginFromTags,
                                   kUnlockNamed, kDeleteFromTag, kRefreshLogoutTime}) {
        permissions->Add(id, 7);
    }
    project.File().SetSection(Slot::PairRecords, permissions);
}

// The system's lock list: a keyboard screen with its list.
ScreenFile LockListDialog()
{
    ScreenFile screen;
    screen.Settings().kind = kKeyboardKind;
    screen.Settings().rect = {0, 0, 300, 200};
    screen.SetName("Lock list");
    ButtonRecord list;
    // The list is written as a button record; this function number is what makes it the list area.
    list.functionId = kListArea;
    ItemPage page;
    page.text.fontSize = 16;
    ObjectRecord area = ScreenRecords::Button({10, 10, 290, 190}, list, kPictureAndText, {page});
    area.Header().objectFlags = kTouchClick;
    screen.Add(std::move(area));
    return screen;
}

// Each password is the user's name with "-pw1" added, so the login in the tests has to use
// "alice-pw1". The order of the names is also the order in which the dialog's rows are expected.
std::string UserDataFile()
{
    UserDataFileSpec dataFile;
    dataFile.fixedTexts[0] = kText0;
    dataFile.fixedTexts[1] = kText1;
    for (const char* name : {"alice", "bob", "carol"}) {
        UserDataFileUser user;
        user.name = name;
        user.password = std::string(name) + "-pw1";
        dataFile.users.push_back(user);
    }
    return MakeUserDataFile(dataFile);
}

class LockUserDialogStartupTest : public TestSupport::ActingRuntimeTest {};

TEST_F(LockUserDialogStartupTest, TheDialogsKeysLockAndUnlockTheUserOfTheSelectedRow)
{
    ProjectFolder project("Line3");
    AddUsers(project);
    project.AddSystemScreen(kLockListDialog, "LockList.scr", LockListDialog());
    project.Write(dir / "p");
    std::filesystem::create_directories(dir / "p" / "data");
    // The file bears the project's name and must be in the data folder before the runtime starts.
    // It is opened as binary so that no byte is changed as a line end.
    std::ofstream(dir / "p" / "data" / "Line3.pwm", std::ios::binary) << UserDataFile();

    // Empty until the login has answered, which keeps "no answer yet" apart from a refused login.
    std::optional<bool> login;
    int opened = -1;
    std::vector<std::string> lockedAfterLock;
    std::vector<std::string> lockedAfterUnlock;
    std::vector<std::string> rowsBefore, rowsAfterLock, rowsAfterUnlock;
    {
        TestSupport::ActingRuntime application({"/opt/vrn", "-project", (dir / "p").string()}, [&](RunnerGUIImpl& runner) {
            auto* users = dynamic_cast<Users::UserManagement*>(runner.GetProject().GetUserManagement());
            ASSERT_NE(users, nullptr);
            SF::SpecialFunctionsAbs* functions = runner.GetSpecialFunctions();
            ASSERT_NE(functions, nullptr);
            std::string password = "alice-pw1";
            users->Login("alice", password, [&login](bool answer) { login = answer; });
            // The lambda holds up the GUI loop while it waits, so the wait itself has to run the
            // queued calls, or an answer waiting among them would never arrive.
            TestSupport::WaitFor([&] {
                GuiCallQueue::Instance().RunAll();
                return login.has_value();
            });
            // Asks the user management itself, independently of the dialog's rows. A user who is
            // not found is left out like an unlocked one.
            const auto lockedUsers = [users] {
                std::vector<std::string> names;
                for (const char* name : {"alice", "bob", "carol"}) {
                    if (const Users::UserRecord* user = users->FindUser(name); user != nullptr && user->locked) {
                        names.emplace_back(name);
                    }
                }
                return names;
            };
            opened = functions->Execute(kLockList, {}, {}, nullptr, SF::ModeScript, 1);
            // Lets the command handler work off what opening the dialog has queued, before the
            // next function moves the selection in its list.
            CGUICommandHandler::GetInstance().Process();
            // The list's first row is alice, the logged-in user; the row below is bob.
            functions->Execute(kNextRow, {}, {}, nullptr, SF::ModeScript, 1);
            rowsBefore = TestSupport::TopDialogListRows(runner);
            // No user name is passed: the function takes "bob" from the selected row. The command
            // handler is not run again before the rows are read, so the mark must be in the list
            // when the function returns.
            functions->Execute(kLockSelected, {}, {}, nullptr, SF::ModeScript, 1);
            lockedAfterLock = lockedUsers();
            rowsAfterLock = TestSupport::TopDialogListRows(runner);
            functions->Execute(kUnlockSelected, {}, {}, nullptr, SF::ModeScript, 1);
            lockedAfterUnlock = lockedUsers();
            rowsAfterUnlock = TestSupport::TopDialogListRows(runner);
        });
        EXPECT_EQ(application.Run(), 0);
        EXPECT_TRUE(application.acted);
    }
    EXPECT_EQ(login, true);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(lockedAfterLock, std::vector<std::string>{"bob"});
    EXPECT_TRUE(lockedAfterUnlock.empty()) << ::testing::PrintToString(lockedAfterUnlock);
    // A row is its cells joined by "|", with the lock mark first: "|bob" has an empty mark,
    // "*|bob" a set one.
    const std::vector<std::string> unmarked{"|alice", "|bob", "|carol"};
    EXPECT_EQ(rowsBefore, unmarked);
    EXPECT_EQ(rowsAfterLock, (std::vector<std::string>{"|alice", "*|bob", "|carol"}));
    EXPECT_EQ(rowsAfterUnlock, unmarked);
}

// A string tag of the registry, outside the project's tags, holding the text.
void AddTextTag(std::uint32_t id, const std::string& text)
{
    // The id needs a place in the registry before a value can be set for it; a bucket of one
    // covers just this id. The registry then owns the value.
    TagRegistry::Instance().AppendBucket(id, 1);
    auto value = std::make_unique<StringTagValue>(40, DataModel::StrEncoding::Utf8);
    value->SetText(text);
    TagRegistry::Instance().SetValue(id, TagRegistry::ValueWord::Owned(std::move(value)));
}

TEST_F(LockUserDialogStartupTest, UserFunctionsOfScriptsActOnTheRuntimesUsers)
{
    ProjectFolder project("Line3");
    AddUsers(project);
    // Gives the project language 1 without any texts; the runtime is switched to it further down.
    project.SetLanguageTexts(1, {});
    project.Write(dir / "p");
    std::filesystem::create_directories(dir / "p" / "data");
    std::ofstream(dir / "p" / "data" / "Line3.pwm", std::ios::binary) << UserDataFile();

    constexpr std::uint32_t kNameTag = 60000, kPasswordTag = 60001, kDeleteTag = 60002;
    struct Seen {
        // The starting values differ from the expected ones, so a step that was never reached
        // fails its check. The name after the wrong login starts as "?" because the expected
        // result there is the empty string.
        std::string afterWrongLogin = "?", afterLogin;
        bool bobLocked = true;
        bool carolThere = true;
        std::vector<std::string> messages;
        int shownLanguage = -1, newUserLanguage = -1;
    } seen;
    {
        TestSupport::ActingRuntime application({"/opt/vrn", "-project", (dir / "p").string()}, [&](RunnerGUIImpl& runner) {
            auto* users = dynamic_cast<Users::UserManagement*>(runner.GetProject().GetUserManagement());
            ASSERT_NE(users, nullptr);
            SF::SpecialFunctionsAbs* functions = runner.GetSpecialFunctions();
            ASSERT_NE(functions, nullptr);
            // Passes a number with an empty text. What the number means depends on the function: a
            // tag's id for login and delete, a name's id for unlock.
            const auto word = [](std::uint32_t value) { return SF::Argument::FromText(value, {}); };
            const auto run = [&](std::uint16_t id, const SF::Argument& first, const SF::Argument& second = {}) {
                return functions->Execute(id, first, second, nullptr, SF::ModeScript, 1);
            };
            AddTextTag(kNameTag, "alice");
            AddTextTag(kPasswordTag, "wrong-pw");
            AddTextTag(kDeleteTag, "carol");
            // The login has ended, one way or the other, when the function returns.
            run(kLoginFromTags, word(kNameTag), word(kPasswordTag));
            seen.afterWrongLogin = users->GetActiveUserName();
            // Changes the text inside the value the registry already holds, so the second login
            // reads the same tag and finds the right password. The cast relies on the tag having
            // been added as a string above.
            static_cast<StringTagValue*>(TagRegistry::Instance().Find(kPasswordTag))->SetText("alice-pw1");
            run(kLoginFromTags, word(kNameTag), word(kPasswordTag));
            seen.afterLogin = users->GetActiveUserName();

            // Locks "bob" directly through the user management, so that the unlock has something
            // to undo.
            ASSERT_TRUE(users->LockUser("bob", true));
            run(kUnlockNamed, word(kBobNameId));
            seen.bobLocked = users->FindUser("bob")->locked;
            // Unlike the unlock before it, this function gets the id of a tag, whose text "carol"
            // names the user to delete.
            run(kDeleteFromTag, word(kDeleteTag));
            seen.carolThere = users->FindUser("carol") != nullptr;
            // "Shift" has no logout-time tag, which is nothing to report; "Day" is no group at all.
            struct Messages final : SystemMessage::Observer {
                void OnMessage(std::uint32_t, const std::string& text, SystemMessage::Level,
                               SystemMessage::Action) override
                {
                    texts.push_back(text);
                }
                std::vector<std::string> texts;
            };
            const auto messages = std::make_shared<Messages>();
            SystemMessage::Dispatcher::AddObserver(messages);
            run(kRefreshLogoutTime, SF::Argument::FromText(0, "Shift"));
            run(kRefreshLogoutTime, SF::Argument::FromText(0, "Day"));
            // Messages may still wait in the queue, so it is run before the observer is removed.
            // Removing it here also keeps messages of the later steps out of the list, which is
            // compared as a whole.
            GuiCallQueue::Instance().RunAll();
            SystemMessage::Dispatcher::RemoveObserver(messages.get());
            seen.messages = messages->texts;

            runner.ChangeLanguage(1);
            // The language change is carried out by commands and queued calls that can set off one
            // another, hence several rounds of both.
            for (int i = 0; i < 4; ++i) {
                CGUICommandHandler::GetInstance().Process();
                GuiCallQueue::Instance().RunAll();
            }
            seen.shownLanguage = runner.GetLanguageIndex();
            std::optional<bool> created;
            std::string password = "dave-pw1";
            // "alice" is still logged in, and her group has the right to create users. The
            // language is not passed: the new user has to get it from the runtime.
            users->CreateUser("dave", password, "Shift", [&created](bool done) { created = done; });
            TestSupport::WaitFor([&] {
                GuiCallQueue::Instance().RunAll();
                return created.has_value();
            });
            if (const Users::UserRecord* dave = users->FindUser("dave")) {
                seen.newUserLanguage = dave->language;
            }
        });
        EXPECT_EQ(application.Run(), 0);
        EXPECT_TRUE(application.acted);
    }
    EXPECT_EQ(seen.afterWrongLogin, "");
    EXPECT_EQ(seen.afterLogin, "alice");
    EXPECT_FALSE(seen.bobLocked);
    EXPECT_FALSE(seen.carolThere);
    // Two calls but one message: the group without a logout-time tag stays silent, and the unknown
    // group is reported.
    EXPECT_EQ(seen.messages, std::vector<std::string>{"<1> Refresh logout time failed"});
    EXPECT_EQ(seen.shownLanguage, 1);
    EXPECT_EQ(seen.newUserLanguage, 1);
}

} // namespace LockUserDialogStartup
