// The table file's layout as the runtime writes it, the reference file's versions, and the
// widths that no value may outgrow.

#include "tests/recipes/RecipeFixture.h"

#include "recipes/RecipeColumns.h"

namespace {

using namespace RecipeTest;

// The mantissa keeps seven decimals for a float and seventeen for a double, so 12.5 becomes
// 1.2500000e+01 or 1.25000000000000000e+001. With seventeen decimals the nearest double to 1e-300
// shows its own last digit, the trailing 3.
TEST(RecipeFloatText, FloatsHaveTwoExponentDigitsAndDoublesThree)
{
    const struct {
        double value;
        bool isDouble;
        const char* text;
    } cases[] = {
        {12.5, false, "1.2500000e+01"},
        {-12.5, false, "-1.2500000e+01"},
        {12.5, true, "1.25000000000000000e+001"},
        {1e-300, true, "1.00000000000000003e-300"},
        {3.0e38, false, "3.0000000e+38"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Recipes::FormatRecipeFloat(c.value, c.isDouble), c.text) << c.value;
    }
}

using RecipeFiles = RecipeFixture;

TEST_F(RecipeFiles, SavedRowsKeepTheLayoutOfTheTableFile)
{
    auto manager = MakeBatch();
    // The number is right-aligned in 6 characters, so -7 is written after four spaces. The float
    // is right-aligned in 14, which leaves one space before its 13 characters, and Omega is padded
    // behind to 20.
    Tag(kSpeed).SetFromInt16(-7);
    Tag(kTemperature).SetFromFloat(12.5f);
    Tag(kBatchName).SetFromString("Omega");
    ASSERT_TRUE(manager->SaveEntry(0, 0));
    const std::string text = TableText();
    const std::string header = "*\tBatch\tSpeed\tTemp\tName\t\r\n";
    ASSERT_EQ(text.substr(0, header.size()), header);
    // A row is the mark and a tab (2), the name and its tab (17), the fields with their tabs (7,
    // 15 and 21) and the line end (2), 64 in all.
    const std::string row0 = text.substr(header.size(), 64);
    EXPECT_EQ(row0, " \tMorning         \t    -7\t 1.2500000e+01\tOmega               \t\r\n");
    EXPECT_EQ(text.substr(header.size() + 2 * 64, 2), "*\t") << "a protected row starts with the mark";
    // BatchRows delivers three rows, but the table has one for each of the reference's five
    // entries, free ones included.
    EXPECT_EQ(text.size(), header.size() + 5 * 64u);
    // TableText skips the byte order mark, so the raw bytes are needed to see the FF FE of
    // little-endian UTF-16.
    const std::string bytes = ReadBytes(dir / "data" / "Batch.tab");
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    EXPECT_TRUE(std::filesystem::exists(dir / "data" / "Batch.rmod"));
}

TEST_F(RecipeFiles, NamesAndTextsNeverOutgrowTheirFields)
{
    auto manager = MakeBatch();
    Recipes::Recipe* recipe = manager->AcquireRecipe(0);
    // 15 letters and a character of two UTF-16 units: the name is cut before it.
    const std::string longName = std::string(15, 'n') + "\xF0\x9F\x98\x80";
    // The width of 16 counts UTF-16 units: 15 letters and a surrogate pair make 17, and the pair
    // is dropped whole because half of it would be no character.
    ASSERT_TRUE(recipe->SetEntryName(3, longName));
    EXPECT_EQ(recipe->GetEntryName(3), std::string(15, 'n'));
    // Tabs separate fields and CR LF ends a row, so each of these characters becomes one space;
    // the length stays 10 and the two trailing spaces are kept.
    ASSERT_TRUE(recipe->SetEntryName(4, "tab\there\r\n"));
    EXPECT_EQ(recipe->GetEntryName(4), "tab here  ");

    // The width counts characters and not UTF-8 bytes: this text has 21 bytes but 20 characters.
    Tag(kBatchName).SetFromString(std::string(19, 'x') + "\xC3\xA9"); // 20 characters: fits
    EXPECT_TRUE(manager->SaveEntry(0, 1));
    Tag(kBatchName).SetFromString("a\tb");
    EXPECT_TRUE(manager->SaveEntry(0, 1));
    EXPECT_NE(TableText().find("a b                 \t"), std::string::npos);
    manager->ReleaseRecipe(0);
}

// Integer fields are read as the C library's conversion reads them: a sign, an end that is no
// digit and a number beyond 64 bits are decided the same on the quick way and the long one.
TEST_F(RecipeFiles, IntegerFieldsAreReadAsTheCLibraryReadsThem)
{
    Recipes::RecipeElementInfo signedElement;
    signedElement.tagId = static_cast<std::int32_t>(kSpeed);
    Recipes::RecipeElementInfo unsignedElement;
    unsignedElement.tagId = static_cast<std::int32_t>(kEntryNumber);
    Recipes::RecipeTagColumn signedColumn(signedElement, Tag(kSpeed));
    Recipes::RecipeTagColumn unsignedColumn(unsignedElement, Tag(kEntryNumber));
    // The text with the embedded zero needs its explicit length of 3, since a plain literal would
    // end at the zero and repeat an ordinary "4". The last unsigned case is 2 to the power of 64,
    // one more than 64 bits hold.
    const struct {
        bool isSigned;
        std::string text;
        bool read;
        std::int64_t value;
    } cases[] = {
        {true, "12", true, 12},
        {true, "-7", true, -7},
        {true, "007", true, 7},
        {true, "+5", true, 5},
        {true, "\v3", true, 3},
        {true, std::string("4\0x", 3), true, 4},
        {true, "1x", false, 0},
        {true, "-", false, 0},
        {true, "--1", false, 0},
        {true, "99999999999999999999", false, 0},
        {false, "65", true, 65},
        {false, "+4", true, 4},
        {false, "-1", false, 0},
        {false, "18446744073709551616", false, 0},
    };
    for (const auto& c : cases) {
        Recipes::RecipeTagColumn& column = c.isSigned ? signedColumn : unsignedColumn;
        // 99 is no expected result, so a ParseField that reports success without storing its
        // number fails the comparison below.
        column.GetValue()->SetFromInt64(99);
        EXPECT_EQ(column.ParseField(c.text), c.read) << c.text;
        if (c.read) {
            EXPECT_EQ(column.GetValue()->AsInt64(), c.value) << c.text;
        }
    }
}

TEST_F(RecipeFiles, TheReferenceFileIsReadInEachVersion)
{
    for (const std::uint32_t version : {5u, 6u, 7u}) {
        // The elements carry both current and version-5 type codes, so one description serves all
        // three versions. Four entries instead of the default five show that the count comes from
        // the file.
        ProjectWriter::RecipeReference ref = BatchReference(4, version);
        const std::vector<std::uint8_t> bytes = ProjectWriter::BuildRecipeReference(ref);
        Recipes::RecipeTable table;
        ASSERT_TRUE(table.ParseReference(std::string(bytes.begin(), bytes.end()), "Batch", 2, true)) << version;
        EXPECT_EQ(table.GetVersion(), version);
        EXPECT_EQ(table.GetEntryCount(), 4);
        EXPECT_EQ(table.GetNameWidth(), 16);
        ASSERT_EQ(table.GetElements().size(), 3u);
        EXPECT_EQ(table.GetElement(2).name, "Name");
        EXPECT_EQ(table.GetElement(1).tagId, static_cast<std::int32_t>(kTemperature));
        EXPECT_EQ(table.GetElement(0).key[0], version == 5 ? 0 : 1) << "version 5 has no keys";
        table.BuildColumns(true);
        // The columns are built first, as the row and header lengths are asked of the table only
        // after that.
        EXPECT_EQ(table.GetRowLength(), 64u);
        EXPECT_EQ(table.HeaderLength(), 26u); // "*\tBatch\tSpeed\tTemp\tName\t\r\n"
    }
}

TEST_F(RecipeFiles, ADamagedReferenceFileIsRefused)
{
    const std::vector<std::uint8_t> good = ProjectWriter::BuildRecipeReference(BatchReference());
    // A cut other than 0 shortens the file to that many bytes and leaves at and value unused; with
    // a cut of 0 the single byte at that offset is replaced.
    const struct {
        const char* what;
        std::size_t cut;
        std::size_t at;
        std::uint8_t value;
    } cases[] = {
        {"cut in its records", 70, 0, 0},
        {"wrong signature", 0, 0, 'X'},
        {"unknown version", 0, 20, 9},
        {"names beyond the end", 0, 40, 0xF0},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh copy of the good bytes, so one kind of damage can't hide
        // behind another.
        std::string bytes(good.begin(), good.end());
        if (c.cut != 0) {
            bytes.resize(c.cut);
        } else {
            bytes[c.at] = static_cast<char>(c.value);
        }
        Recipes::RecipeTable table;
        EXPECT_FALSE(table.ParseReference(bytes, "Batch", 2, false)) << c.what;
    }
}

} // namespace
