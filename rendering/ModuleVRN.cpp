#include "rendering/ModuleVRN.h"

#include "rendering/RendererInstall.h"

namespace Rnd {

ModuleVRN::ModuleVRN(std::shared_ptr<Wnd::PureInterfaceWindow> display, const ControlDefaults& defaults,
                     bool smoothFonts)
{
    auto model = std::make_shared<RendererModelVRN>(std::move(display));
    model->Wrapper().BuildFrameStyles(defaults);
    InstallRenderer(model);
    try {
        m_resources = std::make_unique<ResourceClasses>(nullptr, smoothFonts);
    } catch (...) {
        UninstallRenderer();
        throw;
    }
}

ModuleVRN::~ModuleVRN()
{
    m_resources.reset();
    UninstallRenderer();
}

} // namespace Rnd
