#pragma once
// The GUI loop: the kit's frame step, then the periodic tasks, until the kit's quit command
// cleared the kit's running flag. An exception from the frame step (a posted call, a command, a
// GUI request, housekeeping) or from a task is reported and the loop carries on; the runtime's
// fatal error (ShutDownError) ends it and goes on to the application.

#include "gui/FirstFrameSignal.h"
#include "gui/PeriodicTaskList.h"

class CGUI;

class GuiLoop {
public:
    explicit GuiLoop(CGUI& root) : m_root(root) {}

    // Returns 0 once the kit stopped.
    int Run();
    // One frame step and, when the kit still runs, the periodic tasks; false once it stopped.
    bool Pass();

    PeriodicTaskList& Tasks() { return m_tasks; }

private:
    CGUI& m_root;
    PeriodicTaskList m_tasks;
    FirstFrameSignal m_firstFrame;
};
