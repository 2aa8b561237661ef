// The recipe save and protection functions on the demo's Recipes screen, through the running
// runtime on a virtual X display: with the recipe's entry list shown, both act on the row the
// operator selected in the list (not on the loaded entry), and the list keeps that row selected.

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
    std::filesystem::copy(BuiltDemo() / "data", project / "data", std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(project / "userlog");
    const std::filesystem::path table = project / "data" / "Batch.tab";
    const std::vector<std::string> before = TableLines(table);
    const std::string morningBefore = LineOf(before, "Morning");
    const std::string eveningBefore = LineOf(before, "Evening");
    ASSERT_FALSE(morningBefore.empty());
    ASSERT_NE(eveningBefore.find("Evening batch"), std::string::npos) << eveningBefore;
    ASSERT_TRUE(StartRuntime());

    bool onRecipes = false;
    for (int attempt = 0; attempt < 3 && !onRecipes; ++attempt) {
        display.Click(RecipesX, RecipesY);
        onRecipes = Shows(EveningRowX, EveningRowY, IsLight);
    }
    ASSERT_TRUE(onRecipes) << "the Recipes screen with its entry list";
    display.Click(EveningRowX, EveningRowY);
    ASSERT_TRUE(Shows(EveningRowX, EveningRowY, IsDark)) << "the operator selects Evening";

    // Save: the PLC's values go into the selected entry; nothing was loaded, so they are not
    // the entry's own.
    display.Click(SaveX, SaveY);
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
    EXPECT_NE(log.find("<Protect Recipe>\t\tEvening"), std::string::npos) << log;
    EXPECT_EQ(log.find("<Protect Recipe>\t\tMorning"), std::string::npos) << log;
}

} // namespace RecipeListSaveProcess
