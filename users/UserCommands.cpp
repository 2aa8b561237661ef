#include "users/UserCommands.h"

#include "users/UserDialogHost.h"
#include "users/UserManagement.h"

namespace Users {

void UserCommands::Login(const std::string& name, const std::string& password)
{
    std::string secret = password;
    UserManagement& users = m_host.Users();
    if (users.Login(name, secret) && users.IsPasswordChangeDue()) {
        UserDialogValues::SetText(m_host.Values().UserName(), users.GetActiveUserName());
        m_host.PostPasswordChange(UserListCommand::kNoExtra);
    }
}

bool UserCommands::GroupExists(const std::string& group) const
{
    return m_host.Users().Groups().FindGroup(group) != nullptr;
}

void UserCommands::CreateUser(const std::string& name, const std::string& password, const std::string& group)
{
    std::string secret = password;
    m_host.Users().CreateUser(name, secret, group);
}

bool UserCommands::HasActiveUser() const
{
    return m_host.Users().HasActiveUser();
}

void UserCommands::ChangeOwnPassword(const std::string& oldPassword, const std::string& newPassword)
{
    UserManagement& users = m_host.Users();
    const std::string name = users.GetActiveUserName();
    std::string old = oldPassword;
    if (name.empty() || users.Session().Session().Authenticate(name, old) == nullptr) {
        return;
    }
    // The user proved the old password: the change needs no right over the own group.
    std::string secret = newPassword;
    users.ChangePassword(name, secret, true);
}

void UserCommands::ChangeUserPassword(const std::string& name, const std::string& newPassword)
{
    UserManagement& users = m_host.Users();
    if (!users.UserExists(name)) {
        return;
    }
    std::string secret = newPassword;
    users.ChangePassword(name, secret, false);
}

} // namespace Users
