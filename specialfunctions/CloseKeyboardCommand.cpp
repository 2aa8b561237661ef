#include "specialfunctions/CloseKeyboardCommand.h"

#include <utility>

namespace SF {

namespace {

constexpr std::uint16_t LoginDialog = 65104;
constexpr std::uint16_t LoginDialogSecond = 65112;
constexpr std::uint16_t SubmitDialog = 65107;
constexpr std::uint16_t ForcedPasswordChangeDialog = 65127;
constexpr std::uint16_t PasswordChangeDialog = 65108;
constexpr std::uint16_t PasswordChangeDialogSecond = 65114;
constexpr std::uint16_t NewUserDialog = 65110;
constexpr std::uint16_t DeleteUserDialog = 65111;
constexpr std::uint16_t UnlockUserDialog = 65113;
constexpr std::uint16_t ChangeGroupDialog = 65125;

} // namespace

CloseKeyboardCommand::CloseKeyboardCommand(const KeyboardClosing& closing, std::uint32_t closingId,
                                           std::uint16_t parameter, Completion done)
    : m_closing(closing), m_closingId(closingId), m_parameter(parameter), m_done(std::move(done))
{
}

void CloseKeyboardCommand::Post(const KeyboardClosing& closing, std::uint32_t closingId, std::uint16_t parameter,
                                Completion done)
{
    CGUICommandHandler::GetInstance().AddCommand(
        CGUICommandPtr(new CloseKeyboardCommand(closing, closingId, parameter, std::move(done))));
}

void CloseKeyboardCommand::Do()
{
    if (KeyboardTarget* target = m_closing.screens->GetKeyboardTarget()) {
        Close(*target);
    } else if (m_closingId == AcceptAndRunId) {
        m_closing.scripts->RunEventScript(m_parameter, 0);
    }
    if (Completion done = std::exchange(m_done, Completion{})) {
        done();
    }
}

void CloseKeyboardCommand::Close(KeyboardTarget& target)
{
    std::uint32_t closingId = m_closingId;
    bool passwordChangeOpened = false;
    if (IsAcceptId(closingId) && !ApplyDialog(target, closingId, passwordChangeOpened)) {
        return;
    }
    if ((closingId == CancelId || closingId == CancelKeyId) && target.GetScreenId() == ForcedPasswordChangeDialog &&
        m_closing.users->IsPasswordChangeDue()) {
        m_closing.users->LogoutCurrentUser();
    }
    const bool userDialog = target.IsUserManagementDialog();
    const bool accept = !userDialog && IsAcceptId(closingId);
    const std::uint16_t script = closingId == AcceptAndRunId ? m_parameter : ScreenOperations::NoScript;
    m_closing.screens->CloseKeyboard(accept, static_cast<std::uint16_t>(closingId), script);
    if (userDialog) {
        m_closing.users->ClearSelection(passwordChangeOpened);
    }
}

bool CloseKeyboardCommand::ApplyDialog(KeyboardTarget& target, std::uint32_t& closingId, bool& passwordChangeOpened)
{
    UserDialogs& users = *m_closing.users;
    switch (target.GetScreenId()) {
    case LoginDialog:
    case LoginDialogSecond:
        if (!users.LoginWithEnteredValues()) {
            return false;
        }
        if (users.IsPasswordChangeDue()) {
            // The password-change dialog takes over the script; this close runs none.
            users.PostPasswordChangeDialog(closingId == AcceptAndRunId ? m_parameter : ScreenOperations::NoScript);
            closingId = AcceptId;
            passwordChangeOpened = true;
        }
        return true;
    case SubmitDialog:
        return users.SubmitEnteredValues() && users.ApplyChangePasswordDialogForced();
    case ForcedPasswordChangeDialog:
        return users.ApplyChangePasswordDialogForced();
    case PasswordChangeDialog:
    case PasswordChangeDialogSecond:
        return users.ApplyChangePasswordDialog(false);
    case NewUserDialog:
        return users.ApplyNewUserDialog();
    case DeleteUserDialog:
        return users.DeleteSelectedUser();
    case UnlockUserDialog:
        return users.UnlockSelectedUser();
    case ChangeGroupDialog:
        return users.ApplyChangeGroupDialog();
    default:
        return true;
    }
}

std::int32_t CloseKeyboard::operator()(const Call& call) const
{
    CloseKeyboardCommand::Post(m_closing, call.id, call.first.Word(), call.TakeCompletion());
    return 1;
}

} // namespace SF
