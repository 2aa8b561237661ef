/*
 * Carries touch actions over to the screen services in two halves. Typically an Execute packs its
 * stored parameters into a command and adds that to the one CGUICommandHandler; when the handler
 * runs the command, Do checks its pointers and ids and makes the call. SpecialFunctionAction
 * differs: it calls its registry at once and passes on the result. A true from a posting Execute
 * therefore says that a command was queued, not that something was shown. The commands hold bare
 * pointers, so the services and objects behind them must still exist when Do runs.
 */
#include "objects/actions/ScreenActions.h"

#include "objects/core/ScreenObjectCommon.h"
#include "services/ScreenManagerAbs.h"

namespace {

// Wraps the raw command in its pointer type before queueing it, so callers hand over a fresh
// object and do not delete it.
bool ScreenActionPost(CGUICommand* command)
{
    CGUICommandHandler::GetInstance().AddCommand(CGUICommandPtr(command));
    return true;
}

} // namespace

bool SpecialFunctionAction::Execute(intptr_t, intptr_t)
{
    if (m_registry == nullptr) {
        return false;
    }
    return m_registry->Execute(m_id, m_first, m_second, m_caller, SF::ModeOperator, -1) != 0;
}

void OpenKeyboardForObjectCommand::Do()
{
    if (m_screens == nullptr || m_target == nullptr || m_keyboard == kNoKeyboard) {
        return;
    }
    // A second touch while its keyboard is open closes that keyboard instead of opening another.
    if (m_target->IsSelected()) {
        m_screens->CloseKeyboard(false, ActionScreensAbs::kCancelKeyboard, ActionScreensAbs::kNoScript);
        return;
    }
    m_screens->OpenKeyboardWithOptions(m_keyboard, m_options, *m_target, m_target->GetTagRef());
}

bool KeyboardAction::Execute(intptr_t, intptr_t)
{
    return ScreenActionPost(new OpenKeyboardForObjectCommand(m_screens, m_target, m_keyboard, m_options));
}

void ShowPopupCommand::Do()
{
    if (m_screens != nullptr && m_popup != nullptr) {
        // Bit 0 is inverted and bit 1 is not: flags 0x00 pass true and false, flags 0x03 pass
        // false and true.
        m_screens->ShowPopup(m_popup, m_kind, (m_flags & 0x01) == 0, (m_flags & 0x02) != 0, m_source);
    }
}

bool ShowPopupAction::Execute(intptr_t, intptr_t)
{
    if (m_popup == nullptr) {
        return false;
    }
    return ScreenActionPost(new ShowPopupCommand(m_screens, m_popup, m_kind, m_flags, m_source));
}

bool PostedCommandAction::Execute(intptr_t, intptr_t)
{
    if (!m_command) {
        return false;
    }
    // The same object is queued at each run, so its Do must leave it usable. A command that moves
    // its members out, as DeferredServiceCall does, would be empty the second time.
    CGUICommandHandler::GetInstance().AddCommand(m_command);
    return true;
}

void ScreenChangeCommand::Do()
{
    if (m_screenManager != nullptr) {
        m_screenManager->ChangeScreen(m_screenId, m_transition);
    }
}

bool ScreenChangeAction::Execute(intptr_t, intptr_t)
{
    return ScreenActionPost(new ScreenChangeCommand(m_screenManager, m_screenId, m_transition));
}

void ShowHelpEntryCommand::Do()
{
    if (m_screens != nullptr && m_entry != kNoEntry) {
        m_screens->ShowHelpEntry(m_entry, m_value, m_object);
    }
}

void PopupStepCommand::Do()
{
    if (m_screens != nullptr) {
        m_screens->StepBackPopup();
    }
}

void ShowHelpCommand::Do()
{
    if (m_screens != nullptr && m_helpId != kNoHelp) {
        m_screens->ShowHelpForRecord(m_helpId, m_record);
    }
}

void DeferredServiceCall::Post(Run run, std::uint16_t id, std::uint8_t flag, std::function<void()> callback)
{
    CGUICommandHandler::GetInstance().AddCommand(
        CGUICommandPtr(new DeferredServiceCall(std::move(run), id, flag, std::move(callback))));
}

void DeferredServiceCall::Do()
{
    // The first run moves both functions into a new command marked as second and leaves this one
    // empty; the new command then runs the script before the callback.
    if (!m_second) {
        CGUICommandHandler::GetInstance().AddCommand(CGUICommandPtr(
            new DeferredServiceCall(std::move(m_run), m_id, m_flag, std::move(m_callback), true)));
        return;
    }
    if (m_run) {
        m_run(m_id, m_flag);
    }
    if (m_callback) {
        m_callback();
    }
}

void MessageScreenCommand::Do()
{
    if (m_screens != nullptr && m_messageScreen != nullptr) {
        m_screens->ShowMessageScreen(m_messageScreen, m_edge, (m_flags & 0x01) == 0, (m_flags & 0x02) != 0, m_notify);
    }
}

bool MessageScreenAction::Execute(intptr_t, intptr_t)
{
    if (m_messageScreen == nullptr) {
        return false;
    }
    return ScreenActionPost(new MessageScreenCommand(m_screens, m_messageScreen, m_edge, m_flags, m_notify));
}

void OpenPopupCommand::Do()
{
    if (m_screens != nullptr && m_request.screenId != 0xFFFF) {
        m_screens->OpenPopup(m_requester, m_request);
    }
}

bool PopupCommandAction::Execute(intptr_t, intptr_t)
{
    return ScreenActionPost(new OpenPopupCommand(m_screens, m_requester, m_request));
}
