#include "specialfunctions/ScreenOperationsOfManager.h"

#include "gui/GuiCommands.h"
#include "screens/ScreenHistoryChangeCommand.h"
#include "screens/ScreenManager.h"

namespace SF {

void ScreenOperationsOfManager::PostPreviousScreen(std::uint8_t flags, Completion done)
{
    PreviousScreenCommand::Post(m_manager, flags);
    if (done) {
        PostGuiCommand(new GuiCallbackCommand(std::move(done)));
    }
}

void ScreenOperationsOfManager::CloseTopDialog()
{
    m_manager.CloseTopDialog();
}

void ScreenOperationsOfManager::CloseAllPopups()
{
    m_manager.CloseAllPopups();
}

} // namespace SF
