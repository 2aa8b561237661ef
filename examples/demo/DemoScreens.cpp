/*
 * Builds the screen "More", which is taller than the display, together with the buttons that lead
 * to it and the page buttons of the Settings screen. AddScreenDemo registers the screen, its texts
 * and the settings for system messages, and brings in the unit switch and motor picture from
 * DemoUnits. The buttons only carry function ids and arguments, so the caller has to place the
 * returned records on their screens and grant the functions that ScreenDemoFunctions lists.
 */
#include "examples/demo/DemoScreens.h"
#include "examples/demo/DemoParameters.h"

#include "examples/demo/DemoStyles.h"
#include "examples/demo/DemoUnits.h"

#include <map>
#include <string>

namespace Demo {

// Named, not anonymous: the demo's files are compiled as one, and MakeDemo uses namespace Demo.
namespace ScreensPart {

constexpr uint16_t kMoreScreen = 24;
// No screen of the demo has this id: changing to it shows the operator a system message.
constexpr uint16_t kMissingScreen = 599;
constexpr uint16_t kPreviousScreenFunction = 0x0020;
constexpr uint16_t kChangeLanguageFunction = 0x0264;
constexpr uint16_t kNextPageFunction = 0x1200;
constexpr uint16_t kPreviousPageFunction = 0x1201;

constexpr uint32_t kMoreText = 550;
constexpr uint32_t kLanguageText = 551;
constexpr uint32_t kEnglishText = 552;
constexpr uint32_t kGermanText = 553;
constexpr uint32_t kMessageText = 554;
constexpr uint32_t kPreviousPageText = 555;
constexpr uint32_t kNextPageText = 556;
constexpr uint32_t kScrollHintText = 557;
constexpr uint32_t kBottomText = 558;
constexpr uint32_t kBackText = 559;

// Shared by both button builders below, so that function buttons and screen changes look alike.
// The Back buttons use greys of their own for the faces.
const Colour kButtonText{0, 0, 0, 255};
const Colour kButtonFace{215, 215, 215, 255};
const Colour kPressedText{255, 255, 255, 255};
const Colour kPressedFace{60, 90, 160, 255};

// The meaning of argument1 depends on the function: the language functions take the language's
// index, 0 or 1, and the page functions the id of the container whose pages they turn.
ProjectWriter::ObjectRecord FunctionButton(PixelRect rect, uint16_t function, uint32_t argument1, uint32_t textId)
{
    Records::ButtonRecord button;
    button.functionId = function;
    button.argument1 = argument1;
    return Touchable(Records::Button(rect, button, kPictureAndText,
                                     {ButtonPage(textId, kButtonText, kButtonFace),
                                      ButtonPage(textId, kPressedText, kPressedFace)}));
}

// Uses a screen change picture rather than a function button, so the target is a screen id and no
// special function is involved.
ProjectWriter::ObjectRecord ChangeButton(PixelRect rect, uint16_t target, uint32_t textId)
{
    return Touchable(Records::ScreenChangePicture(rect, target, 0, kPictureAndText,
                                                  {ButtonPage(textId, kButtonText, kButtonFace),
                                                   ButtonPage(textId, kPressedText, kPressedFace)}));
}

// Twice the display's height: the operator drags it up to reach its lower half.
ProjectWriter::ScreenFile MoreScreen(const ProjectWriter::CommunicationProjectTags& tags)
{
    ProjectWriter::ScreenFile screen;
    screen.Settings().kind = 0;
    screen.Settings().rect = {0, 0, 800, 960};
    screen.Settings().colour = {240, 244, 236, 255};
    screen.SetName("More");
    screen.Add(Records::Rectangle({0, 0, 800, 60}, Shape(0, {0, 0, 0, 0}, {40, 60, 110, 255})));
    screen.Add(Label({20, 10, 500, 50}, 24, kMoreText, {255, 255, 255, 255}));
    screen.Add(Label({40, 90, 300, 130}, 18, kLanguageText));
    screen.Add(FunctionButton({40, 140, 220, 190}, kChangeLanguageFunction, 0, kEnglishText));
    screen.Add(FunctionButton({240, 140, 420, 190}, kChangeLanguageFunction, 1, kGermanText));
    // The target is missing on purpose: the failed change is what brings up the system message.
    screen.Add(ChangeButton({40, 230, 420, 280}, kMissingScreen, kMessageText));
    screen.Add(ChangeButton({440, 230, 760, 280}, kParametersScreen, kParametersText));
    screen.Add(Label({40, 320, 760, 360}, 16, kScrollHintText));
    AddUnitsAndMotor(screen, tags);
    // The band starts at y 480, exactly one display height down, so it stays out of sight until
    // the screen is dragged. The lambda is called on the spot, which lets the corner sizes be set
    // before the shape is passed on.
    screen.Add(Records::Rectangle({40, 480, 760, 900}, [] {
        Records::ShapeRecord band = Shape(2, {90, 90, 90, 255}, {250, 230, 190, 255});
        band.cornerWidth = 20;
        band.cornerHeight = 20;
        return band;
    }(), true));
    // Centred in the band vertically too: (660 + 720) / 2 and (480 + 900) / 2 are both 690.
    screen.Add(Label({80, 660, 720, 720}, 20, kBottomText, {20, 20, 20, 255}, kCentred));
    Records::ButtonRecord back;
    back.functionId = kPreviousScreenFunction;
    // One Back button for each end of the scroll range: y 400 to 450 is visible at the top (0 to
    // 480), y 905 to 955 at the bottom (480 to 960).
    for (const PixelRect place : {PixelRect{620, 400, 760, 450}, PixelRect{620, 905, 760, 955}}) {
        screen.Add(Touchable(Records::Button(place, back, kPictureAndText,
                                             {ButtonPage(kBackText, kButtonText, {220, 220, 220, 255}),
                                              ButtonPage(kBackText, kPressedText, {90, 90, 90, 255})})));
    }
    return screen;
}

} // namespace ScreensPart


ProjectWriter::ObjectRecord MoreScreenButton()
{
    using namespace ScreensPart;
    return ChangeButton({40, 250, 112, 290}, kMoreScreen, kMoreText);
}

// The gap between the two buttons, x 220 to 580, is taken: AddPrinterChoice puts its printer
// button and field there, at x 230 to 570 and the same height.
std::vector<ProjectWriter::ObjectRecord> SettingsPageButtons()
{
    using namespace ScreensPart;
    std::vector<ProjectWriter::ObjectRecord> buttons;
    buttons.push_back(FunctionButton({100, 392, 220, 418}, kPreviousPageFunction, kSettingsPagesId, kPreviousPageText));
    buttons.push_back(FunctionButton({580, 392, 700, 418}, kNextPageFunction, kSettingsPagesId, kNextPageText));
    return buttons;
}

std::vector<uint16_t> ScreenDemoFunctions()
{
    using namespace ScreensPart;
    // 0x1200 and 0x1201 are the next and previous page functions used by the Settings buttons. The
    // functions of the unit controls are appended below, and duplicates are not filtered out.
    std::vector<uint16_t> functions{kChangeLanguageFunction, 0x1200, 0x1201, 0x1202, 0x1203, 0x1204};
    for (const uint16_t function : UnitsFunctions()) {
        functions.push_back(function);
    }
    return functions;
}

// MoreScreen places the unit switch and motor picture, while their picture names and bindings
// belong to the project and are added here. Both halves are needed.
void AddScreenDemo(ProjectWriter::ProjectFolder& demo, const ProjectWriter::CommunicationProjectTags& tags)
{
    using namespace ScreensPart;
    demo.AddScreen(kMoreScreen, "More.scr", MoreScreen(tags), {});
    AddMotorPictureNames(demo);
    AddUnitBindings(demo, tags);
    // System messages in the built-in font at size 16, smoothed like the texts of the screens.
    demo.File().Set(ProjectWriter::Layout::ProjectWordE, 16);
    demo.File().Set(ProjectWriter::Layout::FontSmoothing, 1);
    std::map<uint32_t, std::string> english = {
        {kMoreText, "More"},
        {kLanguageText, "Language"},
        {kEnglishText, "English"},
        {kGermanText, "Deutsch"},
        {kMessageText, "Show a system message"},
        {kPreviousPageText, "< Page"},
        {kNextPageText, "Page >"},
        {kScrollHintText, "This screen is taller than the display: drag it up."},
        {kBottomText, "The lower half of the screen"},
        {kBackText, "Back"},
    };
    // merge does not overwrite: if an id occurs in both maps, the text above stays. It has to
    // happen before the texts are handed over on the next line.
    english.merge(UnitsTexts());
    demo.AddLanguageTexts(0, english);
}

} // namespace Demo
