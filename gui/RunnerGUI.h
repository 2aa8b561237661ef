#pragma once
// The GUI runner as the application sees it: it owns the GUI loop on the main thread. The
// input model and the rendering module are made beside it.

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

namespace Rnd {
// The rendering module: the GUI kit's graphics on the runtime window.
class ModuleAbs {
public:
    virtual ~ModuleAbs() = default;
};
class ModuleNull : public ModuleAbs {};
} // namespace Rnd
