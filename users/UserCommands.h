#pragma once
// The scripts' user commands: login, new users and password changes, through the same checks,
// messages and files as the pop-ups. Password texts are copied only to be wiped after use.

#include "project/UserCommandsAbs.h"

namespace Users {

class UserDialogHost;

class UserCommands final : public UserCommandsAbs {
public:
    explicit UserCommands(UserDialogHost& host) : m_host(host) {}

    void Login(const std::string& name, const std::string& password) override;
    bool GroupExists(const std::string& group) const override;
    void CreateUser(const std::string& name, const std::string& password, const std::string& group) override;
    bool HasActiveUser() const override;
    void ChangeOwnPassword(const std::string& oldPassword, const std::string& newPassword) override;
    void ChangeUserPassword(const std::string& name, const std::string& newPassword) override;

private:
    UserDialogHost& m_host;
};

} // namespace Users
