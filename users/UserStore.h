#pragma once
// Every change of a user: failed logins and locks, unlocking, password changes with their rules,
// creating and deleting users and changing groups. Each checks the logged-in user's rights
// (unless told to skip them), writes both user files whole, tells the operator through a system
// message and records the action in the user action log. A change that cannot be written is
// undone in memory and reported.

#include "users/UserFileWriter.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Users {

class PasswordWorker;
class UserManagement;
struct UserRecord;

class UserStore {
public:
    explicit UserStore(UserManagement& users) : m_users(users) {}

    bool RecordFailedLogin(UserRecord& user, bool lock);
    bool ResetFailedLogins(UserRecord& user);
    bool UnlockUser(UserRecord* user, bool skipChecks);
    bool LockUser(UserRecord* user, bool skipChecks);
    // Runs on the GUI thread with the result of a change whose hash runs on the password worker.
    using Done = std::function<void(bool)>;

    // The checks of a change run when the password steps asked for before it have ended, the
    // hashes on the password worker, the change itself back on the GUI thread. The password is
    // cleared before the call returns; `done` may run before it returns.
    void ChangePassword(const std::string& name, std::string& password, bool skipRightCheck, Done done);
    void CreateUser(const std::string& name, std::string& password, uint16_t group, Done done);
    bool DeleteUser(const std::string& name, bool skipChecks);
    bool ChangeGroup(UserRecord* user, uint16_t group, bool skipChecks);
    // A login with an old-form verifier: the password goes into the key file as the hash made
    // of it.
    bool UpgradeVerifier(UserRecord& user, std::string hash);
    bool StorePasswordAge(UserRecord& user, uint32_t day);
    // The user's own language, written to his record; false when the files could not be written.
    bool SetUserLanguage(UserRecord& user, uint8_t language);
    // The same for the logged-in user; false with nobody logged in.
    bool SetActiveUserLanguage(uint8_t language);
private:
    struct Change;
    struct Creation;
    // The GUI parts of a password change: the checks before the hashes, the change in memory
    // after them (its files then written on the worker), and its end once they are.
    bool StartChange(Change& change);
    bool ApplyChange(Change& change);
    bool FinishChange(Change& change);
    // Worker thread: a change's files, unless a close has abandoned it.
    static void WriteFiles(UserFileWriter& files, const PasswordWorker& worker, const UserFileWriter::Snapshot& snapshot);
    // The new text of a dynamic password, in its tag and written to its PLC; false (and the tag
    // as it was) when either refuses it.
    bool SetDynamicPassword(UserRecord& user, const std::string& text);
    bool StartCreation(Creation& creation);
    bool FinishCreation(Creation& creation);

    UserManagement& m_users;
};

} // namespace Users
