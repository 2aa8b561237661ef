#include "specialfunctions/ScreenOperationsOfManager.h"

#include "gui/GuiCommands.h"
#include "screens/ScreenHistoryChangeCommand.h"

namespace SF {

void ScreenOperationsOfManager::PostPreviousScreen(std::uint8_t flags, Completion done)
{
    PreviousScreenCommand::Post(m_manager, flags);
    if (done) {
        PostGuiCommand(new GuiCallbackCommand(std::move(done)));
    }
}

} // namespace SF
