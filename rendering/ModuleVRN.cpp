/*
 * Builds the renderer in order of dependence and takes it down in reverse: the model is installed
 * before the fonts and the loading box are made, and stays installed until both are gone.
 */
#include "rendering/ModuleVRN.h"

#include "rendering/GraphicsWrapper.h"
#include "rendering/RendererInstall.h"
#include "shell/WindowWin.h"

namespace Rnd {

ModuleVRN::ModuleVRN(std::shared_ptr<Wnd::PureInterfaceWindow> display, const ControlDefaults& defaults,
                     bool smoothFonts)
{
    // Read first, because display is moved into the model below; without a display the box is
    // centred on a screen of 0 by 0.
    const int32_t width = display ? display->GetWidth() : 0;
    const int32_t height = display ? display->GetHeight() : 0;
    auto model = std::make_shared<RendererModelVRN>(std::move(display));
    model->Wrapper().BuildFrameStyles(defaults);
    InstallRenderer(model);
    try {
        m_resources = std::make_unique<ResourceClasses>(nullptr, smoothFonts);
        InstallLoadingAnimation(model->Wrapper(), width, height);
    } catch (...) {
        // The destructor does not run when the constructor throws, so the installed renderer is
        // removed here.
        m_resources.reset();
        UninstallRenderer();
        throw;
    }
}

ModuleVRN::~ModuleVRN()
{
    RemoveLoadingAnimation();
    m_resources.reset();
    UninstallRenderer();
}

void ModuleVRN::InstallLoadingAnimation(GraphicsWrapper& wrapper, int32_t width, int32_t height)
{
    m_loading = std::make_unique<LoadingAnimation>(width, height);
    m_previousLoading = LoadingAnimation::Slot::Install(m_loading.get());
    m_wrapper = &wrapper;
    m_wrapper->GetScreenRefresh().SetOverlay(m_loading.get());
}

void ModuleVRN::RemoveLoadingAnimation()
{
    if (!m_loading) {
        return;
    }
    // The refresh and the slot were given plain pointers to the box, so both are changed before it
    // is freed.
    if (m_wrapper != nullptr) {
        m_wrapper->GetScreenRefresh().SetOverlay(nullptr);
    }
    LoadingAnimation::Slot::Remove(m_loading.get(), m_previousLoading);
    m_loading.reset();
}

} // namespace Rnd
