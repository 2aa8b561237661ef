// The user-management pop-ups: the lists they offer, the user-list commands' checks, what their
// closing applies, and the scripts' user commands.

#include "tests/users/UserFixture.h"
#include "users/UserButtonAction.h"
#include "users/UserCommands.h"
#include "users/UserDialogHost.h"
#include "users/UserListCommand.h"
#include "users/UserListSources.h"

#include <map>
#include <optional>

namespace UsersTest {
namespace {

// Reads one column from the first row to the last, as the source holds it at the moment of the
// call, so two calls around a Refresh can differ. In the lists used here column 1, the default,
// holds the names and column 0 the mark, "*" or empty.
std::vector<std::string> Items(const ListItemSource& source, int column = 1)
{
    std::vector<std::string> items;
    for (int i = 0; i < source.ItemCount(); ++i) {
        items.push_back(source.ItemText(i, column));
    }
    return items;
}

// The host's services only record what they are asked to open. A test therefore reads from
// `opened` and `lists` which pop-up would come up, and on which value, without any screen being
// there.
class DialogsFixture : public UsersFixture {
protected:
    // The host takes a reference to the user management, so Start has to run first. Whatever
    // shapes the project, such as spec.users or a group setting, must be set before this call.
    void StartDialogs()
    {
        Start();
        Users::UserDialogServices services;
        services.openKeyboard = [this](const KeyboardCommandRequest& request) { opened.push_back(request); };
        services.openList = [this](SelectionListRequest request) { lists.push_back(std::move(request)); };
        // `top` is read anew at every call, so a test can put another pop-up on top after the host
        // is built.
        services.topDialog = [this] { return Users::TopDialog{top, false}; };
        // Two of the key texts carry the placeholder %1, so a test can see the name put into the
        // text; the others come back as their id. Key -3 with the name "x" becomes "Log in as x,
        // please", while key -2 stays "key -2".
        host = std::make_unique<Users::UserDialogHost>(*users, services, [](int32_t id) {
            if (id == -7 || id == -3) {
                return std::string(id == -7 ? "Password of %1" : "Log in as %1, please");
            }
            return "key " + std::to_string(id);
        });
    }
    void Enter(DisplayableValue& value, const std::string& text) { Users::UserDialogValues::SetText(value, text); }
    Users::UserDialogValues& Values() { return host->Values(); }
    Users::UserDialogResults& Results() { return host->Results(); }

    std::vector<KeyboardCommandRequest> opened;
    std::vector<SelectionListRequest> lists;
    uint16_t top = 0xFFFF;
    std::unique_ptr<Users::UserDialogHost> host;
};

TEST_F(DialogsFixture, ListsFollowTheSortOrderTheRightsAndTheLocks)
{
    // Replaces the fixture's default users and has to come before Start, which writes the data
    // file from spec. "Berry" has a capital on purpose: compared by bytes it would come before
    // "apple", so its place in the middle shows that the sorting ignores case.
    spec.users = {{"admin", 0, "admin-secret", 1}, {"apple", 1, "apple-pw", 1}, {"Berry", 1, "berry-pw", 1},
                  {"cherry", 1, "cherry-pw", 1}};
    Start();
    // Group 1 is Operators, so "admin" of group 0 must be missing. Order 0 gives the names
    // descending, order 1 ascending.
    const auto operatorsOnly = [&](uint8_t order) { return Items(Users::GroupMemberListSource(*users, 1, order)); };
    EXPECT_EQ(operatorsOnly(0), (std::vector<std::string>{"cherry", "Berry", "apple"}));
    EXPECT_EQ(operatorsOnly(1), (std::vector<std::string>{"apple", "Berry", "cherry"}));

    // Nobody logged in: only the list without rights shows anybody.
    EXPECT_EQ(Users::UserListSource(*users, 0, false, 1).ItemCount(), 4);
    // The second argument is the right that is asked for: 0 above asks for none and lists all four
    // users, 16 finds nobody to hold it and leaves the list empty.
    EXPECT_EQ(Users::UserListSource(*users, 16, false, 1).ItemCount(), 0);
    EXPECT_EQ(Users::LockUserListSource(*users, 1).ItemCount(), 0);
    EXPECT_EQ(Users::AssignableGroupListSource(*users, 8, {}, 1).ItemCount(), 0);

    // The lists below need somebody with rights: "admin" holds every right of the fixture's mask
    // and administers both groups.
    ASSERT_TRUE(Login("admin", "admin-secret"));
    ASSERT_TRUE(users->LockUser("Berry", false));
    // Comparing the mark with the name of the same row, in both orders, shows that the marks move
    // along with the names when the sorting is turned round.
    for (uint8_t order : {uint8_t{0}, uint8_t{1}}) {
        Users::LockUserListSource locks(*users, order);
        for (int i = 0; i < locks.ItemCount(); ++i) {
            EXPECT_EQ(locks.ItemText(i, 0), locks.ItemText(i, 1) == "Berry" ? "*" : "") << locks.ItemText(i, 1);
        }
        // The rows just before the first and just after the last answer with an empty text instead
        // of reaching outside the list.
        EXPECT_EQ(locks.ItemText(-1, 1), "");
        EXPECT_EQ(locks.ItemText(locks.ItemCount(), 1), "");
    }
    // With the third argument true only "Berry" is left, the one user who is locked at this point.
    EXPECT_EQ(Items(Users::UserListSource(*users, 4, true, 1)), std::vector<std::string>{"Berry"});
    std::string marked = "Operators";
    // The source gets a function that returns the marked group, not the text itself, so it can ask
    // again on a refresh. Here it marks "Operators", the second row in ascending order, hence {"",
    // "*"}.
    Users::AssignableGroupListSource groupList(*users, 8, [&marked] { return marked; }, 1);
    EXPECT_EQ(Items(groupList), (std::vector<std::string>{"Admins", "Operators"}));
    EXPECT_EQ(Items(groupList, 0), (std::vector<std::string>{"", "*"}));

    // A refresh reads the marks again; the names stay.
    Users::LockUserListSource locks(*users, 1);
    // Both sources were built before these three changes. `locks` still knows "Berry" as locked
    // and "apple" as free, and must keep showing that until Refresh is called.
    ASSERT_TRUE(users->UnlockUser("Berry", false));
    ASSERT_TRUE(users->LockUser("apple", false));
    marked = "Admins";
    // Returns names instead of row numbers, so a check fails both when a mark is wrong and when
    // the names have moved.
    const auto starred = [](const ListItemSource& source) {
        std::vector<std::string> names;
        for (int i = 0; i < source.ItemCount(); ++i) {
            if (source.ItemText(i, 0) == "*") {
                names.push_back(source.ItemText(i, 1));
            }
        }
        return names;
    };
    EXPECT_EQ(starred(locks), std::vector<std::string>{"Berry"}) << "until refreshed";
    locks.Refresh();
    groupList.Refresh();
    EXPECT_EQ(starred(locks), std::vector<std::string>{"apple"});
    EXPECT_EQ(starred(groupList), std::vector<std::string>{"Admins"});
}

// Each row runs one command as one user, or as nobody, and checks both the message and the pop-up.
// A refused command must give its message and open nothing; an accepted one must open exactly one
// pop-up and say nothing.
TEST_F(DialogsFixture, UserListCommandsCheckTheLoginAndTheRight)
{
    StartDialogs();
    struct Case {
        uint16_t function;
        const char* user; // nullptr: nobody logged in
        std::string message;
        uint16_t dialog;  // 0: nothing opens
    };
    const std::string noUser = "No active user present. Please login to perform action";
    // The rows for nobody and for "x" show that the missing login is reported before the missing
    // right: 1285 gives the login text without a user and the permission text for "x". 1280 and
    // 1312 open without a login, 1282 needs a login but no right, and 1299 ends with neither a
    // message nor a pop-up.
    const std::vector<Case> cases = {
        {1280, nullptr, "", 65104},
        {1312, nullptr, "", 33},
        {1282, nullptr, noUser, 0},
        {1285, nullptr, noUser, 0},
        {1334, nullptr, noUser, 0},
        {1285, "x", "No permission to create users on this device", 0},
        {1286, "x", "No permission to delete users on this device", 0},
        {1283, "x", "No permission to change passwords", 0},
        {1284, "x", "No permission to change group affiliations", 0},
        {1288, "x", "No permission to lock/unlock users", 0},
        {1282, "x", "", 65107},
        {1285, "admin", "", 65110},
        {1286, "admin", "", 65111},
        {1283, "admin", "", 65108},
        {1284, "admin", "", 65125},
        {1288, "admin", "", 65113},
        {1320, "admin", "", 33},
        {1334, "admin", "", 65128},
        {1299, "admin", "", 0},
    };
    const std::map<std::string, std::string> passwords = {{"x", "x-secret"}, {"admin", "admin-secret"}};
    for (const Case& c : cases) {
        // Every row starts logged out, so the user of the row before cannot lend it a login or
        // rights.
        users->Logout(true, false);
        if (c.user != nullptr) {
            ASSERT_TRUE(Login(c.user, passwords.at(c.user)));
        }
        // Clears the messages after the logout and the login, so that LastText holds only what the
        // command itself says and is empty if it says nothing.
        Forget();
        opened.clear();
        // 1334 lies above 1312 but takes the short form: no pop-up is passed to it and it opens
        // 65128. 1312 and 1320 open the 33 they are given.
        if (c.function >= 1312 && c.function != 1334) { // the project variants name their pop-up
            host->RunCommand(c.function, 33, nullptr);
        } else {
            host->RunCommand(c.function, nullptr);
        }
        EXPECT_EQ(LastText(), c.message) << c.function << " " << (c.user ? c.user : "-");
        if (c.dialog == 0) {
            EXPECT_TRUE(opened.empty()) << c.function;
            // Leaves before the checks below, which read opened[0] and need an entry there.
            continue;
        }
        ASSERT_EQ(opened.size(), 1u) << c.function;
        EXPECT_EQ(opened[0].number, c.dialog) << c.function;
        EXPECT_NE(opened[0].value, nullptr);
        // Without a calling button only 1320 takes the keyboard table's options.
        EXPECT_EQ(opened[0].useTable, c.function == 1320) << c.function;
    }
}

// The steps build on one another: the values entered for one attempt stay in the host's values for
// the next, and the user created in the middle is later moved to another group and deleted.
TEST_F(DialogsFixture, ClosingThePopupsAppliesTheirEntries)
{
    StartDialogs();
    ASSERT_TRUE(Login("admin", "admin-secret"));
    Forget();
    Enter(Values().UserName(), "newbie");
    Enter(Values().PasswordEntry(), "newbie-pw");
    Enter(Values().PasswordConfirmation(), "newbie-pw");
    // Two answers are checked here. The return value true means that the result will come through
    // `done`; the outcome, false in this case, is what Await hands back.
    EXPECT_FALSE(Await([&](UserManagementAbs::Done done) { EXPECT_TRUE(Results().ApplyNewUserDialog(done)); }));
    EXPECT_EQ(LastText(), "No group selected");
    EXPECT_EQ(users->FindUser("newbie"), nullptr);

    Enter(Values().MarkedGroup(), "Operators");
    Enter(Values().PasswordEntry(), "newbie-pw");
    // Differs from the entry only in upper and lower case, which must count as not matching.
    Enter(Values().PasswordConfirmation(), "NEWBIE-PW");
    EXPECT_FALSE(Await([&](UserManagementAbs::Done done) { EXPECT_TRUE(Results().ApplyNewUserDialog(done)); }));
    EXPECT_EQ(LastText(), "Cannot confirm new password: not matching");

    // Only the confirmation is entered again. The creation succeeds with it, so the refused
    // attempt before must have left the password entry as it was.
    Enter(Values().PasswordConfirmation(), "newbie-pw");
    EXPECT_TRUE(Await([&](UserManagementAbs::Done done) { EXPECT_TRUE(Results().ApplyNewUserDialog(done)); }));
    EXPECT_EQ(LastText(), "Successfully created user 'newbie'");
    EXPECT_TRUE(Users::UserDialogValues::Text(Values().PasswordEntry()).empty()) << "the entry is wiped";

    // "nobody" is not a user of the project. The messages are cleared first, because the check is
    // that this failure stays silent.
    Forget();
    Enter(Values().UserName(), "nobody");
    EXPECT_FALSE(Results().ApplyChangeGroupDialog());
    EXPECT_TRUE(messages->texts.empty());

    Enter(Values().UserName(), "newbie");
    // The same dialog values now serve another pop-up: UserName names the user and MarkedGroup the
    // new group. "Admins" has the number 0, which is what the user record must hold afterwards.
    Enter(Values().MarkedGroup(), "Admins");
    EXPECT_TRUE(Results().ApplyChangeGroupDialog());
    EXPECT_EQ(users->FindUser("newbie")->group, 0);
    EXPECT_TRUE(Results().DeleteSelectedUser());
    EXPECT_EQ(users->FindUser("newbie"), nullptr);

    // The call does two things: it stores the name in UserName and returns the value to be shown,
    // here the text of key -7 with "x" in place of %1.
    const DisplayableValue* selection = Results().SetSelectedUserFromList("x", false);
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(Users::UserDialogValues::Text(const_cast<DisplayableValue&>(*selection)), "Password of x");
    EXPECT_EQ(Users::UserDialogValues::Text(Values().UserName()), "x");
}

TEST_F(DialogsFixture, AForcedChangeOnlyChangesTheUserWhoJustLoggedIn)
{
    // The Operators must change their first password.
    Set(groups.groups[1], UserGroupRecords::ForcedChange, 1);
    StartDialogs();
    Enter(Values().UserName(), "x");
    Enter(Values().Password(), "x-secret");
    // The login takes its name and password from the dialog values. Afterwards ForcedUser holds
    // "x", and the change further down depends on that name and not on the name field.
    ASSERT_TRUE(Await([&](UserManagementAbs::Done done) { EXPECT_TRUE(Results().LoginWithEnteredValues(done)); }));
    ASSERT_EQ(Results().ForcedUser(), std::optional<std::string>("x"));
    EXPECT_TRUE(Users::UserDialogValues::Text(Values().Password()).empty()) << "the login wipes the password";
    // The change-password command after the login carries the script of the login's close.
    Users::UserListCommand(host->Services(), 1340, 0, nullptr, 12).Execute();
    // The command has opened its pop-up, but script 12 is only kept for later; it runs once the
    // password has been changed.
    ASSERT_EQ(opened.size(), 1u);

    // The name field points elsewhere: the change still goes to "x" only.
    Enter(Values().UserName(), "admin");
    // The name field says "admin" while the forced user is "x". If the change followed the field,
    // the administrator would get the new password.
    Enter(Values().PasswordEntry(), "fresh-pw");
    Enter(Values().PasswordConfirmation(), "fresh-pw");
    EXPECT_TRUE(Await([&](UserManagementAbs::Done done) { EXPECT_TRUE(Results().ApplyChangePasswordDialogForced(done)); }));
    EXPECT_EQ(scripts, std::vector<uint16_t>{12});
    // Both logins are needed as proof: "x" gets in with the new password, and "admin" still with
    // the old one.
    users->Logout(true, false);
    EXPECT_TRUE(Login("x", "fresh-pw"));
    users->Logout(true, false);
    EXPECT_TRUE(Login("admin", "admin-secret"));

    // Without a pending forced change nothing is changed without rights, and the script the
    // command carried is dropped.
    users->SetScriptAfterPasswordChange(13);
    // The forced change was used up by the successful one above, so these matching entries must
    // not change anything.
    Enter(Values().PasswordEntry(), "other-pw");
    Enter(Values().PasswordConfirmation(), "other-pw");
    EXPECT_FALSE(Await([&](UserManagementAbs::Done done) { EXPECT_TRUE(Results().ApplyChangePasswordDialogForced(done)); }));
    // 0xFFFF stands for no script: 13 was dropped by the failed change and cannot run after some
    // later one. `scripts` still holds the single 12 from before.
    EXPECT_EQ(users->TakeScriptAfterPasswordChange(), 0xFFFF);
    EXPECT_EQ(scripts, std::vector<uint16_t>{12});
}

TEST_F(DialogsFixture, PopupButtonsListWhatTheTopPopupAllows)
{
    // Two ordinary users are needed, so that one can be locked and the other not; the list of
    // locked users then has somebody to leave out.
    spec.users = {{"admin", 0, "admin-secret", 1}, {"x", 1, "x-secret", 1}, {"y", 1, "y-secret", 1}};
    StartDialogs();
    ASSERT_TRUE(Login("admin", "admin-secret"));
    ASSERT_TRUE(users->LockUser("y", false));
    top = 65113;
    // The same button lists different users depending on the pop-up on top. With 65113 it offers
    // only "y", the locked user, and the choice goes into the UserName value that the pop-up
    // itself works with, which is why addresses are compared.
    Users::UserButtonAction(host->Services(), 1200, 65126, nullptr).OnClick();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(Items(*lists[0].source), std::vector<std::string>{"y"});
    EXPECT_EQ(lists[0].listKind, ListKind::kUsers);
    EXPECT_EQ(lists[0].target, &Values().UserName());

    top = 65125;
    Enter(Values().UserName(), "x");
    // The click itself looks up the group of the user in the name field: "x" belongs to
    // "Operators", so MarkedGroup takes that name and the second row gets the mark.
    Users::UserButtonAction(host->Services(), 1202, 700, nullptr).OnClick();
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_TRUE(lists[1].explicitOptions);
    EXPECT_EQ(lists[1].dialogId, 700);
    EXPECT_EQ(Users::UserDialogValues::Text(Values().MarkedGroup()), "Operators");
    EXPECT_EQ(Items(*lists[1].source, 0), (std::vector<std::string>{"", "*"}));

    // A pop-up that is none of the user pop-ups asks no right: every user and every group.
    top = 65001;
    // "y" is still locked and "x" is not, yet both appear here, so the lock no longer narrows the
    // list once another pop-up is on top.
    Users::UserButtonAction(host->Services(), 1200, 65126, nullptr).OnClick();
    Users::UserButtonAction(host->Services(), 1177, 65123, nullptr).OnClick();
    ASSERT_EQ(lists.size(), 4u);
    EXPECT_EQ(Items(*lists[2].source), (std::vector<std::string>{"admin", "x", "y"}));
    EXPECT_EQ(lists[2].listKind, ListKind::kUsers);
    EXPECT_EQ(Items(*lists[3].source), (std::vector<std::string>{"Admins", "Operators"}));
    EXPECT_EQ(lists[3].listKind, ListKind::kAssignableGroups);

    // A password is typed, not chosen: this button asks for a keyboard and adds no list. The value
    // it passes must be the password entry itself, marked as a password, so that the input stays
    // hidden.
    Users::UserButtonAction(host->Services(), 1179, 65001, nullptr).OnClick();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].value, &Values().PasswordEntry());
    EXPECT_TRUE(opened[0].value->IsPassword());
}

// A script gets no answer from these commands, so the test judges them by the last message and by
// which password logs the user in afterwards.
TEST_F(DialogsFixture, ScriptsChangeTheOwnPasswordOnlyWithTheOldOne)
{
    StartDialogs();
    Users::UserCommands commands(*host);
    commands.Login("x", "x-secret");
    // The password is checked by a worker, so the login is not finished when the command returns.
    // Every check after such a command needs a Settle first.
    Settle();
    ASSERT_TRUE(commands.HasActiveUser());
    commands.ChangeOwnPassword("wrong-one", "script-pw");
    Settle();
    EXPECT_EQ(LastText(), "Authentication failed: Username and/or password wrong");
    commands.ChangeOwnPassword("x-secret", "script-pw");
    Settle();
    // Logging out and in again is what shows that the second change reached the stored password.
    // It also leaves "x" as the active user for the attempt on "admin" below.
    users->Logout(true, false);
    EXPECT_TRUE(Login("x", "script-pw"));
    // "x" has no right over anybody: another user's password stays.
    commands.ChangeUserPassword("admin", "taken-over");
    Settle();
    users->Logout(true, false);
    EXPECT_TRUE(Login("admin", "admin-secret"));
    EXPECT_FALSE(commands.GroupExists("Nobody"));
    EXPECT_TRUE(commands.GroupExists("Admins"));
}

TEST_F(DialogsFixture, TheSelectedUserAndGroupCaptionsTakeTheirKeyTexts)
{
    StartDialogs();
    Users::UserDialogResults& results = host->Results();
    struct Case {
        std::string name;
        std::string caption;
        std::string userName;
    };
    // A marker to tell the two cases apart: an empty name must leave UserName at "before", while
    // "x" must overwrite it.
    Enter(Values().UserName(), "before");
    for (const Case& c : {Case{"", "key -2", "before"}, Case{"x", "Log in as x, please", "x"}}) {
        DisplayableValue& caption = results.SetSelectedUser(c.name);
        // The returned reference has to be the SelectedUser value itself, not another value with
        // the same text, since pop-ups are opened on that object.
        EXPECT_EQ(&caption, &Values().SelectedUser());
        EXPECT_EQ(Users::UserDialogValues::Text(caption), c.caption) << c.name;
        EXPECT_EQ(Users::UserDialogValues::Text(Values().UserName()), c.userName) << c.name;
    }
    // This key text has no %1, so the group name is added after a space: "key -4" and "Admins"
    // give "key -4 Admins". An empty name leaves the key text alone.
    EXPECT_EQ(Users::UserDialogValues::Text(results.SetSelectedGroupText("")), "key -4");
    EXPECT_EQ(Users::UserDialogValues::Text(results.SetSelectedGroupText("Admins")), "key -4 Admins");

    // The login and the group choice open on their captions.
    host->RunCommand(1280, nullptr);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].value, &Values().SelectedUser());
    EXPECT_EQ(Users::UserDialogValues::Text(Values().SelectedUser()), "key -2");
    EXPECT_EQ(Users::UserDialogValues::Text(Values().UserName()), "");
    // Unlike the login, 1334 is refused while nobody is logged in.
    ASSERT_TRUE(Login("admin", "admin-secret"));
    host->RunCommand(1334, nullptr);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1].value, &Values().SelectedGroup());
    EXPECT_EQ(Users::UserDialogValues::Text(Values().SelectedGroup()), "key -4");
}

// Works on a UserDialogValues of its own, so it needs neither the user files nor a host.
TEST(UserDialogValuesTest, ThePasswordsAndTheNameTakeTheProjectsKeyboardOptions)
{
    // Keyboard 2 has both bits, keyboard 1 neither.
    const auto option = [](std::uint16_t keyboard, unsigned) { return keyboard == 2; };
    struct Case {
        std::uint16_t changePasswordKeyboard;
        std::uint16_t userNameKeyboard;
        const char* password;
        const char* name;
    };
    // The password keyboard decides the form of the mask: with 2 it is always four characters,
    // with 1 it is as long as the text, five for "abcde". The name keyboard decides whether the
    // name is hidden at all. The last case mixes them: the name is hidden because of its keyboard
    // 2, but with five characters because the password keyboard is 1.
    for (const Case c : {Case{2, 2, "****", "****"}, Case{1, 1, "*****", "abcde"}, Case{1, 2, "*****", "*****"}}) {
        Users::UserDialogValues values;
        UserSettingsRecord settings;
        settings.changePasswordKeyboard = c.changePasswordKeyboard;
        settings.userNameKeyboard = c.userNameKeyboard;
        values.ApplyKeyboardOptions(option, settings);
        Users::UserDialogValues::SetText(values.Password(), "abcde");
        Users::UserDialogValues::SetText(values.UserName(), "abcde");
        EXPECT_EQ(values.Password().GetText(false), c.password) << c.changePasswordKeyboard;
        EXPECT_EQ(values.UserName().GetText(false), c.name) << c.userNameKeyboard;
        // Both entry fields follow the password keyboard just as Password does; in no case may
        // their text show.
        for (DisplayableValue* entry : {&values.PasswordEntry(), &values.PasswordConfirmation()}) {
            Users::UserDialogValues::SetText(*entry, "abcde");
            EXPECT_EQ(entry->GetText(false), c.password) << "the passwords stay hidden";
        }
    }
}

} // namespace
} // namespace UsersTest
