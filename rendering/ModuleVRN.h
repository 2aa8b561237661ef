#pragma once
// The rendering module: made by the module factory after the project root and before the GUI
// runner. It makes the renderer model on the runtime window, builds the frame styles from the
// project's default control look, installs the model and sets up the kit's fonts; its end
// deletes the fonts and removes the model (which lives on while someone still holds a share).
// It also holds the process's loading animation, drawn as an overlay before each copy.

#include "rendering/ModuleAbs.h"
#include "rendering/LoadingAnimation.h"
#include "rendering/ResourceClasses.h"

#include <memory>

struct ControlDefaults;

namespace Wnd {
class PureInterfaceWindow;
}

namespace Rnd {

class GraphicsWrapper;

class ModuleVRN : public ModuleAbs {
public:
    ModuleVRN(std::shared_ptr<Wnd::PureInterfaceWindow> display, const ControlDefaults& defaults, bool smoothFonts);
    ~ModuleVRN() override;
    ModuleVRN(const ModuleVRN&) = delete;
    ModuleVRN& operator=(const ModuleVRN&) = delete;

private:
    void InstallLoadingAnimation(GraphicsWrapper& wrapper, int32_t width, int32_t height);
    void RemoveLoadingAnimation();

    std::unique_ptr<ResourceClasses> m_resources;
    std::unique_ptr<LoadingAnimation> m_loading;
    LoadingAnimation* m_previousLoading = nullptr;
    GraphicsWrapper* m_wrapper = nullptr;
};

} // namespace Rnd
