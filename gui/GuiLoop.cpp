/*
 * Runs passes until the kit stops; an exception in the frame step does not skip the tasks.
 */
#include "gui/GuiLoop.h"

#include "gui/GuiFault.h"
#include "platform/kit/CGUI.h"

bool GuiLoop::Pass()
{
    bool running = true;
    try {
        running = m_root.RunOnce();
    } catch (...) {
        GuiFault::ReportCurrent("GuiLoop");
        // The throw left no result from RunOnce, so the kit's flag decides.
        running = m_root.IsRunning();
    }
    if (!running) {
        return false;
    }
    m_firstFrame.FrameShown();
    m_tasks.Run();
    return true;
}

int GuiLoop::Run()
{
    while (Pass()) {
    }
    return 0;
}
