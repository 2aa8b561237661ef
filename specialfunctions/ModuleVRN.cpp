/*
 * Builds the function registry for the GUI runner and gives it to the project's graph block
 * manager, if there is one. Subsystems missing from the constructor are made here from the screen
 * manager and the project's event manager before RegisterAll hands them to the functions.
 */
#include "specialfunctions/ModuleVRN.h"

#include "project/GraphBlockManagerAbs.h"
#include "project/ProjectRoot.h"
#include "screens/ScreenManager.h"
#include "specialfunctions/ScreenOperationsOfManager.h"
#include "specialfunctions/SpecialFunctions.h"

namespace SF {

std::shared_ptr<SpecialFunctionsAbs> ModuleVRN::CreateSpecialFunctions(const PermissionMap& permissions,
                                                                       ProjectRoot& root,
                                                                       ScreenManagerAbs& screenManager)
{
    auto registry = std::make_shared<SpecialFunctions>(permissions);
    Subsystems subsystems = m_subsystems;
    if (subsystems.screens == nullptr) {
        // With another kind of screen manager the pointer stays null, which functions must expect.
        if (auto* manager = dynamic_cast<ScreenManager*>(&screenManager)) {
            m_screenOperations = std::make_unique<ScreenOperationsOfManager>(*manager);
            // The module owns the object; the local copy carries a raw pointer and m_subsystems
            // stays as given.
            subsystems.screens = m_screenOperations.get();
        }
    }
    if (subsystems.scripts == nullptr && root.GetEventManager() != nullptr) {
        m_scriptRunner = std::make_unique<ScriptRunnerOfProject>(*root.GetEventManager());
        subsystems.scripts = m_scriptRunner.get();
    }
    registry->RegisterAll(root, screenManager, subsystems);
    if (GraphBlockManagerAbs* blocks = root.GetGraphBlockManager()) {
        blocks->SetSpecialFunctions(registry);
    }
    return registry;
}

} // namespace SF
