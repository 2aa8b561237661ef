// The event manager's readers of the action definitions and the trigger records.

#include "scripting/ConditionTriggers.h"
#include "scripting/EventManager.h"
#include "scripting/TimeTriggers.h"
#include "shell/ProjectHeaderLayout.h"
#include "shell/ProjectSectionHeader.h"
#include "shell/ProjectStream.h"
#include "utility/SystemMessagePosters.h"

#include <array>
#include <exception>

namespace Layout = ProjectHeaderLayout;

namespace {

// Both tables use entries of this size. An action definition has its kind in byte 0 and its value
// in bytes 4-7; a trigger entry has its kind in bytes 0-3 and the position of its record in bytes
// 4-7.
constexpr std::uint32_t kEntrySize = 8;
constexpr std::uint8_t kLastKind = 23;

// Builds the word from single bytes, lowest first, so neither the machine's byte order nor the
// alignment of the pointer matters: 10 01 00 00 (hex) gives 0x110, which is 272.
std::uint32_t EntryWord(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// Size of the kind's own record behind the action references.
std::size_t ExtraSize(std::uint8_t kind)
{
    // The largest size here, 24, is also the size of the extra buffer in ReadTriggers. A kind with
    // a longer record needs that buffer enlarged too, or the read would run past its end.
    switch (kind) {
    case 4: case 5: case 7: case 12: case 13: return 4;
    case 1: case 10: case 11: case 16: case 17: return 16;
    case 14: case 15: case 18: case 19: return 20;
    case 2: case 3: case 8: case 9: return 24;
    default: return 0;
    }
}

std::unique_ptr<EventTrigger> MakeTriggerOfKind(std::uint8_t kind, const TriggerSetup& setup, const std::uint8_t* extra)
{
    // Where two kinds share a class, the comparison passed as a flag tells them apart. It is true
    // for the lower number of the pair 2 and 3, but for the higher number of the other pairs. Kind
    // 7 takes its event value from the record, while 6 and 20 get kNoEventValue. ReadTriggers
    // drops kinds above 23, so the default serves 21, 22 and 23.
    switch (kind) {
    case 0: return std::make_unique<CyclicTrigger>(setup);
    case 1: return std::make_unique<CompareTrigger>(setup, extra);
    case 2: case 3: return std::make_unique<RangeTrigger>(setup, extra, kind == 2);
    case 4: return std::make_unique<ValueChangeTrigger>(setup, extra);
    case 5: return std::make_unique<ScreenShownTrigger>(setup, extra);
    case 6: case 20: return std::make_unique<EventValueTrigger>(setup, kind, EventTrigger::kNoEventValue);
    case 7: return std::make_unique<EventValueTrigger>(setup, kind, EntryWord(extra));
    case 8: case 9: return std::make_unique<DateTimeTrigger>(setup, extra, kind == 9);
    case 10: case 11: return std::make_unique<WeekdayTimeTrigger>(setup, extra, kind == 11, false);
    case 16: case 17: return std::make_unique<WeekdayTimeTrigger>(setup, extra, kind == 17, true);
    case 12: case 13: return std::make_unique<HourlyTrigger>(setup, extra, kind == 13);
    case 14: case 15: return std::make_unique<MonthDayTimeTrigger>(setup, extra, kind == 15, false);
    case 18: case 19: return std::make_unique<MonthDayTimeTrigger>(setup, extra, kind == 19, true);
    default: return std::make_unique<AlarmClassTrigger>(setup, kind);
    }
}

bool TriggersUnreadable(const ProjectStream& stream)
{
    // The result is always false, so a reader can post the message and fail in one return
    // statement.
    SystemMessage::PostFileNotReadable(stream.Path(), SystemMessage::Action::None);
    return false;
}

} // namespace

bool EventManager::ReadKindTable(ProjectStream& stream, const ProjectSectionHeader& header)
{
    const std::uint32_t count = header.Count(Layout::Slot::ScriptKindTable);
    if (count == 0) {
        return true;
    }
    try {
        m_actionDefinitions.clear();
        const std::uint32_t position = header.Position(Layout::Slot::ScriptKindTable);
        // The range is checked before the buffer is allocated, so a count that does not fit the
        // file fails here instead of asking for that much memory.
        if (!stream.Contains(position, count, kEntrySize)) {
            return TriggersUnreadable(stream);
        }
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * kEntrySize);
        if (!stream.ReadAt(bytes.data(), static_cast<std::uint32_t>(bytes.size()), position)) {
            return TriggersUnreadable(stream);
        }
        for (std::uint32_t n = 0; n < count; ++n) {
            const std::uint8_t* entry = bytes.data() + static_cast<std::size_t>(n) * kEntrySize;
            // This check keeps the cast below within the three enumerators; one unknown kind fails
            // the whole load.
            if (entry[0] > 2) {
                return TriggersUnreadable(stream);
            }
            m_actionDefinitions.push_back({static_cast<TriggerActionDefinition::Kind>(entry[0]), EntryWord(entry + 4)});
        }
    } catch (const std::exception&) {
        return TriggersUnreadable(stream);
    }
    return true;
}

bool EventManager::ReadTriggers(ProjectStream& stream, const ProjectSectionHeader& header)
{
    const std::uint32_t count = header.Count(Layout::Slot::EventTriggerHeaders);
    if (count == 0) {
        return true;
    }
    try {
        const std::uint32_t position = header.Position(Layout::Slot::EventTriggerHeaders);
        std::vector<std::uint8_t> table(static_cast<std::size_t>(count) * kEntrySize);
        if (!stream.Contains(position, count, kEntrySize) ||
            !stream.ReadAt(table.data(), static_cast<std::uint32_t>(table.size()), position)) {
            return TriggersUnreadable(stream);
        }
        // Only the low 16 bits of both header values are kept.
        const auto keepLoaded = static_cast<std::uint16_t>(header.Get(Layout::TriggerKeepLoadedLimit));
        const auto keepSeconds = static_cast<std::uint16_t>(header.Get(Layout::TriggerKeepTime));
        for (std::uint32_t n = 0; n < count; ++n) {
            const std::uint8_t* entry = table.data() + static_cast<std::size_t>(n) * kEntrySize;
            const std::uint32_t kind = EntryWord(entry);
            const std::uint32_t at = EntryWord(entry + 4);
            // Byte 0 of the head holds the flags, bytes 2-3 the action count and bytes 4-7 the
            // period; byte 1 is not used.
            std::array<std::uint8_t, 8> head{};
            if (!stream.Contains(at, 1, head.size()) || !stream.ReadAt(head.data(), head.size(), at)) {
                return TriggersUnreadable(stream);
            }
            const auto actions = static_cast<std::uint16_t>(head[2] | (head[3] << 8));
            std::vector<std::uint8_t> references(static_cast<std::size_t>(actions) * 4);
            // The record's parts follow each other without gaps. With a record at 1000 and 3
            // actions, the references start at 1008 and take 12 bytes, so the kind's own data
            // starts at 1020.
            const std::uint32_t referencesAt = at + 8;
            // A trigger without actions is valid; the empty vector is then not passed to ReadAt.
            if (!stream.Contains(referencesAt, actions, 4) ||
                (!references.empty() &&
                 !stream.ReadAt(references.data(), static_cast<std::uint32_t>(references.size()), referencesAt))) {
                return TriggersUnreadable(stream);
            }
            // The test uses the full 32-bit kind, before it is narrowed: 256 would otherwise
            // become 0 and create a CyclicTrigger. A skipped record has already had its head and
            // references read, so if those are unreadable the load still fails.
            if (kind > kLastKind) {
                continue;
            }
            const auto kindByte = static_cast<std::uint8_t>(kind);
            // Cleared for each record, so nothing from the previous trigger is left in the bytes
            // this kind does not fill.
            std::array<std::uint8_t, 24> extra{};
            const std::size_t extraSize = ExtraSize(kindByte);
            const std::uint32_t extraAt = referencesAt + static_cast<std::uint32_t>(references.size());
            if (extraSize != 0 && (!stream.Contains(extraAt, 1, extraSize) ||
                                   !stream.ReadAt(extra.data(), static_cast<std::uint32_t>(extraSize), extraAt))) {
                return TriggersUnreadable(stream);
            }
            std::vector<std::uint32_t> referenceWords;
            for (std::size_t r = 0; r < actions; ++r) {
                referenceWords.push_back(EntryWord(references.data() + 4 * r));
            }
            // The setup refers to m_actionDefinitions and referenceWords, and both are gone or
            // emptied after loading. A trigger must take what it needs in its constructor and must
            // not keep these references.
            const TriggerSetup setup{*this,
                                     keepLoaded,
                                     keepSeconds,
                                     m_actionDefinitions,
                                     referenceWords,
                                     {head[0], actions, EntryWord(head.data() + 4)}};
            m_triggers.push_back(MakeTriggerOfKind(kindByte, setup, extra.data()));
        }
    } catch (const std::exception&) {
        return TriggersUnreadable(stream);
    }
    // By now the constructors have turned the definitions into actions of their own, so the table
    // is no longer needed.
    m_actionDefinitions.clear();
    return true;
}
