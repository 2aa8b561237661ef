// The buttons of the user-management pop-ups as the runtime's own start-up wires them: the login
// pop-up's name button shows the entered name hidden or not as the project's keyboards say, and
// the list buttons in a pop-up that is none of the user pop-ups list every user and every group
// whoever is logged in, and the group marked in the group list is found by its name.

#include "controls/lists/SelectionListCommand.h"
#include "gui/ScreenCommands.h"
#include "gui/SpecialFunctionsAbs.h"
#include "objects/actions/ClickableObjectBase.h"
#include "objects/core/ScreenObjectBases.h"
#include "objects/text/TextHolder.h"
#include "platform/kit/CGUICommand.h"
#include "platform/kit/CGUICompositeObject.h"
#include "project/ProjectRoot.h"
#include "screens/ScreenManager.h"
#include "tests/app/ActingRuntime.h"
#include "tests/app/TopDialogList.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ProjectTableSections.h"
#include "tools/projectwriter/ScreenRecords.h"
#include "tools/projectwriter/UserDataFileWriter.h"
#include "users/UserManagement.h"
#include "utility/GuiCallQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>

// A named namespace: the suite's files are compiled together.
namespace UserPopupButtonsStartup {

using namespace ProjectWriter;

constexpr std::uint16_t kLoginAs = 0x0507;
constexpr std::uint16_t kLoginDialog = 65112;
// A keyboard-kind pop-up that is none of the user pop-ups.
constexpr std::uint16_t kOtherPopup = 65001;
constexpr std::uint16_t kNameButton = 1176;
constexpr std::uint16_t kUserListButton = 1200;
constexpr std::uint16_t kGroupListButton = 1177;
// The pop-up the group list opens in, with its list area; the keys that step and mark its row.
constexpr std::uint16_t kGroupChoiceDialog = 65123;
constexpr std::uint16_t kListArea = 1172;
constexpr std::uint16_t kNextRow = 0x0491;
constexpr std::uint16_t kMarkGroup = 0x04B5;
constexpr std::uint8_t kKeyboardKind = 6;
constexpr std::uint8_t kTouchClick = 1;
const std::string kText0 = "popup-text-zero";
const std::string kText1 = "popup-text-one1";

// Keyboard 0 shows its value, 1 hides it (option 3), 2 hides it behind the fixed mask (options 3
// and 4).
void AddKeyboards(ProjectFolder& project)
{
    auto keyboards = std::make_shared<KeyboardSection>();
    auto options = std::make_shared<KeyboardOptionSection>();
    const std::uint8_t bits[] = {0x00, 0x08, 0x18};
    for (std::uint16_t i = 0; i < std::size(bits); ++i) {
        keyboards->AddKeyboard(65000, i);
        options->AddOptions(bits[i], 0);
    }
    project.File().SetSection(Slot::KeyboardIndexRecords, keyboards);
    project.File().SetSection(Slot::KeyboardOptionRecords, options);
}

// "Operators" without any right, "Admins"; alice and carol operators, bob an admin.
void AddUsers(ProjectFolder& project, std::uint16_t userNameKeyboard, std::uint16_t changePasswordKeyboard)
{
    UserSettingsSection::Settings settings;
    settings.minimumPasswordLength = 4;
    settings.userNameKeyboard = userNameKeyboard;
    settings.changePasswordKeyboard = changePasswordKeyboard;
    project.File().SetSection(Slot::UserSettings, std::make_shared<UserSettingsSection>(settings));
    auto groups = std::make_shared<UserGroupSection>();
    const std::pair<std::uint32_t, const char*> names[] = {{0xFFFF0401, "Operators"}, {0xFFFF0402, "Admins"}};
    for (std::uint16_t number = 0; number < std::size(names); ++number) {
        UserGroupSection::Group group;
        group.number = number;
        group.id = static_cast<std::uint16_t>(number + 1);
        group.nameId = names[number].first;
        group.rightMask = static_cast<std::uint8_t>(number == 0 ? 0 : 0xFF);
        group.administers = {number != 0, number != 0};
        groups->Add(group);
        project.TagNames().Set(names[number].first, names[number].second);
    }
    project.File().SetSection(Slot::GroupRights, groups);
    auto permissions = std::make_shared<PermissionSection>();
    for (const std::uint16_t id : {kLoginAs, kNextRow, kMarkGroup, kListArea}) {
        permissions->Add(id, 7);
    }
    project.File().SetSection(Slot::PairRecords, permissions);
    project.VrnIni().Set("Users", "VerifierText0", kText0);
    project.VrnIni().Set("Users", "VerifierText1", kText1);
}

std::string UserDataFile()
{
    UserDataFileSpec dataFile;
    dataFile.fixedTexts[0] = kText0;
    dataFile.fixedTexts[1] = kText1;
    dataFile.users.push_back({"alice", 0, "alice-pw1", 1});
    dataFile.users.push_back({"bob", 1, "bob-pw1", 1});
    dataFile.users.push_back({"carol", 0, "carol-pw1", 1});
    return MakeUserDataFile(dataFile);
}

// A keyboard-kind pop-up with one button of each kind, side by side.
ScreenFile Popup(const char* name, std::initializer_list<std::uint16_t> kinds)
{
    ScreenFile screen;
    screen.Settings().kind = kKeyboardKind;
    screen.Settings().rect = {0, 0, 400, 100};
    screen.SetName(name);
    std::int16_t left = 0;
    for (const std::uint16_t kind : kinds) {
        ScreenRecords::ButtonRecord button;
        button.functionId = kind;
        ItemPage page;
        page.text.fontSize = 14;
        ObjectRecord record = ScreenRecords::Button({left, 10, static_cast<std::int16_t>(left + 120), 60}, button, 0, {page});
        record.Header().objectFlags = kTouchClick;
        screen.Add(std::move(record));
        left = static_cast<std::int16_t>(left + 130);
    }
    return screen;
}

void WriteProject(const std::filesystem::path& folder, std::uint16_t userNameKeyboard, std::uint16_t changePasswordKeyboard)
{
    ProjectFolder project("Popups");
    AddKeyboards(project);
    AddUsers(project, userNameKeyboard, changePasswordKeyboard);
    project.AddSystemScreen(kLoginDialog, "Login.scr", Popup("Login", {kNameButton}));
    project.AddSystemScreen(kOtherPopup, "Other.scr", Popup("Other", {kUserListButton, kGroupListButton}));
    project.AddSystemScreen(kGroupChoiceDialog, "Groups.scr", Popup("Groups", {kListArea}));
    project.Write(folder);
    std::filesystem::create_directories(folder / "data");
    std::ofstream(folder / "data" / "Popups.pwm", std::ios::binary) << UserDataFile();
}

// The pop-up's button of the position given, left to right.
ClickableObjectBase* ButtonOf(RunnerGUIImpl& runner, std::size_t position)
{
    auto* manager = dynamic_cast<ScreenManager*>(&runner.GetScreenManager());
    auto* popup = manager != nullptr ? dynamic_cast<CGUICompositeObject*>(manager->GetTopPopup()) : nullptr;
    if (popup == nullptr) {
        return nullptr;
    }
    std::vector<ClickableObjectBase*> buttons;
    for (CGUIObject* child : popup->GetChildren()) {
        if (auto* button = dynamic_cast<ClickableObjectBase*>(child)) {
            buttons.push_back(button);
        }
    }
    return position < buttons.size() ? buttons[position] : nullptr;
}

std::string ShownText(ClickableObjectBase& button)
{
    auto* text = dynamic_cast<TextHolder*>(button.Common().LastItemOfPage(0));
    return text != nullptr ? text->GetText() : std::string("(no text)");
}

void RunGui()
{
    for (int i = 0; i < 4; ++i) {
        CGUICommandHandler::GetInstance().Process();
        GuiCallQueue::Instance().RunAll();
    }
}

class UserPopupButtonsStartupTest : public TestSupport::ActingRuntimeTest {};

TEST_F(UserPopupButtonsStartupTest, TheLoginPopupsNameFollowsTheProjectsKeyboardOptions)
{
    struct Case {
        std::uint16_t userNameKeyboard;
        std::uint16_t changePasswordKeyboard;
        const char* shown;
    };
    for (const Case c : {Case{0, 0, "alice"}, Case{1, 0, "*****"}, Case{1, 2, "****"}}) {
        SCOPED_TRACE(c.shown);
        const auto folder = dir / ("p" + std::to_string(c.userNameKeyboard) + std::to_string(c.changePasswordKeyboard));
        WriteProject(folder, c.userNameKeyboard, c.changePasswordKeyboard);
        std::string shown;
        int opened = -1;
        TestSupport::ActingRuntime runtime({"/opt/vrn", "-project", folder.string()}, [&](RunnerGUIImpl& runner) {
            SF::SpecialFunctionsAbs* functions = runner.GetSpecialFunctions();
            ASSERT_NE(functions, nullptr);
            opened = functions->Execute(kLoginAs, SF::Argument::FromText(0, "alice"), {}, nullptr, SF::ModeScript, 0);
            RunGui();
            ClickableObjectBase* name = ButtonOf(runner, 0);
            ASSERT_NE(name, nullptr) << "the login pop-up is open";
            shown = ShownText(*name);
        });
        EXPECT_EQ(runtime.Run(), 0);
        EXPECT_TRUE(runtime.acted);
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(shown, c.shown);
    }
}

// Takes the lists the buttons open, and lets the screen manager open them as before.
class ListRecorder final : public SelectionListScreensAbs {
public:
    ListRecorder() : m_previous(SelectionListScreensSlot::Install(this)) {}
    ~ListRecorder() override { SelectionListScreensSlot::Remove(this, m_previous); }
    ListRecorder(const ListRecorder&) = delete;
    ListRecorder& operator=(const ListRecorder&) = delete;

    void OpenSelectionList(SelectionListRequest request) override
    {
        std::vector<std::string> items;
        for (int i = 0; request.source != nullptr && i < request.source->ItemCount(); ++i) {
            items.push_back(request.source->ItemText(i, 1));
        }
        std::sort(items.begin(), items.end());
        lists.emplace_back(request.listKind, std::move(items));
        if (m_previous != nullptr) {
            m_previous->OpenSelectionList(std::move(request));
        }
    }

    std::vector<std::pair<std::uint8_t, std::vector<std::string>>> lists;

private:
    SelectionListScreensAbs* m_previous;
};

// Logs alice in (without any right) and opens the pop-up that is none of the user pop-ups; the
// login's result.
std::optional<bool> LogInAndOpenOtherPopup(Users::UserManagement& users)
{
    std::optional<bool> login;
    std::string password = "alice-pw1";
    users.Login("alice", password, [&login](bool answer) { login = answer; });
    TestSupport::WaitFor([&] {
        GuiCallQueue::Instance().RunAll();
        return login.has_value();
    });
    KeyboardCommandRequest request;
    request.number = kOtherPopup;
    OpenKeyboardCommand::Post(request);
    RunGui();
    return login;
}

TEST_F(UserPopupButtonsStartupTest, ListButtonsInAnotherPopupListEveryUserAndEveryGroup)
{
    WriteProject(dir / "p", 0, 0);
    std::optional<bool> login;
    std::vector<std::pair<std::uint8_t, std::vector<std::string>>> lists;
    TestSupport::ActingRuntime runtime({"/opt/vrn", "-project", (dir / "p").string()}, [&](RunnerGUIImpl& runner) {
        auto* users = dynamic_cast<Users::UserManagement*>(runner.GetProject().GetUserManagement());
        ASSERT_NE(users, nullptr);
        // Logged in without any right: the buttons ask none here.
        login = LogInAndOpenOtherPopup(*users);
        ClickableObjectBase* userList = ButtonOf(runner, 0);
        ClickableObjectBase* groupList = ButtonOf(runner, 1);
        ASSERT_NE(userList, nullptr) << "the pop-up is open";
        ASSERT_NE(groupList, nullptr);
        ListRecorder recorder;
        for (ClickableObjectBase* button : {userList, groupList}) {
            ASSERT_NE(button->GetReleaseAction(), nullptr);
            button->GetReleaseAction()->Execute(0, 0);
            RunGui();
        }
        lists = recorder.lists;
    });
    EXPECT_EQ(runtime.Run(), 0);
    EXPECT_TRUE(runtime.acted);
    EXPECT_EQ(login, true);
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].first, ListKind::kUsers);
    EXPECT_EQ(lists[0].second, (std::vector<std::string>{"alice", "bob", "carol"}));
    EXPECT_EQ(lists[1].first, ListKind::kAssignableGroups);
    EXPECT_EQ(lists[1].second, (std::vector<std::string>{"Admins", "Operators"}));
}

// The group list shows a mark beside each name; marking its second row makes that group the
// marked one, which the group key shows and which is found by its name, and the list's mark
// moves to that row.
TEST_F(UserPopupButtonsStartupTest, TheGroupMarkedInTheGroupListIsFoundByItsName)
{
    WriteProject(dir / "p", 0, 0);
    std::optional<bool> login;
    int listShown = 0;
    std::string marked = "(none)";
    bool found = false;
    std::vector<std::string> rowsBefore, rowsAfter;
    TestSupport::ActingRuntime runtime({"/opt/vrn", "-project", (dir / "p").string()}, [&](RunnerGUIImpl& runner) {
        auto* users = dynamic_cast<Users::UserManagement*>(runner.GetProject().GetUserManagement());
        ASSERT_NE(users, nullptr);
        login = LogInAndOpenOtherPopup(*users);
        ClickableObjectBase* groupList = ButtonOf(runner, 1);
        ASSERT_NE(groupList, nullptr) << "the pop-up is open";
        ASSERT_NE(groupList->GetReleaseAction(), nullptr);
        groupList->GetReleaseAction()->Execute(0, 0);
        RunGui();
        auto* manager = dynamic_cast<ScreenManager*>(&runner.GetScreenManager());
        ASSERT_NE(manager, nullptr);
        listShown = manager->GetTopPopup() != nullptr && ButtonOf(runner, 1) != groupList ? 1 : 0;
        SF::SpecialFunctionsAbs* functions = runner.GetSpecialFunctions();
        rowsBefore = TestSupport::TopDialogListRows(runner);
        functions->Execute(kNextRow, {}, {}, nullptr, SF::ModeScript, 1);
        functions->Execute(kMarkGroup, {}, {}, nullptr, SF::ModeScript, 1);
        RunGui();
        rowsAfter = TestSupport::TopDialogListRows(runner);
        marked = ShownText(*groupList);
        found = users->Groups().FindGroup(marked) != nullptr;
    });
    EXPECT_EQ(runtime.Run(), 0);
    EXPECT_TRUE(runtime.acted);
    EXPECT_EQ(login, true);
    EXPECT_EQ(listShown, 1) << "the group list's pop-up is on top";
    EXPECT_TRUE(marked == "Admins" || marked == "Operators") << marked;
    EXPECT_TRUE(found) << marked;
    // Opened from a pop-up that is no user pop-up, the list starts with no group marked.
    EXPECT_EQ(rowsBefore, (std::vector<std::string>{"|Admins", "|Operators"}));
    const std::vector<std::string> expected =
        marked == "Admins" ? std::vector<std::string>{"*|Admins", "|Operators"}
                           : std::vector<std::string>{"|Admins", "*|Operators"};
    EXPECT_EQ(rowsAfter, expected) << "the mark moves to the marked group's row";
}

} // namespace UserPopupButtonsStartup
