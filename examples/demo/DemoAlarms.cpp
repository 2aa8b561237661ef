#include "examples/demo/DemoAlarms.h"

#include "examples/demo/DemoStyles.h"

namespace Demo {

namespace {

constexpr uint32_t kSimulateLevelText = 201;
constexpr uint32_t kAcknowledgeAllText = 202;
constexpr uint32_t kExportText = 203;
constexpr uint32_t kNoAlarmPendingText = 204;
constexpr uint32_t kAlarmPendingText = 205;
constexpr uint32_t kSimulateWarningText = 206;
constexpr uint32_t kSimulateMessageText = 207;
constexpr uint32_t kExportedText = 208;
constexpr uint32_t kBackText = 209;
constexpr uint32_t kPrintHistoryText = 213;
// Alarm texts ("error" section).
constexpr uint32_t kLevelAlarmText = 210;
constexpr uint32_t kWarningAlarmText = 211;
constexpr uint32_t kMessageAlarmText = 212;
// The export's file name, an argument text kept in the name table.
constexpr uint32_t kExportNameId = 0x00C20000;

constexpr uint16_t kPreviousScreen = 0x0020;
constexpr uint16_t kAcknowledgeAll = 0x000B;
constexpr uint16_t kExportHistory = 0x00D6;
constexpr uint16_t kPrintHistory = 0x0300;
constexpr uint8_t kToggleBit = 2;
// The message "Can't create or write to file" is kept in the history as an error.
constexpr std::size_t kFileNotWritableMessage = 11;

ProjectWriter::ObjectRecord FunctionButton(PixelRect rect, uint16_t function, uint32_t textId,
                                           uint32_t argumentName = 0)
{
    Records::ButtonRecord button;
    button.functionId = function;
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
    Records::BitPictureRecord bit;
    bit.tagId = tagId;
    bit.mode = kToggleBit;
    return Touchable(Records::BitPicture(rect, bit, kPictureAndText,
                                         {ButtonPage(textId, {0, 0, 0, 255}, {210, 210, 210, 255}),
                                          ButtonPage(textId, {255, 255, 255, 255}, {190, 40, 40, 255})}));
}

ProjectWriter::ScreenFile AlarmsScreen(const ProjectWriter::CommunicationProjectTags& tags)
{
    ProjectWriter::ScreenFile screen;
    screen.Settings().kind = 0;
    screen.Settings().rect = {0, 0, 800, 480};
    screen.Settings().colour = {240, 236, 236, 255};
    screen.SetName("Alarms");
    screen.Add(Records::Rectangle({0, 0, 800, 60}, Shape(0, {0, 0, 0, 0}, {110, 40, 40, 255})));
    screen.Add(Label({20, 10, 500, 50}, 24, kAlarmsText, {255, 255, 255, 255}));

    screen.Add(AlarmSwitch({40, 90, 300, 140}, tags.tagIds.at("Tank level high"), kSimulateLevelText));
    screen.Add(AlarmSwitch({40, 160, 300, 210}, tags.tagIds.at("Conveyor slow"), kSimulateWarningText));
    screen.Add(AlarmSwitch({40, 230, 300, 280}, tags.tagIds.at("Batch finished"), kSimulateMessageText));

    // The lamp: the page is the pending tag's value.
    Records::StatePictureRecord lamp;
    lamp.tagId = tags.tagIds.at("Alarm pending");
    lamp.flags = 0x01;
    lamp.pages = 2;
    screen.Add(Records::StatePicture({360, 90, 760, 140}, lamp, kPictureAndText,
                                     {ButtonPage(kNoAlarmPendingText, {0, 0, 0, 255}, {120, 200, 120, 255}),
                                      ButtonPage(kAlarmPendingText, {255, 255, 255, 255}, {220, 30, 30, 255})}));
    screen.Add(FunctionButton({360, 160, 560, 210}, kAcknowledgeAll, kAcknowledgeAllText));
    screen.Add(FunctionButton({580, 160, 760, 210}, kExportHistory, kExportText, kExportNameId));
    screen.Add(Label({360, 230, 760, 280}, 14, kExportedText));
    screen.Add(FunctionButton({360, 290, 560, 340}, kPrintHistory, kPrintHistoryText));
    screen.Add(FunctionButton({640, 420, 780, 470}, kPreviousScreen, kBackText));
    return screen;
}

} // namespace

void AddAlarms(ProjectWriter::ProjectFolder& demo, const ProjectWriter::CommunicationProjectTags& tags,
               ProjectWriter::PermissionSection& permissions, std::map<uint32_t, std::string>& texts)
{
    demo.AddScreen(kAlarmsScreen, "Alarms.scr", AlarmsScreen(tags), {});
    demo.TagNames().Set(kExportNameId, "hist.txt");
    permissions.Add(kAcknowledgeAll, 1);
    permissions.Add(kExportHistory, 1);
    permissions.Add(kPrintHistory, 1);

    ProjectWriter::AlarmHeaderSettings settings;
    settings.historyCapacity = 500;
    settings.exportSeverityColumn = true;
    settings.pendingTagId = tags.tagIds.at("Alarm pending");
    demo.File().SetAlarmSettings(settings);
    ProjectWriter::SystemMessageSettingsSection::Record& notWritable = demo.SystemMessages().At(kFileNotWritableMessage);
    notWritable.flags |= 0x01;
    notWritable.historyClass = 2;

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
                  {kPrintHistoryText, "Print history"}});
    demo.SetAlarmTexts(0, {{kLevelAlarmText, "Tank level high: <%>"},
                           {kWarningAlarmText, "Conveyor running slow"},
                           {kMessageAlarmText, "Batch finished"}});
}

} // namespace Demo
