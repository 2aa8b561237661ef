// The recipe load function on the demo's Recipes screen, through the running runtime on a
// virtual X display: with the recipe's entry list shown, the load takes the row the operator
// selected in the list, not the entry its button names.

#include "tests/app/DemoInWindow.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

using TestSupport::Rgb;
using TestSupport::ScreenShot;

// A named namespace: the suite's files are compiled together.
namespace RecipeListLoadProcess {

constexpr int RecipesX = 640, RecipesY = 200;  // Overview: to the Recipes screen
constexpr int LoadMorningX = 140, LoadMorningY = 115;
// The entry list's second row ("1 Evening"), beside its text.
constexpr int EveningRowX = 720, EveningRowY = 100;

bool Dark(Rgb a) { return a.r < 80 && a.g < 80 && a.b < 80; }
bool Light(Rgb a) { return a.r > 200 && a.g > 200 && a.b > 200; }

class RecipeListLoadTest : public TestSupport::DemoInWindow {};

TEST_F(RecipeListLoadTest, TheLoadOnAShownListTakesItsSelectedRow)
{
    // The recipe's table as the demo delivers it.
    std::filesystem::copy(BuiltDemo() / "data", project / "data", std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(project / "userlog");
    ASSERT_TRUE(StartRuntime());
    const auto shows = [&](int x, int y, bool (*wanted)(Rgb)) {
        return TestSupport::WaitFor(
            [&] {
                shot = display.Shoot();
                return !shot.Empty() && wanted(shot.At(x, y));
            },
            std::chrono::seconds(20));
    };
    bool onRecipes = false;
    for (int attempt = 0; attempt < 3 && !onRecipes; ++attempt) {
        display.Click(RecipesX, RecipesY);
        onRecipes = shows(EveningRowX, EveningRowY, Light);
    }
    ASSERT_TRUE(onRecipes) << "the Recipes screen with its entry list";
    display.Click(EveningRowX, EveningRowY);
    ASSERT_TRUE(shows(EveningRowX, EveningRowY, Dark)) << "the operator selects Evening";
    display.Click(LoadMorningX, LoadMorningY);
    // The click is handled in a frame step; the log is written out when the runtime ends.
    std::this_thread::sleep_for(std::chrono::seconds(2));

    StopRuntime();
    const std::string log = TestSupport::UserLogText(project / "userlog");
    EXPECT_NE(log.find("<Load Recipe Start>\t\tEvening"), std::string::npos) << log;
    EXPECT_EQ(log.find("<Load Recipe Start>\t\tMorning"), std::string::npos) << log;
}

} // namespace RecipeListLoadProcess
