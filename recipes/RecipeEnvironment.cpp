#include "recipes/RecipeManager.h"

#include "communication/ControlStatusService.h"
#include "gui/RunnerGUIImpl.h"
#include "project/EventManagerAbs.h"
#include "project/ProjectRoot.h"
#include "screens/ScreenManager.h"
#include "shell/SplashScreen.h"

namespace Recipes {

RecipeEnvironment RecipeEnvironment::FromRoot(ProjectRoot& root)
{
    RecipeEnvironment env;
    ProjectRoot* r = &root;
    env.projectDirectory = [r] { return r->GetProjectDirectory(); };
    env.simulation = [r] { return r->IsSimulation(); };
    env.names = [r](std::uint32_t id) { return r->GetTagName(id); };
    env.configuration = [r] { return r->GetConfiguration(); };
    // The root's selector is 0 and never changes.
    env.messageSelector = [] { return std::uint8_t{0}; };
    env.raiseEvent = [r](int kind, std::uint32_t value) {
        // Immediate (1): the triggers on recipe loads run before the load returns.
        if (EventManagerAbs* events = r->GetEventManager()) {
            events->RaiseEvent(true, static_cast<std::uint8_t>(kind), value);
        }
    };
    env.loadStatus = [r](bool starts) {
        if (Tag::CS::ServiceVRN* status = r->GetControlStatusService()) {
            status->SetRecipeLoadStatusAll(starts);
        }
    };
    env.splash = [](const std::string& text) { SplashScreen::ShowMessage(text); };
    env.findList = [](std::uint16_t index) -> RecipeListAbs* {
        RunnerGUIImpl* runner = GetRunnerGUI();
        auto* screens = runner != nullptr ? dynamic_cast<ScreenManager*>(&runner->GetScreenManager()) : nullptr;
        return screens != nullptr ? screens->GetRecipeViews().FindShown(index) : nullptr;
    };
    return env;
}

} // namespace Recipes
