#include "users/UserCommands.h"

#include "users/UserDialogHost.h"
#include "users/UserManagement.h"

#include <memory>

namespace Users {

void UserCommands::Login(const std::string& name, const std::string& password)
{
    std::string secret = password;
    UserManagement& users = m_host.Users();
    UserDialogHost& host = m_host;
    // The script runs on; the login completes when the password's hash has been checked.
    users.Login(name, secret, [&host](bool loggedIn) {
        UserManagement& now = host.Users();
        if (loggedIn && now.IsPasswordChangeDue()) {
            UserDialogValues::SetText(host.Values().UserName(), now.GetActiveUserName());
            host.PostPasswordChange(UserListCommand::kNoExtra);
        }
    });
}

bool UserCommands::GroupExists(const std::string& group) const
{
    return m_host.Users().Groups().FindGroup(group) != nullptr;
}

void UserCommands::CreateUser(const std::string& name, const std::string& password, const std::string& group)
{
    std::string secret = password;
    m_host.Users().CreateUser(name, secret, group, {});
}

bool UserCommands::HasActiveUser() const
{
    return m_host.Users().HasActiveUser();
}

void UserCommands::ChangeOwnPassword(const std::string& oldPassword, const std::string& newPassword)
{
    UserManagement& users = m_host.Users();
    const std::string name = users.GetActiveUserName();
    if (name.empty()) {
        return;
    }
    std::string old = oldPassword;
    // Wiped when the check has ended, with or without the change.
    auto secret = std::make_shared<SecretCopy>(newPassword);
    users.Session().Session().Authenticate(name, old, [&users, name, secret](bool proved) {
        // The user proved the old password: the change needs no right over the own group, as
        // long as that user is still the one logged in.
        if (proved && users.GetActiveUserName() == name) {
            users.ChangePassword(name, secret->text, true, {});
        }
    });
}

void UserCommands::ChangeUserPassword(const std::string& name, const std::string& newPassword)
{
    UserManagement& users = m_host.Users();
    if (!users.UserExists(name)) {
        return;
    }
    std::string secret = newPassword;
    users.ChangePassword(name, secret, false, {});
}

} // namespace Users
