#pragma once
// The login side of user management: checking a name and a password, counting failed logins
// (and refusing a name for a while after too many in a row, known or not), making a user the
// logged-in one with the current-user and current-group tags, the group-state tags and the
// automatic logout, and the logout that undoes it.

#include <cstdint>
#include <string>
#include <unordered_map>

namespace Users {

class UserManagement;
struct UserRecord;

class LoginSession {
public:
    explicit LoginSession(UserManagement& users) : m_users(users) {}

    // The password is cleared before the call returns.
    bool Login(const std::string& name, std::string& password);
    // The user when name and password match; nobody is logged in.
    UserRecord* Authenticate(const std::string& name, std::string& password);
    bool CheckUserName(const std::string& name, UserRecord*& user);
    bool CompleteLogin(UserRecord& user);

private:
    struct Attempts {
        uint32_t failures = 0;
        uint32_t refusedSinceMs = 0;
    };
    // True while the name is refused after too many failures in a row.
    bool Throttled(const std::string& name);
    void CountFailure(const std::string& name);

    UserManagement& m_users;
    std::unordered_map<std::string, Attempts> m_attempts;
};

class CurrentUser {
public:
    explicit CurrentUser(UserManagement& users) : m_users(users), m_login(users) {}

    LoginSession& Session() { return m_login; }
    // Clears the current-user tag and sets the current-group tag to the no-group value.
    void Attach();
    bool Logout(bool keepScreen, bool automatic);
    // The current-user and current-group tags of the user that just logged in.
    void ShowUser(const UserRecord& user);

private:
    UserManagement& m_users;
    LoginSession m_login;
};

} // namespace Users
