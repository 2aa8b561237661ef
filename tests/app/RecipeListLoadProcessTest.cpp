// The recipe load function on the demo's Recipes screen, through the running runtime on a
// virtual X display: with the recipe's entry list shown, the load takes the row the operator
// selected in the list, as its button "Load selected" says; a load the switched-off PLC cannot
// take leaves no end of a load in the user action log.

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
constexpr int LogX = 640, LogY = 320;          // Overview: to the Log screen
constexpr int PlcOffOnX = 140, PlcOffOnY = 325; // Log: switches the PLC's communication off and on
constexpr int BackX = 710, BackY = 445;         // Log: back to Overview
constexpr int OverviewTabX = 100, OverviewTabY = 445;
constexpr Rgb ActiveFace{60, 90, 160};
constexpr int LoadSelectedX = 140, LoadSelectedY = 115;
// The entry list's second row ("1 Evening"), beside its text.
constexpr int EveningRowX = 720, EveningRowY = 100;

bool Dark(Rgb a) { return a.r < 80 && a.g < 80 && a.b < 80; }
bool Light(Rgb a) { return a.r > 200 && a.g > 200 && a.b > 200; }

class RecipeListLoadTest : public TestSupport::DemoInWindow {};

TEST_F(RecipeListLoadTest, TheLoadOnAShownListTakesItsSelectedRow)
{
    std::filesystem::remove_all(project / "userlog");
    ASSERT_TRUE(StartRuntime());
    const auto shows = [&](int x, int y, bool (*wanted)(Rgb), std::chrono::seconds within) {
        return TestSupport::WaitFor(
            [&] {
                shot = display.Shoot();
                return !shot.Empty() && wanted(shot.At(x, y));
            },
            within);
    };
    bool onRecipes = false;
    for (int attempt = 0; attempt < 3 && !onRecipes; ++attempt) {
        display.Click(RecipesX, RecipesY);
        onRecipes = shows(EveningRowX, EveningRowY, Light, std::chrono::seconds(20));
    }
    ASSERT_TRUE(onRecipes) << "the Recipes screen with its entry list";
    // A touch while the screen change still holds input back is dropped.
    bool selected = false;
    for (int attempt = 0; attempt < 3 && !selected; ++attempt) {
        display.Click(EveningRowX, EveningRowY);
        selected = shows(EveningRowX, EveningRowY, Dark, TouchAnswer);
    }
    ASSERT_TRUE(selected) << "the operator selects Evening";
    display.Click(LoadSelectedX, LoadSelectedY);
    // The click is handled in a frame step; the log is written out when the runtime ends.
    std::this_thread::sleep_for(std::chrono::seconds(2));

    StopRuntime();
    const std::string log = TestSupport::UserLogText(project / "userlog");
    EXPECT_NE(log.find("<Load Recipe Start>\t\tEvening"), std::string::npos) << log;
    EXPECT_EQ(log.find("<Load Recipe Start>\t\tMorning"), std::string::npos) << log;
}

// The PLC switched off takes no values: the load fails, says so, and the audit trail shows its
// start but no end.
TEST_F(RecipeListLoadTest, ALoadThePlcDidNotTakeWritesNoEnd)
{
    std::filesystem::remove_all(project / "userlog");
    ASSERT_TRUE(StartRuntime());
    // The switch's face is blue while the communication is on.
    ASSERT_TRUE(ClickUntil(LogX, LogY, PlcOffOnX, PlcOffOnY - 20, ActiveFace, shot)) << "the Log screen";
    ASSERT_TRUE(ClickUntil(PlcOffOnX, PlcOffOnY, PlcOffOnX, PlcOffOnY - 20, Rgb{220, 225, 235}, shot)) << "PLC off";
    ASSERT_TRUE(ClickUntil(BackX, BackY, OverviewTabX, OverviewTabY, ActiveFace, shot));
    const auto lightRow = [&] {
        shot = display.Shoot();
        return !shot.Empty() && Light(shot.At(EveningRowX, EveningRowY));
    };
    bool onRecipes = false;
    for (int attempt = 0; attempt < 3 && !onRecipes; ++attempt) {
        display.Click(RecipesX, RecipesY);
        onRecipes = TestSupport::WaitFor(lightRow, std::chrono::seconds(20));
    }
    ASSERT_TRUE(onRecipes) << "the Recipes screen with its entry list";
    display.Click(LoadSelectedX, LoadSelectedY);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return display.Shoot().At(20, 225) == Rgb{255, 0, 0}; },
                                     std::chrono::seconds(30)))
        << "the failed load is a message";

    StopRuntime();
    const std::string log = TestSupport::UserLogText(project / "userlog");
    EXPECT_NE(log.find("<Load Recipe Start>\t\tMorning"), std::string::npos) << log;
    EXPECT_NE(log.find("'Load' recipe function failed"), std::string::npos) << log;
    EXPECT_EQ(log.find("<Load Recipe End>"), std::string::npos) << log;
}

} // namespace RecipeListLoadProcess
