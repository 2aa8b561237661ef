// The demo's list of system messages to confirm, through the running runtime on a virtual X
// display: after the PLC is switched off and on again its "Communication OK" has a row, the keys
// show the project's standard pictures, the row's key hides the row, and the close key closes
// the window and drops the confirmed entry.

#include "tests/app/DemoInWindow.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

using TestSupport::Rgb;
using TestSupport::ScreenShot;
using TestSupport::WaitForPixel;

// A named namespace: the suite's files are compiled together.
namespace DemoMessageKeysProcess {

constexpr Rgb LogGround{240, 240, 236};
constexpr Rgb KeyOff{220, 225, 235};
constexpr Rgb KeyOn{60, 90, 160};
constexpr Rgb WindowGround{160, 160, 160};
constexpr Rgb InfoRow{0, 255, 0};
// The ink of the demo's close picture and of its tick.
constexpr Rgb CloseInk{180, 40, 40};
constexpr Rgb TickInk{30, 140, 50};
// Where things are on the 800 x 480 window.
constexpr int LogButtonX = 640, LogButtonY = 320;
constexpr int PlcX = 140, PlcY = 325, PlcPixelX = 60;
constexpr int MessagesX = 140, MessagesY = 395, MessagesPixelX = 60;
constexpr int BandX = 30, BandY = 240;
constexpr int WindowPixelX = 400, WindowPixelY = 350;
// The list window's table (message column) and its close key.
constexpr int RowPixelX = 300, TableTop = 87, TableBottom = 339;
constexpr int CloseLeft = 9, CloseTop = 363, CloseRight = 59, CloseBottom = 393;

bool Near(Rgb a, Rgb b)
{
    return std::abs(a.r - b.r) < 30 && std::abs(a.g - b.g) < 30 && std::abs(a.b - b.b) < 30;
}

// How many pixels of the box show about that colour.
int CountNear(const ScreenShot& shot, int left, int top, int right, int bottom, Rgb colour)
{
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            count += Near(shot.At(x, y), colour) ? 1 : 0;
        }
    }
    return count;
}

// The first line of the table in the row's colour, or -1.
int FirstRowLine(const ScreenShot& shot)
{
    for (int y = TableTop; y < TableBottom; ++y) {
        if (shot.At(RowPixelX, y) == InfoRow) {
            return y;
        }
    }
    return -1;
}

class DemoMessageKeysTest : public TestSupport::DemoInWindow {};

TEST_F(DemoMessageKeysTest, TheConfirmationListsKeysAreTheProjectsPicturesAndAct)
{
    ASSERT_TRUE(StartRuntime());
    ASSERT_TRUE(ClickUntil(LogButtonX, LogButtonY, MessagesPixelX, MessagesY, KeyOff, shot));
    // The PLC off, and on again: "Communication OK" shows in its band and enters the list.
    ASSERT_TRUE(ClickUntil(PlcX, PlcY, PlcPixelX, PlcY, KeyOff, shot));
    ASSERT_TRUE(ClickUntil(PlcX, PlcY, PlcPixelX, PlcY, KeyOn, shot));
    ASSERT_TRUE(WaitForPixel(display, BandX, BandY, InfoRow, shot));
    ASSERT_TRUE(WaitForPixel(display, BandX, BandY, LogGround, shot)) << "the band goes after its time";

    ASSERT_TRUE(ClickUntil(MessagesX, MessagesY, WindowPixelX, WindowPixelY, WindowGround, shot));
    const int row = FirstRowLine(shot);
    ASSERT_GE(row, 0) << "the PLC's message has a row";
    EXPECT_GT(CountNear(shot, CloseLeft, CloseTop, CloseRight, CloseBottom, CloseInk), 20)
        << "the close key shows standard picture 11";
    // The row's key: the tick of standard picture 9 at the row's right end.
    int keyX = -1;
    int keyY = -1;
    for (int y = row; y < row + 30 && keyX < 0; ++y) {
        for (int x = RowPixelX; x < 800; ++x) {
            if (Near(shot.At(x, y), TickInk)) {
                keyX = x;
                keyY = y;
                break;
            }
        }
    }
    ASSERT_GE(keyX, 0) << "the row's key shows the tick";

    display.Click(keyX, keyY);
    EXPECT_TRUE(TestSupport::WaitFor(
        [&] {
            shot = display.Shoot();
            return !shot.Empty() && FirstRowLine(shot) < 0;
        },
        std::chrono::seconds(20)))
        << "the row's key hides the row";
    ASSERT_TRUE(ClickUntil((CloseLeft + CloseRight) / 2, (CloseTop + CloseBottom) / 2, WindowPixelX, WindowPixelY,
                           LogGround, shot))
        << "the close key closes the window";
    ASSERT_TRUE(ClickUntil(MessagesX, MessagesY, WindowPixelX, WindowPixelY, WindowGround, shot));
    EXPECT_LT(FirstRowLine(shot), 0) << "the confirmed entry left the list";
}

} // namespace DemoMessageKeysProcess
