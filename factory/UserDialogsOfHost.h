#pragma once
// User management as the special functions and the scripts see it: the keyboard closes apply the
// pop-ups' results on the dialog host, the user functions open its lists and pop-ups, and the
// scripts' user commands reach it once user management exists (the event manager is made first).

#include "project/UserCommandsAbs.h"
#include "specialfunctions/UserDialogs.h"

#include <cstdint>
#include <memory>

class RunnerGUIImpl;

namespace Users {
class UserCommands;
class UserDialogHost;
class UserLists;
class UserManagement;
} // namespace Users

namespace Factory {

class UserDialogsOfHost final : public SF::UserDialogs {
public:
    explicit UserDialogsOfHost(Users::UserDialogHost& host) : m_host(host) {}

    bool LoginWithEnteredValues(ResultDone done) override;
    bool SubmitEnteredValues(ResultDone done) override;
    bool IsPasswordChangeDue() override;
    void PostPasswordChangeDialog(std::uint16_t script) override;
    bool ApplyChangePasswordDialogForced(ResultDone done) override;
    bool ApplyChangePasswordDialog(bool flag, ResultDone done) override;
    bool ApplyNewUserDialog(ResultDone done) override;
    bool DeleteSelectedUser() override;
    bool UnlockSelectedUser() override;
    bool ApplyChangeGroupDialog() override;
    void LogoutCurrentUser() override;
    void ClearSelection(bool passwordChangeOpened) override;
    std::unique_ptr<ListItemSource> MakeUserList(SF::UserListKind kind, const std::string& group) override;
    DisplayableValue* UserNameValue() override;
    DisplayableValue* SelectUserForLogin(const std::string& name) override;
    DisplayableValue* SelectUserFromList(const std::string& name, bool self) override;
    void RunDialogCommand(std::uint16_t functionId, std::uint16_t dialogId, bool systemDialog) override;
    void MarkGroup(const std::string& group) override;

private:
    Users::UserDialogHost& m_host;
};

// Forwards the scripts' user commands once user management was made; refuses before.
class UserCommandsLater final : public UserCommandsAbs {
public:
    void Attach(Users::UserCommands* commands) { m_commands = commands; }

    void Login(const std::string& name, const std::string& password) override;
    bool GroupExists(const std::string& group) const override;
    void CreateUser(const std::string& name, const std::string& password, const std::string& group) override;
    bool HasActiveUser() const override;
    void ChangeOwnPassword(const std::string& oldPassword, const std::string& newPassword) override;
    void ChangeUserPassword(const std::string& name, const std::string& newPassword) override;

private:
    Users::UserCommands* m_commands = nullptr;
};

// The dialog host with the GUI runner's key texts and pop-up on top, and its three faces.
struct UserInterfaces {
    std::unique_ptr<Users::UserDialogHost> host;
    std::unique_ptr<Users::UserLists> lists;
    std::unique_ptr<UserDialogsOfHost> dialogs;
    std::unique_ptr<Users::UserCommands> commands;

    // `sortOrder`: the project's sort byte of the user and group lists (0 descending, other
    // ascending).
    UserInterfaces(Users::UserManagement& users, std::weak_ptr<RunnerGUIImpl>& runner, std::uint8_t sortOrder);
    ~UserInterfaces();
};

} // namespace Factory
