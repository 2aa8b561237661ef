#pragma once
// The event triggers of a project file: the action-definition table (8-byte entries: kind 0 run
// a script, 1 none, 2 change the screen; then the value), the trigger table (8-byte entries: the
// kind and the position of its record) and the trigger records (flags, unused byte, action count,
// period, action references, the kind's own record); and the header's keep-loaded limit and keep
// time.

#include "tools/projectwriter/ProjectFile.h"

#include <cstdint>
#include <vector>

namespace ProjectWriter {

struct TriggerActionEntry {
    std::uint32_t kind = 1;
    std::uint32_t value = 0;

    static TriggerActionEntry Script(std::uint16_t number, bool byCallKey = false)
    {
        return {0, static_cast<std::uint32_t>(number) | (byCallKey ? 0x10000u : 0u)};
    }
    static TriggerActionEntry Screen(std::uint32_t screenId) { return {2, screenId}; }
};

struct TriggerDefinition {
    // Record flags.
    static constexpr std::uint8_t kRepeat = 0x01;
    static constexpr std::uint8_t kWaitForGate = 0x02;
    static constexpr std::uint8_t kPeriodIsTag = 0x04;
    static constexpr std::uint8_t kMinutes = 0x08;
    static constexpr std::uint8_t kDelayFirst = 0x10;

    std::uint32_t kind = 0;
    std::uint8_t flags = 0;
    std::uint32_t period = 0;
    std::vector<std::uint16_t> actions; // indexes into the action-definition table
    std::vector<std::uint8_t> extra;    // the kind's own record
};

struct TriggerTableDefinition {
    std::vector<TriggerActionEntry> actions;
    std::vector<TriggerDefinition> triggers;
    std::uint16_t keepLoadedLimit = 0; // seconds
    std::uint16_t keepTime = 0;        // seconds
};

void AddTriggerTable(ProjectFile& file, const TriggerTableDefinition& table);

// The kinds' own records.
// Kind 1: operator 0 =, 1 !=, 2 >, 3 >=, 4 <, 5 <=; the value a constant (8 bytes) or a tag id.
std::vector<std::uint8_t> CompareRecord(std::uint8_t op, std::uint32_t watchedTag, std::uint64_t value,
                                        bool valueIsTag = false);
// Kinds 2 and 3.
std::vector<std::uint8_t> RangeRecord(std::uint32_t watchedTag, std::uint64_t low, std::uint64_t high,
                                      bool lowIsTag = false, bool highIsTag = false);
// 32-bit words in order: kinds 4, 5, 7 (one word) and the time kinds 8 to 19.
std::vector<std::uint8_t> WordsRecord(const std::vector<std::uint32_t>& words);
// A double constant's bits, for a record over a floating-point tag.
std::uint64_t DoubleBits(double value);

} // namespace ProjectWriter
