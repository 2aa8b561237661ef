/*
 * Adds the recipe "Batch" to the demo project: its definition, the screen that works with it, the
 * texts and permissions, and the files that hold its layout and first entries. AddDemoRecipes is
 * the entry point: it puts the definition, names, permissions and screen into the ProjectFolder,
 * but writes the recipe's own files directly under root. The definition, the entry list and the
 * function buttons are tied together by the recipe number. The screen's value fields use the same
 * tags as the recipe's elements, so they show what a load has put there.
 */
#include "examples/demo/DemoRecipes.h"
#include "examples/demo/DemoPermissions.h"

#include "examples/demo/DemoKeyboards.h"
#include "examples/demo/DemoScripts.h"
#include "examples/demo/DemoStyles.h"
#include "tools/projectwriter/ControlRecords.h"
#include "tools/projectwriter/ProjectTableSections.h"
#include "tools/projectwriter/RecipeFiles.h"
#include "tools/projectwriter/ScreenRecords.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Demo {

namespace {

// The definition, the entry list and the first argument of the recipe function buttons all take
// this number. They must stay equal, or the controls would address a recipe that the project does
// not define.
constexpr std::uint16_t kRecipeNumber = 1;
constexpr std::uint16_t kOverviewScreen = 1;
constexpr std::uint16_t kSaveEntryFunction = 0x0801;
// With the entry list shown the load takes the list's selected entry.
constexpr std::uint16_t kLoadEntryFunction = 0x0802;
constexpr std::uint16_t kProtectFunction = 0x0800;
// With the entry list shown: the list's name keyboard, whose name the selected entry takes.
constexpr std::uint16_t kRenameFunction = 0x0807;
// The name and search keyboards of the entry list (the text keyboard).
constexpr std::uint16_t kSaveAsFunction = 0x080F;
constexpr std::uint16_t kSearchFunction = 0x0814;
// Saves under a typed name into the first free entry from 10 on.
constexpr std::uint16_t kSaveAsNextFunction = 0x081D;
// The definition's confirmation keyboards: save and save as ask before they overwrite the
// selected entry.
constexpr std::size_t kConfirmSave = 1;
// Like kConfirmSave, this is a position in the definition's keyboards array, not a screen or
// function id.
constexpr std::size_t kConfirmSaveAs = 5;
constexpr std::uint16_t kWholeNumbers = 1;
constexpr std::uint32_t kEntryListObject = 2801;
// Name-table texts of the recipe: its name and its storage folder.
constexpr std::uint32_t kRecipeNameId = 0xFFFF0450;
constexpr std::uint32_t kRecipeFolderId = 0xFFFF0451;
enum Text : std::uint32_t {
    kLoadSelectedText = 451,
    kSaveText,
    kSpeedText,
    kSetpointText,
    kBatchText,
    kEntryText,
    kBackText,
    kHintText,
    kSaveAsText,
    kSearchText,
    kProtectText,
    kRenameText,
    kSaveNextText,
};

// Builds a touchable button that runs one special function with two arguments. The recipe buttons
// pass the recipe number first and 0 second. Both pages carry the same text and differ only in
// their colours.
ProjectWriter::ObjectRecord FunctionButton(PixelRect rect, std::uint16_t function, std::uint32_t first,
                                           std::uint32_t second, std::uint32_t textId)
{
    Records::ButtonRecord button;
    button.functionId = function;
    button.argument1 = first;
    button.argument2 = second;
    return Touchable(Records::Button(rect, button, kPictureAndText,
                                     {ButtonPage(textId, {0, 0, 0, 255}, {220, 225, 235, 255}),
                                      ButtonPage(textId, {255, 255, 255, 255}, {60, 90, 160, 255})}));
}

// Shows a tag as a whole number. With entry true the field accepts input and is made touchable;
// with false it is returned as a plain display, although the keyboard is still filled in. The tag
// name must exist in tags, since the id is looked up with at().
ProjectWriter::ObjectRecord NumberField(PixelRect rect, const ProjectWriter::CommunicationProjectTags& tags,
                                        const std::string& tag, bool entry)
{
    Records::ValueRecord value;
    value.tagId = tags.tagIds.at(tag);
    value.keyboard = NumericKeyboardOf(tag);
    value.formatIndex = kWholeNumbers;
    ProjectWriter::ObjectRecord field =
        Records::ValuePicture(rect, value, entry, kTextOnly, {FieldPage({0, 0, 0, 255}, {255, 255, 255, 255})});
    return entry ? Touchable(std::move(field)) : field;
}

// The recipe's entries: touching one makes it the entry the recipe functions work with.
ProjectWriter::ObjectRecord EntryList()
{
    ProjectWriter::ControlRecords::RecipeListFields list;
    list.recipeId = kRecipeNumber;
    list.options = 0x01; // drag scrolls
    list.style.colour2 = {20, 20, 20, 255};
    list.style.colour3 = {255, 255, 255, 255};
    list.style.fontSize = 14;
    // Four whole rows inside the list's 2-pixel frame: no row is cut at its bottom.
    list.rowHeight = 21;
    // The height fits the rows exactly: 158 - 70 = 88 pixels, less 2 at the top and 2 at the
    // bottom, leaves 84 = 4 * 21. Change the rectangle and rowHeight together.
    ProjectWriter::ObjectRecord control = ProjectWriter::ControlRecords::RecipeEntryList({480, 70, 790, 158}, list);
    // The number is set before the record is moved into Touchable; after the move, control must
    // not be used any more.
    control.Header().objectNumber = kEntryListObject;
    return Touchable(std::move(control));
}

// Lays out the 800 x 480 screen: value fields on the left, the entry list and the save functions
// on the right, the remaining functions along the bottom. Positions are fixed pixels, so a new
// control needs a free area.
ProjectWriter::ScreenFile RecipesScreen(const ProjectWriter::CommunicationProjectTags& tags)
{
    ProjectWriter::ScreenFile screen;
    screen.Settings().kind = 0;
    screen.Settings().rect = {0, 0, 800, 480};
    screen.Settings().colour = {240, 242, 236, 255};
    screen.SetName("Recipes");
    screen.Add(Records::Rectangle({0, 0, 800, 60}, Shape(0, {0, 0, 0, 0}, {40, 60, 110, 255})));
    screen.Add(Label({20, 10, 500, 50}, 24, kRecipesText, {255, 255, 255, 255}));
    screen.Add(FunctionButton({40, 90, 240, 140}, kLoadEntryFunction, kRecipeNumber, 0, kLoadSelectedText));
    // The number rows differ only in caption and tag, so they come from a table. The batch name
    // follows separately because it is text and needs the text keyboard.
    const struct {
        std::uint32_t text;
        const char* tag;
    } numbers[] = {{kSpeedText, "Conveyor speed"}, {kSetpointText, "Level setpoint"}};
    // Top edge of the next row, 50 pixels apart: speed at 170, setpoint at 220, batch name at 270,
    // loaded entry at 320. The sums are of type int, and the casts bring them back to 16 bits
    // because a braced initializer rejects narrowing.
    std::int16_t y = 170;
    for (const auto& row : numbers) {
        screen.Add(Label({40, y, 240, static_cast<std::int16_t>(y + 34)}, 16, row.text));
        screen.Add(NumberField({260, y, 460, static_cast<std::int16_t>(y + 34)}, tags, row.tag, true));
        y = static_cast<std::int16_t>(y + 50);
    }
    screen.Add(Label({40, y, 240, static_cast<std::int16_t>(y + 34)}, 16, kBatchText));
    screen.Add(Touchable(Records::InputPicture({260, y, 460, static_cast<std::int16_t>(y + 34)}, tags.tagIds.at("Batch name"),
                                               kTextKeyboard, kTextOnly, {FieldPage({0, 0, 0, 255}, {255, 255, 255, 255})})));
    y = static_cast<std::int16_t>(y + 50);
    screen.Add(Label({40, y, 240, static_cast<std::int16_t>(y + 34)}, 16, kEntryText));
    // Display only: this tag is the definition's entryNumberTag, so the number comes from the
    // recipe and is not typed in.
    screen.Add(NumberField({260, y, 460, static_cast<std::int16_t>(y + 34)}, tags, "Recipe entry", false));
    screen.Add(FunctionButton({500, 170, 700, 220}, kSaveEntryFunction, kRecipeNumber, 0, kSaveText));
    screen.Add(Label({500, 230, 780, 330}, 14, kHintText));
    screen.Add(EntryList());
    screen.Add(FunctionButton({500, 350, 630, 400}, kSaveAsFunction, kRecipeNumber, 0, kSaveAsText));
    screen.Add(FunctionButton({650, 350, 780, 400}, kSearchFunction, kRecipeNumber, 0, kSearchText));
    screen.Add(FunctionButton({40, 420, 180, 470}, kProtectFunction, kRecipeNumber, 0, kProtectText));
    screen.Add(FunctionButton({200, 420, 340, 470}, kRenameFunction, kRecipeNumber, 0, kRenameText));
    screen.Add(FunctionButton({350, 420, 490, 470}, kSaveAsNextFunction, kRecipeNumber, 0, kSaveNextText));
    // This button calls a script instead of a recipe function. The script, its caption and the
    // permission to call it come from AddScripts, so the project needs that call too.
    screen.Add(RecipeLoadedButton({500, 420, 630, 470}));
    screen.Add(BackButton({640, 420, 780, 470}, kBackText));
    return screen;
}

// Describes the columns of the recipe: the tag, data type, width, alignment and key of each
// element. The reference files and the entry table are both built from this one description, which
// keeps their layouts in step.
ProjectWriter::RecipeReference BatchReference(const ProjectWriter::CommunicationProjectTags& tags)
{
    // Fills one element. Only the first key position is set here, and the calls below give each
    // element its own value, 1 to 3.
    const auto element = [&tags](const char* name, const char* tag, std::uint8_t type, std::uint32_t width, bool right,
                                 std::uint8_t key) {
        ProjectWriter::RecipeElement e;
        e.name = name;
        e.tagId = static_cast<std::int32_t>(tags.tagIds.at(tag));
        e.type = type;
        e.width = width;
        e.rightAligned = right;
        e.key[0] = key;
        return e;
    };
    ProjectWriter::RecipeReference ref;
    ref.name = "Batch";
    // Two entries beyond the tenth: saving to the next free entry starts there.
    ref.entryCount = 12;
    ref.nameWidth = 16;
    // The order here is the order of the values in each table row: "120", "40", "Morning batch"
    // means speed 120, setpoint 40 and that batch name. Reordering or adding an element means
    // changing the rows in AddDemoRecipes as well.
    ref.elements = {element("Speed", "Conveyor speed", 8, ProjectWriter::RecipeFieldWidth(8), true, 1),
                    element("Setpoint", "Level setpoint", 4, ProjectWriter::RecipeFieldWidth(4), true, 2),
                    element("Batch", "Batch name", 12, ProjectWriter::RecipeFieldWidth(13, 20), false, 3)};
    return ref;
}

} // namespace

// Needs tags that already contain "Recipe entry" and the tags of the three elements. It can run
// again on an existing project: the reference in "appl" is rewritten, the operator's table is not.
void AddDemoRecipes(ProjectWriter::ProjectFolder& demo, const ProjectWriter::CommunicationProjectTags& tags,
                    const std::filesystem::path& root)
{
    namespace Slot = ProjectWriter::Slot;
    auto recipes = std::make_shared<ProjectWriter::RecipeSection>();
    ProjectWriter::RecipeDefinitionRecord batch;
    batch.number = kRecipeNumber;
    batch.flags = 0x03; // names required and unique
    batch.nameTextId = kRecipeNameId;
    batch.folderTextId = kRecipeFolderId;
    batch.entryNumberTag = static_cast<std::int32_t>(tags.tagIds.at("Recipe entry"));
    // Both confirmations use the same overwrite dialog.
    batch.keyboards[kConfirmSave] = kOverwriteDialog;
    batch.keyboards[kConfirmSaveAs] = kOverwriteDialog;
    recipes->Add(batch);
    demo.File().SetSection(Slot::RecipeDefinitions, recipes);
    // The definition holds only the two ids; these lines give them their texts. "Batch" and "data"
    // match the file names and the folder used further down, so a rename has to cover both places.
    demo.TagNames().Set(kRecipeNameId, "Batch");
    demo.TagNames().Set(kRecipeFolderId, "data");
    // One id for each recipe function button on the screen. A new function button needs its id
    // here as well.
    AllowFunctions(demo, {kSaveEntryFunction, kLoadEntryFunction, kSaveAsFunction, kSearchFunction, kProtectFunction,
                          kRenameFunction, kSaveAsNextFunction});
    // The busy box in the middle of the screen while an entry goes to or comes from the PLC.
    demo.VrnIni().Set("General", "ShowProgressAnimationAtRecipe", "1");

    demo.AddScreen(kRecipesScreen, "Recipes.scr", RecipesScreen(tags), {{kOverviewScreen}});
    demo.AddLanguageTexts(0, {{kRecipesText, "Recipes"},
                              {kLoadSelectedText, "Load selected"},
                              {kSaveText, "Save"},
                              {kSpeedText, "Conveyor speed"},
                              {kSetpointText, "Level setpoint"},
                              {kBatchText, "Batch name"},
                              {kEntryText, "Loaded entry"},
                              {kBackText, "Back"},
                              {kHintText, "The buttons act on the entry\nselected in the list."},
                              {kSaveAsText, "Save as"},
                              {kSearchText, "Search"},
                              {kProtectText, "Protect"},
                              {kRenameText, "Rename"},
                              {kSaveNextText, "Save next"}});

    const ProjectWriter::RecipeReference ref = BatchReference(tags);
    // The same bytes go into "appl/Batch.ref" and, on first delivery, into "data/Batch.act", so
    // both describe the same layout.
    const std::vector<std::uint8_t> reference = ProjectWriter::BuildRecipeReference(ref);
    ProjectWriter::WriteFileBytes(root / "appl" / "Batch.ref", reference);
    // Delivered into "data/" as the engineering tool delivers them; a table the operator has
    // saved into stays.
    if (!std::filesystem::exists(root / "data" / "Batch.tab")) {
        // The check looks at Batch.tab alone, and the two files are delivered together. After a
        // change to the elements, an existing project therefore keeps its earlier Batch.act and
        // Batch.tab until the table is removed.
        ProjectWriter::WriteFileBytes(root / "data" / "Batch.act", reference);
        ProjectWriter::WriteFileBytes(root / "data" / "Batch.tab",
                                      ProjectWriter::BuildRecipeTable(ref, {{false, "Morning", {"120", "40", "Morning batch"}},
                                                                            {false, "Evening", {"80", "75", "Evening batch"}}}));
    }
}

} // namespace Demo
