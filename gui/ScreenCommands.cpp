/*
 * Carries keyboard and help-screen requests to the screen manager in two steps. A Post looks up
 * the running GUI runner and queues a command that refers to its screen manager, or drops the
 * request when there is no runner. Do runs later, so it checks the stored request before acting on
 * it.
 */
#include "gui/ScreenCommands.h"

#include "gui/RunnerGUIImpl.h"
#include "project/KeyboardTable.h"
#include "project/ProjectRoot.h"

namespace {

constexpr uint16_t kNoScreenCommandId = 0xFFFF;

} // namespace

void OpenKeyboardCommand::Post(const KeyboardCommandRequest& request)
{
    if (RunnerGUIImpl* runner = GetRunnerGUI()) {
        PostGuiCommand(new OpenKeyboardCommand(runner->GetGuiScreens(), runner->GetProject().GetKeyboardTable(),
                                               request));
    }
}

void OpenKeyboardCommand::Do()
{
    // A weak_ptr that was never set also reports expired, so without hasOwner a request with no
    // owner would never open.
    if (m_request.hasOwner && m_request.owner.expired()) {
        return;
    }
    // The requester may have left the screens since the post; the keyboard then opens with a null
    // requester.
    CGUIObject* requester =
        m_request.requester != nullptr && m_screens.IsClickableInside(m_request.requester) ? m_request.requester
                                                                                             : nullptr;
    const uint16_t n = m_request.number;
    if (m_request.useTable) {
        const uint16_t screenId = m_table.GetScreenId(n);
        // The table entry itself can hold 0xFFFF, so the looked-up id is tested here, not the
        // index.
        if (screenId == kNoScreenCommandId) {
            return;
        }
        const GuiKeyboardOptions options{m_table.GetPlacement(n), m_table.GetOption2(n), m_table.GetOption0(n),
                                         m_table.GetOption1(n),   m_table.GetOption4(n), m_table.GetOption5(n)};
        m_screens.OpenKeyboardFromTable(screenId, options, requester, m_request.target, m_request.value,
                                        m_request.completion);
    } else if (n != kNoScreenCommandId) {
        m_screens.OpenKeyboardWithDefaults(n, requester, m_request.target, m_request.value, m_request.completion);
    }
}

void ScreenIdCommand::Post(uint16_t screenId)
{
    if (RunnerGUIImpl* runner = GetRunnerGUI()) {
        PostGuiCommand(new ScreenIdCommand(runner->GetGuiScreens(), screenId));
    }
}

void ScreenIdCommand::Do()
{
    if (m_screenId != kNoScreenCommandId) {
        m_screens.SwitchTopKeyboardLayout(m_screenId);
    }
}

void HelpScreenCommand::Do()
{
    if (m_screenId != kNoScreenCommandId) {
        m_screens.ShowHelpScreenForEntry(m_screenId, m_entry);
    }
}
