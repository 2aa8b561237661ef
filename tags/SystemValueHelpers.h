#pragma once
// Two helpers that live with the system values: the index of a communication handle, and the
// name of the project's platform type.

#include "platform/lq/CommunicationProxy.h"

#include <cstdint>
#include <string>

namespace Tag::SystemValue {

// The first index 0..7 whose communication is the handle's; std::logic_error
// "CommunicationIndexFinder: Cannot find communication" when none is.
std::uint8_t CommunicationIndexFinder(const lq::CommunicationProxy& handle);

// 0 "Windows CE5", 1 "Windows EC7", 2 "Windows 32", 3 "Linux Embedded", 4 "Linux Desktop";
// std::invalid_argument "Unknown platform: <n>" otherwise.
std::string GetPlatformName(std::uint8_t platformType);

} // namespace Tag::SystemValue
