#pragma once
// What closing a user-management pop-up applies, on the values the pop-ups edit: the login with
// the entered name and password, the password change (the forced one only for the user who just
// authenticated, whatever the name field says), a new user, a changed group, a deleted or
// unlocked user, and the selection texts the dialogs show. Every refusal is told through a system
// message by the result or by the store. GUI thread only.

#include "users/UserDialogValues.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Users {

class UserManagement;
struct UserGroup;

// Key texts of the GUI runner that the dialogs show (ids -5 to -10).
using KeyTextSource = std::function<std::string(int32_t keyId)>;

class UserDialogResults {
public:
    UserDialogResults(UserManagement& users, UserDialogValues& values, KeyTextSource keyTexts = {});

    bool LoginWithEnteredValues();
    // The password pop-up of the logged-in user: the entered password must be the current one.
    bool SubmitEnteredValues();
    bool ApplyChangePasswordDialog(bool skipRightCheck);
    // After a login whose password must be changed: only that user's password, without rights.
    bool ApplyChangePasswordDialogForced();
    bool ApplyNewUserDialog();
    bool ApplyChangeGroupDialog();
    bool DeleteSelectedUser();
    bool UnlockSelectedUser();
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
    // The screen or script the password pop-up after a login carries (1340's extra word).
    void SetAfterPasswordChange(uint16_t extra) { m_afterPasswordChange = extra; }
    uint16_t AfterPasswordChange() const { return m_afterPasswordChange; }

private:
    bool EntriesMatch();
    DisplayableValue& Caption(int32_t keyId);
    std::string KeyText(int32_t keyId) const;

    UserManagement& m_users;
    UserDialogValues& m_values;
    KeyTextSource m_keyTexts;
    std::optional<std::string> m_forcedUser;
    uint16_t m_afterPasswordChange = 0xFFFF;
};

} // namespace Users
