/*
 * Builds a demo screen whose keys start a shipped shell program and move the clock by an hour,
 * with a field for a typed note. AddSpecialScripts has to run first: it appends two scripts to the
 * table being built and returns their positions, which AddSpecialScreen then puts into the clock
 * keys. Captions go into the caller's text map, while script names and the program's path and
 * argument go into the project's tag name table. WriteSpecialProgram needs neither step, but must
 * write to the path that the program key names.
 */
#include "examples/demo/DemoSpecial.h"

#include "examples/demo/DemoKeyboards.h"
#include "examples/demo/DemoPermissions.h"
#include "examples/demo/DemoStyles.h"
#include "tools/projectwriter/ScriptAssembler.h"


namespace Demo {

namespace {

constexpr uint16_t kCallScript = 0x00B5;
constexpr uint16_t kExecuteExternal = 0x00C5;
// Tag group 2: 28 reads the clock into six tags (hour, minute, second, day, month, year), 32 sets
// the time of day from three (hour, minute, second); 2 and 3 step a tag by one.
constexpr uint8_t kTagGroup = 2;
constexpr uint8_t kReadClock = 28;
constexpr uint8_t kSetTimeOfDay = 32;
constexpr uint8_t kIncrement = 2;
constexpr uint8_t kDecrement = 3;

constexpr uint32_t kSpecialText = 4100;
constexpr uint32_t kTitleText = 4101;
constexpr uint32_t kRunText = 4102;
constexpr uint32_t kClockOnText = 4103;
constexpr uint32_t kClockBackText = 4104;
constexpr uint32_t kNoteText = 4105;
constexpr uint32_t kHintText = 4106;
constexpr uint32_t kBackText = 4107;
// Unlike the ids above, these two key the tag name table and not the text map; each is also stored
// in its script as the name.
constexpr uint32_t kClockOnName = 4110;
constexpr uint32_t kClockBackName = 4111;
// Button arguments take their texts from the tag name table.
constexpr uint32_t kProgramNameId = 0xFFFF4120;
constexpr uint32_t kArgumentsNameId = 0xFFFF4121;

// The script is named by its index in the script table, so the key is right only while that table
// keeps its order. The two pages share one caption and swap dark on light for light on dark when
// pressed.
ProjectWriter::ObjectRecord ScriptButton(PixelRect rect, uint16_t script, uint32_t textId)
{
    Records::ButtonRecord button;
    button.functionId = kCallScript;
    button.argument1 = script;
    return Touchable(Records::Button(rect, button, kPictureAndText,
                                     {ButtonPage(textId, {0, 0, 0, 255}, {220, 225, 235, 255}),
                                      ButtonPage(textId, {255, 255, 255, 255}, {60, 90, 160, 255})}));
}

ProjectWriter::ObjectRecord ProgramButton(PixelRect rect)
{
    Records::ButtonRecord button;
    button.functionId = kExecuteExternal;
    button.argument1 = kProgramNameId;
    // Both arguments hold ids of the tag name table, so each has its Unnamed mark cleared;
    // ScriptButton passes a plain index and leaves the marks as they are.
    button.argument1Unnamed = false;
    button.argument2 = kArgumentsNameId;
    button.argument2Unnamed = false;
    return Touchable(Records::Button(rect, button, kPictureAndText,
                                     {ButtonPage(kRunText, {0, 0, 0, 255}, {220, 225, 235, 255}),
                                      ButtonPage(kRunText, {255, 255, 255, 255}, {60, 90, 160, 255})}));
}

ProjectWriter::ScreenFile SpecialScreen(const ProjectWriter::CommunicationProjectTags& tags, const SpecialScripts& scripts)
{
    ProjectWriter::ScreenFile screen;
    screen.Settings().kind = 0;
    screen.Settings().rect = {0, 0, 800, 480};
    screen.Settings().colour = {240, 240, 236, 255};
    screen.SetName("Special");
    // The band is added before the title, whose text style is transparent and lets the band's blue
    // show behind the letters.
    screen.Add(Records::Rectangle({0, 0, 800, 60}, Shape(0, {0, 0, 0, 0}, {40, 60, 110, 255})));
    screen.Add(Label({20, 10, 500, 50}, 24, kTitleText, {255, 255, 255, 255}));
    screen.Add(ProgramButton({40, 90, 240, 140}));
    screen.Add(ScriptButton({40, 160, 240, 210}, scripts.clockOn, kClockOnText));
    screen.Add(ScriptButton({260, 160, 460, 210}, scripts.clockBack, kClockBackText));
    screen.Add(Label({40, 230, 240, 270}, 16, kNoteText));
    // White marks a field that takes entry, as opposed to the grey of kReadOnlyField. The tag
    // "Note" must already be in tagIds.
    screen.Add(Touchable(Records::InputPicture({260, 230, 700, 270}, tags.tagIds.at("Note"), kTextKeyboard, kTextOnly,
                                               {FieldPage({0, 0, 0, 255}, {255, 255, 255, 255})})));
    screen.Add(Label({40, 300, 780, 340}, 14, kHintText));
    screen.Add(BackButton({640, 420, 780, 470}, kBackText));
    return screen;
}

} // namespace

SpecialScripts AddSpecialScripts(ProjectWriter::ProjectFolder& demo, const ProjectWriter::CommunicationProjectTags& tags,
                                 ProjectWriter::ScriptTableDefinition& table)
{
    const uint32_t hour = tags.tagIds.at("Clock hour");
    const uint32_t minute = tags.tagIds.at("Clock minute");
    const uint32_t second = tags.tagIds.at("Clock second");
    // Each script reads the clock, steps the hour tag and sets the time from the tags. The read
    // must come first, or the step would work on an old hour. With kIncrement at 14:20:05 the hour
    // tag goes from 14 to 15 and the clock is set to 15:20:05.
    const auto add = [&](uint32_t name, const char* text, uint8_t step) {
        ProjectWriter::ScriptAssembler code;
        code.Command(kTagGroup, kReadClock).Tag(hour).Tag(minute).Tag(second);
        code.Tag(tags.tagIds.at("Clock day")).Tag(tags.tagIds.at("Clock month")).Tag(tags.tagIds.at("Clock year"));
        code.Command(kTagGroup, step).Tag(hour);
        code.Command(kTagGroup, kSetTimeOfDay).Tag(hour).Tag(minute).Tag(second);
        table.scripts.push_back({name, code.End().Code(), {}, {}, {}});
        demo.TagNames().Set(name, text);
        // The index is the place just filled: with five scripts already in the table, clockOn
        // becomes 5 and clockBack 6. Later parts may append scripts, but inserting or removing one
        // before these would make the keys call the wrong script.
        return static_cast<uint16_t>(table.scripts.size() - 1);
    };
    SpecialScripts scripts;
    scripts.clockOn = add(kClockOnName, "ClockHourOn", kIncrement);
    scripts.clockBack = add(kClockBackName, "ClockHourBack", kDecrement);
    return scripts;
}

void AddSpecialScreen(ProjectWriter::ProjectFolder& demo, const ProjectWriter::CommunicationProjectTags& tags,
                      const SpecialScripts& scripts, std::map<uint32_t, std::string>& texts)
{
    demo.AddScreen(kSpecialScreen, "Special.scr", SpecialScreen(tags, scripts), {});
    demo.TagNames().Set(kProgramNameId, kSpecialProgram);
    demo.TagNames().Set(kArgumentsNameId, "external-run.txt");
    // These codes must match the functionId values set in ProgramButton and ScriptButton.
    AllowFunctions(demo, {kExecuteExternal, kCallScript});
    // This caption belongs to the key made by SpecialScreenButton, which sits on another screen.
    // Assigning through the index replaces a text already stored under the same id, so the ids
    // must stay unique across the demo.
    texts[kSpecialText] = "Special";
    texts[kTitleText] = "Programs, clock and text entry";
    texts[kRunText] = "Run program";
    texts[kClockOnText] = "Clock +1 h";
    texts[kClockBackText] = "Clock -1 h";
    texts[kNoteText] = "Note";
    texts[kHintText] = "Each key leaves its line in the user action log (Log screen).";
    texts[kBackText] = "Back";
}

ProjectWriter::ObjectRecord SpecialScreenButton(PixelRect rect)
{
    return Touchable(Records::ScreenChangePicture(rect, kSpecialScreen, 0, kPictureAndText,
                                                  {ButtonPage(kSpecialText, {0, 0, 0, 255}, {220, 225, 235, 255}),
                                                   ButtonPage(kSpecialText, {255, 255, 255, 255}, {60, 90, 160, 255})}));
}

// The program changes to its own folder first, and basename cuts its argument to the last part, so
// "a/b.txt" is written as "b.txt" beside it. A missing or empty argument gives "external-run.txt".
void WriteSpecialProgram(const std::filesystem::path& projectFolder)
{
    const std::filesystem::path program = projectFolder / kSpecialProgram;
    // Creates the "tools" folder, and does nothing if it exists. A failure here throws, while one
    // in setting the modes below is only stored in the error code.
    std::filesystem::create_directories(program.parent_path());
    // Its one argument is a file name: the time of the run is written there, beside the program.
    ProjectWriter::WriteFileText(program, "#!/bin/sh\n"
                                          "cd \"$(dirname \"$0\")\" || exit 1\n"
                                          "date > \"$(basename \"${1:-external-run.txt}\")\"\n");
    // A stick that keeps no modes cannot set them; every file there shows them already.
    std::error_code unset;
    // Adding keeps the read and write bits: a file with mode 644 ends up as 755.
    std::filesystem::permissions(program,
                                 std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec |
                                     std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add, unset);
}

} // namespace Demo
