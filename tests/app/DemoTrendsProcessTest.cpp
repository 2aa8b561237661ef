// The demo's trend through the running runtime, as an operator meets it on a virtual X display:
// after "Recording" the tank level's curve moves by itself, and a tap on the graph opens its menu.

#include "tests/app/DemoInWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <csignal>
#include <thread>
#include <vector>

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

class DemoTrendsTest : public TestSupport::DemoInWindow {
protected:
    // The runtime started, the Trends screen shown and the tank block recording.
    void StartRecordingOnTrends()
    {
        ASSERT_TRUE(StartRuntime());
        ASSERT_TRUE(ClickUntil(TrendsButtonX, TrendsButtonY, RecordingPixelX, RecordingPixelY, RecordingOff, shot));
        ASSERT_TRUE(ClickUntil(RecordingX, RecordingY, RecordingPixelX, RecordingPixelY, RecordingOn, shot));
    }
    // Waits until the recorded level curve shows and has moved: two samples at least.
    bool WaitForMovingCurve()
    {
        std::string first;
        return TestSupport::WaitFor(
                   [&] {
                       first = CurvePixels(display.Shoot());
                       return first.find('1') != std::string::npos;
                   },
                   std::chrono::seconds(30)) &&
            TestSupport::WaitFor(
                   [&] {
                       const std::string later = CurvePixels(display.Shoot());
                       return later.find('1') != std::string::npos && later != first;
                   },
                   std::chrono::seconds(30));
    }
    // Taps the point until the pixel leaves the colour: a tap while the screen change still holds
    // input back is dropped, and one that was taken is not repeated (TouchAnswer).
    bool TapUntilNot(int x, int y, int pixelX, int pixelY, Rgb colour)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            display.Click(x, y);
            if (TestSupport::WaitFor([&] { return !(display.Shoot().At(pixelX, pixelY) == colour); }, TouchAnswer)) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(DemoTrendsTest, TheRecordedCurveMovesAndATapOpensTheMenu)
{
    ASSERT_TRUE(StartRuntime("sdl"));
    for (int attempt = 0; attempt < 3 && !(shot.At(RecordingPixelX, RecordingPixelY) == RecordingOff); ++attempt) {
        display.Click(TrendsButtonX, TrendsButtonY);
        WaitForPixel(display, RecordingPixelX, RecordingPixelY, RecordingOff, shot);
    }
    ASSERT_EQ(shot.At(RecordingPixelX, RecordingPixelY), RecordingOff);

    ASSERT_TRUE(ClickUntil(RecordingX, RecordingY, RecordingPixelX, RecordingPixelY, RecordingOn, shot));
    // The simulated PLC moves the tank level; each second brings a sample that moves the curve.
    EXPECT_TRUE(WaitForMovingCurve()) << "the curve did not move";

    // A tap in the plot, away from the ruler, opens the menu once the double-tap time is over.
    display.Click(650, 150);
    EXPECT_TRUE(WaitForPixel(display, MenuPixelX, MenuPixelY, MenuBackground, shot));
}

// A point of the frame the legend draws around a curve's row while the curve is shown, in the
// curve's colour, and a point of that row away from its name.
constexpr Rgb TemperatureShown{208, 64, 32};
constexpr int TemperatureFrameX = 88, TemperatureFrameY = 203;
constexpr int TemperatureRowX = 40, TemperatureRowY = 213;
struct LegendRow {
    const char* curve;
    Rgb shown;
    int frameY, rowY;
};
constexpr LegendRow LegendRows[] = {{"tank level", LevelCurve, 181, 190},
                                    {"temperature", TemperatureShown, TemperatureFrameY, TemperatureRowY}};
constexpr int LegendFrameX = TemperatureFrameX, LegendRowX = TemperatureRowX;

TEST_F(DemoTrendsTest, ATapOnALegendRowSwitchesItsCurveOffAndOn)
{
    ASSERT_TRUE(StartRuntime());
    ASSERT_TRUE(ClickUntil(TrendsButtonX, TrendsButtonY, TemperatureFrameX, TemperatureFrameY, TemperatureShown, shot));

    for (const LegendRow& row : LegendRows) {
        SCOPED_TRACE(row.curve);
        ASSERT_TRUE(WaitForPixel(display, LegendFrameX, row.frameY, row.shown, shot));
        ASSERT_TRUE(TapUntilNot(LegendRowX, row.rowY, LegendFrameX, row.frameY, row.shown)) << "the curve stayed on";
        // Past the double-tap time: two taps, not one double tap.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        display.Click(LegendRowX, row.rowY);
        EXPECT_TRUE(WaitForPixel(display, LegendFrameX, row.frameY, row.shown, shot)) << "a second tap switches it on again";
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
    }
}

// The field below the graph with the tank level where the ruler stands, and the keys that put the
// ruler on the newest sample and one sample older.
constexpr int RulerLevelLeft = 407, RulerLevelTop = 338, RulerLevelRight = 543, RulerLevelBottom = 360;
constexpr int NewestX = 615, NewestY = 445, RulerOlderX = 290, RulerOlderY = 389;


// The field's pixels, and how many of them are of the level curve's blue.
std::string RulerLevelPixels(const ScreenShot& shot)
{
    return shot.Pixels(RulerLevelLeft, RulerLevelTop, RulerLevelRight, RulerLevelBottom);
}
int BluePixels(const std::string& pixels)
{
    int count = 0;
    for (std::size_t i = 0; i + 2 < pixels.size(); i += 3) {
        count += static_cast<uint8_t>(pixels[i + 2]) > static_cast<uint8_t>(pixels[i]) + 80 ? 1 : 0;
    }
    return count;
}

TEST_F(DemoTrendsTest, TheValuesAtTheRulerFollowItsSteps)
{
    ASSERT_NO_FATAL_FAILURE(StartRecordingOnTrends());
    // A few samples of the level, which the simulated PLC moves by 5 % a second: the curve has
    // moved once more after it first moved.
    ASSERT_TRUE(WaitForMovingCurve() && WaitForMovingCurve()) << "no samples were recorded";
    ASSERT_TRUE(ClickUntil(RecordingX, RecordingY, RecordingPixelX, RecordingPixelY, RecordingOff, shot));

    display.Click(NewestX, NewestY);
    std::string newest;
    ASSERT_TRUE(TestSupport::WaitFor(
        [&] {
            newest = RulerLevelPixels(display.Shoot());
            return BluePixels(newest) > 10;
        },
        std::chrono::seconds(10)))
        << "no level in the curve's colour below the graph";
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    display.Click(RulerOlderX, RulerOlderY);
    EXPECT_TRUE(TestSupport::WaitFor(
        [&] {
            const std::string older = RulerLevelPixels(display.Shoot());
            return BluePixels(older) > 10 && older != newest;
        },
        std::chrono::seconds(10)))
        << "the level at the ruler stayed as it was a sample later";
}

// The trend's value labels: the strips left and right of its plot, whose bounds are found once in
// a first shot (the plot is white; the graph's frame may be white at its light edges).
constexpr Rgb PlotWhite{255, 255, 255};
constexpr int GraphLeft = 255, GraphTop = 70, GraphRight = 790, GraphBottom = 360;
struct PlotBounds {
    int left = GraphLeft, top = GraphTop, right = GraphRight, bottom = GraphBottom;
};
PlotBounds FindPlot(const ScreenShot& shot)
{
    constexpr int kFrame = 3;
    PlotBounds plot{GraphLeft + kFrame, GraphTop + kFrame, GraphRight - kFrame, GraphBottom - kFrame};
    const int y = (GraphTop + GraphBottom) / 2;
    while (plot.left < GraphRight && !(shot.At(plot.left, y) == PlotWhite)) {
        ++plot.left;
    }
    while (plot.right > GraphLeft && !(shot.At(plot.right, y) == PlotWhite)) {
        --plot.right;
    }
    const int x = plot.left + 1;
    while (plot.top < GraphBottom && !(shot.At(x, plot.top) == PlotWhite)) {
        ++plot.top;
    }
    while (plot.bottom > GraphTop && !(shot.At(x, plot.bottom) == PlotWhite)) {
        --plot.bottom;
    }
    return plot;
}
std::string ValueLabels(const ScreenShot& shot, const PlotBounds& plot)
{
    std::string pixels;
    for (int y = GraphTop + 3; y < GraphBottom - 3; ++y) {
        for (int x = GraphLeft + 3; x < GraphRight - 3; ++x) {
            if (x < plot.left - 6 || x > plot.right + 6) {
                const Rgb p = shot.At(x, y);
                pixels += {static_cast<char>(p.r), static_cast<char>(p.g), static_cast<char>(p.b)};
            }
        }
    }
    return pixels;
}
// The distance of the time axis's first two ticks below the plot: its step grows with the
// window's length once the ticks of one sample interval stand far enough apart.
int TimeTickSpacing(const ScreenShot& shot, const PlotBounds& plot)
{
    const int y = plot.bottom + 5;
    const Rgb ground = shot.At(plot.left + 1, plot.bottom + 12);
    std::vector<int> ticks;
    bool inTick = false;
    for (int x = plot.left; x < plot.right && ticks.size() < 2; ++x) {
        const bool tick = !(shot.At(x, y) == ground);
        if (tick && !inTick) {
            ticks.push_back(x);
        }
        inTick = tick;
    }
    return ticks.size() == 2 ? ticks[1] - ticks[0] : 0;
}

TEST_F(DemoTrendsTest, ADoubleTapZoomsAndTheNextGivesTheRangesAndTheWindowLengthBack)
{
    ASSERT_TRUE(StartRuntime());
    ASSERT_TRUE(ClickUntil(TrendsButtonX, TrendsButtonY, TemperatureFrameX, TemperatureFrameY, TemperatureShown, shot));
    // Nothing records: the window and the ranges stand still until the operator moves them. The
    // operator looks at the graph before tapping it: the labels have stood still for a while, so
    // the screen change's work on the GUI thread (the screens it loads ahead) is over. Taps that
    // wait in the window's queue meanwhile are read in one pass, and two presses read in the same
    // millisecond are no double tap.
    std::string labels;
    PlotBounds plot;
    int spacing = 0;
    auto stillSince = std::chrono::steady_clock::now();
    ASSERT_TRUE(TestSupport::WaitFor(
        [&] {
            const ScreenShot now = display.Shoot();
            const std::string before = labels;
            plot = FindPlot(now);
            labels = ValueLabels(now, plot);
            spacing = TimeTickSpacing(now, plot);
            if (labels != before || spacing <= 0) {
                stillSince = std::chrono::steady_clock::now();
                return false;
            }
            return std::chrono::steady_clock::now() - stillSince >= std::chrono::milliseconds(1500);
        },
        std::chrono::seconds(30)));
    ASSERT_GT(plot.left, GraphLeft + 20);
    ASSERT_LT(plot.right, GraphRight - 20);
    ASSERT_GT(plot.bottom - plot.top, 200);

    // Right of the ruler, which stands a third into the window: the ranges halve.
    display.DoubleClick(650, 150);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return ValueLabels(display.Shoot(), plot) != labels; }, std::chrono::seconds(10)))
        << "the double tap did not zoom";
    // Past the double-tap time, the next double tap gives the lengths back (a third zoom would
    // have left a quarter of the window, whose ticks stand twice as far apart).
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    display.DoubleClick(650, 150);
    EXPECT_TRUE(TestSupport::WaitFor([&] { return ValueLabels(display.Shoot(), plot) == labels; }, std::chrono::seconds(10)))
        << "the second double tap did not give the value ranges back";
    const int after = TimeTickSpacing(display.Shoot(), plot);
    EXPECT_LE(std::abs(after - spacing), 1) << "ticks " << spacing << " px apart before, " << after << " after";
}

// The box left below the graph that shows the time of the window's start, the archive keys, and
// the archive list's dialog: a point of its Up key and its Enter key.
constexpr int StartTimeLeft = 12, StartTimeTop = 374, StartTimeRight = 118, StartTimeBottom = 406;
constexpr int SaveArchiveX = 647, LoadArchiveX = 747, ArchiveKeysY = 389;
constexpr Rgb DialogKey{210, 210, 215};
constexpr int DialogKeyX = 640, DialogKeyY = 135;
constexpr int FirstRowX = 400, FirstRowY = 136, DialogEnterX = 533, DialogEnterY = 373;

std::string StartTimePixels(const ScreenShot& shot)
{
    return shot.Pixels(StartTimeLeft, StartTimeTop, StartTimeRight, StartTimeBottom);
}

bool HasArchive(const std::filesystem::path& folder)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".gdb") {
            return true;
        }
    }
    return false;
}

TEST_F(DemoTrendsTest, AnArchiveLoadedFromTheListShowsItsOldestSamplesAfterTheNextFrame)
{
    ASSERT_NO_FATAL_FAILURE(StartRecordingOnTrends());
    // While the recording is shorter than the window, the window starts at the first sample.
    std::string first;
    ASSERT_TRUE(TestSupport::WaitFor(
        [&] {
            const ScreenShot one = display.Shoot();
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            const ScreenShot two = display.Shoot();
            first = StartTimePixels(two);
            return CurvePixels(two).find('1') != std::string::npos && StartTimePixels(one) == first;
        },
        std::chrono::seconds(30)));
    // The recording outgrows the 60 s window: auto-scroll moves the window's start on.
    ASSERT_TRUE(TestSupport::WaitFor([&] { return StartTimePixels(display.Shoot()) != first; }, std::chrono::seconds(150)))
        << "the window never moved on";

    display.Click(SaveArchiveX, ArchiveKeysY);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return HasArchive(project / "data"); }, std::chrono::seconds(20)))
        << "no archive was saved";
    // A block that records takes no load: stop it first.
    ASSERT_TRUE(ClickUntil(RecordingX, RecordingY, RecordingPixelX, RecordingPixelY, RecordingOff, shot));
    ASSERT_NE(StartTimePixels(display.Shoot()), first);

    ASSERT_TRUE(ClickUntil(LoadArchiveX, ArchiveKeysY, DialogKeyX, DialogKeyY, DialogKey, shot))
        << "the archive list did not open";
    display.Click(FirstRowX, FirstRowY);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    display.Click(DialogEnterX, DialogEnterY);
    EXPECT_TRUE(TestSupport::WaitFor([&] { return StartTimePixels(display.Shoot()) == first; }, std::chrono::seconds(20)))
        << "the window did not go back to the archive's first sample\n"
        << vrn->Stderr();
}

// The "Arrays" screen: the recipe's four values as a curve over their positions.
constexpr Rgb ArrayCurve{128, 64, 192};
constexpr int ArraysButtonX = 695, ArraysButtonY = 445;
// The graph's ground left of its plot, where the Trends screen shows a time.
constexpr Rgb ArrayGraphGround{232, 232, 232};
constexpr int ArrayGraphGroundX = 25, ArrayGraphGroundY = 405;
constexpr int SecondValueX = 714, SecondValueY = 188;
// Keys of the numeric keyboard that opens over the screen, and a point of its Enter key's face.
constexpr int KeySixX = 440, KeySixY = 255, KeyZeroX = 360, KeyZeroY = 367, KeyEnterX = 520, KeyEnterY = 367;
constexpr int KeyboardMarkX = 540, KeyboardMarkY = 380;
constexpr Rgb EnterKey{60, 160, 80};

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

    // The keys are touched once the keyboard shows.
    ASSERT_TRUE(ClickUntil(SecondValueX, SecondValueY, KeyboardMarkX, KeyboardMarkY, EnterKey, shot));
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
