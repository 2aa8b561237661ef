#pragma once
// Where the system message list leaves its traces beside the screen: an entry in the alarm
// history (the alarm service) and a line in the user action log (the user logger). The alarm
// subsystem implements it; the do-nothing variant keeps nothing.

#include <cstdint>
#include <string>

namespace Alarm {

class SystemMessageRecordsAbs {
public:
    virtual ~SystemMessageRecordsAbs() = default;
    // A history entry for system message `id`: kind 0 error, 1 warning, 2 message; the time in
    // sortable seconds; its 32-bit value marked valid.
    virtual void AppendSystemMessageEntry(uint16_t id, uint32_t kind, uint32_t sortableSeconds) = 0;
    // The message for the user action log, which writes it when it is active.
    virtual void LogSystemMessage(uint16_t id, const std::string& text, int32_t level, uint32_t action) = 0;
};

class SystemMessageRecordsNull final : public SystemMessageRecordsAbs {
public:
    void AppendSystemMessageEntry(uint16_t, uint32_t, uint32_t) override {}
    void LogSystemMessage(uint16_t, const std::string&, int32_t, uint32_t) override {}
};

} // namespace Alarm
