#include "specialfunctions/ModuleVRN.h"

#include "specialfunctions/SpecialFunctions.h"

namespace SF {

std::shared_ptr<SpecialFunctionsAbs> ModuleVRN::CreateSpecialFunctions(const PermissionMap& permissions,
                                                                       ProjectRoot& root,
                                                                       ScreenManagerAbs& screenManager)
{
    auto registry = std::make_shared<SpecialFunctions>(permissions);
    registry->RegisterAll(root, screenManager, m_subsystems);
    return registry;
}

} // namespace SF
