#include "screens/ScreenHistoryChangeCommand.h"

#include "gui/GuiCommands.h"
#include "screens/ScreenManager.h"

#include <utility>

ScreenHistoryChangeCommand::ScreenHistoryChangeCommand(ScreenManager& manager, std::uint16_t screenId, std::uint8_t transition,
                                         Done done, bool noIdleRestart)
    : m_manager(manager),
      m_screenId(screenId),
      m_transition(transition),
      m_done(std::move(done)),
      m_noIdleRestart(noIdleRestart)
{
}

void ScreenHistoryChangeCommand::Do()
{
    bool changed = true;
    // The screen shown asked for again is no change and leaves the history alone; what lies over
    // it goes, so that the operator sees the screen asked for.
    if (m_manager.CurrentScreenId() == m_screenId) {
        if (m_manager.GetTopDialog() != nullptr) {
            m_manager.CloseAllPopups();
        }
        if (m_manager.GetMessageScreen() != nullptr) {
            m_manager.CloseMessageScreen(false);
        }
    } else {
        ScreenHistory& history = m_manager.GetHistory();
        history.Push(m_manager.CurrentScreenId());
        {
            // The sub-screen containers of the screen left keep their pages for the way back.
            const SubScreenRegistry::FlagScope forward(m_manager.GetSubScreens().forwardChange);
            changed = m_manager.ChangeScreen(m_screenId, m_transition, false, m_noIdleRestart) != 0;
        }
        if (!changed) {
            history.UndoPush();
        }
    }
    if (Done done = std::exchange(m_done, {})) {
        done(changed);
    }
}

void PreviousScreenCommand::Post(ScreenManager& manager, std::uint8_t transition)
{
    if (manager.GetHistory().Previous() == ScreenHistory::kEmpty) {
        return;
    }
    PostGuiCommand(new PreviousScreenCommand(manager, transition));
}

PreviousScreenCommand::PreviousScreenCommand(ScreenManager& manager, std::uint8_t transition)
    : m_manager(manager), m_transition(transition)
{
}

void PreviousScreenCommand::Do()
{
    ScreenHistory& history = m_manager.GetHistory();
    const std::uint16_t previous = history.Previous();
    if (previous == ScreenHistory::kEmpty) {
        return;
    }
    history.MarkBack();
    {
        // The sub-screen containers of the screen returned to show the pages they were left at.
        const SubScreenRegistry::FlagScope returning(m_manager.GetSubScreens().returning);
        m_manager.ChangeScreen(previous, m_transition, false, false);
    }
    history.ConsumePrevious();
}

void ScreenChangeCall::Invoke() const
{
    PostGuiCommand(new ScreenHistoryChangeCommand(*m_manager, m_screenId, m_transition, {}, false));
}

void ScreenChangeCallWithDone::Invoke() const
{
    PostGuiCommand(new ScreenHistoryChangeCommand(*m_manager, m_screenId, 0, m_done, true));
}
