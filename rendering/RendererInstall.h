#pragma once
// The renderer model of the process and its two fronts. Installed once by the rendering module
// at start-up and removed at its end; GUI thread only. The fronts exist exactly while a model is
// installed; calling one without a model is not allowed.

#include "rendering/RendererModel.h"

#include <memory>

namespace Rnd {

class DrawRenderer;
class FontRenderer;

// False (and nothing changes) when a model is installed already.
bool InstallRenderer(std::shared_ptr<RendererModel> model);
void UninstallRenderer();
// The installed model; null while none.
RendererModel* GetRendererModel();

} // namespace Rnd

// Null while no renderer model is installed.
Rnd::DrawRenderer* GetDrawRenderer();
Rnd::FontRenderer* GetFontRenderer();
