/*
 * Answers every serial override lookup with none, whatever the index.
 */
#include "communication/CommIniSettings.h"

std::optional<std::string> CommIniSettings::FindSerialInterfaceOverride(std::uint8_t /*communicationIndex*/) const
{
    return std::nullopt;
}
