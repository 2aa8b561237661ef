#include "rendering/RendererInstall.h"

#include "rendering/DrawRenderer.h"

namespace Rnd {

namespace {

// The one installed renderer of the process with its fronts; touched on the GUI thread only.
struct Installation {
    std::shared_ptr<RendererModel> model;
    std::unique_ptr<DrawRenderer> draw;
    std::unique_ptr<FontRenderer> font;
};

Installation& Installed()
{
    static Installation installation;
    return installation;
}

} // namespace

bool InstallRenderer(std::shared_ptr<RendererModel> model)
{
    Installation& slot = Installed();
    if (slot.model || !model) {
        return false;
    }
    slot.model = std::move(model);
    slot.draw = std::make_unique<DrawRenderer>();
    slot.font = std::make_unique<FontRenderer>();
    return true;
}

void UninstallRenderer()
{
    Installation& slot = Installed();
    slot.model.reset();
    slot.font.reset();
    slot.draw.reset();
}

RendererModel* GetRendererModel()
{
    return Installed().model.get();
}

} // namespace Rnd

Rnd::DrawRenderer* GetDrawRenderer()
{
    return Rnd::Installed().draw.get();
}

Rnd::FontRenderer* GetFontRenderer()
{
    return Rnd::Installed().font.get();
}
