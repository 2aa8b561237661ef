#pragma once
// Every change of a user: failed logins and locks, unlocking, password changes with their rules,
// creating and deleting users and changing groups. Each checks the logged-in user's rights
// (unless told to skip them), writes both user files whole, tells the operator through a system
// message and records the action in the user action log. A change that cannot be written is
// undone in memory and reported.

#include <cstdint>
#include <string>

namespace Users {

class UserManagement;
struct UserRecord;

class UserStore {
public:
    explicit UserStore(UserManagement& users) : m_users(users) {}

    bool RecordFailedLogin(UserRecord& user, bool lock);
    bool ResetFailedLogins(UserRecord& user);
    bool UnlockUser(UserRecord* user, bool skipChecks);
    bool LockUser(UserRecord* user, bool skipChecks);
    // The password is cleared before the call returns.
    bool ChangePassword(UserRecord* user, std::string& password, bool skipRightCheck);
    bool CreateUser(const std::string& name, std::string& password, uint16_t group);
    bool DeleteUser(const std::string& name, bool skipChecks);
    bool ChangeGroup(UserRecord* user, uint16_t group, bool skipChecks);
    // A login with an old-form verifier: the password goes into the key file as a hash.
    bool UpgradeVerifier(UserRecord& user, const std::string& password);
    bool StorePasswordAge(UserRecord& user, uint32_t day);
    // True when the password is neither the current one nor in the history (else message 40/41).
    bool IsNewPassword(const UserRecord& user, const std::string& password);

private:
    UserManagement& m_users;
};

} // namespace Users
