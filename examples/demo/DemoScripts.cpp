/*
 * Assembles the demo's four scripts and provides the screen controls that start them. AddScripts
 * builds the code, puts it in one script table and adds the names, texts and the permission to
 * call scripts. The buttons and the Tanks screen refer to a script only by its index in that
 * table, so the index constants and the order of insertion must agree. Three scripts start from
 * buttons; the fourth runs when the screen given to AddShowingsCounter opens.
 */
#include "examples/demo/DemoScripts.h"

#include "tools/projectwriter/ScreenRecords.h"
#include "tools/projectwriter/ScriptAssembler.h"
#include "tools/projectwriter/ScriptTableWriter.h"

namespace Demo {

namespace {

constexpr uint16_t kCallScriptFunction = 0x00B5;
// These four values are positions in table.scripts, in the order in which AddScripts pushes them.
constexpr uint16_t kStartBatchScript = 0;
constexpr uint16_t kTanksOpenedScript = 1;
constexpr uint16_t kCloseAllScript = 2;
constexpr uint16_t kRecipeLoadedScript = 3;
// Texts 500-549: the button's text, and the scripts' names in the project's name table.
constexpr uint32_t kStartBatchText = 500;
// The script names have their own ids from 510 on, apart from the button texts from 500 on: names
// go into the tag name table, button texts into the language texts.
constexpr uint32_t kStartBatchName = 510;
constexpr uint32_t kTanksOpenedName = 511;
constexpr uint32_t kCloseAllText = 501;
constexpr uint32_t kCloseAllName = 512;
constexpr uint32_t kRecipeLoadedText = 502;
constexpr uint32_t kRecipeLoadedName = 513;
// Command group 1 ("Standard"), code 77: every pop-up closes in the next frame step.
constexpr uint8_t kStandardGroup = 1;
constexpr uint8_t kCloseAllPopups = 77;
// Code 75: a pop-up screen at a position (screen, x, y, fixed, -, replace).
constexpr uint8_t kPopupAt = 75;
// The Settings screen's Details dialog, 360 x 200 pixels.
constexpr uint16_t kDetailsDialog = 10;
// Intern assignment, operation group 3 code 0: whether an entry of the recipe (by its index) went
// to the PLC since the last time it was asked.
constexpr uint8_t kRecipeState = 3;
constexpr uint8_t kRecipeLoaded = 0;
// This is the recipe's position, not its number: "Batch" has number 1 but is the first recipe in
// its section.
constexpr uint16_t kBatchRecipeIndex = 0;
// The value fields' format group of whole numbers (see the demo's format groups).
constexpr uint16_t kWholeNumbers = 1;
// Intern assignment, operation group 1 code 56: tag A plus constant B.
constexpr uint8_t kArithmetic = 1;
constexpr uint8_t kTagPlusConstant = 56;
constexpr uint8_t kDateAndTimeText = 12;

} // namespace

// The callback more may append further scripts, which then start at index 4. It should not insert
// or remove any, since the buttons rely on indexes 0 to 3.
void AddScripts(ProjectWriter::ProjectFolder& demo, const ProjectWriter::CommunicationProjectTags& tags,
                uint16_t tanksScreen, ProjectWriter::PermissionSection& permissions,
                std::map<uint32_t, std::string>& texts,
                const std::function<void(ProjectWriter::ScriptTableDefinition&)>& more)
{
    const uint32_t speed = tags.tagIds.at("Conveyor speed");
    const uint32_t setpoint = tags.tagIds.at("Level setpoint");
    const uint32_t startTime = tags.tagIds.at("Batch start time");
    const uint32_t shown = tags.tagIds.at("Tanks shown");

    ProjectWriter::ScriptAssembler startBatch;
    // Copies a tag by adding the constant 0: with a setpoint of 40, the speed becomes 40. The
    // operands follow in the order the operation takes them, first tag A, then constant B.
    startBatch.Assign(speed, kArithmetic, kTagPlusConstant).Tag(setpoint).Signed(0);
    startBatch.DateTimeText(kDateAndTimeText, startTime);
    startBatch.ChangeScreen(tanksScreen);
    startBatch.End();
    ProjectWriter::ScriptAssembler tanksOpened;
    tanksOpened.Increment(shown).End();
    ProjectWriter::ScriptAssembler closeAll;
    closeAll.Command(kStandardGroup, kCloseAllPopups).End();
    const uint32_t loaded = tags.tagIds.at("Recipe loaded");
    ProjectWriter::ScriptAssembler recipeLoaded;
    // The jump goes forward, so the label is created first and placed with Mark only once the
    // pop-up command has been written.
    const ProjectWriter::ScriptAssembler::Label notLoaded = recipeLoaded.NewLabel();
    // Asking also resets the state, so a second press without a new load in between reads zero and
    // opens no dialog.
    recipeLoaded.Assign(loaded, kRecipeState, kRecipeLoaded).Word(kBatchRecipeIndex);
    recipeLoaded.IfZeroJump(loaded, notLoaded);
    // The operands in order: screen 10, x 40 and y 270, each as a byte and a word, then fixed 1,
    // the unused byte 0 and replace 1. At 360 x 200 pixels the dialog reaches to x 400 and y 470,
    // inside the 800 x 480 display.
    recipeLoaded.Command(kStandardGroup, kPopupAt).Word(kDetailsDialog).Byte(0).Word(40).Byte(0).Word(270);
    recipeLoaded.Byte(1).Byte(0).Byte(1);
    // The label sits right before End, so both paths finish the script properly.
    recipeLoaded.Mark(notLoaded).End();

    ProjectWriter::ScriptTableDefinition table;
    // The third field lists the tag whose existing value the script starts from. RecipeLoaded
    // assigns its tag itself before testing it and lists none.
    table.scripts.push_back({kStartBatchName, startBatch.Code(), {setpoint}, {}, {}});
    table.scripts.push_back({kTanksOpenedName, tanksOpened.Code(), {shown}, {}, {}});
    table.scripts.push_back({kCloseAllName, closeAll.Code(), {}, {}, {}});
    table.scripts.push_back({kRecipeLoadedName, recipeLoaded.Code(), {}, {}, {}});
    table.externalNumbers.push_back({kStartBatchScript, 1});
    // Calling an empty std::function throws, so a caller without extra scripts can pass an empty
    // one.
    if (more) {
        more(table);
    }
    ProjectWriter::AddScriptTable(demo.File(), table);
    demo.TagNames().Set(kStartBatchName, "StartBatch");
    demo.TagNames().Set(kTanksOpenedName, "TanksOpened");
    demo.TagNames().Set(kCloseAllName, "CloseAll");
    demo.TagNames().Set(kRecipeLoadedName, "RecipeLoaded");
    // One permission covers every script button, because they all run the same function and differ
    // only in argument1.
    permissions.Add(kCallScriptFunction, 1);
    texts[kStartBatchText] = "Start batch";
    texts[kCloseAllText] = "Close all";
    texts[kRecipeLoadedText] = "Loaded?";
}

ProjectWriter::ObjectRecord StartBatchButton(PixelRect rect)
{
    Records::ButtonRecord run;
    run.functionId = kCallScriptFunction;
    run.argument1 = kStartBatchScript;
    return Touchable(Records::Button(rect, run, kPictureAndText,
                                     {ButtonPage(kStartBatchText, {255, 255, 255, 255}, {40, 120, 60, 255}),
                                      ButtonPage(kStartBatchText, {255, 255, 255, 255}, {20, 70, 30, 255})}));
}

ProjectWriter::ObjectRecord CloseAllButton(PixelRect rect)
{
    Records::ButtonRecord run;
    run.functionId = kCallScriptFunction;
    run.argument1 = kCloseAllScript;
    return Touchable(Records::Button(rect, run, kPictureAndText,
                                     {ButtonPage(kCloseAllText, {0, 0, 0, 255}, {220, 220, 220, 255}),
                                      ButtonPage(kCloseAllText, {255, 255, 255, 255}, {90, 90, 90, 255})}));
}

ProjectWriter::ObjectRecord RecipeLoadedButton(PixelRect rect)
{
    Records::ButtonRecord run;
    run.functionId = kCallScriptFunction;
    run.argument1 = kRecipeLoadedScript;
    return Touchable(Records::Button(rect, run, kPictureAndText,
                                     {ButtonPage(kRecipeLoadedText, {0, 0, 0, 255}, {220, 225, 235, 255}),
                                      ButtonPage(kRecipeLoadedText, {255, 255, 255, 255}, {60, 90, 160, 255})}));
}

// Sets the screen's opening script and shows the counter that this script increments. It replaces
// any opening script set earlier on the screen. The field is display only, and its three pages are
// identical, so it looks the same on each of them.
void AddShowingsCounter(ProjectWriter::ScreenFile& screen, const ProjectWriter::CommunicationProjectTags& tags,
                        PixelRect rect)
{
    screen.Settings().openScript = kTanksOpenedScript;
    Records::ValueRecord value;
    value.tagId = tags.tagIds.at("Tanks shown");
    value.formatIndex = kWholeNumbers;
    const ProjectWriter::ItemPage page = FieldPage({20, 20, 20, 255}, {230, 240, 230, 255});
    screen.Add(Records::ValuePicture(rect, value, false, kTextOnly, {page, page, page}));
}

} // namespace Demo
