#include "users/UserStore.h"

#include "tags/StringTagValue.h"
#include "tags/UserLoggerAbs.h"
#include "users/UserManagement.h"
#include "utility/SystemMessagePosters.h"

#include <boost/regex.hpp>

namespace Users {

namespace {

using SystemMessage::Action;

UserLoggerAbs* Log()
{
    return UserLoggerAbs::Instance();
}

bool ValidName(const std::string& name)
{
    static const boost::regex rule("^[a-zA-Z_][A-Za-z0-9_]*$");
    return boost::regex_match(name, rule);
}


} // namespace

bool UserStore::RecordFailedLogin(UserRecord& user, bool lock)
{
    if (!lock) {
        const std::vector<UserRecord> before = m_users.Users();
        return m_users.Commit(before, false);
    }
    if (m_users.ActiveUser() == &user) {
        m_users.Session().Logout(true, false);
    }
    const bool locked = LockUser(&user, true);
    SystemMessage::PostAccountLocked(Action::None);
    return locked;
}

bool UserStore::ResetFailedLogins(UserRecord& user)
{
    if (user.failedLogins == 0) {
        return true;
    }
    std::vector<UserRecord> before = m_users.Users();
    user.failedLogins = 0;
    return m_users.Commit(before, false);
}

bool UserStore::UnlockUser(UserRecord* user, bool skipChecks)
{
    if (user == nullptr) {
        return false;
    }
    if (!skipChecks && !m_users.Groups().HasRight(m_users.ActiveUser(), user->group, UserManagementAbs::LockUsers)) {
        SystemMessage::PostNoPermissionUnlockUser(user->name, Action::None);
        return false;
    }
    std::vector<UserRecord> before = m_users.Users();
    user->failedLogins = 0;
    user->locked = false;
    if (!m_users.Commit(before, false)) {
        return false;
    }
    SystemMessage::PostUserUnlockDone(user->name);
    if (UserLoggerAbs* log = Log()) {
        log->LogUnlockUser(user->name);
    }
    return true;
}

bool UserStore::LockUser(UserRecord* user, bool skipChecks)
{
    if (user == nullptr) {
        return false;
    }
    if (!skipChecks) {
        if (m_users.ActiveUser() == user) {
            SystemMessage::PostCannotLockActiveUser(Action::None);
            return false;
        }
        if (!m_users.Groups().HasRight(m_users.ActiveUser(), user->group, UserManagementAbs::LockUsers)) {
            SystemMessage::PostNoPermissionLockUser(user->name, Action::None);
            return false;
        }
    }
    std::vector<UserRecord> before = m_users.Users();
    user->locked = true;
    if (!m_users.Commit(before, false)) {
        return false;
    }
    if (!skipChecks) {
        SystemMessage::PostUserLockDone(user->name);
    }
    if (UserLoggerAbs* log = Log()) {
        log->LogLockUser(user->name);
    }
    return true;
}

bool UserStore::IsNewPassword(const UserRecord& user, const std::string& password)
{
    if (user.dynamicPassword) {
        if (user.passwordTag == nullptr || !user.passwordTag->IsString()) {
            SystemMessage::PostError("Failure: Cannot read dynamic password tag", Action::None);
            return false;
        }
    }
    if (m_users.CheckPassword(user, password)) {
        SystemMessage::PostPasswordUnchanged(Action::None);
        return false;
    }
    const std::size_t depth = m_users.Header().depth;
    bool fresh = true;
    for (std::size_t i = 0; i < user.hashHistory.size() && i < depth; ++i) {
        if (CheckPasswordHash(user.hashHistory[i], password)) {
            fresh = false;
        }
    }
    for (std::size_t i = 0; i < user.history.size() && i < depth; ++i) {
        const HistoryEntry& entry = user.history[i];
        if (entry.version < 0) {
            break;
        }
        const std::optional<Verifier> made = MakePasswordVerifier(m_users.Environment().verifierTexts, entry.version, password);
        if (made && VerifiersEqual(*made, entry.verifier)) {
            fresh = false;
        }
    }
    if (!fresh) {
        SystemMessage::PostPasswordInHistory(Action::None);
    }
    return fresh;
}

bool UserStore::ChangePassword(UserRecord* user, std::string& password, bool skipRightCheck)
{
    WipeOnExit wipe{password};
    if (user == nullptr) {
        return false;
    }
    if (!skipRightCheck && m_users.ActiveUser() != user &&
        !m_users.Groups().HasRight(m_users.ActiveUser(), user->group, UserManagementAbs::ChangePasswords)) {
        SystemMessage::PostNoPermissionChangePassword(user->name, Action::None);
        return false;
    }
    if (password.size() < m_users.MinimumPasswordLength()) {
        SystemMessage::PostPasswordTooShort(m_users.MinimumPasswordLength(), Action::None);
        return false;
    }
    if (!IsNewPassword(*user, password)) {
        return false;
    }
    std::vector<UserRecord> before = m_users.Users();
    if (user->dynamicPassword) {
        if (!static_cast<StringTagValue*>(user->passwordTag)->SetText(password)) {
            SystemMessage::PostError("Failure: Cannot set new dynamic password", Action::None);
            return false;
        }
    } else {
        std::string hash = HashPassword(password);
        if (hash.empty()) {
            SystemMessage::PostError("Cannot write to user data file", Action::None);
            return false;
        }
        user->PushHash(std::move(hash), m_users.Header().depth);
    }
    user->passwordChanged = true;
    user->passwordAgeStart = m_users.Today();
    const std::string name = user->name;
    if (!m_users.Commit(before, true)) {
        return false;
    }
    SystemMessage::PostPasswordChanged(name);
    if (UserLoggerAbs* log = Log()) {
        log->LogChangePassword(name);
    }
    return true;
}

bool UserStore::UpgradeVerifier(UserRecord& user, const std::string& password)
{
    if (user.dynamicPassword || user.version == kHashedVersion) {
        return true;
    }
    std::string hash = HashPassword(password);
    if (hash.empty()) {
        return false;
    }
    std::vector<UserRecord> before = m_users.Users();
    // The old verifier stays out of the history: the history of a hashed record is hashes only.
    user.hash = std::move(hash);
    user.version = kHashedVersion;
    user.verifier = Verifier{};
    return m_users.Commit(before, true);
}

bool UserStore::StorePasswordAge(UserRecord& user, uint32_t day)
{
    std::vector<UserRecord> before = m_users.Users();
    user.passwordAgeStart = day;
    return m_users.Commit(before, false);
}

bool UserStore::CreateUser(const std::string& name, std::string& password, uint16_t group)
{
    WipeOnExit wipe{password};
    if (name.empty()) {
        SystemMessage::PostUserNameEmpty(Action::None);
        return false;
    }
    if (password.empty()) {
        SystemMessage::PostPasswordEmpty(Action::None);
        return false;
    }
    const UserGroup* target = m_users.Groups().GroupAt(group);
    if (target == nullptr) {
        SystemMessage::PostError("Group selection failed", Action::None);
        return false;
    }
    if (!m_users.Groups().HasRight(m_users.ActiveUser(), group, UserManagementAbs::CreateUsers)) {
        SystemMessage::PostNoPermissionCreateUserInGroup(target->Name(), Action::None);
        return false;
    }
    if (m_users.Users().size() >= m_users.Header().maxUsers) {
        SystemMessage::PostUserLimitReached(Action::None);
        return false;
    }
    if (m_users.FindUser(name) != nullptr) {
        SystemMessage::PostUserExists(name, Action::None);
        return false;
    }
    if (!ValidName(name)) {
        SystemMessage::PostError("The username has to start with '_' or letter and contain only '_' and letters "
                                 "[a-zA-Z] and numbers [0-9]",
                                 Action::None);
        return false;
    }
    if (password.size() < m_users.MinimumPasswordLength()) {
        SystemMessage::PostPasswordTooShort(m_users.MinimumPasswordLength(), Action::None);
        return false;
    }
    UserRecord user;
    user.id = static_cast<uint32_t>(m_users.Users().size());
    user.name = name.substr(0, 20);
    user.group = group;
    user.expiry = target->HasPasswordValidity();
    user.history.assign(m_users.Header().depth, HistoryEntry{});
    user.hash = HashPassword(password);
    user.version = kHashedVersion;
    if (user.hash.empty()) {
        SystemMessage::PostError("Cannot write to user data file", Action::None);
        return false;
    }
    std::vector<UserRecord> before = m_users.Users();
    const DataFileHeader header = m_users.Header();
    m_users.MutableUsers().push_back(std::move(user));
    m_users.MutableHeader().nextId = static_cast<int32_t>(m_users.Users().size());
    if (!m_users.Commit(before, true)) {
        m_users.MutableHeader() = header;
        return false;
    }
    SystemMessage::PostUserCreated(name);
    if (UserLoggerAbs* log = Log()) {
        log->LogNewUser(name);
    }
    return true;
}

bool UserStore::DeleteUser(const std::string& name, bool skipChecks)
{
    if (name.empty()) {
        SystemMessage::PostUserNameEmpty(Action::None);
        return false;
    }
    UserRecord* user = m_users.FindUser(name);
    if (user == nullptr) {
        SystemMessage::PostUserNotFound(name, Action::None);
        return false;
    }
    if (!skipChecks) {
        if (m_users.ActiveUser() == user) {
            SystemMessage::PostCannotDeleteActiveUser(Action::None);
            return false;
        }
        if (!m_users.Groups().HasRight(m_users.ActiveUser(), user->group, UserManagementAbs::DeleteUsers)) {
            const UserGroup* group = m_users.Groups().GroupAt(user->group);
            SystemMessage::PostNoPermissionDeleteUserInGroup(user->name, group != nullptr ? group->Name() : "",
                                                             Action::None);
            return false;
        }
    }
    const std::string deleted = user->name;
    std::vector<UserRecord> before = m_users.Users();
    const DataFileHeader header = m_users.Header();
    std::vector<UserRecord>& users = m_users.MutableUsers();
    users.erase(users.begin() + static_cast<std::ptrdiff_t>(user->id));
    // The ids in memory follow the slots only together with the file: Commit restores both.
    for (std::size_t i = 0; i < users.size(); ++i) {
        users[i].id = static_cast<uint32_t>(i);
    }
    m_users.MutableHeader().nextId = static_cast<int32_t>(users.size());
    if (!m_users.Commit(before, true, "Cannot remove user entry from file")) {
        m_users.MutableHeader() = header;
        return false;
    }
    m_users.WriteDynamicPasswordSection();
    SystemMessage::PostUserDeleted(deleted);
    if (UserLoggerAbs* log = Log()) {
        log->LogDeleteUser(deleted);
    }
    return true;
}

bool UserStore::ChangeGroup(UserRecord* user, uint16_t group, bool skipChecks)
{
    if (user == nullptr || m_users.Groups().GroupAt(group) == nullptr) {
        return false;
    }
    if (!skipChecks) {
        if (!m_users.Groups().HasRight(m_users.ActiveUser(), user->group, UserManagementAbs::MoveUsers)) {
            SystemMessage::PostNoPermissionChangeGroup(user->name, Action::None);
            return false;
        }
        if (!m_users.Groups().HasRight(m_users.ActiveUser(), group, UserManagementAbs::MoveUsers)) {
            SystemMessage::PostNoPermissionModifyGroup(m_users.Groups().GroupAt(group)->Name(), Action::None);
            return false;
        }
    }
    std::vector<UserRecord> before = m_users.Users();
    user->group = group;
    if (!m_users.Commit(before, true)) {
        return false;
    }
    if (m_users.ActiveUser() == user) {
        m_users.SetActiveUser(user);
    }
    SystemMessage::PostGroupChanged(user->name);
    if (UserLoggerAbs* log = Log()) {
        log->LogChangeGroup(user->name, m_users.Groups().GroupAt(group)->Id());
    }
    return true;
}

} // namespace Users
