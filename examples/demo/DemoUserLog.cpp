/*
 * Configures the log of user actions and builds the screen "Log" that goes with it. AddUserLog
 * sets the log's limits and ignore lists, adds the screen made by LogScreen, allows the functions
 * its buttons call, marks two system messages for the confirm list and supplies the captions.
 * Buttons, permissions and texts are tied together just by the constants below, so a new button
 * needs an entry in each place.
 */
#include "examples/demo/DemoUserLog.h"
#include "examples/demo/DemoPermissions.h"

#include "examples/demo/DemoKeyboards.h"
#include "examples/demo/DemoSpecial.h"
#include "examples/demo/DemoStyles.h"
#include "examples/demo/DemoUnits.h"
#include "tools/projectwriter/ProjectTableSections.h"
#include "tools/projectwriter/ScreenRecords.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>

namespace Demo {

namespace {

// Captions of the screen; each needs its words in the list at the end of AddUserLog.
constexpr uint32_t kTitleText = 251;
constexpr uint32_t kLogOnOffText = 252;
constexpr uint32_t kWriteLogText = 253;
constexpr uint32_t kShiftNoteText = 254;
constexpr uint32_t kPlcOffOnText = 255;
constexpr uint32_t kValueText = 256;
constexpr uint32_t kWhereText = 257;
constexpr uint32_t kBackText = 258;
constexpr uint32_t kMessagesText = 259;
// The note's text lies in the tag name table, where button arguments take their texts from.
constexpr uint32_t kShiftNoteNameId = 0xFFFF0250;

// Each function number is used twice: by its button in LogScreen and in the list given to
// AllowFunctions.
constexpr uint16_t kLogOnOff = 0x1000;
constexpr uint16_t kWriteLog = 0x1001;
constexpr uint16_t kShiftNote = 0x1004;
constexpr uint16_t kPlcOffOn = 0x0B1A;
// The list of system messages the operator confirms.
constexpr uint16_t kMessageList = 0x00C6;
// The PLC's messages enter that list: "Communication OK" when it is back in order (also after the
// start; a communication switched off counts as in order), and "Communication disturbed" when it
// goes away.
constexpr std::size_t kCommunicationOkMessage = 0;
constexpr std::size_t kCommunicationDisturbedMessage = 20;
// A single bit that is added to a message's flags.
constexpr uint8_t kIntoConfirmList = 0x04;

// An argument of 0 means that the function takes none, and the record keeps its defaults; a real
// argument of 0 can't be passed this way. Any other value is taken as the id of a name, as with
// the shift note, whose id leads to the text "Shift handover done".
ProjectWriter::ObjectRecord FunctionButton(PixelRect rect, uint16_t function, uint32_t textId, uint32_t argument = 0)
{
    Records::ButtonRecord button;
    button.functionId = function;
    if (argument != 0) {
        button.argument1 = argument;
        button.argument1Unnamed = false;
    }
    return Touchable(Records::Button(rect, button, kPictureAndText,
                                     {ButtonPage(textId, {0, 0, 0, 255}, {220, 225, 235, 255}),
                                      ButtonPage(textId, {255, 255, 255, 255}, {60, 90, 160, 255})}));
}

// Throws if the tag "Level setpoint" is missing, since its id is looked up with at().
ProjectWriter::ScreenFile LogScreen(const ProjectWriter::CommunicationProjectTags& tags)
{
    ProjectWriter::ScreenFile screen;
    screen.Settings().kind = 0;
    screen.Settings().rect = {0, 0, 800, 480};
    screen.Settings().colour = {240, 240, 236, 255};
    screen.SetName("Log");
    screen.Add(Records::Rectangle({0, 0, 800, 60}, Shape(0, {0, 0, 0, 0}, {40, 60, 110, 255})));
    screen.Add(Label({20, 10, 500, 50}, 24, kTitleText, {255, 255, 255, 255}));
    // The left column holds buttons 50 high at a step of 70, from 90 to 420.
    screen.Add(FunctionButton({40, 90, 240, 140}, kLogOnOff, kLogOnOffText));
    screen.Add(FunctionButton({40, 160, 240, 210}, kWriteLog, kWriteLogText));
    screen.Add(FunctionButton({40, 230, 240, 280}, kShiftNote, kShiftNoteText, kShiftNoteNameId));
    screen.Add(FunctionButton({40, 300, 240, 350}, kPlcOffOn, kPlcOffOnText));
    screen.Add(FunctionButton({40, 370, 240, 420}, kMessageList, kMessagesText));
    screen.Add(Label({300, 90, 520, 125}, 16, kValueText));
    Records::ValueRecord value;
    value.tagId = tags.tagIds.at("Level setpoint");
    value.keyboard = kNumericKeyboard;
    value.formatIndex = kPercentFormatGroup;
    value.layoutCode = 1; // the value, a blank and the unit of its format
    // An input field: it is touchable, has a keyboard and is white, where the read-only fields of
    // the demo are grey. The three pages are equal, so its look does not change with its state.
    screen.Add(Touchable(Records::ValuePicture({530, 90, 700, 125}, value, true, kTextOnly,
                                               {FieldPage({0, 0, 0, 255}, {255, 255, 255, 255}),
                                                FieldPage({0, 0, 0, 255}, {255, 255, 255, 255}),
                                                FieldPage({0, 0, 0, 255}, {255, 255, 255, 255})})));
    screen.Add(Label({300, 160, 780, 200}, 14, kWhereText));
    screen.Add(SpecialScreenButton({300, 230, 500, 280}));
    screen.Add(BackButton({640, 420, 780, 470}, kBackText));
    return screen;
}

} // namespace

// The log settings, the ignore lists and the note's name are already set when LogScreen looks up
// its tag, so a missing tag leaves the project partly changed.
void AddUserLog(ProjectWriter::ProjectFolder& demo, const ProjectWriter::CommunicationProjectTags& tags)
{
    ProjectWriter::ProjectFolder::UserLogSettings log;
    log.enabled = true;
    log.newFileDaily = true;
    log.systemMessages = true;
    log.maxLines = 1000;
    log.fileCount = 10;
    log.minFreeMb = 1;
    // The caption kWhereText tells the operator this folder name, so change both together.
    log.directory = "userlog";
    demo.SetUserLog(log);
    // The pressure is written by the simulation all the time, the values at the trend's ruler by
    // the trend: their changes are not the operator's doing.
    demo.SetUserLogIgnoreLists({"pressure", "ruler level", "ruler temperature"}, {"<clear all histories>"});
    // The shift note button passes just the id; the words come from this entry.
    demo.TagNames().Set(kShiftNoteNameId, "Shift handover done");

    demo.AddScreen(kLogScreen, "Log.scr", LogScreen(tags), {{1}});
    // Holds the function of every button that FunctionButton makes for the screen.
    AllowFunctions(demo, {kLogOnOff, kWriteLog, kShiftNote, kPlcOffOn, kMessageList});
    // The bit is added with OR, so the other flags of a message stay: 0x01 becomes 0x05, and a
    // message that already has the bit is unchanged.
    for (const std::size_t message : {kCommunicationOkMessage, kCommunicationDisturbedMessage}) {
        demo.SystemMessages().At(message).flags |= kIntoConfirmList;
    }
    // kLogScreenText is the one caption here that LogScreen does not use itself.
    demo.AddLanguageTexts(0, {{kLogScreenText, "Log"},
                              {kTitleText, "User action log"},
                              {kLogOnOffText, "Log on/off"},
                              {kWriteLogText, "Write log"},
                              {kShiftNoteText, "Shift note"},
                              {kPlcOffOnText, "PLC off/on"},
                              {kValueText, "Level setpoint"},
                              {kWhereText, "Files: userlog/DEMO_<date>_<n>.csv in the project folder"},
                              {kMessagesText, "Messages"},
                              {kBackText, "Back"}});
}

} // namespace Demo
