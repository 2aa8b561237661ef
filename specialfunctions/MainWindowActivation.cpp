#include "specialfunctions/MainWindowActivation.h"

#include "gui/RunnerGUIImpl.h"
#include "platform/display/DisplayWindow.h"
#include "shell/WindowWin.h"

namespace SF {

void SendNcActivateToMainWindow()
{
    RunnerGUIImpl* runner = GetRunnerGUI();
    if (runner == nullptr) {
        return;
    }
    // Only the display back-ends have a window to bring forward; a record window has none.
    if (auto* display = dynamic_cast<KitDisplay::DisplayWindow*>(&runner->GetWindow().Native())) {
        display->Activate();
    }
}

} // namespace SF
