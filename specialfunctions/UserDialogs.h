#pragma once
// What closing a user-management dialog applies: the user management implements it for the
// current user and the selected user. Each Apply/Login answers false when the entries are
// refused; the dialog then stays open with them. The refusing variant stands in while there is
// no user management: it refuses every dialog and has no user to log out.

#include <cstdint>

namespace SF {

class UserDialogs {
public:
    virtual ~UserDialogs() = default;
    virtual bool LoginWithEnteredValues() = 0;
    virtual bool SubmitEnteredValues() = 0;
    // Whether the current user has to change the password now.
    virtual bool IsPasswordChangeDue() = 0;
    // Opens the password-change dialog (user-list function 1340); `script` runs after it.
    virtual void PostPasswordChangeDialog(std::uint16_t script) = 0;
    virtual bool ApplyChangePasswordDialogForced() = 0;
    virtual bool ApplyChangePasswordDialog(bool flag) = 0;
    virtual bool ApplyNewUserDialog() = 0;
    virtual bool DeleteSelectedUser() = 0;
    virtual bool UnlockSelectedUser() = 0;
    virtual bool ApplyChangeGroupDialog() = 0;
    virtual void LogoutCurrentUser() = 0;
    virtual void ClearSelection(bool passwordChangeOpened) = 0;
};

class UserDialogsRefusing : public UserDialogs {
public:
    bool LoginWithEnteredValues() override { return false; }
    bool SubmitEnteredValues() override { return false; }
    bool IsPasswordChangeDue() override { return false; }
    void PostPasswordChangeDialog(std::uint16_t) override {}
    bool ApplyChangePasswordDialogForced() override { return false; }
    bool ApplyChangePasswordDialog(bool) override { return false; }
    bool ApplyNewUserDialog() override { return false; }
    bool DeleteSelectedUser() override { return false; }
    bool UnlockSelectedUser() override { return false; }
    bool ApplyChangeGroupDialog() override { return false; }
    void LogoutCurrentUser() override {}
    void ClearSelection(bool) override {}
};

} // namespace SF
