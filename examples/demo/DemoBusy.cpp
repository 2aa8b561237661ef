/*
 * Adds repeating triggers that run small scripts, so the demo changes its alarm tags and calls its
 * special functions without an operator. Each script is assembled in memory, then `add` files it
 * with a name and an action, and `every` ties that action to a period. The indexes that link
 * trigger, action and script are taken from the tables' current sizes, so existing entries stay
 * valid. Permissions are widened first by wrapping the section already in place, which therefore
 * has to be set before the call.
 */
#include "examples/demo/DemoBusy.h"

#include "tools/projectwriter/ProjectTableSections.h"
#include "tools/projectwriter/ScriptAssembler.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace Demo {

namespace {

constexpr std::uint16_t kAcknowledgeAll = 0x000B;
constexpr std::uint16_t kExportHistory = 0x00D6;
constexpr std::uint16_t kWriteLog = 0x1001;
constexpr std::uint16_t kShiftNote = 0x1004;
constexpr std::uint16_t kNextConversion = 0x1100;
constexpr std::uint16_t kStartStopGraphBlock = 0x0C1B;
constexpr std::uint16_t kSaveRecipeEntry = 0x0801;
constexpr std::uint8_t kStart = 1;
constexpr std::uint8_t kStop = 0;
// The export's file name is the one the demo's own button uses, from the tag name table.
constexpr std::uint32_t kExportNameId = 0x00C20000;
constexpr std::uint16_t kTankBlock = 1;
constexpr std::uint16_t kMotorBlock = 2;
constexpr std::uint16_t kBatchRecipe = 1;
constexpr std::uint16_t kBatchEntry = 1;
// Names are numbered upwards from here. The ten scripts and the note's text take 0x00B05E00 to
// 0x00B05E0A, a range nothing else in the name table may use.
constexpr std::uint32_t kBusyNames = 0x00B05E00;

// Script operand kinds: a number, and a text from the tag name table.
constexpr std::uint8_t kNumberKind = 3;
constexpr std::uint8_t kNameKind = 10;
constexpr std::uint8_t kModeOperatorAndScript = 0x03;

// Appends one operand and returns the same assembler, so calls nest: the innermost runs first and
// its bytes come first. Number(code, 5) appends 3, then 4, then 5.
ProjectWriter::ScriptAssembler& Number(ProjectWriter::ScriptAssembler& code, std::uint32_t value)
{
    return code.Byte(kNumberKind).Word(4).Long(value);
}

ProjectWriter::ScriptAssembler& Name(ProjectWriter::ScriptAssembler& code, std::uint32_t nameId)
{
    return code.Byte(kNameKind).Word(4).Long(nameId);
}

// Only the head of a call is written here. The operands have to follow at once, and each call in
// this code is given two, with 0 where a value is not needed.
ProjectWriter::ScriptAssembler& Call(ProjectWriter::ScriptAssembler& code, std::uint16_t function,
                                     std::uint8_t parameter = 0)
{
    return code.Command(5, 0).Word(function).Byte(parameter);
}

// The permission table keeps the first record of a function: the busy records go in front of
// what the demo's parts placed, so that scripts may run those functions too.
class PermissionsFirst final : public ProjectWriter::Section {
public:
    PermissionsFirst(std::shared_ptr<const ProjectWriter::Section> base, std::initializer_list<std::uint16_t> functions)
        : m_base(std::move(base))
    {
        for (const std::uint16_t function : functions) {
            m_own.Add(function, kModeOperatorAndScript);
        }
    }
    // Count has to agree with what Bytes delivers, so both treat a missing base as empty.
    uint32_t Count() const override { return m_own.Count() + (m_base ? m_base->Count() : 0); }
    std::vector<uint8_t> Bytes(uint32_t position) const override
    {
        // The order of the two parts is the whole point: since the first record of a function
        // counts, appending the own records after the base would leave the demo's stricter ones in
        // force.
        std::vector<uint8_t> bytes = m_own.Bytes(position);
        if (m_base) {
            const std::vector<uint8_t> base = m_base->Bytes(position);
            bytes.insert(bytes.end(), base.begin(), base.end());
        }
        return bytes;
    }

private:
    // Shared ownership keeps the wrapped section alive after this object has taken its slot.
    std::shared_ptr<const ProjectWriter::Section> m_base;
    ProjectWriter::PermissionSection m_own;
};

} // namespace

void AddBusyTriggers(ProjectWriter::ProjectFolder& demo, const ProjectWriter::CommunicationProjectTags& tags,
                     ProjectWriter::ScriptTableDefinition& scripts, ProjectWriter::TriggerTableDefinition& triggers)
{
    namespace Slot = ProjectWriter::Slot;
    // The list covers exactly the functions the scripts below call. A script that calls a further
    // function needs it added here.
    demo.File().SetSection(Slot::PairRecords,
                           std::make_shared<PermissionsFirst>(demo.File().FindSection(Slot::PairRecords),
                                                              std::initializer_list<std::uint16_t>{
                                                                  kAcknowledgeAll, kExportHistory, kWriteLog, kShiftNote,
                                                                  kNextConversion, kStartStopGraphBlock,
                                                                  kSaveRecipeEntry}));
    const uint32_t high = tags.tagIds.at("Tank level high");
    const uint32_t slow = tags.tagIds.at("Conveyor slow");
    const uint32_t finished = tags.tagIds.at("Batch finished");

    std::uint32_t nameId = kBusyNames;
    // The assembler is taken by value, so End() closes a copy. The script record uses nameId
    // before the increment, so the record and the name table agree on the id.
    const auto add = [&](const char* name, ProjectWriter::ScriptAssembler code) {
        scripts.scripts.push_back({nameId, code.End().Code(), {}, {}, {}});
        demo.TagNames().Set(nameId++, name);
        // With three scripts already in the table the new one gets index 3. The script has to be
        // pushed before its action for that to hold.
        triggers.actions.push_back(
            ProjectWriter::TriggerActionEntry::Script(static_cast<uint16_t>(scripts.scripts.size() - 1)));
        return static_cast<uint16_t>(triggers.actions.size() - 1);
    };
    const auto every = [&](uint32_t seconds, uint16_t action) {
        triggers.triggers.push_back({0, ProjectWriter::TriggerDefinition::kRepeat, seconds, {action}, {}});
    };

    ProjectWriter::ScriptAssembler alarmsCome;
    // The slow tag runs opposite to the other two, so each of the two scripts raises something
    // while it clears something else. With periods of 2 and 3 seconds they fall together every 6
    // seconds.
    alarmsCome.SetTag(high, 1).SetTag(slow, 0).SetTag(finished, 1);
    every(2, add("BusyAlarmsCome", alarmsCome));

    ProjectWriter::ScriptAssembler alarmsGo;
    alarmsGo.SetTag(high, 0).SetTag(slow, 1).SetTag(finished, 0);
    every(3, add("BusyAlarmsGo", alarmsGo));

    ProjectWriter::ScriptAssembler acknowledge;
    Number(Number(Call(acknowledge, kAcknowledgeAll), 0), 0);
    every(5, add("BusyAcknowledge", acknowledge));

    // The note's text takes an id of its own from the same counter, between two script names.
    const std::uint32_t noteText = nameId++;
    demo.TagNames().Set(noteText, "Busy round note");
    ProjectWriter::ScriptAssembler note;
    Number(Name(Call(note, kShiftNote), noteText), 0);
    every(1, add("BusyNote", note));

    ProjectWriter::ScriptAssembler writeLog;
    Number(Number(Call(writeLog, kWriteLog), 0), 0);
    every(3, add("BusyWriteLog", writeLog));

    ProjectWriter::ScriptAssembler exportHistory;
    // AddAlarms stores the string for this id; it is not set again here.
    Number(Name(Call(exportHistory, kExportHistory), kExportNameId), 0);
    every(7, add("BusyExport", exportHistory));

    ProjectWriter::ScriptAssembler saveRecipe;
    Number(Number(Call(saveRecipe, kSaveRecipeEntry), kBatchRecipe), kBatchEntry);
    every(4, add("BusyRecipeSave", saveRecipe));

    ProjectWriter::ScriptAssembler unitSwitch;
    Number(Number(Call(unitSwitch, kNextConversion), 0), 0);
    every(6, add("BusyUnitSwitch", unitSwitch));

    // Both blocks record most of the time; each stop writes a text archive.
    ProjectWriter::ScriptAssembler startTrends;
    // Two calls in one script: the second is appended behind the first, one for each graph block.
    Number(Number(Call(startTrends, kStartStopGraphBlock, kStart), kTankBlock), 0);
    Number(Number(Call(startTrends, kStartStopGraphBlock, kStart), kMotorBlock), 0);
    every(2, add("BusyTrendsStart", startTrends));

    ProjectWriter::ScriptAssembler stopTrends;
    Number(Number(Call(stopTrends, kStartStopGraphBlock, kStop), kTankBlock), 0);
    Number(Number(Call(stopTrends, kStartStopGraphBlock, kStop), kMotorBlock), 0);
    // A start follows every 2 seconds, so a stop every 13 leaves only a short gap.
    every(13, add("BusyTrendsStop", stopTrends));
}

} // namespace Demo
