/*
 * Finds which of the manager's communication slots holds a given handle and turns a platform
 * number into its name; both lookups throw when there is no match.
 */
#include "tags/SystemValueHelpers.h"

#include "platform/lq/Manager.h"

#include <stdexcept>

namespace Tag::SystemValue {

std::uint8_t CommunicationIndexFinder(const lq::CommunicationProxy& handle)
{
    auto& manager = lq::Manager::Instance();
    for (std::uint8_t i = 0; i < 8; ++i) {
        const lq::CommunicationProxy candidate = manager.GetCommunication(i);
        // Empty slots are passed over before the comparison, so an empty handle cannot match an
        // unused slot.
        if (!candidate.IsEmpty() && candidate.SameAs(handle)) {
            return i;
        }
    }
    throw std::logic_error("CommunicationIndexFinder: Cannot find communication");
}

std::string GetPlatformName(std::uint8_t platformType)
{
    static const char* const names[] = {"Windows CE5", "Windows EC7", "Windows 32", "Linux Embedded", "Linux Desktop"};
    if (platformType >= 5) {
        throw std::invalid_argument("Unknown platform: <" + std::to_string(platformType) + ">");
    }
    return names[platformType];
}

} // namespace Tag::SystemValue
