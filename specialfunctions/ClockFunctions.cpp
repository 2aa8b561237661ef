/*
 * ClockSetting keeps a state tag and the configuration in step when a clock option is switched,
 * and PlcClock passes date and time to or from a controller through the service. Both return 1 on
 * success, which includes a setting that already had the wanted state.
 */
#include "specialfunctions/ClockFunctions.h"

#include "communication/ControlStatusService.h"
#include "utility/SystemMessagePosters.h"
#include "shell/ConfigAbs.h"
#include "tags/TagValue.h"

#include <string>

namespace SF {

// With -1 a current true becomes false; 0 gives false and any other value true, whatever the
// current state.
bool SwitchedState(std::int16_t parameter, bool current)
{
    return parameter == -1 ? !current : parameter != 0;
}

std::int32_t ClockSetting::operator()(const Call& call) const
{
    if (m_tag == nullptr || m_configuration == nullptr) {
        return 0;
    }
    const bool current = m_tag->AsBool();
    const bool wanted = SwitchedState(call.parameter, current);
    // Nothing is written or logged when the state would not change.
    if (wanted == current) {
        return 1;
    }
    m_tag->SetFromBool(wanted);
    if (m_setting == Setting::SummerTime) {
        m_configuration->SetSummerTime(wanted ? 1 : 0);
        m_userLog->LogSwitchSummerWinterTime();
    } else {
        m_configuration->Set12HourClock(wanted ? 1 : 0);
    }
    return 1;
}

std::int32_t PlcClock::operator()(const Call& call) const
{
    const std::uint8_t communication = call.first.LowByte();
    const bool read = m_direction == Direction::Read;
    // A missing service and a failed transfer end in the same error message.
    if (m_service != nullptr &&
        (read ? m_service->ReadPlcDateTime(communication) : m_service->WritePlcDateTime(communication))) {
        return 1;
    }
    const std::string number = std::to_string(communication);
    SystemMessage::PostError(read ? "Unable to read DateTime from PLC with communication number " + number +
                                        " or setting the local clock failed"
                                  : "Unable to write local DateTime to PLC with communication number " + number,
                             SystemMessage::Action::None);
    return 0;
}

} // namespace SF
