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
    UserDialogValues::SetText(m_values.Caption(), KeyText(keyId));
    return m_values.Caption();
}

bool UserDialogResults::LoginWithEnteredValues()
{
    const std::string name = UserDialogValues::Text(m_values.UserName());
    std::string password = UserDialogValues::Text(m_values.Password());
    m_values.WipePasswords();
    m_forcedUser.reset();
    if (!m_users.Login(name, password)) {
        return false;
    }
    if (m_users.IsPasswordChangeDue()) {
        BeginForcedChange();
    }
    return true;
}

void UserDialogResults::BeginForcedChange()
{
    if (m_users.HasActiveUser()) {
        m_forcedUser = m_users.GetActiveUserName();
    }
}

bool UserDialogResults::SubmitEnteredValues()
{
    m_forcedUser.reset();
    const std::string name = m_users.GetActiveUserName();
    if (name.empty()) {
        SystemMessage::PostNoActiveUser(Action::None);
        return false;
    }
    std::string password = UserDialogValues::Text(m_values.Password());
    UserDialogValues::SetText(m_values.Password(), "");
    if (m_users.Session().Session().Authenticate(name, password) == nullptr) {
        return false;
    }
    m_forcedUser = name;
    return true;
}

bool UserDialogResults::EntriesMatch()
{
    std::string entry = UserDialogValues::Text(m_values.PasswordEntry());
    std::string confirmation = UserDialogValues::Text(m_values.PasswordConfirmation());
    const bool same = TextsEqual(entry, confirmation);
    Wipe(entry);
    Wipe(confirmation);
    if (!same) {
        SystemMessage::PostPasswordMismatch(Action::None);
    }
    return same;
}

bool UserDialogResults::ApplyChangePasswordDialog(bool skipRightCheck)
{
    const std::string name = UserDialogValues::Text(m_values.UserName());
    if (name.empty() || !m_users.UserExists(name)) {
        if (name.empty()) {
            SystemMessage::PostUserNameEmpty(Action::None);
        } else {
            SystemMessage::PostUserNotFound(name, Action::None);
        }
        m_afterPasswordChange = 0xFFFF;
        return false;
    }
    if (!EntriesMatch()) {
        m_afterPasswordChange = 0xFFFF;
        return false;
    }
    std::string password = UserDialogValues::Text(m_values.PasswordEntry());
    const bool changed = m_users.ChangePassword(name, password, skipRightCheck);
    if (changed) {
        m_values.WipePasswords();
    }
    return changed;
}

bool UserDialogResults::ApplyChangePasswordDialogForced()
{
    // Skipping the right check is only sound for the record that has just proved its password:
    // the name field cannot point the change at anybody else.
    if (!m_forcedUser || *m_forcedUser != m_users.GetActiveUserName()) {
        SystemMessage::PostNoActiveUser(Action::None);
        return false;
    }
    UserDialogValues::SetText(m_values.UserName(), *m_forcedUser);
    if (!ApplyChangePasswordDialog(true)) {
        return false;
    }
    m_forcedUser.reset();
    return true;
}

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

bool UserDialogResults::ApplyNewUserDialog()
{
    if (!EntriesMatch()) {
        return false;
    }
    const UserGroup* group = GetSelectedGroup();
    if (group == nullptr) {
        return false;
    }
    std::string password = UserDialogValues::Text(m_values.PasswordEntry());
    const bool created = m_users.CreateUser(UserDialogValues::Text(m_values.UserName()), password, group->Name());
    if (created) {
        m_values.WipePasswords();
    }
    return created;
}

bool UserDialogResults::ApplyChangeGroupDialog()
{
    const std::string name = UserDialogValues::Text(m_values.UserName());
    if (!m_users.UserExists(name)) {
        return false;
    }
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
    if (!passwordChangeOpened) {
        m_forcedUser.reset();
    }
}

} // namespace Users
