// The limits an operator reads on the demo, through the running runtime on a virtual X display:
// every numeric keyboard the demo opens shows its Min and Max whole inside their fields, in
// English with degrees Celsius and in German with degrees Fahrenheit (a number too wide for its
// field is wrapped and cut to its middle digits, its ink reaching the field's edges); and the
// temperature's curve on the Trends' percent axis moves with a new setpoint, where the float's
// own range held it at 50 %.

#include "tests/app/DemoParameterEntry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using TestSupport::Rgb;
using TestSupport::ScreenShot;

// A named namespace: the suite's files are compiled together.
namespace DemoLimitsProcess {

using TestSupport::Point;

// The inside of a limit field's frame.
struct Box {
    int left, top, right, bottom;
};
// The Min and Max fields of the numeric keyboard, whose width follows its captions: 336 pixels in
// English, 392 in German ("Abbrechen"), centred on the display.
struct LimitFields {
    Box minimum, maximum;
};
constexpr LimitFields English{{282, 141, 394, 163}, {444, 141, 552, 163}};
constexpr LimitFields German{{254, 141, 394, 163}, {444, 141, 580, 163}};

// Where a field's text lies: the outermost columns and rows with dark pixels (none: -1).
struct Ink {
    int left = -1, right = -1, top = -1, bottom = -1;
};
Ink InkOf(const ScreenShot& shot, const Box& box)
{
    Ink ink;
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            const Rgb p = shot.At(x, y);
            if (p.r < 120 && p.g < 120 && p.b < 120) {
                ink.left = ink.left < 0 ? x : std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = ink.top < 0 ? y : ink.top;
                ink.bottom = y;
            }
        }
    }
    return ink;
}

// A text that fits stands on one line, centred, with room on every side; one too wide for its
// field is wrapped and cut, its digits running to the field's edges (a float's full range shows
// "528859811704" over "183484516925").
bool FitsWhole(const Ink& ink, const Box& box)
{
    constexpr int kRoomBeside = 6, kRoomAbove = 3;
    return ink.left >= box.left + kRoomBeside && ink.right < box.right - kRoomBeside &&
           ink.top >= box.top + kRoomAbove && ink.bottom < box.bottom - kRoomAbove;
}

std::string Describe(const Ink& ink)
{
    return "from (" + std::to_string(ink.left) + ", " + std::to_string(ink.top) + ") to (" + std::to_string(ink.right) +
           ", " + std::to_string(ink.bottom) + ")";
}

// A field of a screen that opens a numeric keyboard at a touch; a row of the Parameters list
// opens it at the second touch.
struct Field {
    const char* name;
    Point at;
    bool listRow = false;
};

// The screens' buttons, from Overview and back, and the marks that show each screen.
constexpr Point TanksButton{280, 445}, TrendsButton{640, 260}, LogButton{640, 320};
constexpr Point SettingsButton{460, 445}, RecipesButton{640, 200}, OverviewButton{100, 445};
constexpr Point ArraysButton{695, 445}, ArraysBack{727, 445}, TrendsBack{758, 445};
// Settings' tab, active, at a point clear of its caption in either language.
constexpr Point SettingsMark{392, 430};
constexpr Point SettingsPageButton{640, 405}, SecondPageMark{200, 330};
constexpr Point TemperatureFrame{88, 203}, ArrayGround{25, 405}, PlcMark{60, 325};
// The face of Recipes' "Load selected".
constexpr Point RecipesMark{60, 100};
constexpr Rgb TemperatureShown{208, 64, 32}, ArrayGroundColour{232, 232, 232}, SecondPage{255, 250, 240};
constexpr Rgb KeyFace{220, 225, 235};

class DemoLimitsTest : public TestSupport::DemoParameterEntry {
protected:
    void SetUp() override
    {
        DemoInWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // The level warning, which locks the pressure setpoint's row, stays away.
        ASSERT_NO_FATAL_FAILURE(HoldTankLevel(50));
        ASSERT_TRUE(StartRuntime());
    }

    bool WaitForKeyboardClosed()
    {
        return TestSupport::WaitFor([&] {
            shot = display.Shoot();
            return !shot.Empty() && !(shot.At(KeyboardMark.x, KeyboardMark.y) == EnterKey);
        });
    }

    // Opens the field's keyboard, expects its Min and Max shown whole, and cancels it.
    void ExpectLimitsWhole(const Field& field, const LimitFields& limits)
    {
        SCOPED_TRACE(field.name);
        const bool opened = field.listRow ? OpenRow(field.at) : ClickUntil(field.at, KeyboardMark, EnterKey);
        ASSERT_TRUE(opened) << "no keyboard";
        Ink minimum, maximum;
        const bool shown = TestSupport::WaitFor([&] {
            shot = display.Shoot();
            minimum = InkOf(shot, limits.minimum);
            maximum = InkOf(shot, limits.maximum);
            return minimum.left >= 0 && maximum.left >= 0;
        });
        EXPECT_TRUE(shown) << "the Min and Max fields show the limits";
        EXPECT_TRUE(FitsWhole(minimum, limits.minimum)) << "Min " << Describe(minimum);
        EXPECT_TRUE(FitsWhole(maximum, limits.maximum)) << "Max " << Describe(maximum);
        Type({KeyCancel});
        ASSERT_TRUE(WaitForKeyboardClosed());
    }
    void ExpectEachLimitsWhole(const std::vector<Field>& fields, const LimitFields& limits)
    {
        for (const Field& field : fields) {
            ASSERT_NO_FATAL_FAILURE(ExpectLimitsWhole(field, limits));
        }
    }

    // What differs by language: the keyboard's limit fields, More's key of the language (active),
    // and the Parameters list's numeric rows as the language sorts them (its first row is the
    // batch's name, its tank level row is locked).
    struct Language {
        LimitFields limits;
        Point moreMark;
        std::vector<Field> parameterRows;
    };

    // Every numeric keyboard of the demo, screen by screen, from Overview back to Overview.
    void ExpectEveryKeyboardsLimitsWhole(const Language& language)
    {
        const LimitFields& limits = language.limits;
        ASSERT_TRUE(ClickUntil(MoreButton, language.moreMark, ActiveKey));
        ASSERT_TRUE(ClickUntil(ParametersButton, ParametersMark, ActiveKey));
        ASSERT_NO_FATAL_FAILURE(ExpectEachLimitsWhole(language.parameterRows, limits));
        ASSERT_TRUE(ClickUntil(BackButton, language.moreMark, ActiveKey));
        ASSERT_TRUE(ClickUntil(BackButton, OverviewMark, ActiveKey));

        ASSERT_TRUE(ClickUntil(TanksButton, TanksMark, TankColour));
        ASSERT_NO_FATAL_FAILURE(ExpectLimitsWhole({"Tanks: level setpoint", TanksSetpointField}, limits));
        ASSERT_TRUE(ClickUntil(OverviewButton, OverviewMark, ActiveKey));

        ASSERT_TRUE(ClickUntil(TrendsButton, TemperatureFrame, TemperatureShown));
        ASSERT_NO_FATAL_FAILURE(ExpectEachLimitsWhole({{"Trends: motor interval", {205, 347}},
                                                       {"Trends: level axis minimum", {140, 453}},
                                                       {"Trends: level axis maximum", {215, 453}}},
                                                      limits));
        ASSERT_TRUE(ClickUntil(ArraysButton, ArrayGround, ArrayGroundColour));
        ASSERT_NO_FATAL_FAILURE(ExpectEachLimitsWhole({{"Arrays: value 1", {714, 128}},
                                                       {"Arrays: value 2", {714, 188}},
                                                       {"Arrays: value 3", {714, 248}},
                                                       {"Arrays: value 4", {714, 308}}},
                                                      limits));
        ASSERT_TRUE(ClickUntil(ArraysBack, TemperatureFrame, TemperatureShown));
        ASSERT_TRUE(ClickUntil(TrendsBack, OverviewMark, ActiveKey));

        ASSERT_TRUE(ClickUntil(LogButton, PlcMark, ActiveKey));
        ASSERT_NO_FATAL_FAILURE(ExpectLimitsWhole({"Log: level setpoint", {615, 107}}, limits));
        ASSERT_TRUE(ClickUntil(BackButton, OverviewMark, ActiveKey));

        ASSERT_TRUE(ClickUntil(RecipesButton, RecipesMark, KeyFace));
        ASSERT_NO_FATAL_FAILURE(ExpectEachLimitsWhole(
            {{"Recipes: conveyor speed", {360, 187}}, {"Recipes: level setpoint", {360, 237}}}, limits));
        ASSERT_TRUE(ClickUntil(BackButton, OverviewMark, ActiveKey));

        ASSERT_TRUE(ClickUntil(SettingsButton, SettingsMark, ActiveKey));
        ASSERT_NO_FATAL_FAILURE(ExpectEachLimitsWhole(
            {{"Settings: conveyor speed", {540, 187}}, {"Settings: piece counter", {540, 247}}}, limits));
        ASSERT_TRUE(ClickUntil(SettingsPageButton, SecondPageMark, SecondPage));
        ASSERT_NO_FATAL_FAILURE(ExpectLimitsWhole({"Settings: temperature", {540, 187}}, limits));
    }
};

TEST_F(DemoLimitsTest, EveryKeyboardShowsItsLimitsWholeInEnglishWithDegreesCelsius)
{
    ExpectEveryKeyboardsLimitsWhole({English,
                                     MoreMark,
                                     {{"Conveyor speed", {200, 125}, true},
                                      {"Level setpoint", {200, 161}, true},
                                      {"Oven temperature", {200, 197}, true},
                                      {"Piece counter", {200, 233}, true},
                                      {"Pressure setpoint", {200, 269}, true},
                                      {"Seconds running", {200, 305}, true}}});
    StopRuntime();
}

TEST_F(DemoLimitsTest, EveryKeyboardShowsItsLimitsWholeInGermanWithDegreesFahrenheit)
{
    ASSERT_TRUE(ClickUntil(MoreButton, MoreMark, ActiveKey));
    ASSERT_TRUE(SwitchTemperatureUnit());
    ASSERT_TRUE(ClickUntil(GermanButton, GermanButton, ActiveKey));
    ASSERT_TRUE(ClickUntil(BackButton, OverviewMark, ActiveKey));
    ExpectEveryKeyboardsLimitsWhole({German,
                                     GermanButton,
                                     {{"Drucksollwert", {200, 125}, true},
                                      {"F\xC3\xB6rderband", {200, 161}, true},
                                      {"F\xC3\xBCll-Sollwert", {200, 197}, true},
                                      {"Laufzeit", {200, 269}, true},
                                      {"Ofentemperatur", {200, 305}, true},
                                      {"St\xC3\xBC" "ckz\xC3\xA4hler", {200, 341}, true}}});
    StopRuntime();
}

// The plot of the tank trend, and the recording key with a pixel that shows it on.
constexpr Point RecordingKey{125, 90}, RecordingPixel{20, 100};
constexpr Rgb RecordingOn{40, 150, 70};
constexpr Box Plot{305, 80, 740, 335};

// The highest and lowest rows of the plot where the temperature's curve is drawn (none: -1).
struct Rows {
    int first = -1, last = -1;
};
Rows CurveRows(const ScreenShot& shot)
{
    Rows rows;
    for (int y = Plot.top; y < Plot.bottom; ++y) {
        for (int x = Plot.left; x < Plot.right; ++x) {
            if (shot.At(x, y) == TemperatureShown) {
                rows.first = rows.first < 0 ? y : rows.first;
                rows.last = y;
                break;
            }
        }
    }
    return rows;
}

TEST_F(DemoLimitsTest, TheTemperaturesCurveOnThePercentAxisMovesWithANewSetpoint)
{
    ASSERT_TRUE(ClickUntil(TrendsButton, TemperatureFrame, TemperatureShown));
    ASSERT_TRUE(ClickUntil(RecordingKey, RecordingPixel, RecordingOn));
    ASSERT_TRUE(TestSupport::WaitFor([&] { return CurveRows(display.Shoot()).first >= 0; }))
        << "the curve at 0 degrees is drawn";
    ASSERT_TRUE(ClickUntil(TrendsBack, OverviewMark, ActiveKey));
    ASSERT_TRUE(OpenParameters());
    ASSERT_TRUE(OpenRow({200, 197}));
    Type({Key2, Key0, Key0, KeyEnter});
    ASSERT_TRUE(WaitForKeyboardClosed());
    EXPECT_EQ(ExportedLine("140"), "140;Oven temperature;200.0");
    ASSERT_TRUE(ClickUntil(BackButton, MoreMark, ActiveKey));
    ASSERT_TRUE(ClickUntil(BackButton, OverviewMark, ActiveKey));
    ASSERT_TRUE(ClickUntil(TrendsButton, TemperatureFrame, TemperatureShown));
    // From a sixth of the oven's range to five sixths: the curve climbs by far more than its
    // width. At 50 % for any value it stayed one flat line.
    Rows rows;
    EXPECT_TRUE(TestSupport::WaitFor([&] {
        rows = CurveRows(display.Shoot());
        return rows.first >= 0 && rows.last - rows.first > 40;
    })) << "the curve spans the rows " << rows.first << " to " << rows.last;
    StopRuntime();
}

} // namespace DemoLimitsProcess
