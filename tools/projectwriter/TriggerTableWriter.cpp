/*
 * Turns trigger definitions into sections of the project file and sets two header values. The
 * action table is serialised at once, while the trigger table is kept as a copy of the definitions
 * until its position is passed to Bytes, because its entries hold file positions. The free
 * functions at the end build the kind-specific bytes that a caller stores in a trigger's extra
 * field before adding the table.
 */
#include "tools/projectwriter/TriggerTableWriter.h"

#include "tools/projectwriter/ByteBuffer.h"

#include <cstring>
#include <memory>

namespace ProjectWriter {

namespace {

constexpr std::uint32_t kEntrySize = 8;

// The table, and behind it each trigger's record.
class TriggerSection : public Section {
public:
    explicit TriggerSection(std::vector<TriggerDefinition> triggers) : m_triggers(std::move(triggers)) {}
    std::uint32_t Count() const override { return static_cast<std::uint32_t>(m_triggers.size()); }

    // Table and records grow in separate buffers within one pass and are joined at the end. The
    // result is only valid at the given position, since the entries point to their records by
    // absolute position.
    std::vector<std::uint8_t> Bytes(std::uint32_t position) const override
    {
        ByteBuffer table;
        ByteBuffer records;
        // The records begin behind the whole table: at position 1000 with 3 triggers that is 1000
        // + 8 * 3 = 1024. If the first trigger has 2 actions and 4 extra bytes, its record takes 8
        // + 8 + 4 = 20 bytes and the second starts at 1044.
        const auto recordsStart = static_cast<std::uint32_t>(position + kEntrySize * m_triggers.size());
        for (const TriggerDefinition& trigger : m_triggers) {
            table.AppendU32(trigger.kind);
            // Must be taken before this trigger's record is appended, while the size of the buffer
            // is still the record's start.
            table.AppendU32(static_cast<std::uint32_t>(recordsStart + records.Size()));
            records.AppendU8(trigger.flags);
            records.AppendU8(0);
            records.AppendU16(static_cast<std::uint16_t>(trigger.actions.size()));
            records.AppendU32(trigger.period);
            for (std::uint16_t action : trigger.actions) {
                // Each 16-bit action index is widened to a 32-bit word.
                records.AppendU32(action);
            }
            // No padding follows. The record builders below return multiples of 4 bytes, which
            // keeps the next record at a multiple of 4 from the section's start.
            records.Append(trigger.extra);
        }
        std::vector<std::uint8_t> bytes = table.Take();
        const std::vector<std::uint8_t> rest = records.Take();
        bytes.insert(bytes.end(), rest.begin(), rest.end());
        return bytes;
    }

private:
    std::vector<TriggerDefinition> m_triggers;
};

void AppendU64(ByteBuffer& buffer, std::uint64_t value)
{
    buffer.AppendU32(static_cast<std::uint32_t>(value));
    buffer.AppendU32(static_cast<std::uint32_t>(value >> 32));
}

} // namespace

void AddTriggerTable(ProjectFile& file, const TriggerTableDefinition& table)
{
    file.Set(Layout::TriggerKeepLoadedLimit, table.keepLoadedLimit);
    file.Set(Layout::TriggerKeepTime, table.keepTime);
    // An empty list sets no section at all, so the slot is left untouched; the triggers are
    // treated the same way.
    if (!table.actions.empty()) {
        ByteBuffer actions;
        for (const TriggerActionEntry& action : table.actions) {
            actions.AppendU32(action.kind);
            actions.AppendU32(action.value);
        }
        // The count is in entries, not bytes: 3 actions are 24 bytes with a count of 3.
        file.SetSection(Slot::ScriptKindTable,
                        std::make_shared<RawSection>(actions.Take(), static_cast<std::uint32_t>(table.actions.size())));
    }
    if (!table.triggers.empty()) {
        file.SetSection(Slot::EventTriggerHeaders, std::make_shared<TriggerSection>(table.triggers));
    }
}

// Always 16 bytes. A tag id given as the value fills the low 4 of the last 8 bytes, and the first
// byte tells the two cases apart.
std::vector<std::uint8_t> CompareRecord(std::uint8_t op, std::uint32_t watchedTag, std::uint64_t value, bool valueIsTag)
{
    ByteBuffer record;
    record.AppendU8(valueIsTag ? 1 : 0);
    record.AppendU8(op);
    record.AppendU16(0);
    record.AppendU32(watchedTag);
    AppendU64(record, value);
    return record.Take();
}

std::vector<std::uint8_t> RangeRecord(std::uint32_t watchedTag, std::uint64_t low, std::uint64_t high, bool lowIsTag,
                                      bool highIsTag)
{
    ByteBuffer record;
    // Bit 0 marks the low limit as a tag and bit 1 the high one, so two tag limits give 3.
    record.AppendU8(static_cast<std::uint8_t>((lowIsTag ? 1 : 0) | (highIsTag ? 2 : 0)));
    record.AppendU8(0);
    record.AppendU16(0);
    record.AppendU32(watchedTag);
    AppendU64(record, low);
    AppendU64(record, high);
    return record.Take();
}

std::vector<std::uint8_t> WordsRecord(const std::vector<std::uint32_t>& words)
{
    ByteBuffer record;
    for (std::uint32_t word : words) {
        record.AppendU32(word);
    }
    return record.Take();
}

// Copies the representation instead of converting the number: 1.0 gives 0x3FF0000000000000, where
// a cast would give 1.
std::uint64_t DoubleBits(double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace ProjectWriter
