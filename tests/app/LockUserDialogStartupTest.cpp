// Locking and unlocking users from the system's lock list, through the runtime's own start-up:
// the lock-list function opens the system dialog with the users the logged-in user may lock, and
// the dialog's lock and unlock keys act on the user of its selected row.

#include "tests/app/ActingRuntime.h"
#include "controls/lists/SelectionListCommand.h"
#include "factory/FactoryVRN.h"
#include "gui/RunnerGUIImpl.h"
#include "gui/SpecialFunctionsAbs.h"
#include "platform/kit/CGUICommand.h"
#include "platform/os/NamedMutex.h"
#include "project/ProjectRoot.h"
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

constexpr std::uint16_t kLockList = 0x0530;
constexpr std::uint16_t kLockSelected = 0x04B3;
constexpr std::uint16_t kUnlockSelected = 0x04B4;
constexpr std::uint16_t kNextRow = 0x0491;
constexpr std::uint16_t kLockListDialog = 65124;
constexpr std::uint16_t kListArea = 1172;
constexpr std::uint8_t kKeyboardKind = 6;
constexpr std::uint8_t kPictureAndText = 5;
constexpr std::uint8_t kTouchClick = 1;
constexpr std::uint32_t kGroupNameId = 0xFFFF0301;
const std::string kText0 = "lock-text-zero-0";
const std::string kText1 = "lock-text-one-11";

// One group that may lock its own members; "alice", "bob" and "carol" in it.
void AddUsers(ProjectFolder& project)
{
    UserSettingsSection::Settings settings;
    settings.minimumPasswordLength = 4;
    project.File().SetSection(Slot::UserSettings, std::make_shared<UserSettingsSection>(settings));
    auto groups = std::make_shared<UserGroupSection>();
    UserGroupSection::Group group;
    group.number = 0;
    group.id = 1;
    group.nameId = kGroupNameId;
    group.rightMask = 4;
    group.administers = {true};
    groups->Add(group);
    project.File().SetSection(Slot::GroupRights, groups);
    project.TagNames().Set(kGroupNameId, "Shift");
    project.VrnIni().Set("Users", "VerifierText0", kText0);
    project.VrnIni().Set("Users", "VerifierText1", kText1);
    auto permissions = std::make_shared<PermissionSection>();
    for (const std::uint16_t id : {kLockList, kLockSelected, kUnlockSelected, kNextRow, kListArea}) {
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
    list.functionId = kListArea;
    ItemPage page;
    page.text.fontSize = 16;
    ObjectRecord area = ScreenRecords::Button({10, 10, 290, 190}, list, kPictureAndText, {page});
    area.Header().objectFlags = kTouchClick;
    screen.Add(std::move(area));
    return screen;
}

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
    std::ofstream(dir / "p" / "data" / "Line3.pwm", std::ios::binary) << UserDataFile();

    std::optional<bool> login;
    int opened = -1;
    std::vector<std::string> lockedAfterLock;
    std::vector<std::string> lockedAfterUnlock;
    {
        TestSupport::ActingRuntime application({"/opt/vrn", "-project", (dir / "p").string()}, [&](RunnerGUIImpl& runner) {
            auto* users = dynamic_cast<Users::UserManagement*>(runner.GetProject().GetUserManagement());
            ASSERT_NE(users, nullptr);
            SF::SpecialFunctionsAbs* functions = runner.GetSpecialFunctions();
            ASSERT_NE(functions, nullptr);
            std::string password = "alice-pw1";
            users->Login("alice", password, [&login](bool answer) { login = answer; });
            TestSupport::WaitFor([&] {
                GuiCallQueue::Instance().RunAll();
                return login.has_value();
            });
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
            CGUICommandHandler::GetInstance().Process();
            // The list's first row is alice, the logged-in user; the row below is bob.
            functions->Execute(kNextRow, {}, {}, nullptr, SF::ModeScript, 1);
            functions->Execute(kLockSelected, {}, {}, nullptr, SF::ModeScript, 1);
            lockedAfterLock = lockedUsers();
            functions->Execute(kUnlockSelected, {}, {}, nullptr, SF::ModeScript, 1);
            lockedAfterUnlock = lockedUsers();
        });
        EXPECT_EQ(application.Run(), 0);
        EXPECT_TRUE(application.acted);
    }
    EXPECT_EQ(login, true);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(lockedAfterLock, std::vector<std::string>{"bob"});
    EXPECT_TRUE(lockedAfterUnlock.empty()) << ::testing::PrintToString(lockedAfterUnlock);
}

} // namespace LockUserDialogStartup
