/*
 * Builds the alarm screen and files everything it refers to. AlarmsScreen puts the switches, the
 * lamp, the buttons and the alarm list into one ScreenFile, which AddAlarms adds to the project.
 * Objects carry only numeric ids for texts, names, tags and functions, so AddAlarms also stores
 * the name-table strings, the permissions, the alarm settings and the texts under those same ids.
 * The tag ids must exist before the call, because the screen and the settings look them up by
 * name.
 */
#include "examples/demo/DemoAlarms.h"

#include "examples/demo/DemoStyles.h"
#include "tools/projectwriter/ControlRecords.h"

namespace Demo {

namespace {

// Ids 201 to 209, 213 to 218 and the title's kAlarmsText are keys of the map that AddAlarms fills,
// while 210 to 212 go into the separate alarm texts. A new id needs an entry in the matching table
// as well as its constant.
constexpr uint32_t kSimulateLevelText = 201;
constexpr uint32_t kAcknowledgeAllText = 202;
constexpr uint32_t kExportText = 203;
constexpr uint32_t kNoAlarmPendingText = 204;
constexpr uint32_t kAlarmPendingText = 205;
constexpr uint32_t kSimulateWarningText = 206;
constexpr uint32_t kSimulateMessageText = 207;
constexpr uint32_t kExportedText = 208;
constexpr uint32_t kBackText = 209;
constexpr uint32_t kPrintHistoryText = 218;
// Alarm texts ("error" section).
constexpr uint32_t kLevelAlarmText = 210;
constexpr uint32_t kWarningAlarmText = 211;
constexpr uint32_t kMessageAlarmText = 212;
// The export's file name, an argument text kept in the name table.
constexpr uint32_t kExportNameId = 0x00C20000;
// The alarm list's date and time pattern, in the name table too.
constexpr uint32_t kAlarmTimeFormatId = 0x00C20001;
constexpr uint32_t kLineUpText = 213;
constexpr uint32_t kLineDownText = 214;
constexpr uint32_t kAcknowledgeText = 215;
constexpr uint32_t kHistoryText = 216;
constexpr uint32_t kPriorityText = 217;

// A function code does its work in two places: on a button here and in the permission table. Apart
// from kPreviousScreen, each code down to kShowHistory gets its permission in AddAlarms.
constexpr uint16_t kPreviousScreen = 0x0020;
constexpr uint16_t kAcknowledgeAll = 0x000B;
constexpr uint16_t kExportHistory = 0x00D6;
constexpr uint16_t kPrintHistory = 0x0300;
// Call modes a permission lets run its function: the operator (1) and scripts (2).
constexpr uint16_t kOperatorOrScript = 0x01 | 0x02;
constexpr uint16_t kPreviousLine = 0x0000;
constexpr uint16_t kNextLine = 0x0001;
constexpr uint16_t kAcknowledgeSelected = 0x000A;
constexpr uint16_t kPriorityOrder = 0x000E;
constexpr uint16_t kShowHistory = 0x0014;
constexpr uint8_t kToggleBit = 2;
// The message "Can't create or write to file" is kept in the history as an error.
constexpr std::size_t kFileNotWritableMessage = 11;

// The same text is placed on both pages, black on light grey and white on blue, so the caption
// stays and only the colours change between them.
ProjectWriter::ObjectRecord FunctionButton(PixelRect rect, uint16_t function, uint32_t textId,
                                           uint32_t argumentName = 0)
{
    Records::ButtonRecord button;
    button.functionId = function;
    // Zero stands for "no argument" and leaves the record's defaults alone. Another value is a
    // name-table id: the record then refers to the string stored there and does not hold the
    // string itself.
    if (argumentName != 0) {
        button.argument1Unnamed = false;
        button.argument1 = argumentName;
    }
    return Touchable(Records::Button(rect, button, kPictureAndText,
                                     {ButtonPage(textId, {0, 0, 0, 255}, {220, 220, 220, 255}),
                                      ButtonPage(textId, {255, 255, 255, 255}, {60, 90, 160, 255})}));
}

// A bit picture that toggles an alarm bit: grey while 0, red while 1.
ProjectWriter::ObjectRecord AlarmSwitch(PixelRect rect, uint32_t tagId, uint32_t textId)
{
    // Display and touch share one tag, so the colour also follows a change made elsewhere, such as
    // by the scripts of AddBusyTriggers.
    Records::BitPictureRecord bit;
    bit.tagId = tagId;
    bit.mode = kToggleBit;
    return Touchable(Records::BitPicture(rect, bit, kPictureAndText,
                                         {ButtonPage(textId, {0, 0, 0, 255}, {210, 210, 210, 255}),
                                          ButtonPage(textId, {255, 255, 255, 255}, {190, 40, 40, 255})}));
}

// The rows of the list differ only in colour2. Size and alignment are shared, and colour3 is the
// same white as the list's background.
ProjectWriter::TextStyle AlarmRowStyle(Colour text)
{
    ProjectWriter::TextStyle style;
    style.colour2 = text;
    style.colour3 = {255, 255, 255, 255};
    style.fontSize = 14;
    style.textByteB = kLeftMiddle;
    return style;
}

// The current alarms, newest first; the buttons beside it switch to the history and to the
// priority order and show while those are on.
void AddAlarmList(ProjectWriter::ScreenFile& screen)
{
    namespace Controls = ProjectWriter::ControlRecords;
    Controls::AlarmListFields list;
    list.dateFormatId = kAlarmTimeFormatId;
    // In binary 0xEF is 1110 1111, so bit 0x10 is the one option left off.
    list.options = 0xEF; // every column, newest first, drag scrolling, all alarms
    list.moreOptions = 0x04; // the selected row's text runs through its cell when it is longer
    list.selectionDisplay = 1;
    list.background = {255, 255, 255, 255};
    list.styles = {AlarmRowStyle({190, 30, 30, 255}), AlarmRowStyle({120, 120, 120, 255}),
                   AlarmRowStyle({30, 60, 170, 255}), AlarmRowStyle({200, 120, 0, 255})};
    list.numberMask = "###";
    // The three kinds of alarm are told apart by group number, 0 to 2, so an alarm's definition
    // has to use the same numbering to be listed under the right kind.
    list.groupOfErrors = 0;
    list.groupOfWarnings = 1;
    list.groupOfMessages = 2;
    screen.Add(Touchable(Controls::AlarmList({20, 290, 560, 470}, list)));
    // The buttons form a grid right of the list: columns at x 570 and 680, rows 45 pixels apart at
    // y 290, 335 and 380. The left cell of the third row is left free here, since AlarmsScreen
    // puts the print button there.
    screen.Add(FunctionButton({570, 290, 670, 325}, kPreviousLine, kLineUpText));
    screen.Add(FunctionButton({680, 290, 780, 325}, kNextLine, kLineDownText));
    screen.Add(FunctionButton({570, 335, 670, 370}, kAcknowledgeSelected, kAcknowledgeText));
    screen.Add(FunctionButton({680, 335, 780, 370}, kShowHistory, kHistoryText));
    screen.Add(FunctionButton({680, 380, 780, 415}, kPriorityOrder, kPriorityText));
}

// Coordinates are pixels of the 800 by 480 screen set below. Objects are placed by fixed
// rectangles, so moving one means checking its neighbours by hand.
ProjectWriter::ScreenFile AlarmsScreen(const ProjectWriter::CommunicationProjectTags& tags)
{
    ProjectWriter::ScreenFile screen;
    screen.Settings().kind = 0;
    screen.Settings().rect = {0, 0, 800, 480};
    screen.Settings().colour = {240, 236, 236, 255};
    screen.SetName("Alarms");
    // The bar goes in ahead of the title that lies on it.
    screen.Add(Records::Rectangle({0, 0, 800, 60}, Shape(0, {0, 0, 0, 0}, {110, 40, 40, 255})));
    screen.Add(Label({20, 10, 500, 50}, 24, kAlarmsText, {255, 255, 255, 255}));

    // The tags are looked up by their exact names. Renaming one in the communication project means
    // renaming it here and in AddBusyTriggers too.
    screen.Add(AlarmSwitch({40, 90, 300, 140}, tags.tagIds.at("Tank level high"), kSimulateLevelText));
    screen.Add(AlarmSwitch({40, 160, 300, 210}, tags.tagIds.at("Conveyor slow"), kSimulateWarningText));
    screen.Add(AlarmSwitch({40, 230, 300, 280}, tags.tagIds.at("Batch finished"), kSimulateMessageText));

    // The lamp: the page is the pending tag's value.
    Records::StatePictureRecord lamp;
    lamp.tagId = tags.tagIds.at("Alarm pending");
    lamp.flags = 0x01;
    // The count has to match the number of pages handed over below: value 0 takes the green page
    // and value 1 the red one.
    lamp.pages = 2;
    screen.Add(Records::StatePicture({360, 90, 760, 140}, lamp, kPictureAndText,
                                     {ButtonPage(kNoAlarmPendingText, {0, 0, 0, 255}, {120, 200, 120, 255}),
                                      ButtonPage(kAlarmPendingText, {255, 255, 255, 255}, {220, 30, 30, 255})}));
    screen.Add(FunctionButton({360, 160, 560, 210}, kAcknowledgeAll, kAcknowledgeAllText));
    // The button holds only the id of the file name. The string comes from AddAlarms, so the two
    // have to stay together.
    screen.Add(FunctionButton({580, 160, 760, 210}, kExportHistory, kExportText, kExportNameId));
    screen.Add(Label({360, 230, 760, 280}, 14, kExportedText));
    screen.Add(FunctionButton({570, 380, 670, 415}, kPrintHistory, kPrintHistoryText));
    AddAlarmList(screen);
    screen.Add(FunctionButton({680, 430, 780, 470}, kPreviousScreen, kBackText));
    return screen;
}

} // namespace

// The demo, the permissions and the texts are all extended in place. AddGermanTexts reads the
// project's English texts back, so it belongs after this call and after `texts` has been handed to
// the project.
void AddAlarms(ProjectWriter::ProjectFolder& demo, const ProjectWriter::CommunicationProjectTags& tags,
               ProjectWriter::PermissionSection& permissions, std::map<uint32_t, std::string>& texts)
{
    demo.AddScreen(kAlarmsScreen, "Alarms.scr", AlarmsScreen(tags), {});
    // These are the strings behind the ids that the export button and the alarm list carry.
    demo.TagNames().Set(kExportNameId, "hist.txt");
    demo.TagNames().Set(kAlarmTimeFormatId, "DD.MM hh:mm:ss");
    // Mode 1 admits the operator alone. For the busy variant PermissionsFirst puts records with
    // mode 3 in front of these two, which lets scripts run the functions as well.
    permissions.Add(kAcknowledgeAll, 1);
    permissions.Add(kExportHistory, 1);
    // The history's printout is the operator's and a script's: a project's script may print it
    // at a shift's end.
    permissions.Add(kPrintHistory, kOperatorOrScript);
    // These act on the alarm list's selection or view, so they are left to the operator.
    for (uint16_t function : {kPreviousLine, kNextLine, kAcknowledgeSelected, kPriorityOrder, kShowHistory}) {
        permissions.Add(function, 1);
    }

    ProjectWriter::AlarmHeaderSettings settings;
    settings.historyCapacity = 500;
    settings.exportSeverityColumn = true;
    // As plants usually run: an alarm may be acknowledged while it is still active.
    settings.activeAcknowledgement = true;
    // This is the tag the lamp shows. Naming another one here would leave the lamp without its
    // source.
    settings.pendingTagId = tags.tagIds.at("Alarm pending");
    demo.File().SetAlarmSettings(settings);
    // The record is changed through a reference, inside the demo's own section. Its other flags
    // survive because the bit is added with |=.
    ProjectWriter::SystemMessageSettingsSection::Record& notWritable = demo.SystemMessages().At(kFileNotWritableMessage);
    notWritable.flags |= 0x01;
    notWritable.historyClass = 2;

    // insert() does not overwrite: if an id is already in the map, its earlier text stays and the
    // one given here is dropped.
    texts.insert({{kAlarmsText, "Alarms"},
                  {kSimulateLevelText, "Simulate level high"},
                  {kAcknowledgeAllText, "Acknowledge all"},
                  {kExportText, "Export history"},
                  {kNoAlarmPendingText, "No alarm pending"},
                  {kAlarmPendingText, "Alarm pending"},
                  {kSimulateWarningText, "Simulate conveyor slow"},
                  {kSimulateMessageText, "Simulate batch finished"},
                  {kExportedText, "Export writes data/hist.csv"},
                  {kBackText, "Back"},
                  {kPrintHistoryText, "Print"},
                  {kLineUpText, "Line up"},
                  {kLineDownText, "Line down"},
                  {kAcknowledgeText, "Confirm"},
                  {kHistoryText, "History"},
                  {kPriorityText, "Priority"}});
    // Alarm texts are kept per language, here for language 0. AddGermanTexts finds their
    // translations by the complete English wording, so a text changed here needs its dictionary
    // key changed too, with <%> kept in both.
    demo.SetAlarmTexts(0, {{kLevelAlarmText, "Tank level alarm: level at <%>"},
                           {kWarningAlarmText, "Conveyor running slow"},
                           {kMessageAlarmText, "Batch finished: the filling line is ready, load the next recipe and start the next batch"}});
}

} // namespace Demo
