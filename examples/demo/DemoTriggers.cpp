/*
 * Sets up four scripts, the triggers that start them, and the fields that show two of their
 * results. AddTriggers appends the scripts to the shared script table, lists them as actions and
 * has the triggers name those actions by position. The two screen functions know nothing of the
 * triggers: the tags "Seconds running" and "Level warning" carry the results to them. The captions
 * they use get their words in AddTriggers, through the map of texts.
 */
#include "examples/demo/DemoTriggers.h"

#include "tools/projectwriter/ScreenRecords.h"
#include "tools/projectwriter/ScriptAssembler.h"
#include "tools/projectwriter/TriggerTableWriter.h"

namespace Demo {

namespace {

// Texts 750-799.
constexpr uint32_t kSecondsRunningText = 750;
constexpr uint32_t kWarningOffText = 751;
constexpr uint32_t kWarningOnText = 752;
constexpr uint32_t kLastHourText = 753;
constexpr uint32_t kSecondsRunningName = 760;
constexpr uint32_t kWarningOnName = 761;
constexpr uint32_t kWarningOffName = 762;
constexpr uint32_t kLastHourName = 763;

constexpr uint8_t kTimeText = 11;
constexpr uint8_t kGreater = 2;
constexpr uint8_t kLess = 4;
// A comparison that holds fires again once a minute, not every cycle.
constexpr uint32_t kWarningRepeatSeconds = 60;

// The action is a position in the table's list of actions, not a script number; it becomes a list
// with that one entry.
ProjectWriter::TriggerDefinition Trigger(uint32_t kind, uint8_t flags, uint32_t period, uint16_t action,
                                         std::vector<uint8_t> extra)
{
    return {kind, flags, period, {action}, std::move(extra)};
}

} // namespace

void AddTriggers(ProjectWriter::ProjectFolder& demo, const ProjectWriter::CommunicationProjectTags& tags,
                 ProjectWriter::ScriptTableDefinition& scripts, std::map<uint32_t, std::string>& texts,
                 const std::function<void(ProjectWriter::TriggerTableDefinition&)>& more)
{
    const uint32_t seconds = tags.tagIds.at("Seconds running");
    const uint32_t warning = tags.tagIds.at("Level warning");
    const uint32_t lastHour = tags.tagIds.at("Last full hour");
    const uint32_t level = tags.tagIds.at("Tank level");

    // Appends a script, names it and returns its position in the script table. The table may
    // already hold scripts: with five present, the four below get 5 to 8. `read` lists the tags
    // whose values the script needs.
    const auto add = [&](uint32_t name, const std::string& text, ProjectWriter::ScriptAssembler code,
                         std::vector<uint32_t> read) {
        scripts.scripts.push_back({name, code.End().Code(), std::move(read), {}, {}});
        demo.TagNames().Set(name, text);
        return static_cast<uint16_t>(scripts.scripts.size() - 1);
    };
    // Counting up needs the old value, so this script lists its tag as read; the three below just
    // write.
    const uint16_t count = add(kSecondsRunningName, "SecondsRunning", ProjectWriter::ScriptAssembler().Increment(seconds), {seconds});
    const uint16_t warnOn = add(kWarningOnName, "LevelWarningOn", ProjectWriter::ScriptAssembler().SetTag(warning, 1), {});
    const uint16_t warnOff = add(kWarningOffName, "LevelWarningOff", ProjectWriter::ScriptAssembler().SetTag(warning, 0), {});
    const uint16_t hour = add(kLastHourName, "LastFullHour", ProjectWriter::ScriptAssembler().DateTimeText(kTimeText, lastHour), {});

    ProjectWriter::TriggerTableDefinition table;
    // Scripts of triggers that run at least every minute stay loaded; idle ones go after 5 minutes.
    table.keepLoadedLimit = 60;
    table.keepTime = 300;
    // The order here fixes the action numbers 0 to 3 used by the triggers below, so insert new
    // entries at the end.
    table.actions = {ProjectWriter::TriggerActionEntry::Script(count), ProjectWriter::TriggerActionEntry::Script(warnOn),
                     ProjectWriter::TriggerActionEntry::Script(warnOff), ProjectWriter::TriggerActionEntry::Script(hour)};
    using Def = ProjectWriter::TriggerDefinition;
    // The gap between the limits keeps the warning from flickering: at 91 it is set, at 85 neither
    // comparison holds and it stays set, at 79 it is cleared.
    table.triggers = {
        Trigger(0, Def::kRepeat, 1, 0, {}),
        Trigger(1, Def::kRepeat, kWarningRepeatSeconds, 1, ProjectWriter::CompareRecord(kGreater, level, 90)),
        Trigger(1, Def::kRepeat, kWarningRepeatSeconds, 2, ProjectWriter::CompareRecord(kLess, level, 80)),
        Trigger(12, 0, 0, 3, ProjectWriter::WordsRecord({0})),
    };
    // Runs once the four actions are in place, so an action added here gets number 4 or higher.
    if (more) {
        more(table);
    }
    ProjectWriter::AddTriggerTable(demo.File(), table);
    texts[kSecondsRunningText] = "Seconds running";
    texts[kWarningOffText] = "Tank level normal";
    texts[kWarningOnText] = "Tank level above 90!";
    texts[kLastHourText] = "Last full hour";
}

void AddRunningFields(ProjectWriter::ScreenFile& screen, const ProjectWriter::CommunicationProjectTags& tags)
{
    screen.Add(Label({240, 335, 400, 360}, 16, kSecondsRunningText));
    Records::ValueRecord value;
    value.tagId = tags.tagIds.at("Seconds running");
    value.formatIndex = 1; // whole numbers
    // Read-only: grey, as every field that takes no input.
    const ProjectWriter::ItemPage page = FieldPage({20, 20, 20, 255}, kReadOnlyField);
    screen.Add(Records::ValuePicture({410, 335, 560, 360}, value, false, kTextOnly, {page, page, page}));
}

// The pages follow the value of the bit: the green one for 0 comes first, the red one for 1
// second.
void AddLevelWarning(ProjectWriter::ScreenFile& screen, const ProjectWriter::CommunicationProjectTags& tags)
{
    Records::BitPictureRecord warning;
    warning.tagId = tags.tagIds.at("Level warning");
    screen.Add(Records::BitPicture({290, 70, 470, 95}, warning, kPictureAndText,
                                   {ButtonPage(kWarningOffText, {20, 20, 20, 255}, {200, 225, 200, 255}),
                                    ButtonPage(kWarningOnText, {255, 255, 255, 255}, {200, 40, 40, 255})}));
}

} // namespace Demo
