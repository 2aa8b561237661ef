// The recipe save, protection and save-to-next functions on the demo's Recipes screen, through
// the running runtime on a virtual X display: with the recipe's entry list shown, save and
// protection act on the row the operator selected in the list (not on the loaded entry), and the
// list keeps that row selected; save-to-next puts the typed name into the first free entry from
// the tenth on, leaving the free entries before it as they were, and says so when none is free;
// save-as asks before it overwrites the selected entry.

#include "tests/app/DemoInWindow.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>

using TestSupport::Rgb;

// A named namespace: the suite's files are compiled together.
namespace RecipeListSaveProcess {

constexpr int RecipesX = 640, RecipesY = 200; // Overview: to the Recipes screen
constexpr int SaveX = 600, SaveY = 195;
constexpr int ProtectX = 110, ProtectY = 445;
constexpr int SaveNextX = 420, SaveNextY = 445;
constexpr int SaveAsX = 565, SaveAsY = 375;
// The overwrite question's Yes and Cancel keys, on the display's middle, beside their captions.
constexpr int YesX = 240, YesY = 295;
constexpr int CancelX = 430, CancelY = 295;
constexpr Rgb YesFace{60, 160, 80};
// A point of the band an error message shows across the display.
constexpr int BandX = 20, BandY = 225;
constexpr Rgb ErrorBand{255, 0, 0};
// The text keyboard's green Enter key.
constexpr int EnterKeyX = 646, EnterKeyY = 375;
// The entry list's second row ("1 Evening"), beside its text.
constexpr int EveningRowX = 720, EveningRowY = 100;

bool IsDark(Rgb a) { return a.r < 80 && a.g < 80 && a.b < 80; }
bool IsLight(Rgb a) { return a.r > 200 && a.g > 200 && a.b > 200; }

// The recipe table's lines (UTF-16LE text), narrowed to their ASCII characters.
std::vector<std::string> TableLines(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char c = bytes[i];
        if (bytes[i + 1] != 0 || c == '\r') {
            continue;
        }
        if (c == '\n') {
            lines.emplace_back();
        } else {
            lines.back().push_back(c);
        }
    }
    return lines;
}

std::string LineOf(const std::vector<std::string>& lines, const std::string& name)
{
    for (const std::string& line : lines) {
        if (line.find(name) != std::string::npos) {
            return line;
        }
    }
    return {};
}

class RecipeListSaveTest : public TestSupport::DemoInWindow {
protected:
    void XdoTool(const std::vector<std::string>& arguments) const
    {
        std::vector<std::string> argv = {"env", "DISPLAY=" + display.Name(), "xdotool"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        TestSupport::RunAndRead(argv);
    }
    bool KeyboardShown()
    {
        return TestSupport::WaitFor(
            [&] {
                shot = display.Shoot();
                const Rgb enter = shot.At(EnterKeyX, EnterKeyY);
                return !shot.Empty() && enter.g > enter.r + 50;
            },
            std::chrono::seconds(30));
    }
    // Replaces the name keyboard's text by `name` and accepts it.
    void TypeName(const std::string& name)
    {
        ASSERT_TRUE(KeyboardShown()) << "the name keyboard";
        for (int i = 0; i < 16; ++i) {
            XdoTool({"key", "--delay", "60", "BackSpace"});
        }
        XdoTool({"type", "--delay", "150", name});
        XdoTool({"key", "Return"});
    }
    // The demo's delivered recipe table, the runtime started and the Recipes screen shown.
    void StartOnRecipes()
    {
        std::filesystem::remove_all(project / "userlog");
        ASSERT_TRUE(StartRuntime());
        ASSERT_TRUE(ToRecipes()) << "the Recipes screen with its entry list";
    }
    bool ToRecipes()
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            display.Click(RecipesX, RecipesY);
            if (Shows(EveningRowX, EveningRowY, IsLight)) {
                return true;
            }
        }
        return false;
    }
    bool Shows(int x, int y, bool (*wanted)(Rgb))
    {
        return TestSupport::WaitFor(
            [&] {
                shot = display.Shoot();
                return !shot.Empty() && wanted(shot.At(x, y));
            },
            std::chrono::seconds(20));
    }
};

TEST_F(RecipeListSaveTest, SaveAndProtectionTakeTheShownListsSelectedRow)
{
    std::filesystem::remove_all(project / "userlog");
    const std::filesystem::path table = project / "data" / "Batch.tab";
    const std::vector<std::string> before = TableLines(table);
    const std::string morningBefore = LineOf(before, "Morning");
    const std::string eveningBefore = LineOf(before, "Evening");
    ASSERT_FALSE(morningBefore.empty());
    ASSERT_NE(eveningBefore.find("Evening batch"), std::string::npos) << eveningBefore;
    ASSERT_TRUE(StartRuntime());

    ASSERT_TRUE(ToRecipes()) << "the Recipes screen with its entry list";
    display.Click(EveningRowX, EveningRowY);
    ASSERT_TRUE(Shows(EveningRowX, EveningRowY, IsDark)) << "the operator selects Evening";

    // Save: after the overwrite question, the PLC's values go into the selected entry; nothing
    // was loaded, so they are not the entry's own.
    display.Click(SaveX, SaveY);
    ASSERT_TRUE(Shows(YesX, YesY, [](Rgb a) { return a == YesFace; })) << "the overwrite question";
    display.Click(YesX, YesY);
    EXPECT_TRUE(TestSupport::WaitFor([&] { return LineOf(TableLines(table), "Evening") != eveningBefore; },
                                     std::chrono::seconds(20)))
        << "the Evening entry is saved";
    EXPECT_EQ(LineOf(TableLines(table), "Morning"), morningBefore) << "the loaded entry's neighbour is untouched";
    EXPECT_TRUE(Shows(EveningRowX, EveningRowY, IsDark)) << "the list keeps the saved row selected";

    // Protection: the selected entry is marked in the table.
    display.Click(ProtectX, ProtectY);
    EXPECT_TRUE(TestSupport::WaitFor(
        [&] {
            const std::string evening = LineOf(TableLines(table), "Evening");
            return !evening.empty() && evening[0] != ' ';
        },
        std::chrono::seconds(20)))
        << LineOf(TableLines(table), "Evening");
    EXPECT_EQ(LineOf(TableLines(table), "Morning"), morningBefore);
    EXPECT_TRUE(Shows(EveningRowX, EveningRowY, IsDark)) << "the list keeps the protected row selected";
    // The log is written out when the runtime ends.
    std::this_thread::sleep_for(std::chrono::seconds(1));

    StopRuntime();
    const std::string log = TestSupport::UserLogText(project / "userlog");
    EXPECT_EQ(log.find("<Save Recipe"), std::string::npos) << "a plain save has no log event\n" << log;
    EXPECT_NE(log.find("<Protect Recipe>\t\tEvening"), std::string::npos) << log;
    EXPECT_EQ(log.find("<Protect Recipe>\t\tMorning"), std::string::npos) << log;
}

} // namespace RecipeListSaveProcess

namespace RecipeListSaveProcess {

TEST_F(RecipeListSaveTest, SaveToNextTakesTheFirstFreeEntryFromTheTenthOn)
{
    // Morning and Evening are taken; the entries between them and the tenth are free.
    const std::filesystem::path table = project / "data" / "Batch.tab";
    ASSERT_NO_FATAL_FAILURE(StartOnRecipes());

    display.Click(SaveNextX, SaveNextY);
    TypeName("Night");
    EXPECT_TRUE(TestSupport::WaitFor([&] { return !LineOf(TableLines(table), "Night").empty(); },
                                     std::chrono::seconds(20)));
    const std::vector<std::string> lines = TableLines(table);
    ASSERT_GE(lines.size(), 13u);
    EXPECT_NE(lines[11].find("Night"), std::string::npos) << "entry 10: " << lines[11];
    for (std::size_t entry = 2; entry < 10; ++entry) {
        EXPECT_EQ(lines[entry + 1].find("Night"), std::string::npos) << "entry " << entry;
    }
    StopRuntime();
    EXPECT_NE(TestSupport::UserLogText(project / "userlog").find("\t\tNight"), std::string::npos);
}

} // namespace RecipeListSaveProcess

namespace RecipeListSaveProcess {

// "Save as" overwrites the selected entry, name and values: the operator is asked first, and
// Cancel leaves the entry as it was.
TEST_F(RecipeListSaveTest, SaveAsAsksBeforeItOverwritesTheSelectedEntry)
{
    const std::filesystem::path table = project / "data" / "Batch.tab";
    ASSERT_NO_FATAL_FAILURE(StartOnRecipes());
    const std::string eveningBefore = LineOf(TableLines(table), "Evening");
    ASSERT_FALSE(eveningBefore.empty());
    display.Click(EveningRowX, EveningRowY);
    ASSERT_TRUE(Shows(EveningRowX, EveningRowY, IsDark)) << "the operator selects Evening";
    const auto asked = [&] { return Shows(YesX, YesY, [](Rgb a) { return a == YesFace; }); };

    display.Click(SaveAsX, SaveAsY);
    TypeName("Dusk");
    ASSERT_TRUE(asked()) << "the overwrite question";
    display.Click(CancelX, CancelY);
    ASSERT_TRUE(Shows(YesX, YesY, [](Rgb a) { return a != YesFace; })) << "Cancel closes the question";
    EXPECT_EQ(LineOf(TableLines(table), "Evening"), eveningBefore) << "Cancel keeps the entry";
    EXPECT_TRUE(LineOf(TableLines(table), "Dusk").empty());

    display.Click(SaveAsX, SaveAsY);
    TypeName("Dusk");
    ASSERT_TRUE(asked()) << "the overwrite question";
    display.Click(YesX, YesY);
    EXPECT_TRUE(TestSupport::WaitFor([&] { return !LineOf(TableLines(table), "Dusk").empty(); }, std::chrono::seconds(20)))
        << "Yes saves under the typed name";
    const std::vector<std::string> lines = TableLines(table);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_NE(lines[2].find("Dusk"), std::string::npos) << "into the selected entry 1: " << lines[2];
    EXPECT_TRUE(LineOf(lines, "Evening").empty());
    StopRuntime();
    const std::string log = TestSupport::UserLogText(project / "userlog");
    EXPECT_NE(log.find("<Save Recipe>\t\tDusk"), std::string::npos) << log;
}

// With the entries from the tenth on taken, "Save next" opens no keyboard and says why.
TEST_F(RecipeListSaveTest, SaveToNextSaysWhenNoEntryIsFree)
{
    const std::filesystem::path table = project / "data" / "Batch.tab";
    ASSERT_NO_FATAL_FAILURE(StartOnRecipes());
    for (const std::string name : {"Ten", "Eleven"}) {
        display.Click(SaveNextX, SaveNextY);
        TypeName(name);
        ASSERT_TRUE(TestSupport::WaitFor([&] { return !LineOf(TableLines(table), name).empty(); },
                                         std::chrono::seconds(20)))
            << name;
    }
    const std::vector<std::string> full = TableLines(table);

    display.Click(SaveNextX, SaveNextY);
    EXPECT_TRUE(Shows(BandX, BandY, [](Rgb a) { return a == ErrorBand; })) << "the refusal is a message";
    const Rgb enter = shot.At(EnterKeyX, EnterKeyY);
    EXPECT_FALSE(enter.g > enter.r + 50) << "no name keyboard for an entry that does not exist";
    EXPECT_EQ(TableLines(table), full);
    StopRuntime();
    const std::string log = TestSupport::UserLogText(project / "userlog");
    EXPECT_NE(log.find("'Save to next' has failed (No empty Recipe Entry)"), std::string::npos) << log;
}

} // namespace RecipeListSaveProcess
