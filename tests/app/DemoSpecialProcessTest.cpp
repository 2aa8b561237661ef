// The demo's Special screen and its keyboards, through the running runtime on a virtual X
// display: the program key starts the program the demo ships and the clock key sets the clock,
// and both leave their lines in the user action log; the selection dialog's Down and Up keys move
// its selected row; the note typed on the text keyboard, which has no keys that move a cursor
// (its keyboard keeps none), reaches the log as typed.

#include "tests/app/DemoInWindow.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

using TestSupport::Rgb;
using TestSupport::ScreenShot;

// A named namespace: the suite's files are compiled together.
namespace DemoSpecialProcess {

constexpr Rgb White{255, 255, 255};
constexpr Rgb KeyFace{220, 225, 235};
constexpr Rgb DialogKey{210, 210, 215};
constexpr Rgb ButtonGrey{220, 220, 220};
constexpr Rgb ScreenKey{200, 200, 200};
// Where things are on the 800 x 480 window.
constexpr int LogX = 640, LogY = 320;             // Overview: to the Log screen
constexpr int SpecialX = 320, SpecialY = 240;     // Log: to the Special screen
constexpr int RunX = 140, RunY = 115;             // Special: run the program
constexpr int ClockOnX = 140, ClockBackX = 360, ClockY = 185;
constexpr int NoteX = 600, NoteY = 250;           // Special: the note's field
constexpr int OverviewX = 100, OverviewY = 445;   // the tab back to the Overview
constexpr int SettingsX = 460, SettingsY = 445;   // Overview: to the Settings screen
constexpr int PrinterX = 250, PrinterY = 405;     // Settings: the printer list
// The selection dialog over the Settings screen: its keys and its second row.
constexpr int UpX = 724, UpY = 140, DownX = 724, DownY = 208;
constexpr int SecondRowX = 500, SecondRowY = 168;
constexpr int DialogEnterX = 598, DialogEnterY = 382;
// The text keyboard: keys of its bottom rows (out of the way of the message band).
constexpr int KeyRowY = 322, EditRowY = 376;
constexpr int KeyZ = 188, KeyX = 248, KeyC = 308, KeyV = 368, KeyM = 548;
constexpr int SpaceX = 162, EnterX = 646;

bool Near(Rgb a, Rgb b)
{
    return std::abs(a.r - b.r) < 12 && std::abs(a.g - b.g) < 12 && std::abs(a.b - b.b) < 12;
}

bool Dark(Rgb a) { return a.r < 80 && a.g < 80 && a.b < 80; }

class DemoSpecialTest : public TestSupport::DemoInWindow {
protected:
    void SetUp() override
    {
        DemoInWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        std::filesystem::remove_all(project / "userlog");
        std::filesystem::remove(project / "tools" / "external-run.txt");
    }

    bool WaitNear(int x, int y, const std::function<bool(Rgb)>& wanted, std::chrono::seconds timeout)
    {
        return TestSupport::WaitFor(
            [&] {
                shot = display.Shoot();
                return !shot.Empty() && wanted(shot.At(x, y));
            },
            timeout);
    }
    // Clicks until the pixel shows the colour: a click while a screen change holds input back is
    // dropped.
    bool ClickUntil(int clickX, int clickY, int x, int y, const std::function<bool(Rgb)>& wanted)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            display.Click(clickX, clickY);
            if (WaitNear(x, y, wanted, std::chrono::seconds(15))) {
                return true;
            }
        }
        return false;
    }
    static std::function<bool(Rgb)> Is(Rgb colour)
    {
        return [colour](Rgb seen) { return Near(seen, colour); };
    }
    void Type(std::initializer_list<std::pair<int, int>> keys)
    {
        for (const auto& [x, y] : keys) {
            display.Click(x, y);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    }

};

TEST_F(DemoSpecialTest, ProgramClockListAndNoteActInTheRunningRuntime)
{
    ASSERT_TRUE(StartRuntime());

    // The selection dialog of the printers: Down selects the second row, Up the first again.
    ASSERT_TRUE(ClickUntil(SettingsX, SettingsY, PrinterX, PrinterY, Is(ButtonGrey)));
    ASSERT_TRUE(ClickUntil(PrinterX, PrinterY, UpX, UpY, Is(DialogKey))) << "the printer list opens";
    ASSERT_FALSE(Dark(shot.At(SecondRowX, SecondRowY))) << "the first row is selected";
    display.Click(DownX, DownY);
    EXPECT_TRUE(WaitNear(SecondRowX, SecondRowY, Dark, std::chrono::seconds(15))) << "Down selects the second row";
    display.Click(UpX, UpY);
    EXPECT_TRUE(WaitNear(SecondRowX, SecondRowY, [](Rgb seen) { return !Dark(seen); }, std::chrono::seconds(15)))
        << "Up selects the first row";
    ASSERT_TRUE(ClickUntil(DialogEnterX, DialogEnterY, UpX, UpY, [](Rgb seen) { return !Near(seen, DialogKey); }));

    // The Special screen, from the Log screen.
    ASSERT_TRUE(ClickUntil(OverviewX, OverviewY, LogX, LogY, Is(ScreenKey)));
    ASSERT_TRUE(ClickUntil(LogX, LogY, SpecialX, SpecialY, Is(KeyFace)));
    ASSERT_TRUE(ClickUntil(SpecialX, SpecialY, NoteX, NoteY, Is(White)));

    // A touch while the screen change still holds input back is dropped: touched again if nothing
    // ran.
    bool ran = false;
    for (int attempt = 0; attempt < 3 && !ran; ++attempt) {
        display.Click(RunX, RunY);
        ran = TestSupport::WaitFor([&] { return std::filesystem::exists(project / "tools" / "external-run.txt"); },
                                   TouchAnswer);
    }
    EXPECT_TRUE(ran) << "the program the demo ships ran";
    // An hour on before noon, back after it: the hour stays within the day.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    display.Click(local.tm_hour < 12 ? ClockOnX : ClockBackX, ClockY);

    // "zx cvm" and Enter.
    ASSERT_TRUE(ClickUntil(NoteX, NoteY, 110, EditRowY, Is(DialogKey))) << "the text keyboard opens";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Type({{KeyZ, KeyRowY}, {KeyX, KeyRowY}, {SpaceX, EditRowY}, {KeyC, KeyRowY}, {KeyV, KeyRowY}});
    Type({{KeyM, KeyRowY}, {EnterX, EditRowY}});
    ASSERT_TRUE(WaitNear(NoteX, NoteY, Is(White), std::chrono::seconds(15))) << "the keyboard closed";

    vrn->Signal(SIGTERM);
    ASSERT_EQ(vrn->Wait(std::chrono::seconds(30)), 0) << vrn->Stderr();
    const std::string log = TestSupport::UserLogText(project / "userlog");
    EXPECT_NE(log.find("<Execute external>\t\ttools/write-stamp.sh external-run.txt"), std::string::npos) << log;
    EXPECT_NE(log.find("<Change System Time>"), std::string::npos) << log;
    EXPECT_NE(log.find("zx cvm"), std::string::npos) << log;
}

} // namespace DemoSpecialProcess
