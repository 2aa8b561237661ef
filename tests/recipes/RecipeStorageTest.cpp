// The start-up preparation of the recipe files: the delivered files moved into place, the
// stored table converted when the project's reference file changed, and the faults that stop it.

#include "tests/recipes/RecipeFixture.h"

#include "utility/Exceptions.h"

#include <algorithm>

namespace {

using namespace RecipeTest;
using RecipeStorage = RecipeFixture;

// Runs the start-up of the recipe files over a temporary project and compares the files and
// messages it leaves. A test writes a matching set of files, then changes the reference or the
// table, and building a manager does the checking and converting. Table rows have a fixed length,
// so Slice finds a row by arithmetic: with a header of 26 and rows of 64 characters, row 1 starts
// at 90.
std::string Slice(const std::string& text, std::size_t header, std::size_t rowLength, int row)
{
    return text.substr(header + rowLength * static_cast<std::size_t>(row), rowLength);
}

TEST_F(RecipeStorage, AChangedReferenceConvertsTheTableOnce)
{
    // With 250 entries there are more rows than percent steps, so the count of 100 below shows
    // that rows within one percent add no message.
    WriteRecipe(BatchReference(250), BatchRows());
    ProjectWriter::RecipeReference changed = BatchReference(250);
    changed.elements.push_back(Element("Extra", static_cast<std::int32_t>(kEntryNumber), 8, 6, true, 9));
    const std::vector<std::uint8_t> reference = ProjectWriter::BuildRecipeReference(changed);
    Write(dir / "appl" / "Batch.ref", reference);

    // The manager itself is not needed; the files are converted while it is built.
    MakeManager({BatchDefinition()});
    EXPECT_EQ(splash.front(), "Checking recipe Batch");
    const auto progress = std::count_if(splash.begin(), splash.end(),
                                        [](const std::string& s) { return s.rfind("Converting Recipes ( ", 0) == 0; });
    EXPECT_EQ(progress, 100) << "shown only when the percentage changes";
    EXPECT_EQ(splash.at(1), "Converting Recipes ( 1% )");
    EXPECT_EQ(splash.at(splash.size() - 2), "Converting Recipes finalizing");
    EXPECT_EQ(splash.back(), "Converting Recipes done");
    // The stored copy now equals the new reference, and so the second start below has nothing to
    // do.
    EXPECT_EQ(ReadBytes(dir / "data" / "Batch.act"), std::string(reference.begin(), reference.end()));
    EXPECT_FALSE(std::filesystem::exists(dir / "data" / "Batch.sav"));
    ASSERT_TRUE(std::filesystem::exists(dir / "data" / "Batch.rmod"));
    EXPECT_EQ(std::filesystem::file_size(dir / "data" / "Batch.rmod"), 0u);
    const std::string text = TableText();
    // The new column adds its title and a TAB to the header, 26 + 6 = 32, and six characters and a
    // TAB to each row, 64 + 7 = 71.
    const std::size_t header = std::string("*\tBatch\tSpeed\tTemp\tName\tExtra\t\r\n").size();
    EXPECT_EQ(Slice(text, header, 71, 0), " \tMorning         \t    10\t 1.2500000e+01\tAlpha               \t     0\t\r\n");
    EXPECT_EQ(text.size(), header + 250u * 71u);
    EXPECT_TRUE(messages.Texts().empty());

    // The next start finds nothing to convert.
    splash.clear();
    MakeManager({BatchDefinition()});
    EXPECT_EQ(splash, (std::vector<std::string>{"Checking recipe Batch"}));
}

TEST_F(RecipeStorage, ConversionCases)
{
    const std::size_t header = 26; // "*\tBatch\tSpeed\tTemp\tName\t\r\n"
    // One case: change edits the stored and the new reference before the files are written,
    // damage, if given, edits the table text, and check looks at the table after start-up. An
    // empty message means that nothing may be reported.
    struct Case {
        const char* what;
        std::function<void(ProjectWriter::RecipeReference& old, ProjectWriter::RecipeReference& now)> change;
        std::function<std::string(std::string tab)> damage;
        std::function<void(const std::string& text)> check;
        std::string message;
    };
    const Case cases[] = {
        {"unchanged", [](auto&, auto&) {}, nullptr,
         [&](const std::string& text) { EXPECT_EQ(Slice(text, header, 64, 1).substr(0, 25), " \tEvening         \t    20"); }, ""},
        {"an element renamed under its key",
         [](auto&, auto& now) { now.elements[0].name = "Rate"; }, nullptr,
         [&](const std::string& text) {
             // "Rate" is one letter shorter than "Speed", so the header shrinks to 25. The values
             // stay in their column because the key is unchanged.
             EXPECT_EQ(text.substr(0, 25), "*\tBatch\tRate\tTemp\tName\t\r\n");
             EXPECT_EQ(Slice(text, 25, 64, 1).substr(0, 25), " \tEvening         \t    20");
         },
         ""},
        {"an old version with the same elements",
         [](auto& old, auto& now) {
             // Three names grow by two characters each, which makes the header 26 + 6 = 32 long;
             // the values must still be carried over.
             old.version = 5;
             for (auto& e : now.elements) {
                 e.name = "x_" + e.name;
             }
         },
         nullptr,
         [&](const std::string& text) { EXPECT_EQ(Slice(text, 32, 64, 0).substr(0, 25), " \tMorning         \t    10"); }, ""},
        {"more entries", [](auto&, auto& now) { now.entryCount = 8; }, nullptr,
         [&](const std::string& text) {
             EXPECT_EQ(text.size(), header + 8u * 64u);
             // An added entry has a blank name and zero as its speed.
             EXPECT_EQ(Slice(text, header, 64, 7).substr(0, 25), " \t                \t     0");
         },
         ""},
        {"fewer entries", [](auto&, auto& now) { now.entryCount = 2; }, nullptr,
         [&](const std::string& text) { EXPECT_EQ(text.size(), header + 2u * 64u); }, ""},
        {"rows with wrong widths but every TAB",
         [](auto&, auto&) {}, [](std::string tab) {
             // Row 1's name field loses two blanks: the row is padded again.
             const std::size_t at = tab.find("Evening  ");
             // Every row behind this one now starts two characters early, so fixed offsets no
             // longer find them, while the TABs still part the fields.
             return tab.erase(at + 7, 2);
         },
         [&](const std::string& text) {
             EXPECT_EQ(text.size(), header + 5u * 64u);
             EXPECT_EQ(Slice(text, header, 64, 1).substr(0, 25), " \tEvening         \t    20");
         },
         ""},
        {"a table with rows missing", [](auto&, auto&) {}, [](std::string tab) { return tab.substr(0, 26 + 2 * 64); },
         [&](const std::string& text) { EXPECT_EQ(text.size(), header + 2u * 64u) << "left as it was"; },
         "Error read Recipe data base ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Start-up leaves files in data, and a stored reference from the case before would decide
        // whether this one converts.
        std::filesystem::remove_all(dir / "data");
        std::filesystem::create_directories(dir / "data");
        ProjectWriter::RecipeReference old = BatchReference();
        ProjectWriter::RecipeReference now = BatchReference();
        c.change(old, now);
        WriteRecipe(old, BatchRows());
        // Replaces only the delivered reference. The stored one stays old, as after a project
        // update.
        Write(dir / "appl" / "Batch.ref", ProjectWriter::BuildRecipeReference(now));
        if (c.damage) {
            std::string text = TableText();
            text = c.damage(text);
            // The table is UTF-16 with its low byte first: the mark FF FE, then two bytes per
            // character. A zero as high byte is enough for the plain ASCII used here.
            std::vector<std::uint8_t> bytes{0xFF, 0xFE};
            for (const char ch : text) {
                bytes.push_back(static_cast<std::uint8_t>(ch));
                bytes.push_back(0);
            }
            Write(dir / "data" / "Batch.tab", bytes);
        }
        // The messages of earlier cases are still in the list, so only growth beyond this count
        // belongs to the current case.
        const std::size_t before = messages.Texts().size();
        MakeManager({BatchDefinition()});
        c.check(TableText());
        const auto texts = messages.Texts();
        if (c.message.empty()) {
            EXPECT_EQ(texts.size(), before);
        } else {
            ASSERT_GT(texts.size(), before);
            // Searching backwards from position 0 can match only at the start, so the varying rest
            // of the message does not matter.
            EXPECT_EQ(texts.back().rfind(c.message, 0), 0u) << texts.back();
        }
    }
}

TEST_F(RecipeStorage, ATableFoundNowhereIsReportedAndStartUpGoesOn)
{
    WriteRecipe(BatchReference(), BatchRows());
    std::filesystem::remove(dir / "data" / "Batch.tab");
    // Building the manager must not throw although the table is missing; the one message is all
    // that happens.
    MakeManager({BatchDefinition()});
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Can't find or read from file '" + dir.Path().string() +
                                                          "/data/Batch.tab' !"}));
}

// A storage folder that leads out of the project through a link, also one named in another letter
// case, holds no files of the recipe: nothing is read or written there.
TEST_F(RecipeStorage, AStorageFolderThatLeadsOutThroughALinkIsRefused)
{
    const TestSupport::TempDir outside;
    // The link is named in capitals and the definition asks for "export", so the folder must be
    // matched without regard to case before the link is judged.
    std::filesystem::create_directory_symlink(outside.Path(), dir / "EXPORT");
    std::filesystem::create_directories(dir / "sub");
    // Here the first step, sub, is a real folder and only the second is a link, so looking at the
    // first step alone would miss it.
    std::filesystem::create_directory_symlink(outside.Path(), dir / "sub" / "mid");
    WriteRecipe(BatchReference(), BatchRows());
    for (const char* folder : {"export", "sub/mid", "data"}) {
        names[kFolderTextId] = folder;
        auto manager = MakeManager({BatchDefinition()});
        const Recipes::RecipeDefinition* definition = manager->FindDefinitionByName("Batch");
        ASSERT_NE(definition, nullptr);
        // "data" is the counter-example: an ordinary folder in the project must be accepted.
        EXPECT_EQ(manager->PlacesAreSafe(*definition), std::string(folder) == "data") << folder;
        // Checked after the manager was built, so it also covers what start-up itself might have
        // written through the link.
        EXPECT_TRUE(std::filesystem::is_empty(outside.Path())) << folder;
    }
}

TEST_F(RecipeStorage, TooLittleFreeSpaceEndsTheRuntime)
{
    WriteRecipe(BatchReference(), BatchRows());
    // A new entry count forces a conversion, and 60 rows take 2 + 2 * (26 + 60 * 64) = 7734 bytes,
    // more than the free space set below.
    ProjectWriter::RecipeReference changed = BatchReference(60);
    Write(dir / "appl" / "Batch.ref", ProjectWriter::BuildRecipeReference(changed));
    // 3077 bytes, which the message gives in whole kilobytes as 3.
    freeSpace = 3 * 1024 + 5;
    const std::string before = TableText();
    EXPECT_THROW(MakeManager({BatchDefinition()}), ShutDownError);
    EXPECT_EQ(messages.Texts().back(), "Not enough Diskspace available (3 kB)");
    // The space must be checked before the table is touched, or the stop would leave it half
    // converted.
    EXPECT_EQ(TableText(), before);
}

TEST_F(RecipeStorage, ADamagedTableNamesItsRowAndKeepsTheOthers)
{
    WriteRecipe(BatchReference(), BatchRows());
    // Built before the damage is done, since start-up would pad a short row again.
    auto manager = MakeManager({BatchDefinition()});
    // Damaged after start-up: row 1 cut short, and a bad number in row 0 (found when loaded).
    std::string text = TableText();
    // Keeps the field's six characters, so row 0 has its full length and only its number is bad.
    text.replace(text.find("    10"), 6, "   1x0");
    // Takes three of the blanks behind the name: row 1 gets shorter and the rows after it move
    // forward by three.
    text.erase(text.find("Beta") + 4, 3);
    std::vector<std::uint8_t> bytes{0xFF, 0xFE};
    for (const char ch : text) {
        bytes.push_back(static_cast<std::uint8_t>(ch));
        bytes.push_back(0);
    }
    Write(dir / "data" / "Batch.tab", bytes);
    const std::string damaged = TableText();
    Recipes::Recipe* recipe = manager->AcquireRecipe(0);
    // Reading the table finds the cut row only; the bad number in row 0 is not reported until that
    // entry is loaded.
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Recipe Batch: entry 1 of '" + (dir / "data" / "Batch.tab").string() +
                                                          "' is damaged (it is cut)"}));
    EXPECT_EQ(recipe->GetEntryCount(), 5u);
    EXPECT_EQ(recipe->GetEntryName(1), "Evening");
    EXPECT_EQ(recipe->GetEntryName(2), "Locked") << "the rows behind it stay readable";
    EXPECT_EQ(TableText(), damaged) << "nothing is written until the operator saves";
    // The load succeeds in spite of the bad number, which costs only its own element: the
    // temperature of the same row still arrives.
    ASSERT_TRUE(manager->LoadEntry(0, 0));
    EXPECT_NE(messages.Texts().back().find("entry 0 of '"), std::string::npos);
    EXPECT_NE(messages.Texts().back().find("('1x0' is no value of Speed)"), std::string::npos) << messages.Texts().back();
    EXPECT_EQ(Tag(kSpeed).AsInt32(), 0) << "a bad number loads as the tag's initial value";
    EXPECT_FLOAT_EQ(Tag(kTemperature).AsFloat(), 12.5f);
    // The operator's save mends the row.
    ASSERT_TRUE(manager->SaveEntry(0, 1));
    // Row 1 is back at 64 characters, so the table has its full 346 again.
    EXPECT_EQ(TableText().size(), 26u + 5u * 64u);
    manager->ReleaseRecipe(0);
}

} // namespace
