/*
 * Takes a name and password through a login or a plain check in up to three parts: a start on the
 * GUI thread that can refuse at once, a hash on the password worker, and a finish on the GUI
 * thread that looks the user up again before using the result. A successful login makes the user
 * active, writes the user and group tags and logs the event; the logout clears those tags. The
 * attempts share a failure table keyed by name and a generation number, and one whose number is
 * outdated ends refused without a message.
 */
#include "users/CurrentUser.h"

#include "platform/os/Tick.h"
#include "tags/StringTagValue.h"
#include "tags/UserLoggerAbs.h"
#include "users/UserManagement.h"
#include "utility/SystemMessagePosters.h"

namespace Users {

namespace {

using SystemMessage::Action;


} // namespace

// Looks the name up under its normalised key. Besides answering, it drops an entry whose pause has
// run out, so the next failure counts from one again.
bool LoginSession::Throttled(const std::string& name)
{
    const auto found = m_attempts.find(UserDataFile::Key(name));
    const UserEnvironment& env = m_users.Environment();
    // A limit of zero turns the pause off. With a limit of 3, two failures still let the name
    // through and the third starts the pause.
    if (found == m_attempts.end() || env.throttleAttempts == 0 || found->second.failures < env.throttleAttempts) {
        return false;
    }
    // Measured from the last counted failure. Callers turn a paused name away before counting, so
    // trying again during the pause does not lengthen it.
    if (GetTickCountMs() - found->second.refusedSinceMs < env.throttleMs) {
        return true;
    }
    // The pause is over: the name gets its attempts again.
    m_attempts.erase(found);
    return false;
}

void LoginSession::CountFailure(const std::string& name)
{
    // The first failure creates the entry with zero counters. Names that belong to no user are
    // counted too, so they are paused just like real ones.
    Attempts& attempts = m_attempts[UserDataFile::Key(name)];
    ++attempts.failures;
    attempts.refusedSinceMs = GetTickCountMs();
}

bool LoginSession::CheckUserName(const std::string& name, UserRecord*& user)
{
    if (name.empty()) {
        SystemMessage::PostUserNameEmpty(Action::None);
        return false;
    }
    // Callers tell the refusals apart by this pointer: null after an unknown name, set after a
    // locked account. An empty name returns earlier and leaves it untouched.
    user = m_users.FindUser(name);
    if (user == nullptr) {
        SystemMessage::PostAuthenticationFailed(Action::None);
        return false;
    }
    if (user->locked) {
        SystemMessage::PostUserLocked(user->name, Action::None);
        return false;
    }
    return true;
}

// One login or check on its way through the password worker. The worker reads only the
// copies here; the password copy is wiped when the check goes.
struct LoginSession::Check {
    Check(std::string userName, std::string& password, uint64_t asked)
        : name(std::move(userName)), secret(password), generation(asked)
    {
        // The caller's string is emptied as soon as the copy exists, so from here on the check
        // holds the password for the attempt.
        Wipe(password);
    }
    std::string name;
    SecretCopy secret;
    uint64_t generation;
    StoredPassword stored;
    VerifierTexts texts;
    bool matches = false;
    // The hash that replaces an old-form verifier after its first successful use.
    std::string upgradeHash;

    // The work part holds only a bare pointer to the check. The check stays alive because the
    // callers' `then` captures the shared pointer, so a new caller must do the same.
    PasswordWorker::Offload Offload(std::function<void()> then, bool upgrade)
    {
        return {[this, upgrade] {
                    matches = stored.Matches(texts, secret.text);
                    // Only a matching password may be rehashed, and only for a login. If hashing
                    // fails the text stays empty, and Conclude then leaves the old verifier in
                    // place.
                    if (upgrade && matches && stored.version != kHashedVersion) {
                        upgradeHash = HashPassword(secret.text);
                    }
                    Wipe(secret.text);
                },
                std::move(then)};
    }
};

void LoginSession::Login(const std::string& name, std::string& password, Done done)
{
    if (!done) {
        done = [](bool) {};
    }
    // The generation is taken when the login is asked for, not when its turn comes, so a
    // CancelPending in between makes StartLogin refuse it.
    auto check = std::make_shared<Check>(name, password, m_generation);
    m_users.Worker().Queue([this, check, done = std::move(done)] { return StartLogin(check, done); });
}

bool LoginSession::LoginAndWait(const std::string& name, std::string& password)
{
    // The hash runs here and now: a step still on the worker (a dialog's login at the same
    // moment) ends after this one, as a second login a moment later would.
    auto check = std::make_shared<Check>(name, password, m_generation);
    bool result = false;
    // Capturing the local by reference works because both parts of the step run below, before this
    // function returns.
    const Done done = [&result](bool loggedIn) { result = loggedIn; };
    const PasswordWorker::Offload step = StartLogin(check, done);
    // No work part means the attempt was settled without a hash: refused, or compared against a
    // tag.
    if (step.work) {
        step.work();
    }
    if (step.then) {
        step.then();
    }
    return result;
}

PasswordWorker::Offload LoginSession::StartLogin(const std::shared_ptr<Check>& check, const Done& done)
{
    const std::string& name = check->name;
    if (check->generation != m_generation) {
        return {{}, [done] { done(false); }};
    }
    // A locked account is said as such even while its name is held back: the lock, not a wrong
    // password, is what keeps the user out.
    const UserRecord* known = name.empty() ? nullptr : m_users.FindUser(name);
    if (Throttled(name) && (known == nullptr || !known->locked)) {
        SystemMessage::PostAuthenticationFailed(Action::None);
        return {{}, [done] { done(false); }};
    }
    UserRecord* user = nullptr;
    if (!CheckUserName(name, user)) {
        // Only an unknown name counts here. An empty name has nothing to count against, and a
        // locked account leaves the pointer set.
        if (!name.empty() && user == nullptr) {
            CountFailure(name);
        }
        return {{}, [done] { done(false); }};
    }
    if (user->dynamicPassword) {
        // The tag is read and compared here: it belongs to the GUI thread, and there is no hash.
        const bool matches = m_users.CheckPassword(*user, check->secret.text);
        Wipe(check->secret.text);
        UserRecord* found = user;
        return {{}, [this, found, matches, done] { Conclude(*found, matches, {}, done); }};
    }
    // The worker gets copies, so the record can change on the GUI thread during the hash.
    // FinishLogin compares this copy with the record to notice such a change.
    check->stored = user->Stored();
    check->texts = m_users.Environment().verifierTexts;
    return check->Offload([this, check, done] { FinishLogin(*check, done); }, true);
}

void LoginSession::FinishLogin(Check& check, const Done& done)
{
    if (check.generation != m_generation) {
        done(false);
        return;
    }
    // What may have changed on the GUI thread while the hash ran: the user went, was locked, or
    // holds another password now.
    UserRecord* user = m_users.FindUser(check.name);
    // The match was computed against the copied verifier and says nothing about a newer one. The
    // attempt is refused without counting a failure, since the password was not shown to be wrong.
    if (user == nullptr || !(user->Stored() == check.stored)) {
        SystemMessage::PostAuthenticationFailed(Action::None);
        done(false);
        return;
    }
    if (user->locked) {
        SystemMessage::PostUserLocked(user->name, Action::None);
        done(false);
        return;
    }
    Conclude(*user, check.matches, std::move(check.upgradeHash), done);
}

void LoginSession::Conclude(UserRecord& user, bool matches, std::string upgradeHash, const Done& done)
{
    // Copied because the user is looked up again by name after the store may have been written.
    const std::string name = user.name;
    if (!matches) {
        SystemMessage::PostAuthenticationFailed(Action::None);
        CountFailure(name);
        const UserGroup* group = m_users.Groups().GroupAt(user.group);
        const uint8_t limit = group != nullptr ? group->FailedLoginLimit() : 0;
        // A group limit of zero, or no group, means failed logins never lock the account. With a
        // limit of 3, the third failure passes true to the store. This counter belongs to the user
        // record and is separate from the pause table.
        if (limit != 0) {
            ++user.failedLogins;
            m_users.Store().RecordFailedLogin(user, user.failedLogins >= limit);
        }
        done(false);
        return;
    }
    // A right password ends the run of failures, so earlier ones no longer count toward a pause.
    m_attempts.erase(UserDataFile::Key(name));
    if (!upgradeHash.empty()) {
        m_users.Store().UpgradeVerifier(user, std::move(upgradeHash));
    }
    // The record is fetched afresh after the possible verifier upgrade, and a user no longer found
    // is reported as a failed login.
    UserRecord* active = m_users.FindUser(name);
    if (active == nullptr || !CompleteLogin(*active)) {
        SystemMessage::PostAuthenticationFailed(Action::None);
        done(false);
        return;
    }
    done(true);
}

void LoginSession::Authenticate(const std::string& name, std::string& password, Done done)
{
    if (!done) {
        done = [](bool) {};
    }
    auto check = std::make_shared<Check>(name, password, m_generation);
    m_users.Worker().Queue([this, check, done = std::move(done)] { return StartAuthenticate(check, done); });
}

PasswordWorker::Offload LoginSession::StartAuthenticate(const std::shared_ptr<Check>& check, const Done& done)
{
    const std::string& name = check->name;
    const auto refuse = PasswordWorker::Offload{{}, [done] { done(false); }};
    if (check->generation != m_generation) {
        return refuse;
    }
    if (name.empty()) {
        SystemMessage::PostUserNameEmpty(Action::None);
        return refuse;
    }
    if (check->secret.text.empty()) {
        SystemMessage::PostPasswordEmpty(Action::None);
        return refuse;
    }
    if (Throttled(name)) {
        SystemMessage::PostAuthenticationFailed(Action::None);
        return refuse;
    }
    UserRecord* user = m_users.FindUser(name);
    // An unknown name and a tag-held password need no hash, so both are settled here and only the
    // result is handed on.
    if (user == nullptr || user->dynamicPassword) {
        const bool matches = user != nullptr && m_users.CheckPassword(*user, check->secret.text);
        Wipe(check->secret.text);
        if (!matches) {
            SystemMessage::PostAuthenticationFailed(Action::None);
            CountFailure(name);
        }
        return {{}, [done, matches] { done(matches); }};
    }
    check->stored = user->Stored();
    check->texts = m_users.Environment().verifierTexts;
    // The match counts only if the user still exists with the same verifier. A changed generation
    // reports false but posts no message and counts no failure. The old verifier is never upgraded
    // here, as this is not a login.
    return check->Offload(
        [this, check, done] {
            const UserRecord* now = m_users.FindUser(check->name);
            const bool matches = check->generation == m_generation && now != nullptr &&
                                 now->Stored() == check->stored && check->matches;
            if (!matches && check->generation == m_generation) {
                SystemMessage::PostAuthenticationFailed(Action::None);
                CountFailure(check->name);
            }
            done(matches);
        },
        false);
}

// The user becomes active before the tags, language and counters are handled, so a later failure
// has to deal with a user already logged in. The log entry comes last and is written only for a
// completed login.
bool LoginSession::CompleteLogin(UserRecord& user)
{
    m_users.SetActiveUser(&user);
    m_users.Session().ShowUser(user);
    const std::string name = user.name;
    // Zero means the password's validity has not started yet; today's date is then stored as its
    // start.
    if (user.passwordAgeStart == 0 && !m_users.Store().StorePasswordAge(user, m_users.Today())) {
        // The password was right: the user stays active, reported as a failed login, and the
        // start of the password's validity is taken again at the next login.
        if (UserRecord* again = m_users.FindUser(name)) {
            again->passwordAgeStart = 0;
            m_users.SetActiveUser(again);
        }
        return false;
    }
    m_users.SwitchToUserLanguage();
    UserRecord* active = m_users.FindUser(name);
    if (active == nullptr || !m_users.Store().ResetFailedLogins(*active)) {
        // Undoes the login when the counter cannot be reset, keeping the current screen.
        m_users.Session().Logout(true, false);
        return false;
    }
    if (m_users.Environment().restartIdleTimers) {
        m_users.Environment().restartIdleTimers();
    }
    if (UserLoggerAbs* log = UserLoggerAbs::Instance()) {
        log->LogUserLogin(name);
    }
    return true;
}

void CurrentUser::Attach()
{
    const UserProject& project = m_users.Project();
    if (TagValue* tag = project.currentUserTag) {
        // The cast below is valid only for a string tag, so the type is tested first.
        if (tag->IsString()) {
            static_cast<StringTagValue*>(tag)->SetText("");
        } else {
            SystemMessage::PostError("Failure: Cannot set Current User Tag", Action::None);
        }
    }
    if (TagValue* tag = project.currentGroupTag) {
        tag->SetFromInt32(static_cast<int32_t>(project.settings->noGroupValue));
    }
    m_users.Groups().SetSelectedGroup(nullptr);
}

void CurrentUser::ShowUser(const UserRecord& user)
{
    const UserProject& project = m_users.Project();
    if (TagValue* tag = project.currentUserTag) {
        if (tag->IsString()) {
            static_cast<StringTagValue*>(tag)->SetText(user.name);
        } else {
            SystemMessage::PostError("Failure: Cannot set Current User Tag", Action::None);
        }
    }
    if (TagValue* tag = project.currentGroupTag) {
        // The record's group value is used to find the group, and the tag receives that group's
        // own id, or 0 if none is found. Logging out writes the project's no-group value instead.
        const UserGroup* group = m_users.Groups().GroupAt(user.group);
        tag->SetFromUInt16(group != nullptr ? group->Id() : 0);
    }
}

bool CurrentUser::Logout(bool keepScreen, bool automatic)
{
    // With nobody logged in this succeeds at once: no tag is written, no screen changes and
    // nothing is logged.
    if (!m_users.HasActiveUser()) {
        return true;
    }
    m_users.ClearActiveUser();
    const UserProject& project = m_users.Project();
    if (TagValue* tag = project.currentUserTag) {
        if (!tag->IsString()) {
            SystemMessage::PostError("Failure: Cannot set Current User Tag", Action::None);
            return false;
        }
        static_cast<StringTagValue*>(tag)->SetText("");
    }
    if (TagValue* tag = project.currentGroupTag) {
        tag->SetFromInt32(static_cast<int32_t>(project.settings->noGroupValue));
    }
    const uint16_t screen = project.settings->logoutScreenId;
    // The screen changes only if one is configured, the caller did not ask to keep the current
    // one, and a handler is installed.
    if (screen != UserSettingsRecord::NoScreen && !keepScreen && m_users.Environment().changeScreen) {
        m_users.Environment().changeScreen(screen);
    }
    if (UserLoggerAbs* log = UserLoggerAbs::Instance()) {
        if (automatic) {
            log->LogAutoLogout();
        } else {
            log->LogUserLogout();
        }
    }
    return true;
}

} // namespace Users
