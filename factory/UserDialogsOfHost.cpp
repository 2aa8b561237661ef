/*
 * Passes user actions from the special functions and scripts on to one dialog host, and builds
 * that host together with the objects that work on it. UserDialogsOfHost holds no state of its own
 * beyond the host reference and spreads its calls over the host's results, values and users.
 * UserCommandsLater works without a target until one is attached. The host reaches the GUI through
 * callbacks that look up the runner anew at each call.
 */
#include "factory/UserDialogsOfHost.h"

#include "controls/keyboards/KeyboardScreenBase.h"
#include "gui/RunnerGUIImpl.h"
#include "screens/ScreenManager.h"
#include "users/UserCommands.h"
#include "users/UserDialogHost.h"
#include "users/UserListSources.h"
#include "users/UserLists.h"
#include "users/UserManagement.h"

namespace Factory {

bool UserDialogsOfHost::LoginWithEnteredValues(ResultDone done)
{
    // The callback is moved on and not called here; the host's results decide when it runs.
    return m_host.Results().LoginWithEnteredValues(std::move(done));
}
bool UserDialogsOfHost::SubmitEnteredValues(ResultDone done) { return m_host.Results().SubmitEnteredValues(std::move(done)); }
bool UserDialogsOfHost::IsPasswordChangeDue() { return m_host.Users().IsPasswordChangeDue(); }
void UserDialogsOfHost::PostPasswordChangeDialog(std::uint16_t script) { m_host.PostPasswordChange(script); }
bool UserDialogsOfHost::ApplyChangePasswordDialogForced(ResultDone done)
{
    return m_host.Results().ApplyChangePasswordDialogForced(std::move(done));
}
bool UserDialogsOfHost::ApplyChangePasswordDialog(bool flag, ResultDone done)
{
    return m_host.Results().ApplyChangePasswordDialog(flag, std::move(done));
}
bool UserDialogsOfHost::ApplyNewUserDialog(ResultDone done) { return m_host.Results().ApplyNewUserDialog(std::move(done)); }
bool UserDialogsOfHost::DeleteSelectedUser() { return m_host.Results().DeleteSelectedUser(); }
bool UserDialogsOfHost::UnlockSelectedUser() { return m_host.Results().UnlockSelectedUser(); }
bool UserDialogsOfHost::ApplyChangeGroupDialog() { return m_host.Results().ApplyChangeGroupDialog(); }
void UserDialogsOfHost::LogoutCurrentUser() { m_host.Users().Logout(false, false); }
void UserDialogsOfHost::ClearSelection(bool passwordChangeOpened) { m_host.Results().ClearSelection(passwordChangeOpened); }

std::unique_ptr<ListItemSource> UserDialogsOfHost::MakeUserList(SF::UserListKind kind, const std::string& group)
{
    Users::UserManagement& users = m_host.Users();
    const std::uint8_t order = m_host.Services().sortOrder;
    switch (kind) {
    case SF::UserListKind::Users: return std::make_unique<Users::UserListSource>(users, 0, false, order);
    case SF::UserListKind::Groups: return std::make_unique<Users::GroupListSource>(users, order);
    case SF::UserListKind::GroupMembers:
        // Only this kind uses the group name. It is resolved to an index now, and the source gets
        // the index, not the name.
        return std::make_unique<Users::GroupMemberListSource>(users, users.Groups().FindGroupIndex(group), order);
    case SF::UserListKind::LockUsers: return std::make_unique<Users::LockUserListSource>(users, order);
    }
    // A kind without a case above gives null instead of a list.
    return nullptr;
}

// Points at the host's own value, so the caller must not delete it or use it after the host is
// gone.
DisplayableValue* UserDialogsOfHost::UserNameValue() { return &m_host.Values().UserName(); }

DisplayableValue* UserDialogsOfHost::SelectUserForLogin(const std::string& name)
{
    // Wiped before the name is set, so passwords entered for an earlier user do not stay beside
    // the new one.
    m_host.Values().WipePasswords();
    return &m_host.Results().SetSelectedUser(name);
}

DisplayableValue* UserDialogsOfHost::SelectUserFromList(const std::string& name, bool self)
{
    return m_host.Results().SetSelectedUserFromList(name, self);
}

void UserDialogsOfHost::RunDialogCommand(std::uint16_t functionId, std::uint16_t dialogId, bool systemDialog)
{
    // A system dialog drops the dialog id: function 5 with dialog 7 reaches the host as 5 alone,
    // otherwise as 5 and 7.
    if (systemDialog) {
        m_host.RunCommand(functionId, nullptr);
    } else {
        m_host.RunCommand(functionId, dialogId, nullptr);
    }
}

void UserDialogsOfHost::MarkGroup(const std::string& group)
{
    Users::UserDialogValues::SetText(m_host.Values().MarkedGroup(), group);
}

void UserCommandsLater::Login(const std::string& name, const std::string& password)
{
    // A call before Attach is lost, not queued for later.
    if (m_commands != nullptr) {
        m_commands->Login(name, password);
    }
}

bool UserCommandsLater::GroupExists(const std::string& group) const
{
    // False can mean an unknown group or that nothing is attached yet; the caller cannot tell
    // which.
    return m_commands != nullptr && m_commands->GroupExists(group);
}

void UserCommandsLater::CreateUser(const std::string& name, const std::string& password, const std::string& group)
{
    if (m_commands != nullptr) {
        m_commands->CreateUser(name, password, group);
    }
}

bool UserCommandsLater::HasActiveUser() const
{
    return m_commands != nullptr && m_commands->HasActiveUser();
}

void UserCommandsLater::ChangeOwnPassword(const std::string& oldPassword, const std::string& newPassword)
{
    if (m_commands != nullptr) {
        m_commands->ChangeOwnPassword(oldPassword, newPassword);
    }
}

void UserCommandsLater::ChangeUserPassword(const std::string& name, const std::string& newPassword)
{
    if (m_commands != nullptr) {
        m_commands->ChangeUserPassword(name, newPassword);
    }
}

namespace {

Users::UserDialogServices GuiServices(std::weak_ptr<RunnerGUIImpl>& runner, std::uint8_t sortOrder)
{
    Users::UserDialogServices services;
    services.sortOrder = sortOrder;
    // Points at the caller's weak_ptr instead of copying it: a copy taken while it is empty would
    // stay empty, whereas this finds a runner assigned later. The weak_ptr itself must therefore
    // outlive the callback.
    std::weak_ptr<RunnerGUIImpl>* slot = &runner;
    services.topDialog = [slot] {
        Users::TopDialog top;
        const auto gui = slot->lock();
        // A missing runner, a screen manager of another type, or a top pop-up that is absent or no
        // keyboard leaves `top` as it was constructed.
        auto* manager = gui != nullptr ? dynamic_cast<ScreenManager*>(&gui->GetScreenManager()) : nullptr;
        if (auto* keyboard = manager != nullptr ? dynamic_cast<KeyboardScreenBase*>(manager->GetTopPopup()) : nullptr) {
            top.id = keyboard->GetId();
        }
        return top;
    };
    return services;
}

Users::KeyTextSource KeyTexts(std::weak_ptr<RunnerGUIImpl>& runner)
{
    std::weak_ptr<RunnerGUIImpl>* slot = &runner;
    return [slot](int32_t keyId) {
        const auto gui = slot->lock();
        // The second argument is fixed at 0 here, unlike the button texts, which pass both
        // numbers. Without a runner the text is empty.
        return gui != nullptr ? gui->GetSysKeyText().GetKeyText(keyId, 0) : std::string();
    };
}

} // namespace

// The other three members take a reference to the host, so the struct must declare `host` first:
// members are built in declaration order and destroyed in reverse, which also lets the host go
// last.
UserInterfaces::UserInterfaces(Users::UserManagement& users, std::weak_ptr<RunnerGUIImpl>& runner,
                               std::uint8_t sortOrder)
    : host(std::make_unique<Users::UserDialogHost>(users, GuiServices(runner, sortOrder), KeyTexts(runner))),
      lists(std::make_unique<Users::UserLists>(*host)),
      dialogs(std::make_unique<UserDialogsOfHost>(*host)),
      commands(std::make_unique<Users::UserCommands>(*host))
{
    std::weak_ptr<RunnerGUIImpl>* slot = &runner;
    host->SetButtonTexts([slot](std::int32_t kind, std::uint32_t keyId) {
        const auto gui = slot->lock();
        return gui != nullptr ? gui->GetSysKeyText().GetKeyText(kind, keyId) : std::string();
    });
}

// Defaulted here because the header only forward-declares the Users types, and unique_ptr needs
// them complete to delete them.
UserInterfaces::~UserInterfaces() = default;

} // namespace Factory
