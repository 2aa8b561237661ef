/*
 * Reads what was entered in the pop-ups, hands it to user management and reports the outcome
 * through a callback or a return value. The operations that check or make a password go through
 * Track, which keeps a busy count, and they refuse to start while that count is not zero.
 * m_forcedUser links two steps: a login or a proved password sets it, and the forced password
 * change accepts only that user while still logged in. The caption methods fill shared text values
 * and return them for display.
 */
#include "users/UserDialogResults.h"

#include "users/PasswordVerifier.h"
#include "users/UserManagement.h"
#include "utility/SystemMessagePosters.h"

namespace Users {

namespace {

using SystemMessage::Action;

// Where a key text has no "%1" the name is appended.
std::string WithName(std::string text, const std::string& name)
{
    // Only the first "%1" is replaced: "User %1 selected" with "Anna" gives "User Anna selected",
    // while "User: " gives "User: Anna".
    const auto at = text.find("%1");
    if (at == std::string::npos) {
        return text + name;
    }
    return text.replace(at, 2, name);
}

} // namespace

UserDialogResults::UserDialogResults(UserManagement& users, UserDialogValues& values, KeyTextSource keyTexts)
    : m_users(users), m_values(values), m_keyTexts(std::move(keyTexts))
{
}

std::string UserDialogResults::KeyText(int32_t keyId) const
{
    return m_keyTexts ? m_keyTexts(keyId) : std::string();
}

DisplayableValue& UserDialogResults::Caption(int32_t keyId)
{
    // The captions for -8, -9 and -10 share this one value, so each call replaces the text of the
    // one before.
    UserDialogValues::SetText(m_values.Caption(), KeyText(keyId));
    return m_values.Caption();
}

UserDialogResults::~UserDialogResults()
{
    *m_alive = false;
}

UserDialogResults::Done UserDialogResults::Track(Done done)
{
    // The count rises here and falls when the returned callback runs, so that callback has to run
    // exactly once; if it never ran, IsBusy() would stay true and later password operations would
    // be refused.
    ++m_busy;
    return [this, alive = std::weak_ptr<bool>(m_alive), done = std::move(done)](bool result) {
        // This test comes before any use of `this`, because the callback may outlive the object;
        // the weak pointer finds nothing once the flag is gone, and the flag itself reads false
        // from the destructor on.
        const std::shared_ptr<bool> living = alive.lock();
        if (!living || !*living) {
            return;
        }
        // Lowered before `done` runs, so that `done` can itself start the next operation without
        // being refused.
        --m_busy;
        if (done) {
            done(result);
        }
    };
}

bool UserDialogResults::LoginWithEnteredValues(Done done)
{
    if (IsBusy()) {
        return false;
    }
    // Both entries are copied before the wipe, which empties the password values whether or not
    // the login succeeds. A forced change left from an earlier login is dropped as well.
    const std::string name = UserDialogValues::Text(m_values.UserName());
    std::string password = UserDialogValues::Text(m_values.Password());
    m_values.WipePasswords();
    m_forcedUser.reset();
    m_users.Login(name, password, Track([this, done = std::move(done)](bool loggedIn) {
        // The forced user is set before `done` runs, so a callback that opens the change pop-up
        // finds it in place.
        if (loggedIn && m_users.IsPasswordChangeDue()) {
            BeginForcedChange();
        }
        if (done) {
            done(loggedIn);
        }
    }));
    return true;
}

void UserDialogResults::BeginForcedChange()
{
    if (m_users.HasActiveUser()) {
        m_forcedUser = m_users.GetActiveUserName();
    }
}

bool UserDialogResults::SubmitEnteredValues(Done done)
{
    if (IsBusy()) {
        return false;
    }
    // An earlier proof ends as soon as a new one is tried; a failed attempt therefore leaves no
    // forced user behind.
    m_forcedUser.reset();
    const std::string name = m_users.GetActiveUserName();
    std::string password = UserDialogValues::Text(m_values.Password());
    UserDialogValues::SetText(m_values.Password(), "");
    if (name.empty()) {
        Wipe(password);
        SystemMessage::PostNoActiveUser(Action::None);
        if (done) {
            done(false);
        }
        // True means the request was answered, not that it succeeded; the outcome went to `done`.
        // False is kept for the busy case, in which `done` is not called.
        return true;
    }
    m_users.Session().Session().Authenticate(name, password, Track([this, name, done = std::move(done)](bool proved) {
        // The password proves only the user who was logged in when it was entered.
        if (proved && m_users.GetActiveUserName() == name) {
            m_forcedUser = name;
        } else {
            proved = false;
        }
        if (done) {
            done(proved);
        }
    }));
    return true;
}

bool UserDialogResults::EntriesMatch()
{
    std::string entry = UserDialogValues::Text(m_values.PasswordEntry());
    std::string confirmation = UserDialogValues::Text(m_values.PasswordConfirmation());
    // The result is taken first so that both local copies can be wiped on either outcome, before a
    // mismatch is posted.
    const bool same = TextsEqual(entry, confirmation);
    Wipe(entry);
    Wipe(confirmation);
    if (!same) {
        SystemMessage::PostPasswordMismatch(Action::None);
    }
    return same;
}

bool UserDialogResults::ApplyChangePasswordDialog(bool skipRightCheck, Done done)
{
    if (IsBusy()) {
        return false;
    }
    // Holds `done` by reference, so it may only be called before `done` is moved into the tracked
    // callback below. Resetting the script to 0xFFFF keeps a refused change from leaving it to a
    // later one.
    const auto refuse = [this, &done] {
        m_users.SetScriptAfterPasswordChange(0xFFFF);
        if (done) {
            done(false);
        }
        return true;
    };
    const std::string name = UserDialogValues::Text(m_values.UserName());
    if (name.empty() || !m_users.UserExists(name)) {
        if (name.empty()) {
            SystemMessage::PostUserNameEmpty(Action::None);
        } else {
            SystemMessage::PostUserNotFound(name, Action::None);
        }
        return refuse();
    }
    if (!EntriesMatch()) {
        return refuse();
    }
    std::string password = UserDialogValues::Text(m_values.PasswordEntry());
    m_users.ChangePassword(name, password, skipRightCheck, Track([this, done = std::move(done)](bool changed) {
        // The entries are wiped only after a successful change; after a failure they keep their
        // text until something else clears them.
        if (changed) {
            m_values.WipePasswords();
        }
        if (done) {
            done(changed);
        }
    }));
    return true;
}

bool UserDialogResults::ApplyChangePasswordDialogForced(Done done)
{
    if (IsBusy()) {
        return false;
    }
    // Skipping the right check is only sound for the record that has just proved its password:
    // the name field cannot point the change at anybody else.
    if (!m_forcedUser || *m_forcedUser != m_users.GetActiveUserName()) {
        // The script the change was to run stays with no later change.
        m_users.SetScriptAfterPasswordChange(0xFFFF);
        SystemMessage::PostNoActiveUser(Action::None);
        if (done) {
            done(false);
        }
        return true;
    }
    // Copied because m_forcedUser can be reset or replaced before the result arrives. The name
    // field is overwritten with it, since ApplyChangePasswordDialog takes its user from there.
    const std::string forced = *m_forcedUser;
    UserDialogValues::SetText(m_values.UserName(), forced);
    return ApplyChangePasswordDialog(true, [this, forced, done = std::move(done)](bool changed) {
        // Clears the pending change only if it is still for the same user; an empty m_forcedUser
        // compares unequal. A failed change keeps it, so the forced change can be tried again.
        if (changed && m_forcedUser == forced) {
            m_forcedUser.reset();
        }
        if (done) {
            done(changed);
        }
    });
}

// Looks up the group marked in the list by its name. Each null result has already posted its
// message, so callers just stop.
const UserGroup* UserDialogResults::GetSelectedGroup()
{
    const std::string marked = UserDialogValues::Text(m_values.MarkedGroup());
    if (marked.empty()) {
        SystemMessage::PostNoGroupSelected(Action::None);
        return nullptr;
    }
    const UserGroup* group = m_users.Groups().FindGroup(marked);
    if (group == nullptr) {
        SystemMessage::PostError("Group selection failed", Action::None);
    }
    return group;
}

bool UserDialogResults::ApplyNewUserDialog(Done done)
{
    if (IsBusy()) {
        return false;
    }
    // The entries are compared first, so a mismatch posts its own message and the group is not
    // looked up at all.
    const UserGroup* group = EntriesMatch() ? GetSelectedGroup() : nullptr;
    if (group == nullptr) {
        if (done) {
            done(false);
        }
        return true;
    }
    std::string password = UserDialogValues::Text(m_values.PasswordEntry());
    m_users.CreateUser(UserDialogValues::Text(m_values.UserName()), password, group->Name(),
                       Track([this, done = std::move(done)](bool created) {
                           if (created) {
                               m_values.WipePasswords();
                           }
                           if (done) {
                               done(created);
                           }
                       }));
    return true;
}

bool UserDialogResults::ApplyChangeGroupDialog()
{
    const std::string name = UserDialogValues::Text(m_values.UserName());
    if (!m_users.UserExists(name)) {
        return false;
    }
    // No password is involved, so the change runs without Track and its result is returned
    // directly.
    const UserGroup* group = GetSelectedGroup();
    return group != nullptr && m_users.ChangeGroup(name, group->Name(), false);
}

bool UserDialogResults::DeleteSelectedUser()
{
    return m_users.DeleteUser(UserDialogValues::Text(m_values.UserName()), false);
}

bool UserDialogResults::UnlockSelectedUser()
{
    return m_users.UnlockUser(UserDialogValues::Text(m_values.UserName()), false);
}

// An empty name changes only the caption; the user name entered before stays as it was.
DisplayableValue& UserDialogResults::SetSelectedUser(const std::string& name)
{
    DisplayableValue& caption = m_values.SelectedUser();
    if (name.empty()) {
        UserDialogValues::SetText(caption, KeyText(-2));
        return caption;
    }
    UserDialogValues::SetText(m_values.UserName(), name);
    UserDialogValues::SetText(caption, WithName(KeyText(-3), name));
    return caption;
}

DisplayableValue& UserDialogResults::SetSelectedGroupText(const std::string& name)
{
    DisplayableValue& caption = m_values.SelectedGroup();
    // With key text "Group", the name "Operators" gives "Group Operators" and an empty name gives
    // "Group".
    UserDialogValues::SetText(caption, name.empty() ? KeyText(-4) : KeyText(-4) + " " + name);
    return caption;
}

// `self` takes precedence over `name`. The caption is set before the login test, so it has changed
// even when null is returned. With neither `self` nor a name, the caption becomes key text -6 and
// the entered user name is left alone.
DisplayableValue* UserDialogResults::SetSelectedUserFromList(const std::string& name, bool self)
{
    DisplayableValue& selection = m_values.Caption();
    if (self) {
        UserDialogValues::SetText(selection, KeyText(-5));
        if (!m_users.HasActiveUser()) {
            SystemMessage::PostNoActiveUser(Action::None);
            return nullptr;
        }
        UserDialogValues::SetText(m_values.UserName(), m_users.GetActiveUserName());
    } else if (!name.empty()) {
        UserDialogValues::SetText(selection, WithName(KeyText(-7), name));
        UserDialogValues::SetText(m_values.UserName(), name);
    } else {
        UserDialogValues::SetText(selection, KeyText(-6));
    }
    return &selection;
}

void UserDialogResults::ClearSelection(bool passwordChangeOpened)
{
    m_values.WipePasswords();
    // ApplyChangePasswordDialogForced refuses without a forced user, so resetting it while the
    // change pop-up opens would make that change impossible.
    if (!passwordChangeOpened) {
        m_forcedUser.reset();
    }
}

} // namespace Users
