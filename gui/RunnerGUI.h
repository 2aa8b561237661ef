#pragma once
// The GUI runner as the application sees it: it owns the GUI loop on the main thread. The
// input model and the rendering module are made beside it.

#include "rendering/ModuleAbs.h"
#include "services/ScreenManagerAbs.h"

class ProjectRoot;

class RunnerGUI {
public:
    virtual ~RunnerGUI() = default;
    // Runs until the GUI kit's quit command ended the loop.
    virtual void GuiLoop() = 0;
    virtual void StartIdleTimers() = 0;
    virtual ScreenManagerAbs& GetScreenManager() = 0;
    virtual ProjectRoot& GetProject() = 0;
};

namespace JX {
// The input model: turns window messages into GUI kit events.
class ModelGUIAbs {
public:
    virtual ~ModelGUIAbs() = default;
};
class ModelGUINull : public ModelGUIAbs {};
} // namespace JX

