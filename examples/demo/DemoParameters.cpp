/*
 * Defines the demo's parameters and builds the screen that lists them. The array kParameters
 * drives both halves: Definitions turns each entry into a record with its tag, keyboard, format
 * and locks, and AddDemoParameters stores the descriptions under text ids counted in the same
 * order. The list control picks up the definitions through their shared parameter key, and the
 * buttons act on the control through its object number. The search field and the list meet in one
 * tag, "Parameter search".
 */
#include "examples/demo/DemoParameters.h"

#include "examples/demo/DemoKeyboards.h"
#include "examples/demo/DemoPermissions.h"
#include "examples/demo/DemoPrinting.h"
#include "examples/demo/DemoStyles.h"
#include "examples/demo/DemoUnits.h"
#include "tools/projectwriter/ControlRecords.h"
#include "tools/projectwriter/ProjectTableSections.h"
#include "tools/projectwriter/ScreenRecords.h"

#include <map>
#include <memory>
#include <string>

namespace Demo {

namespace {

namespace Controls = ProjectWriter::ControlRecords;

constexpr std::uint32_t kParameterListObject = 2701;
// Written into each definition and into the list's parameterKeys; the two have to agree for the
// list to find its rows.
constexpr std::uint16_t kParameterKey = 1;
constexpr std::uint16_t kOverviewScreen = 1;
constexpr std::uint16_t kSortById = 0x0E07;
constexpr std::uint16_t kSortByDescription = 0x0E08;
constexpr std::uint16_t kSortDescending = 0x0E09;
constexpr std::uint16_t kSaveCsv = 0x0E0A;
constexpr std::uint16_t kToggleFilter = 0x0E0C;
constexpr std::uint16_t kScrollUp = 0x0E00;
constexpr std::uint16_t kScrollDown = 0x0E01;
constexpr std::uint32_t kCsvNameId = 0xFFFF0470;
// The same value as kNoFormat below, but for another field of the definition.
constexpr std::uint16_t kNoKeyboard = 0xFFFF;
// The captions count up from 471, after the title's 470 in the header, to kHintText at 480. The
// descriptions start at 490, which leaves 481 to 489 for more captions; a tenth new one would run
// into them.
enum Text : std::uint32_t {
    kByIdText = 471,
    kByDescriptionText,
    kDescendingText,
    kFilterText,
    kSaveText,
    kSearchText,
    kBackText,
    kUpText,
    kDownText,
    kHintText,
    kFirstDescription = 490,
};

constexpr std::uint16_t kNoFormat = 0xFFFF;
// Each value with its unit, as its fields show it: only the temperature follows the unit switch.
struct DemoParameter {
    // The name looked up in the tag ids and given to NumericKeyboardOf, so it must match the tag's
    // spelling exactly.
    const char* tag;
    // Definitions compares this id with 110, 130 and 150 to set locks and remove the keyboard;
    // changing one of these here means changing it there.
    std::uint32_t id;
    const char* description;
    std::uint16_t formatGroup;
};
// The position decides the description's text id: "Conveyor speed" gets 490 and "Seconds running"
// 497. An entry put in between shifts the later ones in both loops alike.
const DemoParameter kParameters[] = {
    {"Conveyor speed", 110, "Conveyor speed\n(locked while the motor runs)", kSpeedFormatGroup},
    {"Level setpoint", 120, "Level setpoint", kPercentFormatGroup},
    {"Tank level", 130, "Tank level", kPercentFormatGroup},
    {"Temperature", 140, "Oven temperature", kTemperatureFormatGroup},
    {"Pressure setpoint", 150, "Pressure setpoint\n(locked on level warning)", kPressureFormatGroup},
    {"Piece counter", 160, "Piece counter", kPiecesFormatGroup},
    {"Batch name", 170, "Batch name", kNoFormat},
    {"Seconds running", 180, "Seconds running", kNoFormat},
};

ProjectWriter::TextStyle ParameterRowStyle(Colour text, Colour background)
{
    ProjectWriter::TextStyle style;
    style.colour2 = text;
    style.colour3 = background;
    style.fontSize = 14;
    return style;
}

// The object is fixed, so each of these buttons drives the parameter list. A nameArgument of 0
// leaves the second argument at its defaults; of the buttons here, the CSV one passes a name.
ProjectWriter::ObjectRecord ParameterButton(PixelRect rect, std::uint16_t function, std::uint32_t textId,
                                            std::uint32_t nameArgument = 0)
{
    Records::ButtonRecord button;
    button.functionId = function;
    button.argument1 = kParameterListObject;
    if (nameArgument != 0) {
        button.argument2 = nameArgument;
        button.argument2Unnamed = false;
    }
    // Page 1 shows a state that is on (sort and filter buttons follow their list).
    return Touchable(Records::Button(rect, button, kPictureAndText,
                                     {ButtonPage(textId, {0, 0, 0, 255}, {220, 225, 235, 255}, 14),
                                      ButtonPage(textId, {255, 255, 255, 255}, {60, 90, 160, 255}, 14)}));
}

std::shared_ptr<ProjectWriter::ParameterDefinitionSection> Definitions(const ProjectWriter::CommunicationProjectTags& tags)
{
    auto section = std::make_shared<ProjectWriter::ParameterDefinitionSection>();
    std::uint32_t text = kFirstDescription;
    for (const DemoParameter& parameter : kParameters) {
        ProjectWriter::ParameterDefinitionSection::Definition definition;
        // Made a std::string because comparing the pointer with the literal would compare
        // addresses, not characters.
        const bool isText = std::string(parameter.tag) == "Batch name";
        definition.keyboardNumber = isText ? kTextKeyboard : NumericKeyboardOf(parameter.tag);
        // The measured level is shown, never typed over: without a keyboard its row is locked.
        if (parameter.id == 130) {
            // Replaces the numeric keyboard chosen just above, so this test has to come after that
            // assignment.
            definition.keyboardNumber = kNoKeyboard;
        }
        definition.valueTagId = tags.tagIds.at(parameter.tag);
        definition.parameterId = parameter.id;
        // Takes the current id and then advances, once per entry; skipping an entry without
        // counting it would move the later descriptions to the wrong rows.
        definition.descriptionTextId = text++;
        definition.parameterKey = kParameterKey;
        definition.formatIndex = parameter.formatGroup;
        // A row that may not be changed is locked, never hidden: the rows below it stay where
        // the operator's finger expects them.
        if (parameter.id == 110) {
            // Pairs a tag with the state that locks the row: here the speed cannot be edited while
            // "Motor running" is true.
            definition.lockConditions = {{tags.tagIds.at("Motor running"), true}};
        }
        if (parameter.id == 150) {
            definition.lockConditions = {{tags.tagIds.at("Level warning"), true}};
        }
        // Added last, once the exceptions above have been applied to the definition.
        section->Add(definition);
    }
    return section;
}

ProjectWriter::ScreenFile ParametersScreen(const ProjectWriter::CommunicationProjectTags& tags)
{
    ProjectWriter::ScreenFile screen;
    screen.Settings().kind = 0;
    screen.Settings().rect = {0, 0, 800, 480};
    screen.Settings().colour = {240, 242, 236, 255};
    screen.SetName("Parameters");
    screen.Add(Records::Rectangle({0, 0, 800, 60}, Shape(0, {0, 0, 0, 0}, {40, 60, 110, 255})));
    screen.Add(Label({20, 10, 500, 50}, 24, kParametersText, {255, 255, 255, 255}));

    Controls::ParameterListFields list;
    list.selectionMarking = 1;
    // The widths add up to 480 of the control's 540 pixels, so a wider column has 60 pixels to
    // grow into.
    list.columnWidths = {0, 60, 300, 120};
    // The bits combine to 0x5E.
    list.options = 0x0E | 0x10 | 0x40; // id, description and value with its unit; sorted by description
    list.moreOptions = 0x01;    // drag scrolls
    // Three places, as many as the digits of the ids 110 to 180.
    list.idMask = "P-###";
    // The input field further down writes this same tag, which is how the typed text reaches the
    // list.
    list.searchTextTag = tags.tagIds.at("Parameter search");
    list.background = 0xFFFFFFFFu;
    list.parameterKeys = {kParameterKey};
    list.styles = {ParameterRowStyle({20, 20, 20, 255}, {255, 255, 255, 255}),
                   ParameterRowStyle({120, 120, 120, 255}, {225, 225, 225, 255})};
    ProjectWriter::ObjectRecord control = Controls::ParameterList({20, 70, 560, 410}, list);
    // Has to be set before the control is moved into the screen; the buttons and the print button
    // refer to the list by it.
    control.Header().objectNumber = kParameterListObject;
    screen.Add(Touchable(std::move(control)));

    screen.Add(ParameterButton({580, 70, 780, 105}, kSortById, kByIdText));
    screen.Add(ParameterButton({580, 110, 780, 145}, kSortByDescription, kByDescriptionText));
    screen.Add(ParameterButton({580, 150, 780, 185}, kSortDescending, kDescendingText));
    screen.Add(Label({580, 195, 780, 220}, 14, kSearchText));
    screen.Add(Touchable(Records::InputPicture({580, 222, 780, 257}, tags.tagIds.at("Parameter search"), kTextKeyboard,
                                               kTextOnly, {FieldPage({0, 0, 0, 255}, {255, 255, 255, 255})})));
    screen.Add(ParameterButton({580, 262, 780, 297}, kToggleFilter, kFilterText));
    // The argument is an id, not the name itself: AddDemoParameters sets "params.csv" under it.
    screen.Add(ParameterButton({580, 315, 780, 350}, kSaveCsv, kSaveText, kCsvNameId));
    AddParameterListPrint(screen, kParameterListObject, {580, 360, 780, 395});
    screen.Add(ParameterButton({20, 420, 120, 470}, kScrollUp, kUpText));
    screen.Add(ParameterButton({130, 420, 230, 470}, kScrollDown, kDownText));
    screen.Add(Label({250, 420, 620, 470}, 12, kHintText));
    screen.Add(BackButton({640, 420, 780, 470}, kBackText));
    return screen;
}

} // namespace

void AddDemoParameters(ProjectWriter::ProjectFolder& demo, const ProjectWriter::CommunicationProjectTags& tags)
{
    demo.File().SetSection(ProjectWriter::Slot::ParameterListTags, Definitions(tags));
    demo.TagNames().Set(kCsvNameId, "params.csv");
    // Covers the functions of the seven ParameterButton calls above; a button with a new function
    // needs an entry here as well.
    AllowFunctions(demo, {kSortById, kSortByDescription, kSortDescending, kSaveCsv, kToggleFilter, kScrollUp,
                          kScrollDown});
    demo.AddScreen(kParametersScreen, "Parameters.scr", ParametersScreen(tags), {{kOverviewScreen}});
    std::map<std::uint32_t, std::string> texts = {{kParametersText, "Parameters"},
                                                  {kByIdText, "Sort by ID"},
                                                  {kByDescriptionText, "Sort by name"},
                                                  {kDescendingText, "Descending"},
                                                  {kFilterText, "Filter"},
                                                  {kSaveText, "Save CSV"},
                                                  {kSearchText, "Search text"},
                                                  {kBackText, "Back"},
                                                  {kUpText, "Up"},
                                                  {kDownText, "Down"},
                                                  {kHintText, "Touch a selected row again to edit its value."}};
    // Counts from the same start over the same array as Definitions, and must stay in step with
    // it. Ids 490 to 497 are clear of the captions, which matters because the assignment below
    // would overwrite an existing text.
    std::uint32_t text = kFirstDescription;
    for (const DemoParameter& parameter : kParameters) {
        texts[text++] = parameter.description;
    }
    demo.AddLanguageTexts(0, texts);
}

} // namespace Demo
