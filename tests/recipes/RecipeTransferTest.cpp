// Entries to and from the PLC and the operations on them: what a load writes and tells the rest
// of the runtime, what a failed PLC write or read does, and the refusals that leave the file as
// it was.

#include "tests/recipes/RecipeFixture.h"

#include "project/RuntimePanelActions.h"
#include "recipes/RecipeLoadOperation.h"
#include "utility/GuiCallQueue.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace {

using namespace RecipeTest;
using RecipeTransfer = RecipeFixture;

TEST_F(RecipeTransfer, ALoadWritesTheEntryAndMakesItCurrent)
{
    auto manager = MakeBatch();
    ASSERT_TRUE(manager->LoadEntry(0, 1));
    EXPECT_EQ(Tag(kSpeed).AsInt32(), 20);
    EXPECT_FLOAT_EQ(Tag(kTemperature).AsFloat(), 2.5f);
    EXPECT_EQ(Tag(kBatchName).ToString(), "Beta");
    EXPECT_EQ(Tag(kEntryNumber).AsUInt32(), 1u);
    EXPECT_EQ(events, (std::vector<std::pair<int, std::uint32_t>>{{7, 0}}));
    EXPECT_EQ(config.recipes.at(0), 1) << "General.Recipes keeps the current entry";
    EXPECT_EQ(log, (std::vector<std::string>{"13:Evening", "14:Evening"}));
    EXPECT_EQ(loadStatus, (std::vector<bool>{true, false}));
    EXPECT_EQ(manager->GetCurrentEntryName(3), "Evening");
    EXPECT_TRUE(manager->GetDefinition(0)->IsLoaded());

    // The current entry (0xFFFF) of a recipe built anew comes from the runtime state.
    Tag(kSpeed).SetFromInt16(0);
    auto again = MakeManager({BatchDefinition()});
    EXPECT_EQ(again->GetCurrentEntry(0), 1);
    ASSERT_TRUE(again->LoadEntry(0, 0xFFFF));
    EXPECT_EQ(Tag(kSpeed).AsInt32(), 20);
}

TEST_F(RecipeTransfer, ALoadThePlcRefusedMakesNothingCurrent)
{
    auto manager = MakeBatch();
    plc->succeed = false;
    EXPECT_FALSE(manager->LoadEntry(0, 1));
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"'Load' recipe function failed"}));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(config.recipes.count(0), 0u);
    EXPECT_EQ(loadStatus, (std::vector<bool>{true, false})) << "the end is still told";

    // The PLC's own load ends its handshake just the same.
    int done = 0;
    loadStatus.clear();
    EXPECT_TRUE(manager->LoadForPlc(0, 1, [&done] { ++done; }));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(loadStatus, (std::vector<bool>{false})) << "the end is told after a failed load too";
    EXPECT_FALSE(manager->LoadForPlc(7, 1, [&done] { ++done; })) << "no such recipe";
    EXPECT_EQ(done, 1);
}

TEST_F(RecipeTransfer, ALoadBeyondTheEntriesIsReportedAndEndsTheHandshake)
{
    auto manager = MakeBatch();
    int done = 0;
    EXPECT_TRUE(manager->LoadForPlc(0, 9, [&done] { ++done; }));
    EXPECT_EQ(done, 1);
    const auto texts = messages.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Recipe entry not found or recipe not exist (9)"), texts.end());
    EXPECT_EQ(manager->GetReportFilter(), 0) << "the PLC's load restores the filter";
}

TEST_F(RecipeTransfer, SavingTakesTheTagValuesIntoTheEntry)
{
    auto manager = MakeBatch();
    ASSERT_TRUE(manager->LoadEntry(0, 0));
    Tag(kSpeed).SetFromInt16(77);
    ASSERT_TRUE(manager->SaveCurrentEntry(0));
    Tag(kSpeed).SetFromInt16(1);
    ASSERT_TRUE(manager->LoadEntry(0, 0));
    EXPECT_EQ(Tag(kSpeed).AsInt32(), 77);
    EXPECT_NE(TableText().find("Morning         \t    77\t"), std::string::npos);
}

// The recipe keeps the table's text between operations; a table another writer changed since
// (the operator's copy, an import) must be what the next load reads and the next save keeps.
TEST_F(RecipeTransfer, ATableChangedByAnotherWriterIsWhatTheNextOperationSees)
{
    const std::filesystem::path table = dir / "data" / "Batch.tab";
    // Entries 0 and 1 with other speeds: the same size as the table this runtime keeps.
    std::vector<ProjectWriter::RecipeRow> rows = BatchRows();
    rows[0].values[0] = "66";
    rows[1].values[0] = "55";
    const std::vector<std::uint8_t> changed = ProjectWriter::BuildRecipeTable(BatchReference(), rows);
    const auto inPlace = [&] { Write(table, changed); };
    const auto copiedIn = [&] {
        Write(dir / "data" / "Batch.new", changed);
        std::filesystem::rename(dir / "data" / "Batch.new", table);
    };
    const struct {
        const char* what;
        bool settled; // the table's last change lies further back than a tick of the file times
        bool afterSave;
        std::function<void()> change;
    } cases[] = {
        {"a table written moments before, changed in place after a load", false, false, inPlace},
        {"a settled table changed in place after a load", true, false, inPlace},
        {"a settled table replaced after a load", true, false, copiedIn},
        {"a table replaced after a save", true, true, copiedIn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto manager = MakeBatch();
        if (c.settled) {
            // Only a table whose times will move at its next change is kept between operations.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Held as a shown recipe list holds it, so that its text is kept between the operations.
        ASSERT_NE(manager->AcquireRecipe(0), nullptr);
        ASSERT_TRUE(manager->LoadEntry(0, 1));
        ASSERT_EQ(Tag(kSpeed).AsInt32(), 20);
        if (c.afterSave) {
            Tag(kSpeed).SetFromInt16(21);
            ASSERT_TRUE(manager->SaveEntry(0, 1));
        }
        c.change();
        ASSERT_TRUE(manager->LoadEntry(0, 1));
        EXPECT_EQ(Tag(kSpeed).AsInt32(), 55);
        // A save of entry 1 keeps the other writer's entry 0.
        Tag(kSpeed).SetFromInt16(23);
        ASSERT_TRUE(manager->SaveEntry(0, 1));
        const std::string text = TableText();
        EXPECT_NE(text.find("Morning         \t    66\t"), std::string::npos);
        EXPECT_NE(text.find("Evening         \t    23\t"), std::string::npos);
        manager->ReleaseRecipe(0);
    }
}

// A held recipe keeps the sound rows it read; loading one again must still give what the table
// holds now: after going round other entries, and after its own save changed the row.
TEST_F(RecipeTransfer, AnEntryLoadedAgainIsWhatTheTableHoldsNow)
{
    auto manager = MakeBatch();
    // Only a table whose times will move at its next change is kept between operations.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_NE(manager->AcquireRecipe(0), nullptr);
    const auto scramble = [] {
        Tag(kSpeed).SetFromInt16(-1);
        Tag(kTemperature).SetFromFloat(-1.0f);
        Tag(kBatchName).SetFromString("x");
    };
    const struct {
        std::uint16_t entry;
        std::int32_t speed;
        float temperature;
        const char* name;
        const char* entryName;
    } loads[] = {
        {1, 20, 2.5f, "Beta", "Evening"},  {0, 10, 12.5f, "Alpha", "Morning"}, {1, 20, 2.5f, "Beta", "Evening"},
        {2, 30, 0.0f, "Gamma", "Locked"}, {0, 10, 12.5f, "Alpha", "Morning"}, {2, 30, 0.0f, "Gamma", "Locked"},
    };
    for (const auto& load : loads) {
        scramble();
        ASSERT_TRUE(manager->LoadEntry(0, load.entry)) << load.entry;
        EXPECT_EQ(Tag(kSpeed).AsInt32(), load.speed) << load.entry;
        EXPECT_FLOAT_EQ(Tag(kTemperature).AsFloat(), load.temperature) << load.entry;
        EXPECT_EQ(Tag(kBatchName).ToString(), load.name) << load.entry;
        EXPECT_EQ(manager->GetCurrentEntryName(3), load.entryName) << load.entry;
    }

    Tag(kSpeed).SetFromInt16(21);
    Tag(kTemperature).SetFromFloat(3.5f);
    Tag(kBatchName).SetFromString("Delta");
    ASSERT_TRUE(manager->SaveEntry(0, 1));
    for (const std::uint16_t entry : {std::uint16_t{0}, std::uint16_t{1}}) {
        scramble();
        ASSERT_TRUE(manager->LoadEntry(0, entry));
    }
    EXPECT_EQ(Tag(kSpeed).AsInt32(), 21);
    EXPECT_FLOAT_EQ(Tag(kTemperature).AsFloat(), 3.5f);
    EXPECT_EQ(Tag(kBatchName).ToString(), "Delta");
    manager->ReleaseRecipe(0);
}

TEST_F(RecipeTransfer, ASaveWhosePlcReadFailedIsRefused)
{
    auto manager = MakeBatch();
    Tag(kSpeed).SetCommIndex(0);
    CommunicationDirectory::Instance().SetCommunicationCount(1);
    const std::string before = TableText();
    EXPECT_FALSE(manager->SaveEntry(0, 0));
    CommunicationDirectory::Instance().SetCommunicationCount(0);
    EXPECT_EQ(TableText(), before);
    EXPECT_EQ(messages.Texts().back(), "Execution of function 'Save Recipe Entry' has failed (PLC read failed) !");
}

// A table cut short by another writer lacks the row of an entry the recipe still lists: the save
// cannot go into it, and says so.
TEST_F(RecipeTransfer, ASaveIntoARowTheTableLacksIsReported)
{
    auto manager = MakeBatch();
    ASSERT_NE(manager->AcquireRecipe(0), nullptr);
    // The mark, the header and two of the five rows, in UTF-16 units.
    const std::string bytes = ReadBytes(dir / "data" / "Batch.tab").substr(0, 2 + 2 * (26 + 2 * 64));
    Write(dir / "data" / "Batch.tab", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    const std::string before = TableText();
    ASSERT_EQ(before.size(), 26u + 2u * 64u);
    EXPECT_FALSE(manager->SaveEntry(0, 4));
    EXPECT_EQ(TableText(), before);
    ASSERT_FALSE(messages.Texts().empty());
    EXPECT_EQ(messages.Texts().back(), "Can't create or write to file '" + (dir / "data" / "Batch.tab").string() + "' !");
    manager->ReleaseRecipe(0);
}

TEST_F(RecipeTransfer, RefusedOperationsLeaveTheFileAsItWas)
{
    // Every entry named or protected: no free entry for copying to the next.
    WriteRecipe(BatchReference(), {{false, "Morning", {"1"}}, {false, "Evening", {"2"}}, {true, "Locked", {"3"}},
                                   {false, "Spare", {"4"}}, {false, "Extra", {"5"}}});
    auto manager = MakeManager({BatchDefinition(0x03)});
    const struct {
        const char* what;
        std::function<bool(Recipes::RecipeManager&)> operation;
        std::string message;
    } cases[] = {
        {"save into a protected entry", [](auto& m) { return m.SaveEntry(0, 2); },
         "Execution of function 'Save Recipe Entry' has failed (Write protection) !"},
        {"an empty name", [](auto& m) { return m.SaveAsEntry(0, 3, "  "); }, "Can't save recipe with empty name !"},
        {"a name another entry has", [](auto& m) { return m.SaveAsEntry(0, 3, "morning"); },
         "The recipe name 'morning' already exist ! Choose another name."},
        {"copy to next without a free entry", [](auto& m) { return m.CopyNextEntry(0, 0); },
         "Execution of function 'Copy to next' has failed (No empty Recipe Entry) !"},
        {"clear a protected entry", [](auto& m) { return m.ClearEntry(0, 2); },
         "Execution of function 'Save Recipe Entry' has failed (Write protection) !"},
    };
    for (const auto& c : cases) {
        const std::string before = TableText();
        EXPECT_FALSE(c.operation(*manager)) << c.what;
        EXPECT_EQ(TableText(), before) << c.what;
        const auto texts = messages.Texts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.message), texts.end()) << c.what;
    }
    EXPECT_EQ(manager->AcquireRecipe(0)->GetEntryName(3), "Spare") << "a refused name is put back";
    manager->ReleaseRecipe(0);
}

TEST_F(RecipeTransfer, EntryOperationsChangeOneRow)
{
    auto manager = MakeBatch(0x03);
    // Held as a recipe list holds it: the copy source lives with the cached recipe.
    manager->AcquireRecipe(0);
    ASSERT_TRUE(manager->RenameEntry(0, 1, "Night"));
    ASSERT_TRUE(manager->ToggleProtection(0, 1));
    ASSERT_TRUE(manager->CopyEntry(0, 0));
    ASSERT_TRUE(manager->PasteEntry(0, 4));
    ASSERT_TRUE(manager->ClearEntry(0, 0));
    const std::string text = TableText();
    const std::string header = "*\tBatch\tSpeed\tTemp\tName\t\r\n";
    const auto row = [&](int i) { return text.substr(header.size() + 64u * static_cast<unsigned>(i), 64); };
    EXPECT_EQ(row(1).substr(0, 19), "*\tNight           \t");
    EXPECT_EQ(row(4).substr(0, 25), " \t4_Morning       \t    10") << "unique names: the copy is numbered";
    EXPECT_EQ(row(0), " \t                \t     0\t 0.0000000e+00\t                    \t\r\n");
    EXPECT_EQ(log, (std::vector<std::string>{"18:Evening->Night", "24:Night", "19:Morning", "13:", "14:"}))
        << "the cleared entry was the current one: it went to the PLC at once";
    // A cleared entry is free again.
    EXPECT_EQ(manager->FindFreeEntryFrom(0, 0, RecipeListAbs::kSaveAsNext), 0);
    manager->ReleaseRecipe(0);
}

// A held recipe's columns keep the values of its last operation: reading a row whose text equals
// the one the column holds already is no damage, and the text stays in the file.
TEST_F(RecipeTransfer, ATextEqualToTheHeldOneIsReadBack)
{
    auto manager = MakeBatch(0x03);
    manager->AcquireRecipe(0);
    ASSERT_TRUE(manager->LoadEntry(0, 0));
    ASSERT_TRUE(manager->SaveAsEntry(0, 0, "Dusk"));
    ASSERT_TRUE(manager->RenameEntry(0, 0, "Dawn"));
    ASSERT_TRUE(manager->ToggleProtection(0, 0));
    EXPECT_NE(TableText().find("*\tDawn            \t    10\t 1.2500000e+01\tAlpha               \t"), std::string::npos)
        << TableText();
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
    manager->ReleaseRecipe(0);
}

// Without a shown list, the saves into a new or the next free entry take the PLC's values; the
// one named by a tag has the recipe's other views read their rows again.
TEST_F(RecipeTransfer, SavesIntoNewEntriesWithoutAListTakeThePlcValues)
{
    auto manager = MakeBatch(0x03);
    std::vector<std::uint16_t> marked;
    manager->Environment().markViews = [&marked](std::uint16_t index) { marked.push_back(index); };
    Tag(kSpeed).SetFromInt16(77);
    Tag(kBatchName).SetFromString("Spare");
    ASSERT_TRUE(manager->SaveAsNewEntry(0, 3, "Fresh"));
    EXPECT_NE(TableText().find(" \tFresh           \t    77\t"), std::string::npos) << TableText();
    EXPECT_TRUE(marked.empty());
    ASSERT_TRUE(manager->SaveAsNextEntryNamedByTag(0, 0x0823, kBatchName));
    EXPECT_NE(TableText().find(" \tSpare           \t    77\t"), std::string::npos) << TableText();
    EXPECT_EQ(marked, (std::vector<std::uint16_t>{0}));
}

TEST_F(RecipeTransfer, SearchesFindNamesByPrefixOrAnywhere)
{
    WriteRecipe(BatchReference(), {{false, "abc", {}}, {false, "cab", {}}, {false, "xabx", {}}});
    auto manager = MakeManager({BatchDefinition(0)});
    Recipes::Recipe* recipe = manager->AcquireRecipe(0);
    const struct {
        const char* text;
        bool prefix;
        std::vector<std::int32_t> matches;
    } cases[] = {{"ab", true, {0}}, {"ab", false, {0, 1, 2}}, {"AB", false, {}}};
    for (const auto& c : cases) {
        std::vector<std::int32_t> found;
        for (bool hit = recipe->SearchFirstMatch(c.text, c.prefix); hit; hit = recipe->SearchNextMatch(c.prefix)) {
            found.push_back(recipe->GetSearchPosition());
        }
        EXPECT_EQ(found, c.matches) << c.text << " prefix " << c.prefix;
    }
    EXPECT_FALSE(recipe->SearchNextMatch(false)) << "after a failed search until a new text";
    manager->ReleaseRecipe(0);
}

} // namespace

namespace {

using RecipePlcLoad = RecipeTest::RecipeFixture;

TEST_F(RecipePlcLoad, ThePlcsLoadRunsOnTheGuiThreadAndEndsTheHandshake)
{
    auto manager = MakeBatch();
    RuntimePanelActions actions;
    actions.OfferRecipeLoads(Recipes::RecipeLoadOperation(manager));
    int done = 0;
    EXPECT_FALSE(actions.LoadRecipe(9, 1, [&done] { ++done; })) << "no recipe with number 9";
    ASSERT_TRUE(actions.LoadRecipe(3, 1, [&done] { ++done; }));
    EXPECT_EQ(done, 0) << "nothing happens off the GUI thread";
    GuiCallQueue::Instance().RunAll();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(Tag(RecipeTest::kSpeed).AsInt32(), 20);
    EXPECT_EQ(manager->GetCurrentEntry(0), 1);
    EXPECT_EQ(loadStatus, (std::vector<bool>{false})) << "the PLC's own load tells only its end";

    // A load still queued when the recipes went ends the handshake all the same.
    ASSERT_TRUE(actions.LoadRecipe(3, 0, [&done] { ++done; }));
    actions.OfferRecipeLoads({});
    manager.reset();
    GuiCallQueue::Instance().RunAll();
    EXPECT_EQ(done, 2);
}

// A plain save stores the PLC's values over an entry and writes no user-log event: only the
// named saves have one.
TEST_F(RecipeTransfer, APlainSaveWritesNoUserLogEvent)
{
    auto manager = MakeBatch();
    log.clear();
    ASSERT_TRUE(manager->SaveEntry(0, 0));
    EXPECT_TRUE(log.empty());
    ASSERT_TRUE(manager->LoadEntry(0, 1));
    log.clear();
    ASSERT_TRUE(manager->SaveCurrentEntry(0));
    EXPECT_TRUE(log.empty());
    ASSERT_TRUE(manager->SaveAsEntry(0, 0, "Dusk"));
    EXPECT_EQ(log, (std::vector<std::string>{"15:Dusk"})) << "a named save is logged";
}

} // namespace
