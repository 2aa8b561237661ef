/*
 * Turns the log's switch-off into one call on the function registry, or into nothing without a
 * registry.
 */
#include "factory/UserLogSwitchOff.h"

#include "specialfunctions/ModuleVRN.h"

namespace Factory {

void UserLogSwitchOff::OnLogSwitchedOff()
{
    if (const std::shared_ptr<SF::SpecialFunctionsAbs> registry = m_functions->GetRegistry()) {
        registry->Execute(StartStopLogId, SF::Argument(), SF::Argument(), nullptr, SF::ModePlc, 0);
    }
}

} // namespace Factory
