#pragma once
// The clock settings (summer time, 12-hour clock) and the PLC's clock.

#include "specialfunctions/FunctionCall.h"
#include "specialfunctions/UserLogEvents.h"

#include <cstdint>

class ConfigAbs;
class TagValue;

namespace Tag::CS {
class ServiceAbs;
}

namespace SF {

// The switch rule of the on/off functions: parameter -1 (every operator call) toggles the
// current state, 0 switches off, any other value on.
bool SwitchedState(std::int16_t parameter, bool current);

// 0x0066 (Summertime) and 0x0065 (USTimeFormat): the runtime's bool tag of the setting and the
// "AppState" setting follow the switch rule; a change of summer time is logged. Without the tag
// or the configuration nothing can be switched (0).
class ClockSetting {
public:
    enum class Setting { SummerTime, TwelveHourClock };
    // The runtime's internal tags of the two settings.
    static constexpr std::uint32_t SummerTimeTag = 0x1000010;
    static constexpr std::uint32_t TwelveHourClockTag = 0x1000011;

    ClockSetting(Setting setting, TagValue* tag, ConfigAbs* configuration, UserLogEvents* userLog)
        : m_setting(setting), m_tag(tag), m_configuration(configuration), m_userLog(userLog)
    {
    }
    std::int32_t operator()(const Call& call) const;

private:
    Setting m_setting;
    TagValue* m_tag;
    ConfigAbs* m_configuration;
    UserLogEvents* m_userLog;
};

// 0x0096 (ReadPLCDateTime) sets the local clock from the PLC of communication n (low byte of
// argument 1), 0x0097 (WritePLCDateTime) writes the local clock to it. A failure is told to the
// operator and answers 0.
class PlcClock {
public:
    enum class Direction { Read, Write };
    PlcClock(Direction direction, Tag::CS::ServiceAbs* service) : m_direction(direction), m_service(service) {}
    std::int32_t operator()(const Call& call) const;

private:
    Direction m_direction;
    Tag::CS::ServiceAbs* m_service;
};

} // namespace SF
