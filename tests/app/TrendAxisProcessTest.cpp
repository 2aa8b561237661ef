// The demo's tank trend in the running runtime: its level axis takes its range from two tags,
// and a new maximum typed into the entry field below the graph moves the axis; the temperature
// axis on the right shows its share in percent, whose labels ask for more room than the level's.

#include "tests/app/VrnProcess.h"
#include "tests/app/XDisplay.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

using TestSupport::Rgb;
using TestSupport::ScreenShot;
using TestSupport::VrnProcess;
using TestSupport::WaitForPixel;
using TestSupport::XDisplay;

// A named namespace: the suite's files are compiled together.
namespace TrendAxisProcess {

constexpr Rgb TitleBar{40, 60, 110};
constexpr Rgb RecordingOff{210, 210, 210};
// The face of the keypad's Enter key, left of its caption.
constexpr Rgb KeypadEnter{60, 160, 80};
constexpr int TrendsButtonX = 640, TrendsButtonY = 260;
constexpr int RecordingPixelX = 20, RecordingPixelY = 100;
// The trend lies at x 255-790, y 70-332; its plot is white.
constexpr int GraphLeft = 255, GraphRight = 790, GraphMiddleY = 200, PlotTop = 70, PlotBottom = 317;
constexpr Rgb White{255, 255, 255};
constexpr int MaximumFieldX = 212, MaximumFieldY = 453;

// The first white column of the plot from the graph's left edge, and the last from its right.
int PlotLeft(const ScreenShot& shot)
{
    // Inside the graph's 2 px frame, whose light edge is white too.
    int x = GraphLeft + 2;
    while (x < GraphLeft + 100 && !(shot.At(x, GraphMiddleY) == White)) {
        ++x;
    }
    return x;
}

int PlotRight(const ScreenShot& shot)
{
    int x = GraphRight - 1;
    while (x > GraphRight - 100 && !(shot.At(x, GraphMiddleY) == White)) {
        --x;
    }
    return x;
}

// The ticks of a value axis: dark runs in a column of its tick band.
int CountTicks(const ScreenShot& shot, int tickColumn)
{
    int ticks = 0;
    bool inTick = false;
    for (int y = PlotTop; y <= PlotBottom; ++y) {
        const Rgb p = shot.At(tickColumn, y);
        const bool dark = p.r + p.g + p.b < 600;
        ticks += dark && !inTick ? 1 : 0;
        inTick = dark;
    }
    return ticks;
}

// The level axis's ticks: its tick band lies 3 to 7 px left of the plot, the axis line on its
// inner edge; the column 5 px out crosses the ticks only.
int CountTicks(const ScreenShot& shot) { return CountTicks(shot, PlotLeft(shot) - 5); }

TEST(TrendAxisProcessTest, ATypedMaximumMovesTheLevelAxis)
{
    if (!XDisplay::ToolsPresent()) {
        GTEST_SKIP() << "Xvfb, import or xdotool is not installed";
    }
    XDisplay display{800, 480};
    ASSERT_TRUE(display.Started());
    TestSupport::TempDir dir;
    const std::filesystem::path demo = std::filesystem::path(HMI_BINARY_DIR) / "examples" / "demo" / "project";
    const std::filesystem::path project = dir / "demo";
    std::filesystem::copy(demo, project, std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(project / "data");

    VrnProcess vrn({"-project", project.string()});
    vrn.SetDisplay("sdl");
    vrn.SetEnvironment("DISPLAY", display.Name());
    vrn.SetEnvironment("VRN_DEVICE_ROOT", (dir / "device").string());
    vrn.Start();
    ScreenShot shot;
    ASSERT_TRUE(WaitForPixel(display, 300, 30, TitleBar, shot)) << vrn.Stderr();
    for (int attempt = 0; attempt < 3 && !(shot.At(RecordingPixelX, RecordingPixelY) == RecordingOff); ++attempt) {
        display.Click(TrendsButtonX, TrendsButtonY);
        WaitForPixel(display, RecordingPixelX, RecordingPixelY, RecordingOff, shot);
    }
    ASSERT_EQ(shot.At(RecordingPixelX, RecordingPixelY), RecordingOff);
    // 0 to 100 in steps of 10.
    ASSERT_TRUE(TestSupport::WaitFor([&] { return CountTicks(display.Shoot()) == 11; }, std::chrono::seconds(10)))
        << CountTicks(display.Shoot());
    // The temperature axis: 0 to 100 % in steps of 10 %, labels a blank and a percent sign wider.
    shot = display.Shoot();
    EXPECT_EQ(CountTicks(shot, PlotRight(shot) + 5), 11);
    EXPECT_GE((GraphRight - PlotRight(shot)) - (PlotLeft(shot) - GraphLeft), 8)
        << "right " << GraphRight - PlotRight(shot) << " left " << PlotLeft(shot) - GraphLeft;

    // The numeric keypad: Clear, 5, 0, Enter.
    display.Click(MaximumFieldX, MaximumFieldY);
    ASSERT_TRUE(WaitForPixel(display, 490, 368, KeypadEnter, shot)) << "no keypad";
    for (const auto& [x, y] : {std::pair{520, 256}, std::pair{360, 256}, std::pair{360, 368}, std::pair{520, 368}}) {
        display.Click(x, y);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    // 0 to 50 in steps of 10.
    EXPECT_TRUE(TestSupport::WaitFor([&] { return CountTicks(display.Shoot()) == 6; }, std::chrono::seconds(10)))
        << CountTicks(display.Shoot());

    vrn.Signal(SIGTERM);
    EXPECT_EQ(vrn.Wait(std::chrono::seconds(30)), 0) << vrn.Stderr();
}

} // namespace TrendAxisProcess
