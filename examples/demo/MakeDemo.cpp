// Writes the demo project into the folder given on the command line: the project the README's
// run command starts the runtime on.

#include "examples/demo/DemoFonts.h"
#include "examples/demo/DemoGauges.h"
#include "examples/demo/DemoGerman.h"
#include "examples/demo/DemoAlarms.h"
#include "examples/demo/DemoClock.h"
#include "examples/demo/DemoBusy.h"
#include "examples/demo/DemoKeyboards.h"
#include "examples/demo/DemoMedia.h"
#include "examples/demo/DemoParameters.h"
#include "examples/demo/DemoRecipes.h"
#include "examples/demo/DemoScripts.h"
#include "examples/demo/DemoSpecial.h"
#include "examples/demo/DemoLists.h"
#include "examples/demo/DemoScreens.h"
#include "examples/demo/DemoPrinting.h"
#include "examples/demo/DemoStyles.h"
#include "examples/demo/DemoTriggers.h"
#include "examples/demo/DemoUserLog.h"
#include "examples/demo/DemoUsers.h"
#include "examples/demo/DemoTrends.h"
#include "examples/demo/DemoGraphKeys.h"
#include "examples/demo/DemoMessageKeys.h"
#include "examples/demo/DemoUnits.h"
#include "tools/projectwriter/CommunicationDemo.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ProjectTableSections.h"
#include "tools/projectwriter/ScreenRecords.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using namespace Demo;

constexpr uint16_t kOverviewScreen = 1;
constexpr uint16_t kTanksScreen = 2;
constexpr uint16_t kSettingsScreen = 3;
// The pop-up dialog the Settings screen opens.
constexpr uint16_t kDetailsDialog = 10;
// Texts of the language file (see AddScreensAndTexts).
constexpr uint32_t kBackText = 4;
constexpr uint32_t kMotorText = 5;
constexpr uint32_t kTankLevelText = 6;
constexpr uint32_t kTemperatureText = 7;
constexpr uint32_t kConveyorText = 9;
constexpr uint32_t kPressureText = 10;
constexpr uint32_t kLineSettingsText = 11;
constexpr uint32_t kProcessSettingsText = 12;
constexpr uint32_t kDetailsText = 13;
constexpr uint32_t kCloseText = 14;
constexpr uint32_t kDetailsInfoText = 15;
constexpr uint32_t kSetpointText = 16;
constexpr uint32_t kBatchText = 17;
constexpr uint32_t kStepDownText = 18;
constexpr uint32_t kStepUpText = 19;
constexpr uint32_t kMotorOffText = 20;
constexpr uint32_t kMotorOnText = 21;
constexpr uint32_t kPiecesCounterText = 22;
// Unit texts of the display formats.
constexpr uint32_t kCelsius = 30;
constexpr uint32_t kFahrenheit = 31;
constexpr uint32_t kBar = 32;
constexpr uint32_t kPercent = 33;
constexpr uint32_t kMetresPerMinute = 34;
constexpr uint32_t kPieces = 35;
// Special functions: back to the previous screen; close the dialog on top.
constexpr uint16_t kPreviousScreenFunction = 32;
constexpr uint16_t kCloseDialogFunction = 0x00DA;
// Tag steps without a keyboard: down by 1, up by 1.
constexpr uint16_t kStepDownOneFunction = 0x0691;
constexpr uint16_t kStepUpOneFunction = 0x0693;
// The demo's one picture: image index 1, "appl/bmp/" + this name.
constexpr uint32_t kLogoImage = 1;
const char* const kLogoName = "demo_logo.bmp";

// A screen-change picture with a released and a pressed page.
ProjectWriter::ObjectRecord ScreenButton(PixelRect rect, uint16_t target, uint32_t textId)
{
    return Touchable(Records::ScreenChangePicture(rect, target, 0, kPictureAndText,
                                                  {ButtonPage(textId, {0, 0, 0, 255}, {200, 200, 200, 255}),
                                                   ButtonPage(textId, {255, 255, 255, 255}, {60, 90, 160, 255})}));
}

// Format groups of the value fields: Celsius or Fahrenheit with one decimal, or whole numbers;
// then one group per unit.
constexpr uint16_t kTemperatureFormats = 0;
constexpr uint16_t kWholeNumbers = 1;
constexpr uint16_t kPressureFormats = kPressureFormatGroup;
constexpr uint16_t kPercentFormats = kPercentFormatGroup;
constexpr uint16_t kSpeedFormats = kSpeedFormatGroup;
constexpr uint16_t kPiecesFormats = kPiecesFormatGroup;
// The display format entry of kPressureFormats (one decimal, bar).
constexpr uint16_t kPressureEntry = 3;

uint16_t FormatGroupOf(const std::string& name)
{
    const std::pair<const char*, uint16_t> groups[] = {{"Temperature", kTemperatureFormats},
                                                       {"Pressure", kPressureFormats},
                                                       {"Tank level", kPercentFormats},
                                                       {"Level setpoint", kPercentFormats},
                                                       {"Conveyor speed", kSpeedFormats},
                                                       {"Piece counter", kPiecesFormats}};
    for (const auto& [tag, group] : groups) {
        if (name == tag) {
            return group;
        }
    }
    return kWholeNumbers;
}

// A value field of a tag: three text pages. An entry field opens the numeric keyboard. Whole
// numbers are shown without decimals, which the numeric keyboard could not type into them.
ProjectWriter::ObjectRecord ValueField(PixelRect rect, const ProjectWriter::CommunicationProjectTags& tags,
                                       const std::string& name, bool entry)
{
    Records::ValueRecord value;
    value.tagId = tags.tagIds.at(name);
    value.keyboard = NumericKeyboardOf(name);
    value.formatIndex = FormatGroupOf(name);
    value.layoutCode = 1; // the value, a blank and the unit of its format
    // The page shows where the value lies: above the tag's high limit, within its limits, below.
    const ProjectWriter::ItemPage above = FieldPage({255, 255, 255, 255}, {190, 40, 40, 255});
    // Within its limits an entry field is white and a read-only one grey: the operator sees which
    // take input.
    const ProjectWriter::ItemPage within =
        FieldPage({0, 0, 0, 255}, entry ? Colour{255, 255, 255, 255} : kReadOnlyField);
    const ProjectWriter::ItemPage below = FieldPage({0, 0, 0, 255}, {250, 220, 120, 255});
    ProjectWriter::ObjectRecord field = Records::ValuePicture(rect, value, entry, kTextOnly, {above, within, below});
    return entry ? Touchable(std::move(field)) : field;
}

// A button that steps a tag by one (argument 1: the tag; argument 2: no unit conversion).
ProjectWriter::ObjectRecord StepButton(PixelRect rect, uint16_t function, uint32_t tagId, uint32_t textId)
{
    Records::ButtonRecord step;
    step.functionId = function;
    step.argument1 = tagId;
    step.argument2 = 0xFFFF;
    return Touchable(Records::Button(rect, step, kPictureAndText,
                                     {ButtonPage(textId, {0, 0, 0, 255}, {220, 220, 220, 255}),
                                      ButtonPage(textId, {255, 255, 255, 255}, {60, 90, 160, 255})}));
}

// A text field of a text tag that opens the text keyboard.
ProjectWriter::ObjectRecord TextField(PixelRect rect, uint32_t tagId)
{
    return Touchable(Records::InputPicture(rect, tagId, kTextKeyboard, kTextOnly,
                                           {FieldPage({0, 0, 0, 255}, {255, 255, 255, 255})}));
}

ProjectWriter::ScreenFile MainScreen(const std::string& name, Colour background)
{
    ProjectWriter::ScreenFile screen;
    screen.Settings().kind = 0;
    screen.Settings().rect = {0, 0, 800, 480};
    screen.Settings().colour = background;
    screen.SetName(name);
    return screen;
}

// Title bar, and the buttons to the other screens.
void AddFrame(ProjectWriter::ScreenFile& screen, uint16_t self)
{
    screen.Add(Records::Rectangle({0, 0, 800, 60}, Shape(0, {0, 0, 0, 0}, {40, 60, 110, 255})));
    screen.Add(Label({20, 10, 390, 50}, 24, self, {255, 255, 255, 255}));
    screen.Add(ClockText({400, 15, 590, 45}));
    const uint16_t targets[] = {kOverviewScreen, kTanksScreen, kSettingsScreen};
    int16_t x = 20;
    for (const uint16_t target : targets) {
        screen.Add(ScreenButton({x, 420, static_cast<int16_t>(x + 160), 470}, target, target));
        x = static_cast<int16_t>(x + 180);
    }
    if (self != kOverviewScreen) {
        screen.Add(BackButton({640, 420, 780, 470}, kBackText));
    }
}

ProjectWriter::ScreenFile Overview(const ProjectWriter::CommunicationProjectTags& tags)
{
    ProjectWriter::ScreenFile screen = MainScreen("Overview", {235, 238, 242, 255});
    AddFrame(screen, kOverviewScreen);
    ProjectWriter::ControlStyle logo;
    logo.image1 = static_cast<uint16_t>(kLogoImage);
    screen.Add(Records::AnimatedPicture({700, 4, 752, 56}, 0, logo));
    // The motor: a lamp, grey while it stands and green while it runs.
    Records::BitPictureRecord motor;
    motor.tagId = tags.tagIds.at("Motor running");
    screen.Add(Label({40, 100, 200, 130}, 16, kMotorText, {20, 20, 20, 255}, kCentred));
    screen.Add(Records::BitPicture({40, 140, 200, 190}, motor, kPictureAndText,
                                   {ButtonPage(kMotorOffText, {20, 20, 20, 255}, {190, 190, 190, 255}),
                                    ButtonPage(kMotorOnText, {255, 255, 255, 255}, {40, 150, 60, 255})}));
    // Process values in a framed panel.
    screen.Add(Records::Rectangle({240, 90, 560, 330}, [] {
        Records::ShapeRecord panel = Shape(2, {90, 90, 90, 255}, {255, 255, 255, 255});
        panel.cornerWidth = 20;
        panel.cornerHeight = 20;
        return panel;
    }(), true));
    const std::pair<const char*, uint32_t> shown[] = {
        {"Tank level", kTankLevelText}, {"Temperature", kTemperatureText}, {"Piece counter", kPiecesCounterText}};
    int16_t y = 110;
    for (const auto& [name, text] : shown) {
        screen.Add(Label({260, y, 400, static_cast<int16_t>(y + 30)}, 16, text));
        screen.Add(ValueField({410, y, 540, static_cast<int16_t>(y + 30)}, tags, name, false));
        y = static_cast<int16_t>(y + 50);
    }
    screen.Add(Label({260, y, 400, static_cast<int16_t>(y + 30)}, 16, kConveyorText));
    screen.Add(ValueField({410, y, 540, static_cast<int16_t>(y + 30)}, tags, "Conveyor speed", true));
    screen.Add(ScreenButton({580, 300, 700, 340}, kLogScreen, kLogScreenText));
    screen.Add(ScreenButton({560, 420, 720, 470}, kCameraScreen, kCameraScreenText));
    screen.Add(ScreenButton({580, 240, 700, 280}, kTrendsScreen, kTrendsText));
    screen.Add(ScreenButton({580, 180, 700, 220}, kRecipesScreen, kRecipesText));
    screen.Add(StartBatchButton({580, 120, 700, 160}));
    screen.Add(ScreenButton({120, 250, 210, 290}, kUsersScreen, kUsersText));
    Records::LineRecord rule;
    rule.width = 2;
    rule.colour = ConstantColour({90, 90, 90, 255});
    rule.x1 = 20;
    rule.y1 = 400;
    rule.x2 = 780;
    rule.y2 = 400;
    screen.Add(Records::Line({20, 400, 780, 400}, rule));
    screen.Add(MoreScreenButton());
    screen.Add(ScreenButton({580, 360, 700, 400}, kAlarmsScreen, kAlarmsText));
    AddPrintButton(screen, tags);
    AddRunningFields(screen, tags);
    return screen;
}

ProjectWriter::ScreenFile Tanks(const ProjectWriter::CommunicationProjectTags& tags)
{
    ProjectWriter::ScreenFile screen = MainScreen("Tanks", {245, 245, 235, 255});
    AddFrame(screen, kTanksScreen);
    // A tank with a hopper below it and a pipe with an arrow to the next station.
    screen.Add(Records::Rectangle({100, 100, 260, 300},
                                  [] {
                                      Records::ShapeRecord tank = Shape(3, {40, 40, 40, 255}, {180, 210, 240, 255});
                                      tank.cornerWidth = 30;
                                      tank.cornerHeight = 30;
                                      return tank;
                                  }(),
                                  true));
    screen.Add(Records::Polygon({100, 300, 260, 360}, Shape(3, {40, 40, 40, 255}, {150, 150, 150, 255}),
                                {{100, 300}, {260, 300}, {190, 360}, {170, 360}}));
    Records::LineRecord pipe;
    pipe.width = 6;
    pipe.nibbles = 0x10; // an arrow at the end point
    pipe.colour = ConstantColour({60, 60, 200, 255});
    pipe.x1 = 180;
    pipe.y1 = 360;
    pipe.x2 = 480;
    pipe.y2 = 360;
    screen.Add(Records::Line({180, 360, 480, 360}, pipe));
    screen.Add(TankLevelBar({110, 112, 170, 292}, tags.tagIds.at("Tank level")));
    screen.Add(PressureGauge({480, 70, 710, 310}, tags.tagIds.at("Pressure"), kPressureFormats, kPressureEntry));
    screen.Add(Label({300, 120, 460, 150}, 16, kTankLevelText));
    // Measured: shown, never typed over.
    screen.Add(ValueField({300, 160, 460, 195}, tags, "Tank level", false));
    screen.Add(Label({712, 150, 796, 180}, 16, kPressureText));
    screen.Add(ValueField({712, 185, 796, 215}, tags, "Pressure", false));
    // Entered by the operator: the level to fill to (0 to 100, above 90 shown as too high) and
    // the name of the batch.
    screen.Add(Label({300, 205, 460, 235}, 16, kSetpointText));
    screen.Add(ValueField({300, 240, 460, 275}, tags, "Level setpoint", true));
    // ... or stepped by one within its limits.
    screen.Add(StepButton({300, 282, 375, 316}, kStepDownOneFunction, tags.tagIds.at("Level setpoint"), kStepDownText));
    screen.Add(StepButton({385, 282, 460, 316}, kStepUpOneFunction, tags.tagIds.at("Level setpoint"), kStepUpText));
    screen.Add(Label({500, 325, 590, 360}, 16, kBatchText));
    screen.Add(TextField({590, 325, 780, 360}, tags.tagIds.at("Batch name")));
    // How often the screen was opened, in the title bar.
    AddShowingsCounter(screen, tags, {660, 18, 780, 42});
    AddLevelWarning(screen, tags);
    return screen;
}

ProjectWriter::ScreenFile Settings(const ProjectWriter::CommunicationProjectTags& tags)
{
    ProjectWriter::ScreenFile screen = MainScreen("Settings", {238, 238, 238, 255});
    AddFrame(screen, kSettingsScreen);
    // Opens the details dialog, fixed and centred on the display (flag bits 0 and 1, alignment 5).
    Records::PopupRecord details;
    details.screenId = kDetailsDialog;
    details.placement = 5;
    details.flags = 0x03;
    screen.Add(Touchable(Records::PopupPicture({600, 10, 780, 50}, details, kPictureAndText,
                                               {ButtonPage(kDetailsText, {0, 0, 0, 255}, {230, 230, 230, 255}),
                                                ButtonPage(kDetailsText, {255, 255, 255, 255}, {60, 90, 160, 255})})));
    // Two pages side by side in a sub-screen container, the second one reached by its tag.
    Records::SubScreenRecord pages;
    pages.colour = 0xFFFFFFFF;
    pages.flags = 0x0050; // snap to whole pages; the page buttons hide at the ends
    ProjectWriter::ObjectRecord& container = screen.Add(Records::SubScreen({100, 90, 700, 390}, pages));
    container.Header().objectNumber = kSettingsPagesId;
    const Colour pageColours[] = {{250, 250, 255, 255}, {255, 250, 240, 255}};
    const char* const fields[][2] = {{"Conveyor speed", "Piece counter"}, {"Temperature", "Pressure"}};
    const uint32_t labels[][2] = {{kConveyorText, kPiecesCounterText}, {kTemperatureText, kPressureText}};
    // The measured pressure is shown read-only; its setpoint is entered on the Parameters list.
    const bool entries[][2] = {{true, true}, {true, false}};
    for (std::size_t p = 0; p < 2; ++p) {
        const Colour c = pageColours[p];
        const uint32_t colour = 0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
        ProjectWriter::ObjectRecord& page = container.AddChild(Records::BackgroundComposite({0, 0, 600, 300}, colour));
        page.AddChild(Label({20, 20, 300, 50}, 20, p == 0 ? kLineSettingsText : kProcessSettingsText));
        page.AddChild(Label({40, 80, 300, 115}, 16, labels[p][0]));
        page.AddChild(ValueField({320, 80, 560, 115}, tags, fields[p][0], true));
        page.AddChild(Label({40, 140, 300, 175}, 16, labels[p][1]));
        page.AddChild(ValueField({320, 140, 560, 175}, tags, fields[p][1], entries[p][1]));
    }
    AddSettingsLists(screen, tags);
    AddPrinterChoice(screen, tags);
    for (ProjectWriter::ObjectRecord& button : SettingsPageButtons()) {
        screen.Add(std::move(button));
    }
    return screen;
}

// A small dialog over the Settings screen: a text, a button that closes it and one whose script
// closes it.
ProjectWriter::ScreenFile DetailsDialog()
{
    ProjectWriter::ScreenFile dialog;
    dialog.Settings().kind = 35;
    dialog.Settings().rect = {0, 0, 360, 200};
    dialog.Settings().colour = {255, 255, 250, 255};
    dialog.SetName("Details");
    dialog.Add(Records::Rectangle({0, 0, 360, 200}, Shape(3, {40, 60, 110, 255}, {255, 255, 250, 255})));
    dialog.Add(Records::Rectangle({0, 0, 360, 44}, Shape(0, {0, 0, 0, 0}, {40, 60, 110, 255})));
    dialog.Add(Label({16, 6, 344, 38}, 20, kDetailsText, {255, 255, 255, 255}));
    dialog.Add(Label({16, 60, 344, 120}, 16, kDetailsInfoText));
    Records::ButtonRecord close;
    close.functionId = kCloseDialogFunction;
    dialog.Add(Touchable(Records::Button({200, 140, 340, 186}, close, kPictureAndText,
                                         {ButtonPage(kCloseText, {0, 0, 0, 255}, {220, 220, 220, 255}),
                                          ButtonPage(kCloseText, {255, 255, 255, 255}, {90, 90, 90, 255})})));
    dialog.Add(CloseAllButton({20, 140, 180, 186}));
    return dialog;
}

void AddScreensAndTexts(ProjectWriter::ProjectFolder& demo, const ProjectWriter::CommunicationProjectTags& tags,
                        bool busy)
{
    KeyboardParts keyboards = AddKeyboards(demo);
    AddGermanKeyboards(demo, keyboards, 1);
    AddClockPattern(demo);
    namespace Slot = ProjectWriter::Slot;
    demo.AddScreen(kOverviewScreen, "Overview.scr", Overview(tags), {{kTanksScreen}, {kSettingsScreen}});
    demo.AddScreen(kTanksScreen, "Tanks.scr", Tanks(tags), {{kOverviewScreen}, {kSettingsScreen}});
    demo.AddScreen(kSettingsScreen, "Settings.scr", Settings(tags), {{kOverviewScreen}, {kTanksScreen}});
    demo.AddScreen(kDetailsDialog, "Details.scr", DetailsDialog(), {});
    AddReportScreen(demo, tags);
    demo.File().Set(ProjectWriter::Layout::StartScreenId, kOverviewScreen);
    // Picture numbers index the picture list, whose length is the name table's: picture 0 has no
    // file, so that styles naming no picture show none.
    demo.ImageNames().Set(0, "");
    demo.ImageNames().Set(kLogoImage, kLogoName);
    AddGraphKeyPictures(demo);
    AddMessageKeyPictures(demo);

    auto formats = std::make_shared<ProjectWriter::DisplayFormatSection>();
    formats->Add({0, 0, 1, 0, 1, 1, 0, kCelsius});
    // Fahrenheit from degrees Celsius: value x 18 / 10 + 32 (the offset is in display units).
    formats->Add({1, 0, 1, 0, 18, 10, 32, kFahrenheit});
    formats->Add({0, 0, 0, 0, 1, 1, 0, 0});
    formats->Add({0, 0, 1, 0, 1, 1, 0, kBar}); // kPressureEntry
    formats->Add({0, 0, 0, 0, 1, 1, 0, kPercent});
    formats->Add({0, 0, 0, 0, 1, 1, 0, kMetresPerMinute});
    formats->Add({0, 0, 0, 0, 1, 1, 0, kPieces});
    demo.File().SetSection(Slot::GroupRecords28, formats);
    auto groups = std::make_shared<ProjectWriter::FormatGroupSection>();
    groups->Add({0, 1}); // kTemperatureFormats
    groups->Add({2});    // kWholeNumbers
    groups->Add({3});    // kPressureFormats
    groups->Add({4});    // kPercentFormats
    groups->Add({5});    // kSpeedFormats
    groups->Add({6});    // kPiecesFormats
    demo.File().SetSection(Slot::GroupEntries, groups);
    // The operator may go back to the previous screen, close the dialog and use the keyboards'
    // keys (mode mask 1: the operator's touch).
    auto permissions = std::make_shared<ProjectWriter::PermissionSection>();
    permissions->Add(kPreviousScreenFunction, 1);
    permissions->Add(kCloseDialogFunction, 1);
    permissions->Add(kStepDownOneFunction, 1);
    permissions->Add(kStepUpOneFunction, 1);
    for (const uint16_t key : keyboards.functions) {
        permissions->Add(key, 1);
    }
    for (const uint16_t function : ScreenDemoFunctions()) {
        permissions->Add(function, 1);
    }
    demo.File().SetSection(Slot::PairRecords, permissions);

    std::map<uint32_t, std::string> texts = {
        {1, "Overview"}, {2, "Tanks"}, {3, "Settings"}, {4, "Back"}, {5, "Motor"}, {6, "Tank level"},
        {7, "Temperature"}, {8, "Pieces"}, {9, "Conveyor speed"}, {10, "Pressure"}, {11, "Line settings"},
        {12, "Process settings"}, {13, "Details"}, {14, "Close"},
        {15, "The settings lie on two pages:\n\"Page >\" and \"< Page\" turn them."},
        {16, "Level setpoint"}, {17, "Batch"}, {kStepDownText, "-1"}, {kStepUpText, "+1"},
        {kMotorOffText, "Motor: off"}, {kMotorOnText, "Motor: on"}, {kPiecesCounterText, "Piece counter"},
        // Units: texts of the display formats.
        {kCelsius, "\xC2\xB0" "C"}, {kFahrenheit, "\xC2\xB0" "F"}, {kBar, "bar"}, {kPercent, "%"},
        {kMetresPerMinute, "m/min"}, {kPieces, "pcs"}};
    texts.insert(keyboards.texts.begin(), keyboards.texts.end());
    AddTrends(demo, tags, *permissions, texts);
    SpecialScripts special;
    AddScripts(demo, tags, kTanksScreen, *permissions, texts,
               [&](ProjectWriter::ScriptTableDefinition& table) {
                   special = AddSpecialScripts(demo, tags, table);
                   AddTriggers(demo, tags, table, texts, [&](ProjectWriter::TriggerTableDefinition& triggers) {
                       if (busy) {
                           AddBusyTriggers(demo, tags, table, triggers);
                       }
                   });
               });
    AddSpecialScreen(demo, tags, special, texts);
    texts.merge(ListTexts());
    AddAlarms(demo, tags, *permissions, texts);
    AddPrintingTexts(texts, *permissions);
    demo.SetLanguageTexts(0, std::move(texts));
}

// A small 24-bit picture: a blue-to-green gradient with a white diagonal.
void WriteLogo(const std::filesystem::path& path)
{
    constexpr int32_t kSide = 48;
    constexpr uint32_t kRow = kSide * 3; // a multiple of 4: no row padding
    constexpr uint32_t kPixels = kRow * kSide;
    constexpr uint32_t kHeader = 14 + 40;
    std::vector<uint8_t> bytes(kHeader + kPixels, 0);
    const auto put16 = [&](std::size_t at, uint32_t v) {
        bytes[at] = static_cast<uint8_t>(v);
        bytes[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    const auto put32 = [&](std::size_t at, uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, kHeader + kPixels);
    put32(10, kHeader);
    put32(14, 40);
    put32(18, kSide);
    put32(22, kSide);
    put16(26, 1);
    put16(28, 24);
    put32(34, kPixels);
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            const std::size_t at = kHeader + static_cast<std::size_t>(y) * kRow + static_cast<std::size_t>(x) * 3;
            const bool diagonal = x == y || x + 1 == y;
            bytes[at] = diagonal ? 255 : static_cast<uint8_t>(255 - x * 5); // blue
            bytes[at + 1] = diagonal ? 255 : static_cast<uint8_t>(y * 5);   // green
            bytes[at + 2] = diagonal ? 255 : 40;                             // red
        }
    }
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

} // namespace

int main(int argc, char** argv)
{
    const bool busy = argc == 3 && std::string_view(argv[2]) == "--busy";
    if (argc != 2 && !busy) {
        std::fprintf(stderr, "usage: make_demo <project folder> [--busy]\n");
        return 1;
    }
    try {
        ProjectWriter::ProjectFolder demo("Demo");
        demo.SetBuildCount(1);
        demo.SetDisplaySize(800, 480);
        demo.SetDataDirectory("data");
        demo.VrnIni().Set("Scheduler", "Strategy", "2");
        demo.VrnIni().Set("General", "WebcamTimeout", "10");
        // One simulated PLC with a few tags of each type and the level setpoint.
        const ProjectWriter::CommunicationProjectTags tags = ProjectWriter::AddDemoCommunication(demo, true);
        AddScreensAndTexts(demo, tags, busy);
        AddUserLog(demo, tags);
        AddDemoRecipes(demo, tags, argv[1]);
        AddDemoParameters(demo, tags);
        AddScreenDemo(demo, tags);
        AddDemoUsers(demo, tags);
        AddMedia(demo);
        AddDemoFonts(demo);
        AddGermanTexts(demo);
        demo.Write(argv[1]);
        CopyDemoFonts(argv[1]);
        WriteLogo(std::filesystem::path(argv[1]) / "appl" / "bmp" / kLogoName);
        WriteMotorPictures(argv[1]);
        WriteGraphKeyPictures(argv[1]);
        WritePickablePictures(argv[1]);
        WriteCameraBusyPicture(argv[1]);
        WriteListPicture(argv[1]);
        WriteMessageKeyPictures(argv[1]);
        WritePrinterFile(argv[1]);
        WriteSpecialProgram(argv[1]);
        WriteReportPages(demo, argv[1], tags);
        WriteDemoUserKeyTexts(demo, argv[1]);
        // The camera's "Save as..." asks for a name in this folder, which must exist.
        std::filesystem::create_directories(std::filesystem::path(argv[1]) / "captures");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_demo: %s\n", error.what());
        return 1;
    }
    return 0;
}
