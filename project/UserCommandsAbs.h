#pragma once
// What the scripts ask of user management: logging in, creating users and changing passwords.
// User management reports its own failures; the do-nothing variant knows no users and no groups.

#include <string>

class UserCommandsAbs {
public:
    virtual ~UserCommandsAbs() = default;
    // Logs the user in; when the user's password is due for a change afterwards, the change
    // dialog opens with the name filled in.
    virtual void Login(const std::string& name, const std::string& password) = 0;
    virtual bool GroupExists(const std::string& group) const = 0;
    virtual void CreateUser(const std::string& name, const std::string& password, const std::string& group) = 0;
    virtual bool HasActiveUser() const = 0;
    // The active user's own password, after the old one was authenticated.
    virtual void ChangeOwnPassword(const std::string& oldPassword, const std::string& newPassword) = 0;
    // Nothing when no user has the name; the active user's right is checked by the store.
    virtual void ChangeUserPassword(const std::string& name, const std::string& newPassword) = 0;
};

class UserCommandsNull : public UserCommandsAbs {
public:
    void Login(const std::string&, const std::string&) override {}
    bool GroupExists(const std::string&) const override { return false; }
    void CreateUser(const std::string&, const std::string&, const std::string&) override {}
    bool HasActiveUser() const override { return false; }
    void ChangeOwnPassword(const std::string&, const std::string&) override {}
    void ChangeUserPassword(const std::string&, const std::string&) override {}
};
