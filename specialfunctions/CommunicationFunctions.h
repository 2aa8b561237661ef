#pragma once
// The communication functions (0x0B00-0x0BFF): switch a communication off and on (optionally
// remembered in "AppState"), switch its quiet mode, reset its counters, switch a CAN SDO node,
// the CAN PDOs or a Modbus station, flush every communication, and restart the start-up
// synchronisation of one communication with its completion coming back to the GUI thread.
// They keep the internal state tags in step and write the user action log's events.

#include "specialfunctions/FunctionCall.h"

#include <cstdint>

class ConfigAbs;

namespace Tag {
class ConnectionStatus;
}

namespace SF {

// Internal state tags of the communications.
namespace CommunicationTag {
inline constexpr std::uint32_t On = 0x1000000;
inline constexpr std::uint32_t NotQuiet = 0x1000008;
inline constexpr std::uint32_t SdoNodeOn = 0x1000012;
inline constexpr std::uint32_t PdoOn = 0x1000091;
inline constexpr std::uint32_t ModbusStations = 0x1000092;
inline constexpr std::uint32_t LastModbusStations = 0x10000D1;
} // namespace CommunicationTag

// A communication switched off counts as in order in the project's connection states (one per
// communication), so that it never shows as failed; a communication the project does not have
// has no state to set.
class SetCommunicationOff {
public:
    SetCommunicationOff(ConfigAbs* configuration, std::uint8_t communication, bool persist,
                        Tag::ConnectionStatus* states = nullptr)
        : m_configuration(configuration), m_states(states), m_communication(communication), m_persist(persist)
    {
    }
    std::int32_t operator()(const Call& call) const;

private:
    void MarkSwitchedOff() const;

    ConfigAbs* m_configuration;
    Tag::ConnectionStatus* m_states;
    std::uint8_t m_communication;
    bool m_persist;
};

class SetCommunicationQuiet {
public:
    SetCommunicationQuiet(ConfigAbs* configuration, std::uint8_t communication)
        : m_configuration(configuration), m_communication(communication)
    {
    }
    std::int32_t operator()(const Call& call) const;

private:
    ConfigAbs* m_configuration;
    std::uint8_t m_communication;
};

class ResetCounter {
public:
    explicit ResetCounter(std::uint8_t communication) : m_communication(communication) {}
    std::int32_t operator()(const Call& call) const;

private:
    std::uint8_t m_communication;
};

// Toggles CAN SDO node k (argument 1's low byte); nodes above 126 have no state tag to keep.
class SetOnOffCanSdoNode {
public:
    SetOnOffCanSdoNode(ConfigAbs* configuration, std::uint8_t canCommunication, bool persist)
        : m_configuration(configuration), m_can(canCommunication), m_persist(persist)
    {
    }
    std::int32_t operator()(const Call& call) const;

private:
    ConfigAbs* m_configuration;
    std::uint8_t m_can;
    bool m_persist;
};

class SetOnOffCanPdo {
public:
    SetOnOffCanPdo(ConfigAbs* configuration, std::uint8_t canCommunication, bool persist)
        : m_configuration(configuration), m_can(canCommunication), m_persist(persist)
    {
    }
    std::int32_t operator()(const Call& call) const;

private:
    ConfigAbs* m_configuration;
    std::uint8_t m_can;
    bool m_persist;
};

// Argument 1: the communication (0-7), argument 2: the station (0-255).
class SetOnOffModbusStation {
public:
    std::int32_t operator()(const Call& call) const;
};

class FlushPtsValue {
public:
    std::int32_t operator()(const Call& call) const;
};

// Argument 1: the communication (0-7). The caller's completion runs on the GUI thread when the
// synchronisation has finished.
class StartSync {
public:
    std::int32_t operator()(const Call& call) const;
};

} // namespace SF
