#pragma once
// Alarm events as history entries: a came or gone event of an alarm tag, and the acknowledgement
// of an entry's alarm. Each records the linked value tag's value when that tag holds a number.

#include "project/AlarmHistoryEntry.h"

#include <cstdint>

class BitTagValue;

namespace Alarm {

class Event {
public:
    // Event flags: 1 gone, 2 came, 4 acknowledged after it went, 8 acknowledged while active.
    static constexpr uint8_t Gone = 1;
    static constexpr uint8_t Came = 2;
    static constexpr uint8_t AcknowledgedGone = 4;
    static constexpr uint8_t AcknowledgedActive = 8;

    static HistoryEntry Make(BitTagValue& tag, uint32_t time, uint8_t eventFlags);
    static void TakeValue(HistoryEntry& entry);
    static HistoryEntry FromTag(BitTagValue& tag, uint8_t eventFlags, uint32_t time);
    // An entry without an alarm tag gives an empty entry, which records nothing.
    static HistoryEntry AcknowledgementFor(const HistoryEntry& entry, uint32_t time);
};

} // namespace Alarm
