#pragma once
// The special-function module of the runtime: the module factory keeps one FactoryVRN and makes
// a ModuleVRN per request of the GUI runner, which builds the registry and registers every id.

#include "specialfunctions/ScreenOperations.h"
#include "specialfunctions/ServiceContext.h"
#include "gui/SpecialFunctionsAbs.h"

#include <memory>

namespace SF {

// Keeps the registry made last, for callers outside the GUI runner (the user action log's
// writer when it switches the log off); they find none before the runner has made it or after
// it is gone.
class FactoryVRN : public FactoryAbs {
public:
    void OnSpecialFunctionsCreated(const std::shared_ptr<SpecialFunctionsAbs>& registry, bool) override
    {
        m_registry = registry;
    }
    std::shared_ptr<SpecialFunctionsAbs> GetRegistry() const { return m_registry.lock(); }

private:
    std::weak_ptr<SpecialFunctionsAbs> m_registry;
};

class ModuleVRN : public ModuleAbs {
public:
    explicit ModuleVRN(std::shared_ptr<FactoryAbs> factory, Subsystems subsystems = {})
        : ModuleAbs(std::move(factory)), m_subsystems(subsystems)
    {
    }

    std::shared_ptr<SpecialFunctionsAbs> CreateSpecialFunctions(const PermissionMap& permissions, ProjectRoot& root,
                                                                ScreenManagerAbs& screenManager) override;

private:
    Subsystems m_subsystems;
    // The screen manager's answers when no other screen operations were given.
    std::unique_ptr<ScreenOperations> m_screenOperations;
    // The project's script runtime when no other script runner was given.
    std::unique_ptr<ScriptRunner> m_scriptRunner;
};

} // namespace SF
