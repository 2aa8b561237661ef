/*
 * Supplies the recipe manager with callbacks into the rest of the program: project data, events,
 * control status, splash screen, shown recipe lists and the user action log. FromRoot fills them
 * with lambdas, and those that need the project hold a plain pointer to the root, so the root must
 * outlive the environment. The screens and the log are looked up anew at each call, so a callback
 * made before they exist or after they are gone does nothing or answers null.
 */
#include "recipes/RecipeManager.h"

#include "communication/ControlStatusService.h"
#include "gui/RunnerGUIImpl.h"
#include "project/EventManagerAbs.h"
#include "project/ProjectRoot.h"
#include "screens/ScreenManager.h"
#include "shell/SplashScreen.h"
#include "tags/UserLoggerAbs.h"

namespace Recipes {

namespace {

ScreenManager* Screens()
{
    RunnerGUIImpl* runner = GetRunnerGUI();
    // The cast gives null when the runner's screen manager is of another type; the callers treat
    // that like having no runner at all.
    return runner != nullptr ? dynamic_cast<ScreenManager*>(&runner->GetScreenManager()) : nullptr;
}

// The recipe events' lines in the user action log (when one runs).
void LogToUserLog(RecipeLogEvent event, const std::string& text, const std::string& other)
{
    UserLoggerAbs* log = UserLoggerAbs::Instance();
    if (log == nullptr) {
        return;
    }
    switch (event) {
    case RecipeLogEvent::LoadStart: log->LogLoadRecipeStart(text); return;
    case RecipeLogEvent::LoadEnd: log->LogLoadRecipeEnd(text); return;
    case RecipeLogEvent::Save: log->LogSaveRecipe(text); return;
    case RecipeLogEvent::SaveAndLoad: log->LogSaveRecipeAndLoad(text); return;
    // Rename is the one event that passes on the second text; the others ignore it.
    case RecipeLogEvent::Rename: log->LogRenameRecipe(text, other); return;
    case RecipeLogEvent::CopyEntry: log->LogCopyRecipeEntry(text); return;
    case RecipeLogEvent::CopyToNext: log->LogRecipeCopyToNext(text); return;
    case RecipeLogEvent::NewToNext: log->LogRecipeNewToNext(text); return;
    case RecipeLogEvent::SaveToNext: log->LogRecipeSaveToNext(text); return;
    case RecipeLogEvent::Protect: log->LogProtectRecipe(text); return;
    }
}

} // namespace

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
        ScreenManager* screens = Screens();
        return screens != nullptr ? screens->GetRecipeViews().FindShown(index) : nullptr;
    };
    env.markViews = [](std::uint16_t index) {
        if (ScreenManager* screens = Screens()) {
            screens->GetRecipeViews().MarkOthersDirty(nullptr, index);
        }
    };
    env.userLog = LogToUserLog;
    // freeSpace is left unset here; AttachRoot carries over the one the manager already has.
    return env;
}

} // namespace Recipes
