// The recipe load function on the demo's Recipes screen, through the running runtime on a
// virtual X display: with the recipe's entry list shown, the load takes the row the operator
// selected in the list, not the entry its button names.

#include "tests/app/VrnProcess.h"
#include "tests/app/XDisplay.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

using TestSupport::Rgb;
using TestSupport::ScreenShot;
using TestSupport::VrnProcess;
using TestSupport::XDisplay;

// A named namespace: the suite's files are compiled together.
namespace RecipeListLoadProcess {

constexpr int RecipesX = 640, RecipesY = 200;  // Overview: to the Recipes screen
constexpr int LoadMorningX = 140, LoadMorningY = 115;
// The entry list's second row ("1 Evening"), beside its text.
constexpr int EveningRowX = 720, EveningRowY = 100;

bool Dark(Rgb a) { return a.r < 80 && a.g < 80 && a.b < 80; }
bool Light(Rgb a) { return a.r > 200 && a.g > 200 && a.b > 200; }

// The user action log's UTF-16 files, as ASCII.
std::string ReadLogs(const std::filesystem::path& folder)
{
    std::string text;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            if (bytes[i + 1] == 0) {
                text += bytes[i];
            }
        }
    }
    return text;
}

TEST(RecipeListLoadTest, TheLoadOnAShownListTakesItsSelectedRow)
{
    if (!XDisplay::ToolsPresent()) {
        GTEST_SKIP() << "Xvfb, import or xdotool is not installed";
    }
    XDisplay display{800, 480};
    ASSERT_TRUE(display.Started());
    TestSupport::TempDir dir;
    const std::filesystem::path project = dir / "demo";
    std::filesystem::copy(std::filesystem::path(HMI_BINARY_DIR) / "examples" / "demo" / "project", project,
                          std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(project / "userlog");

    VrnProcess vrn({"-project", project.string()});
    vrn.SetDisplay("x11");
    vrn.SetEnvironment("DISPLAY", display.Name());
    vrn.SetEnvironment("VRN_DEVICE_ROOT", (dir / "device").string());
    vrn.Start();
    ScreenShot shot;
    const auto shows = [&](int x, int y, bool (*wanted)(Rgb)) {
        return TestSupport::WaitFor(
            [&] {
                shot = display.Shoot();
                return !shot.Empty() && wanted(shot.At(x, y));
            },
            std::chrono::seconds(20));
    };
    ASSERT_TRUE(TestSupport::WaitFor([&] {
        shot = display.Shoot();
        return !shot.Empty() && shot.At(600, 30) == Rgb{40, 60, 110};
    })) << vrn.Stderr();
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

    vrn.Signal(SIGTERM);
    ASSERT_EQ(vrn.Wait(std::chrono::seconds(30)), 0) << vrn.Stderr();
    const std::string log = ReadLogs(project / "userlog");
    EXPECT_NE(log.find("<Load Recipe Start>\t\tEvening"), std::string::npos) << log;
    EXPECT_EQ(log.find("<Load Recipe Start>\t\tMorning"), std::string::npos) << log;
}

} // namespace RecipeListLoadProcess
