// Values entered on the demo's keyboards, through the running runtime on a virtual X display: a
// decimal entry reaches its tag as typed ("12" is 12.0) and is shown, exported and logged with the
// tag's format (a point an integer cannot take is refused with a message), the export holding each
// value's display text without the unit the list shows beside it, the limit fields show the
// value's limits, and an entry the switched-off PLC did not take is neither the tag's value nor a
// logged change. A sign typed first, a typed point and a value on a row the
// level warning hides reach the tag as typed; an entry beyond a limit, a character the value
// cannot take or a digit its type cannot hold is reported, never changed unseen, and after a
// refused key Enter writes nothing until the entry was changed. The message band over an open
// keyboard leaves its keys to the operator. The level warning locks a row of the parameter list
// and moves none.

#include "tests/app/DemoParameterEntry.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using TestSupport::Rgb;
using TestSupport::ScreenShot;
using TestSupport::WaitForPixel;

// A named namespace: the suite's files are compiled together.
namespace DemoValueEntryProcess {

using TestSupport::Point;

constexpr Rgb KeyOff{220, 225, 235};
// Buttons and fields beyond those the entry tests share.
constexpr Point LogButton{640, 320};
constexpr Point SetpointRow{200, 161};
constexpr Point PlcButton{140, 325}, PlcMark{60, 325};
constexpr Point SetpointField{615, 107};
// The measured values' fields, at a point beside their text: Tanks' level, and Settings' pressure
// on its second page (whose background marks it) beside the temperature's entry field.
constexpr Point TankLevelField{310, 187};
constexpr Point SettingsButton{460, 445}, PageButton{640, 405}, SecondPageMark{200, 330};
constexpr Rgb SecondPage{255, 250, 240};
constexpr Point PressureField{430, 257}, TemperatureField{540, 187};
constexpr Rgb EntryField{255, 255, 255};
// The keyboard's Min and Max fields (inside their frames).
struct Box {
    int left, top, right, bottom;
};
constexpr Box MinimumBox{282, 141, 394, 163}, MaximumBox{444, 141, 552, 163};
// The ID cell of the Parameters list's eighth row (the tank level's), left of the keyboard.
constexpr Box EighthRowId{26, 326, 76, 354};
// The row of "Ofentemperatur" in the German list.
constexpr int GermanOvenRowY = 305;

int CountDark(const ScreenShot& shot, const Box& box)
{
    int count = 0;
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            const Rgb p = shot.At(x, y);
            count += p.r < 120 && p.g < 120 && p.b < 120 ? 1 : 0;
        }
    }
    return count;
}

// Text of either row style (the locked one is grey) on its background.
int CountInk(const ScreenShot& shot, const Box& box)
{
    int count = 0;
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            count += shot.At(x, y).r < 180 ? 1 : 0;
        }
    }
    return count;
}

class DemoValueEntryTest : public TestSupport::DemoParameterEntry {
protected:
    void SetUp() override
    {
        DemoInWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(StartRuntime());
    }
    void Stop() { StopRuntime(); }

    static bool HasLineWith(const std::vector<std::string>& lines, const std::string& part)
    {
        return CountLinesWith(lines, part) > 0;
    }
    bool WaitForKeyboardClosed()
    {
        return TestSupport::WaitFor([&] {
            shot = display.Shoot();
            return !shot.Empty() && !(shot.At(KeyboardMark.x, KeyboardMark.y) == EnterKey);
        });
    }
    // Touches the pressure setpoint's row twice while the level warning locks it; whether that
    // opened a keyboard, nothing when the warning never held through the touches. The warning
    // comes and goes with the simulated level, however long a step takes: the touches count when
    // the first drew the row selected and locked, and a touch on the oven's row after the second
    // (which an open keyboard would have taken) was handled with the row still locked; otherwise
    // the next warning is waited for.
    std::optional<bool> LockedPressureRowOpensKeyboard()
    {
        const Point ovenSpace{RowSpaceX, OvenRow.y};
        const auto shows = [&](Point at, Rgb colour) {
            shot = display.Shoot();
            return !shot.Empty() && shot.At(at.x, at.y) == colour;
        };
        for (int attempt = 0; attempt < 5; ++attempt) {
            // The oven's row selected first, so that the pressure row's selection shows the touch.
            if (!shows(ovenSpace, OpenRowSelected)) {
                display.Click(OvenRow.x, OvenRow.y);
                if (!TestSupport::WaitFor([&] { return shows(ovenSpace, OpenRowSelected); })) {
                    return std::nullopt;
                }
            }
            if (!WaitForPressureRow(true)) {
                return std::nullopt;
            }
            display.Click(PressureRow.x, PressureRow.y);
            Rgb row{};
            TestSupport::WaitFor([&] {
                shot = display.Shoot();
                row = shot.Empty() ? Rgb{} : shot.At(PressureRowSpace.x, PressureRowSpace.y);
                return row == LockedRowSelected || row == OpenRowFace || row == OpenRowSelected;
            });
            if (!(row == LockedRowSelected)) {
                continue; // the warning went before the touch was handled
            }
            display.Click(PressureRow.x, PressureRow.y);
            display.Click(OvenRow.x, OvenRow.y);
            bool keyboard = false;
            if (!TestSupport::WaitFor([&] {
                    shot = display.Shoot();
                    keyboard = !shot.Empty() && shot.At(KeyboardMark.x, KeyboardMark.y) == EnterKey;
                    return keyboard || (!shot.Empty() && shot.At(ovenSpace.x, ovenSpace.y) == OpenRowSelected);
                })) {
                return std::nullopt;
            }
            if (PressureRowLockedIn(shot)) {
                return keyboard;
            }
            if (keyboard) { // opened once the warning had gone
                display.Click(KeyCancel.x, KeyCancel.y);
                WaitForKeyboardClosed();
            }
        }
        return std::nullopt;
    }
    void TypeOnHardwareKeyboard(const std::string& text) const
    {
        TestSupport::RunAndRead({"env", "DISPLAY=" + display.Name(), "xdotool", "type", "--delay", "150", text});
    }
};

TEST_F(DemoValueEntryTest, ADecimalEntryIsTakenAsTypedAndShownExportedAndLoggedWithItsFormat)
{
    ASSERT_TRUE(OpenParameters());
    ASSERT_TRUE(OpenRow(OvenRow));
    EXPECT_TRUE(TestSupport::WaitFor([&] {
        shot = display.Shoot();
        return !shot.Empty() && CountDark(shot, MinimumBox) > 0 && CountDark(shot, MaximumBox) > 0;
    })) << "the Min and Max fields show the oven's limits";
    Type({Key1, Key2, KeyPoint, Key5});
    ASSERT_TRUE(ClickUntil(KeyEnter, ParametersMark, ActiveKey));
    EXPECT_EQ(ExportedLine("140"), "140;Oven temperature;12.5");

    // An integer has no place for the point: it is refused with a message, not dropped.
    ASSERT_TRUE(OpenRow(SetpointRow));
    Type({Key1, Key2, KeyPoint});
    EXPECT_TRUE(WaitForPixel(display, BandMark.x, BandMark.y, ErrorBand, shot)) << "the refused point is reported";
    Type({KeyClear, Key1, Key2});
    ASSERT_TRUE(ClickUntil(KeyEnter, ParametersMark, ActiveKey));
    EXPECT_EQ(ExportedLine("120"), "120;Level setpoint;12");

    // In degrees Fahrenheit the entry is taken in the shown unit and logged converted.
    ASSERT_TRUE(ClickUntil(BackButton, MoreMark, ActiveKey));
    ASSERT_TRUE(SwitchTemperatureUnit());
    ASSERT_TRUE(ClickUntil(ParametersButton, ParametersMark, ActiveKey));
    ASSERT_TRUE(OpenRow(OvenRow));
    Type({Key1, Key2, KeyPoint, Key5});
    ASSERT_TRUE(ClickUntil(KeyEnter, ParametersMark, ActiveKey));
    EXPECT_EQ(ExportedLine("140"), "140;Oven temperature;12.5");

    Stop();
    const std::vector<std::string> lines = LogLines();
    EXPECT_TRUE(HasLineWith(lines, "<Tag Change>\tTemperature\t0.0\t12.5\t\xC2\xB0" "C"));
    EXPECT_TRUE(HasLineWith(lines, "<Tag Change>\tTemperature\t54.5\t12.5\t\xC2\xB0" "F"));
    EXPECT_TRUE(HasLineWith(lines, "<Tag Change>\tLevel setpoint\t0\t12\t"));
}

TEST_F(DemoValueEntryTest, AnEntryTheSwitchedOffPlcDidNotTakeIsNeitherTheTagsValueNorALoggedChange)
{
    ASSERT_TRUE(ClickUntil(LogButton, PlcMark, ActiveKey));
    ASSERT_TRUE(ClickUntil(PlcButton, PlcMark, KeyOff)) << "the PLC is switched off";
    ASSERT_TRUE(ClickUntil(SetpointField, KeyboardMark, EnterKey));
    Type({Key4, Key4});
    display.Click(KeyEnter.x, KeyEnter.y);
    ASSERT_TRUE(WaitForPixel(display, BandMark.x, BandMark.y, ErrorBand, shot)) << "the failed write is reported";
    display.Click(KeyCancel.x, KeyCancel.y);

    ASSERT_TRUE(ClickUntil(BackButton, OverviewMark, ActiveKey));
    ASSERT_TRUE(OpenParameters());
    EXPECT_EQ(ExportedLine("120"), "120;Level setpoint;0") << "the tag keeps the value its PLC has";

    Stop();
    const std::vector<std::string> lines = LogLines();
    EXPECT_TRUE(HasLineWith(lines, "could not be written to the PLC"));
    EXPECT_FALSE(HasLineWith(lines, "<Tag Change>\tLevel setpoint")) << "no change is logged";
}

TEST_F(DemoValueEntryTest, AWholeNumberTypedOnADecimalFieldIsThatNumber)
{
    ASSERT_TRUE(OpenParameters());
    ASSERT_TRUE(OpenRow(OvenRow));
    Type({Key1, Key2});
    display.Click(KeyEnter.x, KeyEnter.y);
    ASSERT_TRUE(WaitForKeyboardClosed());
    ASSERT_TRUE(OpenRow(OvenRow));
    Type({KeySign, Key5, Key0});
    display.Click(KeyEnter.x, KeyEnter.y);
    ASSERT_TRUE(WaitForKeyboardClosed());
    EXPECT_EQ(ExportedLine("140"), "140;Oven temperature;-50.0");

    Stop();
    const std::vector<std::string> lines = LogLines();
    EXPECT_TRUE(HasLineWith(lines, "<Tag Change>\tTemperature\t0.0\t12.0\t")) << "not 1.2";
    EXPECT_TRUE(HasLineWith(lines, "<Tag Change>\tTemperature\t12.0\t-50.0\t")) << "not -5.0";
}

TEST_F(DemoValueEntryTest, ASignTypedFirstAndATypedPointReachTheTagAsTypedAndARefusedKeyKeepsEnterFromWriting)
{
    ASSERT_TRUE(OpenParameters());
    // Clear, the sign, then the digits: the sign typed on the zero entry stays.
    ASSERT_TRUE(OpenRow(OvenRow));
    Type({KeyClear, KeySign, Key1, Key2, KeyPoint, Key5});
    display.Click(KeyEnter.x, KeyEnter.y);
    ASSERT_TRUE(WaitForKeyboardClosed());
    // The list shows the value with its unit; the file holds its display text, a plain number.
    EXPECT_EQ(ExportedLine("140"), "140;Oven temperature;-12.5");

    ASSERT_TRUE(OpenRow(OvenRow));
    Type({Key1, Key2, KeyPoint, Key5});
    display.Click(KeyEnter.x, KeyEnter.y);
    ASSERT_TRUE(WaitForKeyboardClosed());
    EXPECT_EQ(ExportedLine("140"), "140;Oven temperature;12.5");

    // A second decimal has no place in the value: refused with a message, and Enter then writes
    // nothing, not the 7.2 that is left, until Clear changed the entry.
    ASSERT_TRUE(OpenRow(OvenRow));
    Type({Key7, KeyPoint, Key2, Key5});
    EXPECT_TRUE(WaitForPixel(display, BandMark.x, BandMark.y, ErrorBand, shot)) << "the refused 5 is reported";
    Type({KeyEnter});
    shot = display.Shoot();
    EXPECT_EQ(shot.At(KeyboardMark.x, KeyboardMark.y), EnterKey) << "the keyboard stays open on the refused entry";
    Type({KeyClear, Key7, KeyPoint, Key2});
    display.Click(KeyEnter.x, KeyEnter.y);
    ASSERT_TRUE(WaitForKeyboardClosed());
    EXPECT_EQ(ExportedLine("140"), "140;Oven temperature;7.2") << "what the keyboard showed, not 72.5";

    // A letter typed on the hardware keyboard is refused and said so, not dropped; the 30 after
    // it is not written as 130.
    ASSERT_TRUE(OpenRow(OvenRow));
    TypeOnHardwareKeyboard("1e30");
    Type({KeyEnter});
    display.Click(KeyCancel.x, KeyCancel.y);
    ASSERT_TRUE(WaitForKeyboardClosed());

    Stop();
    const std::vector<std::string> lines = LogLines();
    EXPECT_TRUE(HasLineWith(lines, "<Tag Change>\tTemperature\t0.0\t-12.5\t"));
    EXPECT_TRUE(HasLineWith(lines, "<Tag Change>\tTemperature\t-12.5\t12.5\t"));
    EXPECT_TRUE(HasLineWith(lines, "<Tag Change>\tTemperature\t12.5\t7.2\t"));
    EXPECT_EQ(CountLinesWith(lines, "<Tag Change>\tTemperature"), 3u) << "neither 7.2 before Clear nor 130";
    EXPECT_EQ(CountLinesWith(lines, "The value entered was not accepted"), 4u) << "the 5, the e, and each Enter";
}

TEST_F(DemoValueEntryTest, AFloatRefusesADigitItCannotHoldAndAWholeNumberBeyondItsTypeGetsTheLimitMessage)
{
    const std::vector<Point> elevenNines(11, Key9);
    ASSERT_TRUE(OpenParameters());
    // A 32-bit float holds about 7 digits: 99999999999 would be stored as 99999997952.
    ASSERT_TRUE(OpenRow(OvenRow));
    Type(elevenNines);
    Type({KeyEnter});
    display.Click(KeyCancel.x, KeyCancel.y);
    ASSERT_TRUE(WaitForKeyboardClosed());
    // A value within the oven's limits, to its decimal.
    ASSERT_TRUE(OpenRow(OvenRow));
    Type({Key2, Key4, Key9, KeyPoint, Key5});
    display.Click(KeyEnter.x, KeyEnter.y);
    ASSERT_TRUE(WaitForKeyboardClosed());
    // The 16-bit setpoint takes them all: Enter shows its limit with the limit message.
    ASSERT_TRUE(OpenRow(SetpointRow));
    Type(elevenNines);
    Type({KeyEnter});
    display.Click(KeyCancel.x, KeyCancel.y);
    ASSERT_TRUE(WaitForKeyboardClosed());

    Stop();
    const std::vector<std::string> lines = LogLines();
    EXPECT_EQ(CountLinesWith(lines, "<Tag Change>\tTemperature"), 1u) << "only the value within its limits";
    EXPECT_TRUE(HasLineWith(lines, "<Tag Change>\tTemperature\t0.0\t249.5\t"));
    EXPECT_FALSE(HasLineWith(lines, "<Tag Change>\tLevel setpoint"));
    EXPECT_EQ(CountLinesWith(lines, "The value entered was not accepted"), 4u + 1u)
        << "each digit the float cannot hold refused and its Enter";
    EXPECT_EQ(CountLinesWith(lines, "The value entered is outside its limits"), 1u) << "the setpoint's Enter";
}

// The band stands for a minute: the keys are touched while it is up however slowly the steps
// go, and the start's "Communication OK" is touched away first, so that it does not stand in
// front of the band.
class DemoValueEntryBandTest : public DemoValueEntryTest {
protected:
    void SetUp() override
    {
        DemoInWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        SetMessageBandSeconds(60);
        ASSERT_TRUE(StartRuntime());
        ASSERT_TRUE(TouchAwayCommunicationOk());
    }
};

// The band of a refused key lies beside the open keyboard: the keys of its second row (4 5 6
// Clear), where the band used to lie, take the operator's touches while it is up.
TEST_F(DemoValueEntryBandTest, ABandOverTheOpenKeyboardLeavesItsKeysToTheOperator)
{
    ASSERT_TRUE(ClickUntil(TanksButton, TanksMark, TankColour));
    ASSERT_TRUE(ClickUntil(TanksSetpointField, KeyboardMark, EnterKey));
    Type({Key1, Key2, KeyPoint});
    ASSERT_TRUE(WaitForPixel(display, BandMark.x, BandMark.y, ErrorBand, shot)) << "the refused point is reported";
    Type({KeyClear, Key4, Key5});
    shot = display.Shoot();
    EXPECT_EQ(shot.At(BandMark.x, BandMark.y), ErrorBand) << "the band was up while the keys were pressed";
    EXPECT_NE(shot.At(Key5.x, Key5.y), ErrorBand) << "the band covers the second row";
    display.Click(KeyEnter.x, KeyEnter.y);
    ASSERT_TRUE(WaitForKeyboardClosed());

    Stop();
    const std::vector<std::string> lines = LogLines();
    EXPECT_TRUE(HasLineWith(lines, "<Tag Change>\tLevel setpoint\t0\t45\t")) << "not 12, 120 or 100";
}

TEST_F(DemoValueEntryTest, AnEntryAboveTheLimitIsShownAsTheLimitWithAMessageAndNotWritten)
{
    ASSERT_TRUE(ClickUntil(TanksButton, TanksMark, TankColour));
    ASSERT_TRUE(ClickUntil(TanksSetpointField, KeyboardMark, EnterKey));
    Type({Key1, Key6, Key0});
    display.Click(KeyEnter.x, KeyEnter.y);
    EXPECT_TRUE(WaitForPixel(display, BandMark.x, BandMark.y, ErrorBand, shot)) << "160 -> 100 is reported";
    EXPECT_EQ(shot.At(KeyboardMark.x, KeyboardMark.y), EnterKey) << "the keyboard stays open on the limit";
    display.Click(KeyCancel.x, KeyCancel.y);
    ASSERT_TRUE(WaitForKeyboardClosed());

    Stop();
    const std::vector<std::string> lines = LogLines();
    EXPECT_TRUE(HasLineWith(lines, "The value entered is outside its limits: the nearest limit is shown"));
    EXPECT_FALSE(HasLineWith(lines, "<Tag Change>\tLevel setpoint")) << "nothing written";
}

// A language switch builds the list's rows anew, sorted by the other language's descriptions: the
// selection stays on its parameter ("Oven temperature", fourth in English, seventh in German as
// "Ofentemperatur"), not on its row position.
TEST_F(DemoValueEntryTest, TheSelectedParameterStaysSelectedAcrossALanguageSwitch)
{
    ASSERT_TRUE(OpenParameters());
    ASSERT_TRUE(ClickUntil(OvenRow, {RowSpaceX, OvenRow.y}, OpenRowSelected));
    ASSERT_TRUE(ClickUntil(BackButton, MoreMark, ActiveKey));
    ASSERT_TRUE(ClickUntil(GermanButton, GermanButton, ActiveKey));
    ASSERT_TRUE(ClickUntil(ParametersButton, ParametersMark, ActiveKey));
    EXPECT_TRUE(WaitForPixel(display, RowSpaceX, GermanOvenRowY, OpenRowSelected, shot)) << "Ofentemperatur";
    EXPECT_NE(shot.At(RowSpaceX, OvenRow.y), OpenRowSelected) << "the fourth row is another parameter now";
    Stop();
}

// Measured values are shown, never typed over: Tanks' level and Settings' pressure are fields
// that are not white and open no keyboard, while the temperature beside the pressure still does.
TEST_F(DemoValueEntryTest, MeasuredValuesAreShownInFieldsThatTakeNoEntry)
{
    const auto opensNoKeyboard = [&](Point field) {
        display.Click(field.x, field.y);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        shot = display.Shoot();
        return shot.At(KeyboardMark.x, KeyboardMark.y) != EnterKey && shot.At(field.x, field.y) != EntryField;
    };
    ASSERT_TRUE(ClickUntil(TanksButton, TanksMark, TankColour));
    EXPECT_TRUE(opensNoKeyboard(TankLevelField)) << "the tank level";
    ASSERT_TRUE(ClickUntil(SettingsButton, SettingsButton, ActiveKey));
    ASSERT_TRUE(ClickUntil(PageButton, SecondPageMark, SecondPage));
    EXPECT_TRUE(opensNoKeyboard(PressureField)) << "the pressure";
    ASSERT_TRUE(ClickUntil(TemperatureField, KeyboardMark, EnterKey)) << "the temperature is a setpoint";
    display.Click(KeyCancel.x, KeyCancel.y);
    EXPECT_TRUE(WaitForKeyboardClosed());
    Stop();
}

// The level warning locks the pressure setpoint's row and hides none: the rows below it stay
// where they are and two touches on it open nothing. Once the warning went, its keyboard writes
// the setpoint (a tag of its own, which the simulation leaves as written and the log records);
// the list exports each value's display text without its unit, the temperature in the unit
// switched to.
TEST_F(DemoValueEntryTest, TheLevelWarningLocksThePressureSetpointsRowAndItsEntryIsExportedAndLogged)
{
    ASSERT_TRUE(ClickUntil(MoreButton, MoreMark, ActiveKey));
    ASSERT_TRUE(SwitchTemperatureUnit());
    ASSERT_TRUE(ClickUntil(ParametersButton, ParametersMark, ActiveKey));
    ASSERT_TRUE(WaitForPressureRow(true)) << "the level warning never locked the pressure setpoint";
    EXPECT_GT(CountInk(shot, EighthRowId), 0) << "the tank level's row stays in its place";
    const std::optional<bool> opened = LockedPressureRowOpensKeyboard();
    ASSERT_TRUE(opened.has_value()) << "the level warning never held through two touches";
    EXPECT_FALSE(*opened) << "a locked row opens no keyboard";

    ASSERT_TRUE(WaitForPressureRow(false)) << "the level warning never went";
    ASSERT_TRUE(EnterOnPressureRow({Key3, KeyPoint, Key5})) << "3.5 bar lies inside 0 to 10 bar";
    EXPECT_EQ(ExportedLine("150"), "150;Pressure setpoint (locked on level warning);3.5");
    EXPECT_EQ(ExportedLine("140"), "140;Oven temperature;32.0") << "in the unit switched to";
    Stop();
    EXPECT_TRUE(HasLineWith(LogLines(), "<Tag Change>\tPressure setpoint\t")) << "the setpoint's change is logged";
}

} // namespace DemoValueEntryProcess
