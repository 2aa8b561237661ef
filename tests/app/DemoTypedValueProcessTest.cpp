// What the operator types on the demo's keyboards is what the PLC gets, through the running
// runtime on a virtual X display: the pressure setpoint's limits are checked on the value typed,
// from inside and from outside them; the sign key turns the sign shown and a "-" typed first on
// the hardware keyboard makes the value negative, on the parameter list and on an array element;
// a row that locks while its keyboard is open takes no Enter and says so; and what the keyboard
// says is its own text in every language. Each case reads what the PLC holds (the parameter
// list's export) and the exact log lines.

#include "tests/app/DemoParameterEntry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using TestSupport::Rgb;
using TestSupport::WaitForPixel;

// A named namespace: the suite's files are compiled together.
namespace DemoTypedValueProcess {

using TestSupport::Point;

// The pressure setpoint's ID cell, left of the open keyboard.
constexpr Point PressureRowId{30, 262};
// Overview to Trends, Trends to Arrays, and the field of the recipe's second value there.
constexpr Point TrendsButton{640, 260}, TemperatureFrame{88, 203};
constexpr Rgb TemperatureShown{208, 64, 32};
constexpr Point ArraysButton{695, 445}, ArrayGround{25, 405};
constexpr Rgb ArrayGroundColour{232, 232, 232};
constexpr Point SecondValueField{714, 188};

const std::string Bar = "bar";
const std::string Celsius = "\xC2\xB0" "C";

class DemoTypedValueTest : public TestSupport::DemoParameterEntry {
protected:
    // Types the text and Return; a leading "-" as its key (xdotool would read it as an option).
    void TypeOnHardwareKeyboard(const std::string& text) const
    {
        const std::vector<std::string> xdotool{"env", "DISPLAY=" + display.Name(), "xdotool"};
        const auto run = [&xdotool](const std::vector<std::string>& arguments) {
            std::vector<std::string> command = xdotool;
            command.insert(command.end(), arguments.begin(), arguments.end());
            TestSupport::RunAndRead(command);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        };
        std::string rest = text;
        if (rest.rfind('-', 0) == 0) {
            run({"key", "minus"});
            rest.erase(0, 1);
        }
        run({"type", "--delay", "150", rest});
        run({"key", "Return"});
    }
    bool KeyboardOpen()
    {
        shot = display.Shoot();
        return !shot.Empty() && shot.At(KeyboardMark.x, KeyboardMark.y) == EnterKey;
    }
    bool WaitForKeyboardClosed()
    {
        return TestSupport::WaitFor([&] { return !KeyboardOpen(); });
    }
    bool WaitForErrorBand() { return WaitForPixel(display, BandMark.x, BandMark.y, ErrorBand, shot); }
    // Adds "data" entries to the key-text file of the copy's German keyboards.
    void AddGermanKeyTexts(const std::vector<std::pair<int, std::string>>& entries) const
    {
        for (const auto& file : std::filesystem::recursive_directory_iterator(project)) {
            if (file.path().filename() != "syskeytext.xml" || file.path().parent_path().filename() != "de_DE") {
                continue;
            }
            std::string text = TestSupport::ReadFile(file.path());
            std::string added;
            for (const auto& [id, entry] : entries) {
                added += "  <data id=\"" + std::to_string(id) + "\" text=\"" + entry + "\"/>\n";
            }
            const std::size_t end = text.rfind("</syskeytext>");
            ASSERT_NE(end, std::string::npos);
            text.insert(end, added);
            std::ofstream(file.path(), std::ios::binary | std::ios::trunc) << text;
            return;
        }
        FAIL() << "no German key-text file in " << project;
    }
    // The export's line once it holds the value: the PLC's value reaches the list a read after the
    // row is drawn, so the list is saved until its line shows it (the taps on either end of Save,
    // never two of a double tap).
    bool WaitForExportedLine(const std::string& id, const std::string& line)
    {
        const std::filesystem::path csv = project / "data" / "params.csv";
        int taps = 0;
        std::string exported;
        const bool held = TestSupport::WaitFor(
            [&] {
                std::filesystem::remove(csv);
                display.Click(++taps % 2 == 0 ? SaveCsvButton.x - 60 : SaveCsvButton.x + 60, SaveCsvButton.y);
                TestSupport::WaitFor(
                    [&] {
                        const std::string text = TestSupport::ReadFile(csv);
                        const std::size_t at = text.find("\n" + id + ";");
                        exported = at == std::string::npos ? std::string()
                                                           : text.substr(at + 1, text.find('\n', at + 1) - at - 1);
                        return !exported.empty();
                    },
                    std::chrono::seconds(10));
                return exported == line;
            },
            std::chrono::seconds(60));
        EXPECT_EQ(exported, line);
        return held;
    }
    // The pressure setpoint's row has just come open again: the level warning stays away for
    // more than half a minute.
    bool WaitForPressureRowJustOpen() { return WaitForPressureRow(true) && WaitForPressureRow(false); }
    // Every "<Tag Change>" line of the tag, from its category on (the time and the user left out).
    std::vector<std::string> ChangesOf(const std::string& tag) const
    {
        std::vector<std::string> changes;
        const std::string marker = "\t<Tag Change>\t" + tag + "\t";
        for (const std::string& line : LogLines()) {
            if (const std::size_t at = line.find(marker); at != std::string::npos) {
                changes.push_back(line.substr(at + 1));
            }
        }
        return changes;
    }
    static std::string Change(const std::string& tag, const std::string& from, const std::string& to,
                              const std::string& unit)
    {
        return "<Tag Change>\t" + tag + "\t" + from + "\t" + to + "\t" + unit;
    }
};

TEST_F(DemoTypedValueTest, ThePressureSetpointsLimitsAreCheckedOnTheValueTyped)
{
    ASSERT_NO_FATAL_FAILURE(HoldTankLevel(50));
    ASSERT_TRUE(StartRuntime());
    ASSERT_TRUE(OpenParameters());
    ASSERT_TRUE(WaitForPressureRow(false));
    // 15 bar lies above the 10 bar maximum: the limit is shown with the message, and only the
    // second Enter writes it.
    ASSERT_TRUE(OpenRow(PressureRow));
    Type({Key1, Key5});
    display.Click(KeyEnter.x, KeyEnter.y);
    EXPECT_TRUE(WaitForErrorBand()) << "15 -> 10 is reported";
    EXPECT_TRUE(KeyboardOpen()) << "the keyboard stays open on the limit";
    display.Click(KeyEnter.x, KeyEnter.y);
    ASSERT_TRUE(WaitForKeyboardClosed());
    EXPECT_EQ(ExportedLine("150"), "150;Pressure setpoint (locked on level warning);10.0");
    // 3.5 bar lies inside: written at once, and logged with its decimal and unit.
    ASSERT_TRUE(OpenRow(PressureRow));
    Type({Key3, KeyPoint, Key5});
    display.Click(KeyEnter.x, KeyEnter.y);
    ASSERT_TRUE(WaitForKeyboardClosed()) << "3.5 bar lies inside 0 to 10 bar";
    EXPECT_EQ(ExportedLine("150"), "150;Pressure setpoint (locked on level warning);3.5");
    StopRuntime();

    EXPECT_EQ(ChangesOf("Pressure setpoint"),
              (std::vector<std::string>{Change("Pressure setpoint", "0.0", "10.0", Bar),
                                        Change("Pressure setpoint", "10.0", "3.5", Bar)}));
    EXPECT_EQ(CountLinesWith(LogLines(), "The value entered is outside its limits: the nearest limit is shown"), 1u);
}

TEST_F(DemoTypedValueTest, FromOutsideItsLimitsAValueTypedInsideThemIsWrittenAsTyped)
{
    // The PLC holds 15.0 bar, above the setpoint's maximum (the simulation keeps it there).
    const std::filesystem::path commIni = project / "appl" / "comm.ini";
    std::string ini = TestSupport::ReadFile(commIni);
    const std::string triangles = "M:16:double:0:10:24000";
    const std::size_t at = ini.find(triangles);
    ASSERT_NE(at, std::string::npos) << ini;
    ini.insert(at + triangles.size(), ";M:1160:double:15:15:3600000");
    std::ofstream(commIni, std::ios::binary | std::ios::trunc) << ini;
    ASSERT_NO_FATAL_FAILURE(HoldTankLevel(50));
    ASSERT_TRUE(StartRuntime());
    ASSERT_TRUE(OpenParameters());
    ASSERT_TRUE(WaitForPressureRow(false));
    ASSERT_TRUE(WaitForExportedLine("150", "150;Pressure setpoint (locked on level warning);15.0"));
    ASSERT_TRUE(OpenRow(PressureRow));
    Type({Key5});
    display.Click(KeyEnter.x, KeyEnter.y);
    ASSERT_TRUE(WaitForKeyboardClosed()) << "5 bar lies inside 0 to 10 bar: written at once, not clamped";
    StopRuntime();

    EXPECT_EQ(ChangesOf("Pressure setpoint"),
              std::vector<std::string>{Change("Pressure setpoint", "15.0", "5.0", Bar)});
    EXPECT_EQ(CountLinesWith(LogLines(), "outside its limits"), 0u);
}

TEST_F(DemoTypedValueTest, TheSignKeyTurnsTheSignShownAndAMinusTypedFirstMakesTheValueNegative)
{
    ASSERT_TRUE(StartRuntime());
    ASSERT_TRUE(OpenParameters());
    ASSERT_TRUE(OpenRow(OvenRow));
    Type({KeySign, Key5, Key0, KeyEnter});
    ASSERT_TRUE(WaitForKeyboardClosed());
    // From -50.0 the sign key shows 50.0: the 12.5 typed next is positive.
    ASSERT_TRUE(OpenRow(OvenRow));
    Type({KeySign, Key1, Key2, KeyPoint, Key5, KeyEnter});
    ASSERT_TRUE(WaitForKeyboardClosed());
    EXPECT_EQ(ExportedLine("140"), "140;Oven temperature;12.5");
    // From 12.5: "-7.5" on the hardware keyboard.
    ASSERT_TRUE(OpenRow(OvenRow));
    TypeOnHardwareKeyboard("-7.5");
    ASSERT_TRUE(WaitForKeyboardClosed());
    EXPECT_EQ(ExportedLine("140"), "140;Oven temperature;-7.5");
    // From -7.5: the sign key alone, then Enter, writes 7.5.
    ASSERT_TRUE(OpenRow(OvenRow));
    Type({KeySign, KeyEnter});
    ASSERT_TRUE(WaitForKeyboardClosed());
    EXPECT_EQ(ExportedLine("140"), "140;Oven temperature;7.5");

    // An array element: -7 by the sign key, then "-9" on the hardware keyboard; 40000 lies above
    // the element's 16 bits and gets the limit message.
    ASSERT_TRUE(ClickUntil(BackButton, MoreMark, ActiveKey));
    ASSERT_TRUE(ClickUntil(BackButton, OverviewMark, ActiveKey));
    ASSERT_TRUE(ClickUntil(TrendsButton, TemperatureFrame, TemperatureShown)) << "Trends";
    ASSERT_TRUE(ClickUntil(ArraysButton, ArrayGround, ArrayGroundColour)) << "Arrays";
    ASSERT_TRUE(ClickUntil(SecondValueField, KeyboardMark, EnterKey));
    Type({KeySign, Key7, KeyEnter});
    ASSERT_TRUE(WaitForKeyboardClosed());
    ASSERT_TRUE(ClickUntil(SecondValueField, KeyboardMark, EnterKey));
    TypeOnHardwareKeyboard("-9");
    ASSERT_TRUE(WaitForKeyboardClosed());
    ASSERT_TRUE(ClickUntil(SecondValueField, KeyboardMark, EnterKey));
    Type({Key4, Key0, Key0, Key0, Key0});
    display.Click(KeyEnter.x, KeyEnter.y);
    EXPECT_TRUE(WaitForErrorBand()) << "40000 -> 32767 is reported";
    display.Click(KeyCancel.x, KeyCancel.y);
    ASSERT_TRUE(WaitForKeyboardClosed());
    StopRuntime();

    EXPECT_EQ(ChangesOf("Temperature"),
              (std::vector<std::string>{Change("Temperature", "0.0", "-50.0", Celsius),
                                        Change("Temperature", "-50.0", "12.5", Celsius),
                                        Change("Temperature", "12.5", "-7.5", Celsius),
                                        Change("Temperature", "-7.5", "7.5", Celsius)}));
    EXPECT_EQ(ChangesOf("Recipe values[1]"), (std::vector<std::string>{Change("Recipe values[1]", "0", "-7", ""),
                                                                      Change("Recipe values[1]", "-7", "-9", "")}));
    EXPECT_EQ(CountLinesWith(LogLines(), "The value entered is outside its limits: the nearest limit is shown"), 1u);
    EXPECT_EQ(CountLinesWith(LogLines(), "The value entered was not accepted"), 0u);
}

TEST_F(DemoTypedValueTest, ARowThatLocksWhileItsKeyboardIsOpenTakesNoEnterAndSaysSo)
{
    ASSERT_TRUE(StartRuntime());
    ASSERT_TRUE(OpenParameters());
    ASSERT_TRUE(WaitForPressureRowJustOpen());
    // The warning lasts a few seconds of each turn of the simulated level: an Enter handled after
    // it went wrote its value (kept here, to be logged as well), and the entry is made again, with
    // another value, on the next warning.
    const std::vector<std::pair<Point, std::string>> lastDigits{
        {Key5, "3.5"}, {Key6, "3.6"}, {Key7, "3.7"}, {Key9, "3.9"}, {Key1, "3.1"}};
    std::vector<std::string> written;
    std::string held = "0.0";
    bool refused = false;
    for (std::size_t attempt = 0; attempt < lastDigits.size() && !refused; ++attempt) {
        ASSERT_TRUE(OpenRow(PressureRow));
        Type({Key3, KeyPoint, lastDigits[attempt].first});
        ASSERT_TRUE(WaitForPressureRow(true, PressureRowId)) << "the level warning never locked the row";
        display.Click(KeyEnter.x, KeyEnter.y);
        ASSERT_TRUE(TestSupport::WaitFor([&] {
            shot = display.Shoot();
            refused = !shot.Empty() && shot.At(BandMark.x, BandMark.y) == ErrorBand;
            return refused || !KeyboardOpen();
        }));
        if (!refused) {
            written.push_back(Change("Pressure setpoint", held, lastDigits[attempt].second, Bar));
            held = lastDigits[attempt].second;
        }
    }
    ASSERT_TRUE(refused) << "the locked row is reported";
    EXPECT_TRUE(KeyboardOpen()) << "Enter did not close the keyboard";
    display.Click(KeyCancel.x, KeyCancel.y);
    ASSERT_TRUE(WaitForKeyboardClosed());
    EXPECT_EQ(ExportedLine("150"), "150;Pressure setpoint (locked on level warning);" + held) << "nothing written";
    StopRuntime();

    EXPECT_EQ(ChangesOf("Pressure setpoint"), written);
    EXPECT_EQ(CountLinesWith(LogLines(), "The value is locked now: the value entered was not written"), 1u);
}

// The keyboard's messages in German mode: a point the level setpoint has no place for, and a value
// above its limit. They are the runtime's own texts, the same in every language: "data" entries
// of the German key-text file with any ids do not replace them.
TEST_F(DemoTypedValueTest, TheKeyboardSaysWhatItRefusesInItsOwnTextsInGerman)
{
    ASSERT_NO_FATAL_FAILURE(AddGermanKeyTexts({{-100, "Der eingegebene Wert wurde nicht angenommen"},
                                               {-101, "F\xC3\xBCr diesen Wert kann kein Dezimalpunkt eingegeben werden"},
                                               {-102, "Der eingegebene Wert liegt au\xC3\x9F" "erhalb seiner Grenzen"}}));
    ASSERT_TRUE(StartRuntime());
    ASSERT_TRUE(ClickUntil(MoreButton, MoreMark, ActiveKey));
    ASSERT_TRUE(ClickUntil(GermanButton, GermanButton, ActiveKey));
    ASSERT_TRUE(ClickUntil(BackButton, OverviewMark, ActiveKey));
    ASSERT_TRUE(ClickUntil(TanksButton, TanksMark, TankColour));
    ASSERT_TRUE(ClickUntil(TanksSetpointField, KeyboardMark, EnterKey));
    Type({Key1, Key2, KeyPoint});
    EXPECT_TRUE(WaitForErrorBand()) << "the refused point is reported";
    Type({Key6, Key0});
    display.Click(KeyEnter.x, KeyEnter.y); // refused: the point's refusal is repeated
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Type({KeyCancel});
    ASSERT_TRUE(WaitForKeyboardClosed());
    ASSERT_TRUE(ClickUntil(TanksSetpointField, KeyboardMark, EnterKey));
    Type({Key1, Key6, Key0, KeyEnter});
    EXPECT_TRUE(WaitForErrorBand()) << "160 -> 100 is reported";
    Type({KeyEnter});
    ASSERT_TRUE(WaitForKeyboardClosed());
    StopRuntime();

    EXPECT_EQ(CountLinesWith(LogLines(), "A decimal point cannot be entered for this value"), 2u);
    EXPECT_EQ(CountLinesWith(LogLines(), "The value entered is outside its limits: the nearest limit is shown"), 1u);
    EXPECT_EQ(CountLinesWith(LogLines(), "Dezimalpunkt"), 0u);
    EXPECT_EQ(CountLinesWith(LogLines(), "erhalb seiner Grenzen"), 0u);
    EXPECT_EQ(ChangesOf("Level setpoint"), std::vector<std::string>{Change("Level setpoint", "0", "100", "%")});
}

} // namespace DemoTypedValueProcess
