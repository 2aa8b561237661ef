#pragma once
// What closing a user-management pop-up applies, on the values the pop-ups edit: the login with
// the entered name and password, the password change (the forced one only for the user who just
// authenticated, whatever the name field says), a new user, a changed group, a deleted or
// unlocked user, and the selection texts the dialogs show. Every refusal is told through a system
// message by the result or by the store. GUI thread only.

#include "users/UserDialogValues.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Users {

class UserManagement;
struct UserGroup;

// Key texts of the GUI runner that the dialogs show (ids -2 to -10).
using KeyTextSource = std::function<std::string(int32_t keyId)>;

class UserDialogResults {
public:
    // Runs on the GUI thread with the result once the password's hash has been checked or made.
    using Done = std::function<void(bool)>;

    UserDialogResults(UserManagement& users, UserDialogValues& values, KeyTextSource keyTexts = {});
    ~UserDialogResults();
    UserDialogResults(const UserDialogResults&) = delete;
    UserDialogResults& operator=(const UserDialogResults&) = delete;

    // The results whose password is hashed end later, in `done` (which may also run before the
    // call returns). Each answers false, starting nothing, while a result of the pop-ups is still
    // on its way: a second Enter then neither counts a failed login nor repeats a change.
    bool LoginWithEnteredValues(Done done);
    // The password pop-up of the logged-in user: the entered password must be the current one.
    bool SubmitEnteredValues(Done done);
    bool ApplyChangePasswordDialog(bool skipRightCheck, Done done);
    // After a login whose password must be changed: only that user's password, without rights.
    bool ApplyChangePasswordDialogForced(Done done);
    bool ApplyNewUserDialog(Done done);
    bool IsBusy() const { return m_busy != 0; }
    bool ApplyChangeGroupDialog();
    bool DeleteSelectedUser();
    bool UnlockSelectedUser();
    // The login pop-up's caption for a user (key text -3 with the name, which becomes the entered
    // user name), or the one that asks for a user (key text -2) when the name is empty.
    DisplayableValue& SetSelectedUser(const std::string& name);
    // The group choice's caption: key text -4, followed by the name when there is one.
    DisplayableValue& SetSelectedGroupText(const std::string& name);
    // The selection text (null when nobody is logged in and `self` asks for the active user).
    DisplayableValue* SetSelectedUserFromList(const std::string& name, bool self);
    const UserGroup* GetSelectedGroup();
    DisplayableValue& GetChangeGroupDialogText() { return Caption(-8); }
    DisplayableValue& GetNewUserDialogText() { return Caption(-9); }
    DisplayableValue& GetDeleteUserDialogText() { return Caption(-10); }
    // The logged-in user's password must be changed now: only that user's may be, by name.
    void BeginForcedChange();
    // The user whose forced change is pending, if any.
    const std::optional<std::string>& ForcedUser() const { return m_forcedUser; }
    // A dialog closed: the entries are forgotten (the forced change stays while its pop-up opens).
    void ClearSelection(bool passwordChangeOpened);
private:
    // Counts the result on its way; `done` runs after the count went down, and never once the
    // pop-ups' results are gone.
    Done Track(Done done);
    bool EntriesMatch();
    DisplayableValue& Caption(int32_t keyId);
    std::string KeyText(int32_t keyId) const;

    UserManagement& m_users;
    UserDialogValues& m_values;
    KeyTextSource m_keyTexts;
    std::optional<std::string> m_forcedUser;
    int m_busy = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Users
