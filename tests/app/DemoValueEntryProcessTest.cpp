// Values entered on the demo's keyboards, through the running runtime on a virtual X display: a
// decimal entry reaches its tag as typed and is shown, exported and logged with the tag's format
// (a point an integer cannot take is refused with a message), a limit field of a value without
// limits shows no digits, and an entry the switched-off PLC did not take is neither the tag's
// value nor a logged change.

#include "tests/app/DemoInWindow.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using TestSupport::Rgb;
using TestSupport::ScreenShot;
using TestSupport::WaitForPixel;

// A named namespace: the suite's files are compiled together.
namespace DemoValueEntryProcess {

struct Point {
    int x, y;
};

constexpr Rgb ActiveKey{60, 90, 160};
constexpr Rgb KeyOff{220, 225, 235};
constexpr Rgb EnterKey{60, 160, 80};
constexpr Rgb ErrorBand{255, 0, 0};
// Buttons, and a pixel each screen shows in a colour of its own.
constexpr Point MoreButton{77, 270}, LogButton{640, 320};
constexpr Point ParametersButton{600, 255}, UnitButton{370, 400};
constexpr Point OverviewMark{100, 445};   // "Overview", active
constexpr Point MoreMark{100, 165};       // "English", active
constexpr Point ParametersMark{600, 140}; // "Sort by name", active
constexpr Point BackButton{710, 445};
constexpr Point SaveCsvButton{680, 332};
constexpr Point OvenRow{200, 197}, SetpointRow{200, 161};
constexpr Point PlcButton{140, 325}, PlcMark{60, 325};
constexpr Point SetpointField{615, 107};
// The numeric keyboard, centred on the display.
constexpr Point KeyboardMark{540, 380};
constexpr Point Key1{280, 311}, Key2{360, 311}, Key4{280, 255}, Key5{360, 255}, KeyPoint{440, 367};
constexpr Point KeyEnter{520, 367}, KeyCancel{520, 311};
constexpr Point BandMark{30, 240};
// The keyboard's Min and Max fields (inside their frames).
struct Box {
    int left, top, right, bottom;
};
constexpr Box MinimumBox{282, 141, 394, 163}, MaximumBox{444, 141, 552, 163};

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

class DemoValueEntryTest : public TestSupport::DemoInWindow {
protected:
    void SetUp() override
    {
        DemoInWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // The demo's recipe tables and ignore lists as delivered.
        std::filesystem::copy(BuiltDemo() / "data", project / "data", std::filesystem::copy_options::recursive);
        ASSERT_TRUE(StartRuntime());
    }
    void Stop() { StopRuntime(); }

    // Clicks until the pixel shows the colour: a click while a screen change holds input back is
    // dropped.
    bool ClickUntil(Point click, Point mark, Rgb colour)
    {
        return DemoInWindow::ClickUntil(click.x, click.y, mark.x, mark.y, colour, shot);
    }
    void Type(const std::vector<Point>& keys)
    {
        for (const Point key : keys) {
            display.Click(key.x, key.y);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    }
    // Selects the row, and a second touch opens its keyboard.
    bool OpenRow(Point row)
    {
        display.Click(row.x, row.y);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return ClickUntil(row, KeyboardMark, EnterKey);
    }
    bool OpenParameters()
    {
        return ClickUntil(MoreButton, MoreMark, ActiveKey) && ClickUntil(ParametersButton, ParametersMark, ActiveKey);
    }
    // Saves the parameter list and answers its value line of the parameter id.
    std::string ExportedLine(const std::string& id)
    {
        const std::filesystem::path csv = project / "data" / "params.csv";
        std::filesystem::remove(csv);
        std::string line;
        for (int attempt = 0; attempt < 3 && line.empty(); ++attempt) {
            display.Click(SaveCsvButton.x, SaveCsvButton.y);
            TestSupport::WaitFor(
                [&] {
                    const std::string text = TestSupport::ReadFile(csv);
                    const std::size_t at = text.find("\n" + id + ";");
                    if (at == std::string::npos) {
                        return false;
                    }
                    line = text.substr(at + 1, text.find('\n', at + 1) - at - 1);
                    return true;
                },
                std::chrono::seconds(10));
        }
        return line;
    }
    // The lines of the user action log files, once the runtime has ended.
    std::vector<std::string> LogLines() const { return TestSupport::UserLogLines(project / "userlog"); }
    static bool HasLineWith(const std::vector<std::string>& lines, const std::string& part)
    {
        for (const std::string& line : lines) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(DemoValueEntryTest, ADecimalEntryIsTakenAsTypedAndShownExportedAndLoggedWithItsFormat)
{
    ASSERT_TRUE(OpenParameters());
    ASSERT_TRUE(OpenRow(OvenRow));
    EXPECT_EQ(CountDark(shot, MinimumBox), 0) << "a float without limits shows no Min digits";
    EXPECT_EQ(CountDark(shot, MaximumBox), 0) << "a float without limits shows no Max digits";
    Type({Key1, Key2, KeyPoint, Key5});
    ASSERT_TRUE(ClickUntil(KeyEnter, ParametersMark, ActiveKey));
    EXPECT_EQ(ExportedLine("140"), "140;Oven temperature;12.5");

    // An integer has no place for the point: it is refused with a message, not dropped.
    ASSERT_TRUE(OpenRow(SetpointRow));
    Type({Key1, Key2, KeyPoint});
    EXPECT_TRUE(WaitForPixel(display, BandMark.x, BandMark.y, ErrorBand, shot)) << "the refused point is reported";
    ASSERT_TRUE(ClickUntil(KeyEnter, ParametersMark, ActiveKey));
    EXPECT_EQ(ExportedLine("120"), "120;Level setpoint;12");

    // In degrees Fahrenheit the entry is taken in the shown unit and logged converted.
    ASSERT_TRUE(ClickUntil(BackButton, MoreMark, ActiveKey));
    display.Click(UnitButton.x, UnitButton.y);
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

} // namespace DemoValueEntryProcess
