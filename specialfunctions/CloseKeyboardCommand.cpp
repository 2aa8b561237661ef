/*
 * Runs a keyboard close as a queued GUI command and routes it by closing id and open dialog. Do
 * looks up the keyboard on top, Close sends an accepting close first to the password results and
 * then to the plain ones, and a close that goes through ends in Finish. A password result ends in
 * a callback, so its state moves into a shared Pending that needs nothing from the command. The
 * PLC's completion is moved between holders with std::exchange, so one holder has it at a time and
 * it runs at most once.
 */
#include "specialfunctions/CloseKeyboardCommand.h"

#include <memory>
#include <utility>

namespace SF {

namespace {

// Screen ids as GetScreenId reports them. A dialog and its "Second" twin are handled alike.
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
    // The target is looked up when the command runs, not when it was posted, because the keyboard
    // may have changed in between. Without one, no CloseKeyboard call can carry the script, so
    // AcceptAndRunId runs it here.
    if (KeyboardTarget* target = m_closing.screens->GetKeyboardTarget()) {
        Close(*target);
    } else if (m_closingId == AcceptAndRunId) {
        m_closing.scripts->RunEventScript(m_parameter, 0);
    }
    // Empty when a password result has taken the completion over; Pending then runs it later.
    if (Completion done = std::exchange(m_done, Completion{})) {
        done();
    }
}

// What an accepting close with a password result keeps until the result is there.
struct CloseKeyboardCommand::Pending {
    // Copies of the command's values, so that the callback does not depend on the command.
    KeyboardClosing closing;
    std::uint32_t closingId;
    std::uint16_t parameter;
    Completion done;
    // The dialog the result belongs to: it closes only when it is still the one open.
    const void* target;
    std::uint16_t dialog;

    void Applied(bool applied)
    {
        const Completion completion = std::exchange(done, Completion{});
        if (applied) {
            // Example: a login accepted with AcceptAndRunId and parameter 12 while a password
            // change is due hands 12 to the password-change dialog. The id then becomes AcceptId,
            // for which Finish passes NoScript, so script 12 is not started twice.
            std::uint32_t id = closingId;
            bool passwordChangeOpened = false;
            if ((dialog == LoginDialog || dialog == LoginDialogSecond) && closing.users->IsPasswordChangeDue()) {
                // The password-change dialog takes over the script; this close runs none.
                closing.users->PostPasswordChangeDialog(id == AcceptAndRunId ? parameter : ScreenOperations::NoScript);
                id = AcceptId;
                passwordChangeOpened = true;
            }
            // The stored target is only compared, not dereferenced, since that keyboard may be
            // gone by now. The screen id is compared too, in case the same target shows another
            // dialog.
            KeyboardTarget* now = closing.screens->GetKeyboardTarget();
            if (now != nullptr && now->Identity() == target && now->GetScreenId() == dialog) {
                Finish(closing, *now, id, parameter, passwordChangeOpened);
            }
        }
        // Runs for a refused result as well, so that the PLC does not wait forever on a dialog
        // that stays open.
        if (completion) {
            completion();
        }
    }
};

void CloseKeyboardCommand::Close(KeyboardTarget& target)
{
    if (IsAcceptId(m_closingId)) {
        // True means the password path has taken charge of the close, so nothing more may happen
        // here. A cancelling id skips both steps and goes straight to Finish.
        if (StartHashedResult(target)) {
            return;
        }
        if (!ApplyDialog(target)) {
            return;
        }
    }
    Finish(m_closing, target, m_closingId, m_parameter, false);
}

void CloseKeyboardCommand::Finish(const KeyboardClosing& closing, KeyboardTarget& target, std::uint32_t closingId,
                                  std::uint16_t parameter, bool passwordChangeOpened)
{
    if ((closingId == CancelId || closingId == CancelKeyId) && target.GetScreenId() == ForcedPasswordChangeDialog &&
        closing.users->IsPasswordChangeDue()) {
        closing.users->LogoutCurrentUser();
    }
    // Asked before the close, because target must not be used once CloseKeyboard has run.
    const bool userDialog = target.IsUserManagementDialog();
    // A user dialog's result has been applied by now, so it closes with accept false even for an
    // accepting id; only other keyboards commit their entry here. The closing id itself is passed
    // on unchanged.
    const bool accept = !userDialog && IsAcceptId(closingId);
    const std::uint16_t script = closingId == AcceptAndRunId ? parameter : ScreenOperations::NoScript;
    closing.screens->CloseKeyboard(accept, static_cast<std::uint16_t>(closingId), script);
    if (userDialog) {
        closing.users->ClearSelection(passwordChangeOpened);
    }
}

bool CloseKeyboardCommand::StartHashedResult(KeyboardTarget& target)
{
    const std::uint16_t dialog = target.GetScreenId();
    UserDialogs& users = *m_closing.users;
    // The completion leaves the command here. A path below that starts nothing has to move it
    // back, or Do would find none to run.
    auto pending = std::make_shared<Pending>(
        Pending{m_closing, m_closingId, m_parameter, std::exchange(m_done, Completion{}), target.Identity(), dialog});
    const auto applied = [pending](bool done) { pending->Applied(done); };
    bool started = true;
    switch (dialog) {
    case LoginDialog:
    case LoginDialogSecond: started = users.LoginWithEnteredValues(applied); break;
    case SubmitDialog:
        // Two steps in a row: the entered values are proved first, then the password change is
        // applied with the same callback. If either fails to go ahead, applied(false) leaves the
        // dialog open and still answers the PLC.
        started = users.SubmitEnteredValues([pending, applied](bool proved) {
            if (!proved || !pending->closing.users->ApplyChangePasswordDialogForced(applied)) {
                applied(false);
            }
        });
        break;
    case ForcedPasswordChangeDialog: started = users.ApplyChangePasswordDialogForced(applied); break;
    case PasswordChangeDialog:
    case PasswordChangeDialogSecond: started = users.ApplyChangePasswordDialog(false, applied); break;
    case NewUserDialog: started = users.ApplyNewUserDialog(applied); break;
    default:
        m_done = std::exchange(pending->done, Completion{});
        return false;
    }
    if (!started) {
        // The result on its way closes the dialog; this close only answers the PLC.
        m_done = std::exchange(pending->done, Completion{});
    }
    // True even when nothing was started, so that Close does not go on to Finish and close the
    // dialog under the result on its way.
    return true;
}

bool CloseKeyboardCommand::ApplyDialog(KeyboardTarget& target)
{
    UserDialogs& users = *m_closing.users;
    switch (target.GetScreenId()) {
    case DeleteUserDialog:
        return users.DeleteSelectedUser();
    case UnlockUserDialog:
        return users.UnlockSelectedUser();
    case ChangeGroupDialog:
        return users.ApplyChangeGroupDialog();
    // Other keyboards have no result to apply; CloseKeyboard commits their entry.
    default:
        return true;
    }
}

std::int32_t CloseKeyboard::operator()(const Call& call) const
{
    // Taking the completion keeps the registry from running it on return, before the close has
    // happened. The answer 1 means posted, not closed.
    CloseKeyboardCommand::Post(m_closing, call.id, call.first.Word(), call.TakeCompletion());
    return 1;
}

} // namespace SF
