#pragma once
// What closing a user-management dialog applies: the user management implements it for the
// current user and the selected user. Each Apply/Login answers false when the entries are
// refused; the dialog then stays open with them. The results with a password (login, password
// change, new user) end later, once the password's hash was checked or made off the GUI thread:
// their `done` gets the answer on the GUI thread. The refusing variant stands in while there is
// no user management: it refuses every dialog and has no user to log out.

#include "controls/lists/ListItemSource.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CGUIObject;
class DisplayableValue;

namespace SF {

// The user and group lists the user functions open.
enum class UserListKind { Users, Groups, GroupMembers, LockUsers };

class UserDialogs {
public:
    // Runs once on the GUI thread with whether the result applied; it may run before the call
    // that started it returns (a refusal before the hash).
    using ResultDone = std::function<void(bool)>;

    virtual ~UserDialogs() = default;
    // The results with a password answer false, starting nothing and never calling `done`, while
    // a result of the pop-ups is still on its way; true when `done` runs (or has run).
    virtual bool LoginWithEnteredValues(ResultDone done) = 0;
    virtual bool SubmitEnteredValues(ResultDone done) = 0;
    // Whether the current user has to change the password now.
    virtual bool IsPasswordChangeDue() = 0;
    // Opens the password-change dialog (user-list function 1340); `script` runs after it.
    virtual void PostPasswordChangeDialog(std::uint16_t script) = 0;
    virtual bool ApplyChangePasswordDialogForced(ResultDone done) = 0;
    virtual bool ApplyChangePasswordDialog(bool flag, ResultDone done) = 0;
    virtual bool ApplyNewUserDialog(ResultDone done) = 0;
    virtual bool DeleteSelectedUser() = 0;
    virtual bool UnlockSelectedUser() = 0;
    virtual bool ApplyChangeGroupDialog() = 0;
    virtual void LogoutCurrentUser() = 0;
    virtual void ClearSelection(bool passwordChangeOpened) = 0;

    // --- what the user functions open (nothing while there is no user management) ---
    // A snapshot of a list for the logged-in user; `group` names the group of GroupMembers.
    virtual std::unique_ptr<ListItemSource> MakeUserList(UserListKind kind, const std::string& group)
    {
        static_cast<void>(kind);
        static_cast<void>(group);
        return nullptr;
    }
    // The entered user name, which the lists and dialogs fill.
    virtual DisplayableValue* UserNameValue() { return nullptr; }
    // The login pop-up's name set to `name`; the value it edits.
    virtual DisplayableValue* SelectUserForLogin(const std::string& name)
    {
        static_cast<void>(name);
        return nullptr;
    }
    // The password pop-up's user (`self`: the logged-in one); null when refused.
    virtual DisplayableValue* SelectUserFromList(const std::string& name, bool self)
    {
        static_cast<void>(name);
        static_cast<void>(self);
        return nullptr;
    }
    // A user-list function with its system pop-up (`systemDialog`) or the pop-up `dialogId`.
    virtual void RunDialogCommand(std::uint16_t functionId, std::uint16_t dialogId, bool systemDialog)
    {
        static_cast<void>(functionId);
        static_cast<void>(dialogId);
        static_cast<void>(systemDialog);
    }
    // The group chosen in a group list becomes the marked group.
    virtual void MarkGroup(const std::string& group) { static_cast<void>(group); }
};

class UserDialogsRefusing : public UserDialogs {
public:
    bool LoginWithEnteredValues(ResultDone done) override { return Refuse(done); }
    bool SubmitEnteredValues(ResultDone done) override { return Refuse(done); }
    bool IsPasswordChangeDue() override { return false; }
    void PostPasswordChangeDialog(std::uint16_t) override {}
    bool ApplyChangePasswordDialogForced(ResultDone done) override { return Refuse(done); }
    bool ApplyChangePasswordDialog(bool, ResultDone done) override { return Refuse(done); }
    bool ApplyNewUserDialog(ResultDone done) override { return Refuse(done); }
    bool DeleteSelectedUser() override { return false; }
    bool UnlockSelectedUser() override { return false; }
    bool ApplyChangeGroupDialog() override { return false; }
    void LogoutCurrentUser() override {}
    void ClearSelection(bool) override {}

private:
    static bool Refuse(const ResultDone& done)
    {
        if (done) {
            done(false);
        }
        return true;
    }
};

} // namespace SF
