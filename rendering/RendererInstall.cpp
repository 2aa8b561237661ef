/*
 * Keeps the process's single renderer model together with the drawing and font fronts and the
 * adapter that passes refresh suspension to the drawing front. InstallRenderer fills one static
 * slot and registers the adapter; UninstallRenderer empties it again, and the getters return null
 * while it is empty.
 */
#include "rendering/RendererInstall.h"

#include "rendering/DrawRenderer.h"
#include "utility/RefreshSuspension.h"

namespace Rnd {

namespace {

// The data model's refresh notifications, to the drawing front.
class FrontRefreshSuspension final : public RefreshSuspensionAbs {
public:
    explicit FrontRefreshSuspension(DrawRenderer& draw) : m_draw(draw) {}
    void SuspendRefresh() override { m_draw.SuspendRefresh(); }
    void ResumeRefresh() override { m_draw.ResumeRefresh(); }

private:
    DrawRenderer& m_draw;
};

// The one installed renderer of the process with its fronts; touched on the GUI thread only.
struct Installation {
    std::shared_ptr<RendererModel> model;
    std::unique_ptr<DrawRenderer> draw;
    std::unique_ptr<FontRenderer> font;
    std::unique_ptr<FrontRefreshSuspension> suspension;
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
    // A null model is refused too, since a filled model pointer is what marks the slot as taken.
    if (slot.model || !model) {
        return false;
    }
    slot.model = std::move(model);
    slot.draw = std::make_unique<DrawRenderer>();
    slot.font = std::make_unique<FontRenderer>();
    // Holds a reference to the drawing front, so that front is created before it and destroyed
    // after it.
    slot.suspension = std::make_unique<FrontRefreshSuspension>(*slot.draw);
    RefreshSuspensionSlot::Install(slot.suspension.get());
    return true;
}

void UninstallRenderer()
{
    Installation& slot = Installed();
    // The slot was given a raw pointer, so it is taken out before the adapter is destroyed.
    RefreshSuspensionSlot::Remove(slot.suspension.get());
    slot.suspension.reset();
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
