// The demo's alarms through the running runtime, as an operator meets them on a virtual X
// display: a PLC alarm bit raised and cleared by the "Alarms" screen's bit picture, the pending
// lamp until "Acknowledge all", the exported history, the history and the active alarm after the
// runtime was killed and started again, and the alarm list's priority order over a restart. The persistent memory lies in a device folder
// of the test's own.

#include "tests/app/DemoInWindow.h"
#include "tests/fixtures/CommandOutput.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>

using TestSupport::Rgb;
using TestSupport::ScreenShot;
using TestSupport::WaitForPixel;

// A named namespace: the suite's files are compiled together.
namespace DemoAlarmsProcess {

constexpr Rgb LampOff{120, 200, 120};
constexpr Rgb LampOn{220, 30, 30};
constexpr Rgb SwitchOn{190, 40, 40};
constexpr Rgb SwitchOff{210, 210, 210};
// Where things are on the 800 x 480 window.
constexpr int AlarmsButtonX = 640, AlarmsButtonY = 380;
constexpr int LevelSwitchX = 170, LevelSwitchY = 115;
constexpr int SwitchPixelX = 60, SwitchPixelY = 100;
constexpr int LampX = 380, LampY = 100;
constexpr int AcknowledgeX = 460, AcknowledgeY = 185;
constexpr int ExportX = 670, ExportY = 185;
constexpr int PriorityX = 730, PriorityY = 397;
constexpr int PrintX = 620, PrintY = 397;
constexpr int MessageSwitchX = 170, MessageSwitchY = 255;
constexpr int NextLineX = 730, NextLineY = 307;
// The alarm list's first row, right of its texts: white while empty, the error colour once the
// newest alarm is selected there (inverse colours).
constexpr int FirstRowX = 540, FirstRowY = 300;
constexpr Rgb EmptyRow{255, 255, 255};
constexpr Rgb SelectedErrorRow{190, 30, 30};
constexpr Rgb SelectedMessageRow{30, 60, 170};

std::string Describe(const ScreenShot& shot, int x, int y)
{
    const Rgb c = shot.At(x, y);
    return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(c.r) + "," +
           std::to_string(c.g) + "," + std::to_string(c.b);
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The state letters of the exported lines, in order.
std::string Letters(const std::string& file)
{
    std::string letters;
    std::size_t at = 3; // after the byte-order mark
    while (at < file.size()) {
        letters += file[at];
        const std::size_t end = file.find("\r\n", at);
        if (end == std::string::npos) {
            break;
        }
        at = end + 2;
    }
    return letters;
}

class DemoAlarmsTest : public TestSupport::DemoInWindow {
protected:
    void TearDown() override
    {
        if (vrn && vrn->IsRunning()) {
            EXPECT_TRUE(TestSupport::WaitFor([&] { return std::filesystem::exists(project / "data" / "AppState"); }));
        }
        DemoInWindow::TearDown();
    }

    void StartOnAlarmsScreen()
    {
        ASSERT_TRUE(StartRuntime());
        for (int attempt = 0; attempt < 3 && !(shot.At(LampX, LampY) == LampOff || shot.At(LampX, LampY) == LampOn);
             ++attempt) {
            display.Click(AlarmsButtonX, AlarmsButtonY);
            TestSupport::WaitFor(
                [&] {
                    shot = display.Shoot();
                    return shot.At(LampX, LampY) == LampOff || shot.At(LampX, LampY) == LampOn;
                },
                std::chrono::seconds(10));
        }
        ASSERT_TRUE(shot.At(LampX, LampY) == LampOff || shot.At(LampX, LampY) == LampOn) << Describe(shot, LampX, LampY);
    }

    std::string Export()
    {
        const std::filesystem::path file = project / "data" / "hist.csv";
        std::filesystem::remove(file);
        display.Click(ExportX, ExportY);
        EXPECT_TRUE(TestSupport::WaitFor([&] { return std::filesystem::exists(file); })) << vrn->Stderr();
        return ReadFile(file);
    }
};

} // namespace DemoAlarmsProcess

namespace DemoAlarmsProcess {

TEST_F(DemoAlarmsTest, AnAlarmIsRecordedAcknowledgedExportedAndKeptOverAKill)
{
    StartOnAlarmsScreen();
    ASSERT_TRUE(WaitForPixel(display, LampX, LampY, LampOff, shot)) << Describe(shot, LampX, LampY);
    EXPECT_EQ(shot.At(FirstRowX, FirstRowY), EmptyRow) << Describe(shot, FirstRowX, FirstRowY);

    // Came: the lamp lights once the alarms are published and the alarm list shows the alarm;
    // gone: the lamp stays lit until acknowledged.
    // The first touch on the screen is repeated if the screen change still held input back.
    ASSERT_TRUE(ClickUntil(LevelSwitchX, LevelSwitchY, SwitchPixelX, SwitchPixelY, SwitchOn, shot))
        << Describe(shot, 60, 100);
    ASSERT_TRUE(WaitForPixel(display, LampX, LampY, LampOn, shot)) << Describe(shot, LampX, LampY);
    EXPECT_TRUE(WaitForPixel(display, FirstRowX, FirstRowY, SelectedErrorRow, shot))
        << Describe(shot, FirstRowX, FirstRowY);
    display.Click(LevelSwitchX, LevelSwitchY);
    ASSERT_TRUE(WaitForPixel(display, SwitchPixelX, SwitchPixelY, SwitchOff, shot)) << Describe(shot, 60, 100);
    EXPECT_EQ(display.Shoot().At(LampX, LampY), LampOn);
    display.Click(AcknowledgeX, AcknowledgeY);
    ASSERT_TRUE(WaitForPixel(display, LampX, LampY, LampOff, shot)) << Describe(shot, LampX, LampY);

    const std::string first = Export();
    EXPECT_EQ(first.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(Letters(first), "10X") << first;
    EXPECT_NE(first.find(";000000001;"), std::string::npos) << first;
    EXPECT_NE(first.find("ERROR\tTank level alarm: level at "), std::string::npos) << first;

    // Raised again, then the runtime is killed: the history and the active alarm come back.
    display.Click(LevelSwitchX, LevelSwitchY);
    ASSERT_TRUE(WaitForPixel(display, LampX, LampY, LampOn, shot)) << Describe(shot, LampX, LampY);
    vrn->Signal(SIGKILL);
    vrn->Wait(std::chrono::seconds(30));
    StartOnAlarmsScreen();
    ASSERT_TRUE(WaitForPixel(display, SwitchPixelX, SwitchPixelY, SwitchOn, shot)) << Describe(shot, 60, 100);
    EXPECT_EQ(Letters(Export()), "10X1");
}

// The history printout numbers each alarm entry by its running number in the history, not by
// the alarm's number: came, gone and acknowledged of the one alarm are 0, 1 and 2.
TEST_F(DemoAlarmsTest, TheHistoryPrintoutNumbersTheEntriesByTheirRunningNumber)
{
    StartOnAlarmsScreen();
    ASSERT_TRUE(WaitForPixel(display, LampX, LampY, LampOff, shot)) << Describe(shot, LampX, LampY);
    ASSERT_TRUE(ClickUntil(LevelSwitchX, LevelSwitchY, SwitchPixelX, SwitchPixelY, SwitchOn, shot))
        << Describe(shot, 60, 100);
    ASSERT_TRUE(WaitForPixel(display, LampX, LampY, LampOn, shot)) << Describe(shot, LampX, LampY);
    display.Click(LevelSwitchX, LevelSwitchY);
    ASSERT_TRUE(WaitForPixel(display, SwitchPixelX, SwitchPixelY, SwitchOff, shot)) << Describe(shot, 60, 100);
    display.Click(AcknowledgeX, AcknowledgeY);
    ASSERT_TRUE(WaitForPixel(display, LampX, LampY, LampOff, shot)) << Describe(shot, LampX, LampY);
    ASSERT_EQ(Letters(Export()), "10X");

    display.Click(PrintX, PrintY);
    const std::filesystem::path document = WaitForPrintedDocument();
    ASSERT_FALSE(document.empty()) << vrn->Stderr();
    if (!TestSupport::HasProgram("pdftotext")) {
        GTEST_SKIP() << "poppler-utils are not installed";
    }
    const std::string text = TestSupport::CommandOutput("pdftotext '" + document.string() + "' -");
    for (const char* number : {"00000000000", "00000000001", "00000000002"}) {
        EXPECT_NE(text.find(number), std::string::npos) << number << " in\n" << text;
    }
    EXPECT_EQ(text.find("00000000003"), std::string::npos) << text;
}

// The priority order puts the errors above newer messages; it is switched on, the runtime ends
// and starts again, and an error raised before a message still heads the list.
TEST_F(DemoAlarmsTest, ThePriorityOrderIsKeptOverARestart)
{
    StartOnAlarmsScreen();
    ASSERT_TRUE(WaitForPixel(display, LampX, LampY, LampOff, shot)) << Describe(shot, LampX, LampY);
    display.Click(PriorityX, PriorityY);
    ASSERT_TRUE(TestSupport::WaitFor([&] {
        return TestSupport::ReadFile(project / "data" / "AppState").find("AlarmPriority=1") != std::string::npos;
    })) << TestSupport::ReadFile(project / "data" / "AppState");
    vrn->Signal(SIGTERM);
    ASSERT_EQ(vrn->Wait(std::chrono::seconds(30)), 0) << vrn->Stderr();

    StartOnAlarmsScreen();
    display.Click(LevelSwitchX, LevelSwitchY);
    ASSERT_TRUE(WaitForPixel(display, FirstRowX, FirstRowY, SelectedErrorRow, shot))
        << Describe(shot, FirstRowX, FirstRowY);
    display.Click(MessageSwitchX, MessageSwitchY);
    ASSERT_TRUE(WaitForPixel(display, SwitchPixelX, MessageSwitchY - 15, SwitchOn, shot))
        << Describe(shot, SwitchPixelX, MessageSwitchY - 15);
    // Once the export holds the message, so does the list: the error stays in the first row and
    // the message, one line down, is the second.
    EXPECT_EQ(Letters(Export()), "11");
    display.Click(NextLineX, NextLineY);
    EXPECT_TRUE(TestSupport::WaitFor([&] {
        shot = display.Shoot();
        for (int y = FirstRowY + 10; y < 465; ++y) {
            if (shot.At(FirstRowX, y) == SelectedMessageRow) {
                return true;
            }
        }
        return false;
    })) << "no selected message row below the first";
    EXPECT_NE(shot.At(FirstRowX, FirstRowY), SelectedMessageRow);

    // Switched off again, the newest entry (the message) heads the list.
    display.Click(PriorityX, PriorityY);
    EXPECT_TRUE(WaitForPixel(display, FirstRowX, FirstRowY, SelectedMessageRow, shot))
        << Describe(shot, FirstRowX, FirstRowY);
}

} // namespace DemoAlarmsProcess
