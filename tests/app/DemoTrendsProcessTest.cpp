// The demo's trend through the running runtime, as an operator meets it on a virtual X display:
// after "Recording" the tank level's curve moves by itself, and a tap on the graph opens its menu.

#include "tests/app/DemoInWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

using TestSupport::Rgb;
using TestSupport::ScreenShot;
using TestSupport::WaitForPixel;

// A named namespace: the suite's files are compiled together.
namespace DemoTrendsProcess {

constexpr Rgb RecordingOff{210, 210, 210};
constexpr Rgb RecordingOn{40, 150, 70};
constexpr Rgb LevelCurve{31, 95, 191};
constexpr Rgb MenuBackground{208, 208, 208};
// Where things are on the 800 x 480 window.
constexpr int TrendsButtonX = 640, TrendsButtonY = 260;
constexpr int RecordingX = 125, RecordingY = 90;
constexpr int RecordingPixelX = 20, RecordingPixelY = 100;
// The plot of the trend, and a point of the menu's background below its curve list.
constexpr int PlotLeft = 305, PlotTop = 80, PlotRight = 740, PlotBottom = 335;
constexpr int MenuPixelX = 388, MenuPixelY = 206;

// The plot's pixels in the level curve's colour, as one string of 0 and 1.
std::string CurvePixels(const ScreenShot& shot)
{
    std::string pixels;
    for (int y = PlotTop; y < PlotBottom; y += 2) {
        for (int x = PlotLeft; x < PlotRight; x += 2) {
            pixels += shot.At(x, y) == LevelCurve ? '1' : '0';
        }
    }
    return pixels;
}

class DemoTrendsTest : public TestSupport::DemoInWindow {};

TEST_F(DemoTrendsTest, TheRecordedCurveMovesAndATapOpensTheMenu)
{
    ASSERT_TRUE(StartRuntime("sdl"));
    for (int attempt = 0; attempt < 3 && !(shot.At(RecordingPixelX, RecordingPixelY) == RecordingOff); ++attempt) {
        display.Click(TrendsButtonX, TrendsButtonY);
        WaitForPixel(display, RecordingPixelX, RecordingPixelY, RecordingOff, shot);
    }
    ASSERT_EQ(shot.At(RecordingPixelX, RecordingPixelY), RecordingOff);

    display.Click(RecordingX, RecordingY);
    ASSERT_TRUE(WaitForPixel(display, RecordingPixelX, RecordingPixelY, RecordingOn, shot));
    // The simulated PLC moves the tank level; each second brings a sample that moves the curve.
    std::string first;
    ASSERT_TRUE(TestSupport::WaitFor(
        [&] {
            first = CurvePixels(display.Shoot());
            return first.find('1') != std::string::npos;
        },
        std::chrono::seconds(20)));
    EXPECT_TRUE(TestSupport::WaitFor(
        [&] {
            const std::string later = CurvePixels(display.Shoot());
            return later.find('1') != std::string::npos && later != first;
        },
        std::chrono::seconds(20)))
        << "the curve did not move";

    // A tap in the plot, away from the ruler, opens the menu once the double-tap time is over.
    display.Click(650, 150);
    EXPECT_TRUE(WaitForPixel(display, MenuPixelX, MenuPixelY, MenuBackground, shot));
}

// A point of the frame the legend draws around the temperature's row while its curve is shown, and
// a point of that row away from its name.
constexpr Rgb TemperatureShown{208, 64, 32};
constexpr int TemperatureFrameX = 88, TemperatureFrameY = 203;
constexpr int TemperatureRowX = 40, TemperatureRowY = 213;

TEST_F(DemoTrendsTest, ATapOnALegendRowSwitchesItsCurveOffAndOn)
{
    ASSERT_TRUE(StartRuntime());
    ASSERT_TRUE(ClickUntil(TrendsButtonX, TrendsButtonY, TemperatureFrameX, TemperatureFrameY, TemperatureShown, shot));

    display.Click(TemperatureRowX, TemperatureRowY);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return !(display.Shoot().At(TemperatureFrameX, TemperatureFrameY) == TemperatureShown); },
                                     std::chrono::seconds(10)))
        << "the temperature's curve stayed on";
    // Past the double-tap time: two taps, not one double tap.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    display.Click(TemperatureRowX, TemperatureRowY);
    EXPECT_TRUE(WaitForPixel(display, TemperatureFrameX, TemperatureFrameY, TemperatureShown, shot))
        << "a second tap switches it on again";
}

// The "Arrays" screen: the recipe's four values as a curve over their positions.
constexpr Rgb ArrayCurve{128, 64, 192};
constexpr int ArraysButtonX = 695, ArraysButtonY = 445;
// The graph's ground left of its plot, where the Trends screen shows a time.
constexpr Rgb ArrayGraphGround{232, 232, 232};
constexpr int ArrayGraphGroundX = 25, ArrayGraphGroundY = 405;
constexpr int SecondValueX = 714, SecondValueY = 188;
// Keys of the numeric keyboard that opens over the screen.
constexpr int KeySixX = 440, KeySixY = 255, KeyZeroX = 360, KeyZeroY = 367, KeyEnterX = 520, KeyEnterY = 367;

// Pixels of the array curve in the plot, above the row of the value 0.
int ArrayCurvePixelsAboveZero(const ScreenShot& shot)
{
    int count = 0;
    for (int y = 110; y < 345; ++y) {
        for (int x = 75; x < 515; ++x) {
            count += shot.At(x, y) == ArrayCurve ? 1 : 0;
        }
    }
    return count;
}

TEST_F(DemoTrendsTest, ADataArrayGraphFollowsTheElementsOfItsArray)
{
    ASSERT_TRUE(StartRuntime());
    ASSERT_TRUE(ClickUntil(TrendsButtonX, TrendsButtonY, TemperatureFrameX, TemperatureFrameY, TemperatureShown, shot));
    ASSERT_TRUE(ClickUntil(ArraysButtonX, ArraysButtonY, ArrayGraphGroundX, ArrayGraphGroundY, ArrayGraphGround, shot));
    // The values start at 0: the curve lies on the zero row.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(ArrayCurvePixelsAboveZero(display.Shoot()), 0);

    display.Click(SecondValueX, SecondValueY);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    display.Click(KeySixX, KeySixY);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    display.Click(KeyZeroX, KeyZeroY);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    display.Click(KeyEnterX, KeyEnterY);
    EXPECT_TRUE(TestSupport::WaitFor([&] { return ArrayCurvePixelsAboveZero(display.Shoot()) > 50; },
                                     std::chrono::seconds(10)))
        << "the second element's 60 did not lift the curve";
}

} // namespace DemoTrendsProcess
