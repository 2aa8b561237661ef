/*
 * Converts a script table definition into header fields and sections of the project file. The
 * script records hold absolute file positions, so their bytes are made only once the section's
 * start is known; the other sections hold no positions and are laid out at once as raw bytes.
 * Scripts are tied to their names by order alone, so both lists must run in the same sequence.
 */
#include "tools/projectwriter/ScriptTableWriter.h"

#include "tools/projectwriter/ByteBuffer.h"

#include <memory>

namespace ProjectWriter {

namespace {

// Must equal the eight 32-bit fields written per script below, because the positions of the lists
// are computed from it.
constexpr std::uint32_t kRecordSize = 32;

// The records, and behind them each script's read tags, watched tags, called scripts and code.
class ScriptRecordSection : public Section {
public:
    // Holds its own copy of the scripts, so the definition need not live until the file is built.
    explicit ScriptRecordSection(std::vector<ScriptDefinition> scripts) : m_scripts(std::move(scripts)) {}
    std::uint32_t Count() const override { return static_cast<std::uint32_t>(m_scripts.size()); }

    // Records and lists grow in separate buffers and are joined at the end. The list area starts
    // behind all records: with position 1000 and two scripts, at 1064. If the first script has two
    // read tags, no watched tags and one called script, its lists lie at 1064, 1072 and 1072 and
    // its code at 1074. An empty list thus shares its position with what follows.
    std::vector<std::uint8_t> Bytes(std::uint32_t position) const override
    {
        ByteBuffer records;
        ByteBuffer tail;
        const auto tailStart = static_cast<std::uint32_t>(position + kRecordSize * m_scripts.size());
        const auto at = [&] { return static_cast<std::uint32_t>(tailStart + tail.Size()); };
        for (const ScriptDefinition& script : m_scripts) {
            // Each position has to be taken before its list is appended, as it depends on the
            // tail's current size.
            const std::uint32_t readAt = at();
            for (std::uint32_t id : script.readTags) {
                tail.AppendU32(id);
            }
            const std::uint32_t watchedAt = at();
            for (std::uint32_t id : script.watchedTags) {
                tail.AppendU32(id);
            }
            const std::uint32_t calledAt = at();
            for (std::uint16_t index : script.calledScripts) {
                tail.AppendU16(index);
            }
            const std::uint32_t codeAt = at();
            tail.Append(script.code);
            records.AppendU32(static_cast<std::uint32_t>(script.code.size()));
            records.AppendU32(codeAt);
            records.AppendU32(static_cast<std::uint32_t>(script.readTags.size()));
            records.AppendU32(readAt);
            records.AppendU32(static_cast<std::uint32_t>(script.watchedTags.size()));
            records.AppendU32(watchedAt);
            records.AppendU32(static_cast<std::uint32_t>(script.calledScripts.size()));
            records.AppendU32(calledAt);
        }
        std::vector<std::uint8_t> bytes = records.Take();
        const std::vector<std::uint8_t> rest = tail.Take();
        bytes.insert(bytes.end(), rest.begin(), rest.end());
        return bytes;
    }

private:
    std::vector<ScriptDefinition> m_scripts;
};

} // namespace

void AddScriptTable(ProjectFile& file, const ScriptTableDefinition& table)
{
    file.Set(Layout::ScriptCycleTime, table.cycleTimeMs);
    file.Set(Layout::ScriptTimeMarkCount, table.timeMarks);
    // Without scripts just the two header values are set; external numbers and calls in the
    // definition are then ignored.
    if (table.scripts.empty()) {
        return;
    }
    file.SetSection(Slot::ScriptRecords, std::make_shared<ScriptRecordSection>(table.scripts));
    ByteBuffer names;
    for (const ScriptDefinition& script : table.scripts) {
        names.AppendU32(script.nameTextId);
    }
    // The count passed is 0, so the number of names follows from the number of scripts.
    file.SetSection(Slot::ScriptNames, std::make_shared<RawSection>(names.Take(), 0));
    if (!table.externalNumbers.empty()) {
        ByteBuffer numbers;
        for (const ScriptExternalNumber& entry : table.externalNumbers) {
            numbers.AppendU16(entry.script);
            numbers.AppendU16(entry.number);
        }
        file.SetSection(Slot::ScriptExternalNumbers,
                        std::make_shared<RawSection>(numbers.Take(),
                                                     static_cast<std::uint32_t>(table.externalNumbers.size())));
    }
    if (!table.calls.empty()) {
        ByteBuffer calls;
        // The fixed 4-byte entries of all calls come first, then the binding lists in the same
        // order. No position is stored, so a list is found by walking those before it. Two calls
        // with one and no binding take 8 + (4 + 12) + 4 = 28 bytes.
        for (const ScriptCallDefinition& call : table.calls) {
            calls.AppendU16(call.script);
            calls.AppendU16(call.key);
        }
        for (const ScriptCallDefinition& call : table.calls) {
            calls.AppendU32(static_cast<std::uint32_t>(call.bindings.size()));
            for (const ScriptBindingDefinition& binding : call.bindings) {
                calls.AppendU32(binding.parameter);
                calls.AppendU32(binding.argument);
                calls.AppendU32(binding.writeBack ? 1u : 0u);
            }
        }
        file.SetSection(Slot::ScriptCallRecords,
                        std::make_shared<RawSection>(calls.Take(), static_cast<std::uint32_t>(table.calls.size())));
    }
}

} // namespace ProjectWriter
