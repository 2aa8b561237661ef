/*
 * Gives the pop-ups' commands one shared set of values, results and services, and turns function
 * ids into user-list commands, executed at once by RunCommand or queued on the GUI command handler
 * by PostPasswordChange.
 */
#include "users/UserDialogHost.h"

#include "platform/kit/CGUICommand.h"

namespace Users {

UserDialogHost::UserDialogHost(UserManagement& users, UserDialogServices services, KeyTextSource keyTexts)
    : m_users(users), m_results(users, m_values, std::move(keyTexts)), m_services(std::move(services))
{
    // The values and results pointers aim at this object's own members, so they hold only while
    // the host lives.
    m_services.users = &m_users;
    m_services.values = &m_values;
    m_services.results = &m_results;
}

void UserDialogHost::RunCommand(std::uint16_t functionId, CGUIObject* owner)
{
    UserListCommand::FromFunctionId(m_services, functionId, owner).Execute();
}

void UserDialogHost::RunCommand(std::uint16_t functionId, std::uint16_t dialogId, CGUIObject* owner)
{
    UserListCommand(m_services, functionId, dialogId, owner).Execute();
}

void UserDialogHost::PostPasswordChange(std::uint16_t extra)
{
    // Pins the active user before the command is queued, so a forced change already has its user
    // when the pop-up opens.
    m_results.BeginForcedChange();
    constexpr std::uint16_t kPasswordChangeAfterLogin = 1340;
    CGUICommandHandler::GetInstance().AddCommand(CGUICommandPtr(new UserListGuiCommand(
        std::make_unique<UserListCommand>(m_services, kPasswordChangeAfterLogin, 0, nullptr, extra))));
}

} // namespace Users
