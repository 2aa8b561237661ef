/*
 * Forwards button actions to the user lists, the printer choice or the special functions. Execute
 * returns false when its service pointer is null; otherwise the list and printer actions return
 * true once the call is made, whatever came of it. Displayed text takes a detour through the GUI
 * command queue.
 */
#include "objects/actions/ServiceActions.h"

#include "tags/DisplayableValue.h"

namespace {

void ServiceActionPost(CGUICommand* command)
{
    CGUICommandHandler::GetInstance().AddCommand(CGUICommandPtr(command));
}

} // namespace

bool UserListCommandAction::Execute(intptr_t, intptr_t)
{
    if (m_lists == nullptr) {
        return false;
    }
    m_lists->RunListCommand(m_functionId, m_argument, m_withArgument, m_button);
    return true;
}

bool UserListControlAction::Execute(intptr_t, intptr_t)
{
    if (m_lists == nullptr) {
        return false;
    }
    m_lists->RunListControlOf(m_kind, m_screenId, m_argument, m_button);
    return true;
}

bool PrinterCommandAction::Execute(intptr_t, intptr_t)
{
    if (m_printers == nullptr) {
        return false;
    }
    m_printers->RunButtonCommand(m_button);
    return true;
}

void DisplayTextCommand::Do()
{
    if (m_target == nullptr) {
        return;
    }
    // The value is read when the command runs, not when it is posted, so the text shows the value
    // current at that moment.
    if (DisplayableValue* value = m_target->GetValue()) {
        m_target->SetText(value->GetText());
    }
}

DisplayTextHelper::DisplayTextHelper(PrinterChoiceAbs* target) : m_target(target)
{
    Execute(0, 0);
}

bool DisplayTextHelper::Execute(intptr_t, intptr_t)
{
    if (m_target == nullptr) {
        return false;
    }
    ServiceActionPost(new DisplayTextCommand(m_target));
    return true;
}

bool SpecialFunctionGraphAction::Execute(intptr_t, intptr_t)
{
    if (m_registry == nullptr) {
        return false;
    }
    const bool ran = m_registry->Execute(m_id, m_first, m_second, m_caller, SF::ModeOperator, -1) != 0;
    // The scale update is requested even when the function returned 0; only the function's result
    // is reported.
    if (m_graph != nullptr) {
        m_graph->RequestScaleUpdate(false);
    }
    return ran;
}
