#include "users/UserStore.h"

#include "rendering/LoadingAnimation.h"
#include "tags/StringTagValue.h"
#include "tags/UserLoggerAbs.h"
#include "users/PasswordChangeStages.h"
#include "users/UserFileWriter.h"
#include "users/UserManagement.h"
#include "utility/SystemMessagePosters.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace Users {

namespace {

using SystemMessage::Action;

UserLoggerAbs* Log()
{
    return UserLoggerAbs::Instance();
}

// A letter or underscore, then letters, digits and underscores, ASCII only (as stored names are
// compared byte for byte, whatever the locale).
bool ValidName(const std::string& name)
{
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return !name.empty() && letter(name.front()) &&
           std::all_of(name.begin() + 1, name.end(), [&](char c) { return letter(c) || digit(c); });
}

// The busy sign from the operator's OK until the change has ended, however it ends.
class BusySign {
public:
    BusySign() { Rnd::LoadingAnimation::Acquire(); }
    ~BusySign() { End(); }
    BusySign(const BusySign&) = delete;
    BusySign& operator=(const BusySign&) = delete;
    void End()
    {
        if (std::exchange(m_shown, false)) {
            Rnd::LoadingAnimation::Release();
        }
    }

private:
    bool m_shown = true;
};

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

// A password change on its way through the password worker: the copies the worker reads and
// what it finds. The password copy is wiped when the change goes.
struct UserStore::Change {
    Change(std::string userName, std::string& password, bool skip, uint16_t afterScript)
        : name(std::move(userName)), secret(password), skipRightCheck(skip), script(afterScript)
    {
        Wipe(password);
    }
    std::string name;
    SecretCopy secret;
    bool skipRightCheck;
    uint16_t script;
    // A dynamic password is compared with its tag on the GUI thread and gets no hash.
    bool dynamic = false;
    StoredPassword stored;
    std::vector<std::string> hashHistory;
    std::vector<HistoryEntry> history;
    VerifierTexts texts;
    bool sameAsCurrent = false;
    bool inHistory = false;
    std::string newHash;
    // A dynamic password's text before the change: its hash goes into the history, as the hash of
    // a stored password does.
    SecretCopy oldDynamic{std::string()};
    std::string oldDynamicHash;
    // The user as he was before the change, and the files with it, written on the worker.
    UserRecord before;
    UserFileWriter::Snapshot files;
    BusySign busy;

    // Worker thread: the new password must be neither the current one nor in the history.
    void Work()
    {
        if (!dynamic && stored.Matches(texts, secret.text)) {
            sameAsCurrent = true;
            return;
        }
        for (const std::string& old : hashHistory) {
            inHistory = inHistory || CheckPasswordHash(old, secret.text);
        }
        for (const HistoryEntry& entry : history) {
            if (entry.version < 0) {
                break;
            }
            const std::optional<Verifier> made = MakePasswordVerifier(texts, entry.version, secret.text);
            inHistory = inHistory || (made && VerifiersEqual(*made, entry.verifier));
        }
        if (inHistory) {
            return;
        }
        if (!dynamic) {
            newHash = HashPassword(secret.text);
        } else if (!oldDynamic.text.empty()) {
            oldDynamicHash = HashPassword(oldDynamic.text);
        }
    }
};

void UserStore::ChangePassword(const std::string& name, std::string& password, bool skipRightCheck, Done done)
{
    auto change = std::make_shared<Change>(name, password, skipRightCheck, m_users.TakeScriptAfterPasswordChange());
    const Done answer = [change, done = std::move(done)](bool result) {
        change->busy.End();
        if (done) {
            done(result);
        }
    };
    // Confirmed by the operator: a close lets it end whole before the user log, the scripts and
    // the communications go.
    m_users.Worker().Queue(
        [this, change, answer]() -> PasswordWorker::Offload {
            if (!StartChange(*change)) {
                return {{}, [answer] { answer(false); }};
            }
            Change* raw = change.get();
            return {[raw] { raw->Work(); }, [this, change, answer] {
                        if (!ApplyChange(*change)) {
                            answer(false);
                            return;
                        }
                        // The files' flushes wait on the worker; the change stands once they are stored.
                        m_users.Worker().Continue({[files = &m_users.Files(), worker = &m_users.Worker(), change] {
                                                       WriteFiles(*files, *worker, change->files);
                                                   },
                                                   [this, change, answer] { answer(FinishChange(*change)); }});
                    }};
        },
        PasswordWorker::AtClose::Ended);
}

void UserStore::WriteFiles(UserFileWriter& files, const PasswordWorker& worker, const UserFileWriter::Snapshot& snapshot)
{
    using Stage = PasswordChangeStages::Stage;
    PasswordChangeStages& stages = PasswordChangeStagesSlot::Get();
    stages.Reached(Stage::BeforeFiles);
    // A close that could not wait any longer: the change is left out of the files whole, and its
    // result part puts memory back.
    if (!worker.Abandoned()) {
        files.Write(snapshot, [&stages] { stages.Reached(Stage::BetweenFiles); });
    }
    stages.Reached(Stage::AfterFiles);
}

bool UserStore::StartChange(Change& change)
{
    UserRecord* user = m_users.FindUser(change.name);
    if (user == nullptr) {
        if (change.name.empty()) {
            SystemMessage::PostUserNameEmpty(Action::None);
        } else {
            SystemMessage::PostUserNotFound(change.name, Action::None);
        }
        return false;
    }
    // The own password too: only the forced change after a login and the change that proved the
    // old password skip the check.
    if (!change.skipRightCheck &&
        !m_users.Groups().HasRight(m_users.ActiveUser(), user->group, UserManagementAbs::ChangePasswords)) {
        SystemMessage::PostNoPermissionChangePassword(user->name, Action::None);
        return false;
    }
    if (change.secret.text.size() < m_users.MinimumPasswordLength()) {
        SystemMessage::PostPasswordTooShort(m_users.MinimumPasswordLength(), Action::None);
        return false;
    }
    if (user->dynamicPassword) {
        if (user->passwordTag == nullptr || !user->passwordTag->IsString()) {
            SystemMessage::PostError("Failure: Cannot read dynamic password tag", Action::None);
            return false;
        }
        if (m_users.CheckPassword(*user, change.secret.text)) {
            SystemMessage::PostPasswordUnchanged(Action::None);
            return false;
        }
        change.dynamic = true;
    }
    const std::size_t depth = m_users.Header().depth;
    if (change.dynamic && depth != 0) {
        // CheckPassword has just read the tag from its PLC.
        change.oldDynamic.text = static_cast<const StringTagValue*>(user->passwordTag)->GetText();
    }
    change.stored = user->Stored();
    change.hashHistory.assign(user->hashHistory.begin(),
                              user->hashHistory.begin() + static_cast<std::ptrdiff_t>(std::min(depth, user->hashHistory.size())));
    change.history.assign(user->history.begin(),
                          user->history.begin() + static_cast<std::ptrdiff_t>(std::min(depth, user->history.size())));
    change.texts = m_users.Environment().verifierTexts;
    return true;
}

bool UserStore::ApplyChange(Change& change)
{
    // Only a delete can have come in between (changes and new users wait for each other).
    UserRecord* user = m_users.FindUser(change.name);
    if (user == nullptr) {
        SystemMessage::PostUserNotFound(change.name, Action::None);
        return false;
    }
    if (change.sameAsCurrent) {
        SystemMessage::PostPasswordUnchanged(Action::None);
        return false;
    }
    if (change.inHistory) {
        SystemMessage::PostPasswordInHistory(Action::None);
        return false;
    }
    if (user->dynamicPassword) {
        if (user->passwordTag == nullptr || !user->passwordTag->IsString()) {
            SystemMessage::PostError("Failure: Cannot set new dynamic password", Action::None);
            return false;
        }
    } else if (change.newHash.empty()) {
        SystemMessage::PostError("Cannot write to user data file", Action::None);
        return false;
    }
    change.before = *user;
    if (user->dynamicPassword) {
        user->PushDynamicHash(std::move(change.oldDynamicHash), m_users.Header().depth);
    } else {
        user->PushHash(std::move(change.newHash), m_users.Header().depth);
    }
    user->passwordChanged = true;
    user->passwordAgeStart = m_users.Today();
    // The user files first: a PLC that took a password the files do not know would leave the
    // change reported as failed while the new password is in force.
    change.files = m_users.TakeFiles(true);
    return true;
}

bool UserStore::FinishChange(Change& change)
{
    WipeOnExit wipe{change.secret.text};
    UserRecord* user = m_users.FindUser(change.name);
    if (!m_users.Files().Stored(change.files)) {
        // Neither this write nor a later one stored the change: memory goes back (the user's
        // password alone; whatever else changed meanwhile was stored or put back by its own).
        if (user != nullptr) {
            user->RestorePassword(change.before);
        }
        SystemMessage::PostError("Cannot write to user data file", Action::None);
        return false;
    }
    if (user == nullptr) {
        // Deleted meanwhile: the change went with him.
        SystemMessage::PostUserNotFound(change.name, Action::None);
        return false;
    }
    if (user->dynamicPassword && !SetDynamicPassword(*user, change.secret.text)) {
        SystemMessage::PostError("Failure: Cannot set new dynamic password", Action::None);
        // The PLC keeps the old password: so do the files.
        std::vector<UserRecord> changed = m_users.Users();
        user->RestorePassword(change.before);
        m_users.Commit(changed, true);
        return false;
    }
    const std::string name = user->name;
    SystemMessage::PostPasswordChanged(name);
    if (UserLoggerAbs* log = Log()) {
        log->LogChangePassword(name);
    }
    // The script the password-change pop-up carried runs to its end before the change reports.
    if (change.script != 0xFFFF && m_users.Environment().runScript) {
        m_users.Environment().runScript(change.script);
    }
    return true;
}

bool UserStore::SetDynamicPassword(UserRecord& user, const std::string& text)
{
    if (user.passwordTag == nullptr || !user.passwordTag->IsString()) {
        return false;
    }
    auto* tag = static_cast<StringTagValue*>(user.passwordTag);
    std::string before = tag->GetText();
    WipeOnExit wipe{before};
    if (!tag->SetText(text)) {
        return false;
    }
    // Written at once and waited for: a close right after the change must not leave the new
    // password in the files only.
    if (m_users.Environment().writeTagSync && !m_users.Environment().writeTagSync(*tag)) {
        tag->SetText(before);
        return false;
    }
    return true;
}

bool UserStore::UpgradeVerifier(UserRecord& user, std::string hash)
{
    if (user.dynamicPassword || user.version == kHashedVersion || hash.empty()) {
        return true;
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

bool UserStore::SetUserLanguage(UserRecord& user, uint8_t language)
{
    if (user.language == language) {
        return true;
    }
    std::vector<UserRecord> before = m_users.Users();
    user.language = language;
    return m_users.Commit(before, false);
}

bool UserStore::SetActiveUserLanguage(uint8_t language)
{
    UserRecord* user = m_users.ActiveUser();
    return user != nullptr && SetUserLanguage(*user, language);
}

// A new user on its way through the password worker, which makes the hash of the password.
struct UserStore::Creation {
    Creation(std::string userName, std::string& password, uint16_t groupNumber)
        : name(std::move(userName)), secret(password), group(groupNumber)
    {
        Wipe(password);
    }
    std::string name;
    SecretCopy secret;
    uint16_t group;
    std::string hash;
};

void UserStore::CreateUser(const std::string& name, std::string& password, uint16_t group, Done done)
{
    if (!done) {
        done = [](bool) {};
    }
    auto creation = std::make_shared<Creation>(name, password, group);
    m_users.Worker().Queue([this, creation, done]() -> PasswordWorker::Offload {
        if (!StartCreation(*creation)) {
            return {{}, [done] { done(false); }};
        }
        Creation* raw = creation.get();
        return {[raw] {
                    raw->hash = HashPassword(raw->secret.text);
                    Wipe(raw->secret.text);
                },
                [this, creation, done] { done(FinishCreation(*creation)); }};
    });
}

bool UserStore::StartCreation(Creation& creation)
{
    const std::string& name = creation.name;
    if (name.empty()) {
        SystemMessage::PostUserNameEmpty(Action::None);
        return false;
    }
    if (creation.secret.text.empty()) {
        SystemMessage::PostPasswordEmpty(Action::None);
        return false;
    }
    const UserGroup* target = m_users.Groups().GroupAt(creation.group);
    if (target == nullptr) {
        SystemMessage::PostError("Group selection failed", Action::None);
        return false;
    }
    if (!m_users.Groups().HasRight(m_users.ActiveUser(), creation.group, UserManagementAbs::CreateUsers)) {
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
    if (creation.secret.text.size() < m_users.MinimumPasswordLength()) {
        SystemMessage::PostPasswordTooShort(m_users.MinimumPasswordLength(), Action::None);
        return false;
    }
    return true;
}

bool UserStore::FinishCreation(Creation& creation)
{
    const std::string& name = creation.name;
    const UserGroup* target = m_users.Groups().GroupAt(creation.group);
    if (creation.hash.empty() || target == nullptr) {
        SystemMessage::PostError("Cannot write to user data file", Action::None);
        return false;
    }
    // A delete may have come in between; new users wait for each other.
    UserRecord user;
    user.id = static_cast<uint32_t>(m_users.Users().size());
    user.name = name.substr(0, 20);
    user.group = creation.group;
    user.expiry = target->HasPasswordValidity();
    user.language = m_users.Environment().currentLanguage ? m_users.Environment().currentLanguage() : uint8_t{0};
    user.history.assign(m_users.Header().depth, HistoryEntry{});
    user.hash = std::move(creation.hash);
    user.version = kHashedVersion;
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
