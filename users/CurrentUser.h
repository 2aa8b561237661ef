#pragma once
// The login side of user management: checking a name and a password, counting failed logins
// (and refusing a name for a while after too many in a row, known or not), making a user the
// logged-in one with the current-user and current-group tags, the group-state tags and the
// automatic logout, and the logout that undoes it.

#include "users/PasswordWorker.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace Users {

class UserManagement;
struct UserRecord;

class LoginSession {
public:
    // Runs on the GUI thread with the result once the attempt has ended.
    using Done = std::function<void(bool)>;

    explicit LoginSession(UserManagement& users) : m_users(users) {}

    // A login: the name is checked now (or after the password steps asked for before), the
    // password's hash on the password worker, and the login completes on the GUI thread. The
    // password is cleared before the call returns; `done` may run before it returns.
    void Login(const std::string& name, std::string& password, Done done);
    // The same login, ended before it returns: its hash runs on the calling (GUI) thread, which
    // waits for it. The result of the login.
    bool LoginAndWait(const std::string& name, std::string& password);
    // Whether name and password match, nobody logged in; `done` as for Login.
    void Authenticate(const std::string& name, std::string& password, Done done);
    // A logout: the logins and checks asked for before it end refused, without a message.
    void CancelPending() { ++m_generation; }
    bool CheckUserName(const std::string& name, UserRecord*& user);
    bool CompleteLogin(UserRecord& user);

private:
    struct Attempts {
        uint32_t failures = 0;
        uint32_t refusedSinceMs = 0;
    };
    struct Check;
    // True while the name is refused after too many failures in a row.
    bool Throttled(const std::string& name);
    void CountFailure(const std::string& name);
    // The GUI parts of a login: before the hash, and with its result.
    PasswordWorker::Offload StartLogin(const std::shared_ptr<Check>& check, const Done& done);
    void FinishLogin(Check& check, const Done& done);
    // A wrong password (message, counters, lock) or a right one (the login itself).
    void Conclude(UserRecord& user, bool matches, std::string upgradeHash, const Done& done);
    PasswordWorker::Offload StartAuthenticate(const std::shared_ptr<Check>& check, const Done& done);

    UserManagement& m_users;
    std::unordered_map<std::string, Attempts> m_attempts;
    uint64_t m_generation = 0;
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
