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

bool LoginSession::Throttled(const std::string& name)
{
    const auto found = m_attempts.find(UserDataFile::Key(name));
    const UserEnvironment& env = m_users.Environment();
    if (found == m_attempts.end() || env.throttleAttempts == 0 || found->second.failures < env.throttleAttempts) {
        return false;
    }
    if (GetTickCountMs() - found->second.refusedSinceMs < env.throttleMs) {
        return true;
    }
    // The pause is over: the name gets its attempts again.
    m_attempts.erase(found);
    return false;
}

void LoginSession::CountFailure(const std::string& name)
{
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

bool LoginSession::Login(const std::string& name, std::string& password)
{
    WipeOnExit wipe{password};
    if (Throttled(name)) {
        SystemMessage::PostAuthenticationFailed(Action::None);
        return false;
    }
    UserRecord* user = nullptr;
    if (!CheckUserName(name, user)) {
        if (!name.empty() && user == nullptr) {
            CountFailure(name);
        }
        return false;
    }
    if (!m_users.CheckPassword(*user, password)) {
        SystemMessage::PostAuthenticationFailed(Action::None);
        CountFailure(name);
        const UserGroup* group = m_users.Groups().GroupAt(user->group);
        const uint8_t limit = group != nullptr ? group->FailedLoginLimit() : 0;
        if (limit != 0) {
            ++user->failedLogins;
            m_users.Store().RecordFailedLogin(*user, user->failedLogins >= limit);
        }
        return false;
    }
    m_attempts.erase(UserDataFile::Key(name));
    // An old-form verifier is replaced by a hash at its first successful use.
    m_users.Store().UpgradeVerifier(*user, password);
    if (!CompleteLogin(*user)) {
        SystemMessage::PostAuthenticationFailed(Action::None);
        return false;
    }
    return true;
}

UserRecord* LoginSession::Authenticate(const std::string& name, std::string& password)
{
    WipeOnExit wipe{password};
    if (name.empty()) {
        SystemMessage::PostUserNameEmpty(Action::None);
        return nullptr;
    }
    if (password.empty()) {
        SystemMessage::PostPasswordEmpty(Action::None);
        return nullptr;
    }
    if (Throttled(name)) {
        SystemMessage::PostAuthenticationFailed(Action::None);
        return nullptr;
    }
    UserRecord* user = m_users.FindUser(name);
    if (user == nullptr || !m_users.CheckPassword(*user, password)) {
        SystemMessage::PostAuthenticationFailed(Action::None);
        CountFailure(name);
        return nullptr;
    }
    return user;
}

bool LoginSession::CompleteLogin(UserRecord& user)
{
    m_users.SetActiveUser(&user);
    m_users.Session().ShowUser(user);
    const std::string name = user.name;
    if (user.passwordAgeStart == 0 && !m_users.Store().StorePasswordAge(user, m_users.Today())) {
        // A login that cannot be completed leaves nobody logged in.
        m_users.Session().Logout(true, false);
        return false;
    }
    UserRecord* active = m_users.FindUser(name);
    if (active == nullptr || !m_users.Store().ResetFailedLogins(*active)) {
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
        const UserGroup* group = m_users.Groups().GroupAt(user.group);
        tag->SetFromUInt16(group != nullptr ? group->Id() : 0);
    }
}

bool CurrentUser::Logout(bool keepScreen, bool automatic)
{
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
