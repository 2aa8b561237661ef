// The demo's lists through the running runtime on a virtual X display: the selection list shows
// its rows over the picture of its record, a picture picked with it into the Camera screen's
// picture control is still there when the screen comes back, and the alarm list runs the text of
// its selected alarm inside the text cell when the text is too long for it.

#include "tests/app/DemoInWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using TestSupport::Rgb;
using TestSupport::ScreenShot;
using TestSupport::WaitForPixel;

// A named namespace: the suite's files are compiled together.
namespace DemoListsProcess {

struct Point {
    int x, y;
};

constexpr Point CameraButton{640, 445}, OverviewMark{100, 445}, BackButton{710, 445};
constexpr Rgb ActiveKey{60, 90, 160};
// The picture control and the sun in the middle of the picked picture.
constexpr Point PictureCentre{470, 405};
constexpr Rgb EmptyPicture{200, 200, 200};
constexpr Rgb Sun{240, 130, 30};
constexpr Point PictureButton{580, 400};
// The selection list centred on the display: a point below its rows, and its Enter key.
constexpr Point BelowTheRows{360, 180}, ListEnter{448, 354};
constexpr Rgb ListGround{250, 242, 205};

constexpr Point AlarmsButton{640, 380}, MessageSwitch{170, 255}, MessageSwitchPixel{60, 240};
constexpr Rgb SwitchOn{190, 40, 40};
constexpr Rgb LampOff{120, 200, 120};
constexpr Point Lamp{380, 100};
// The first row's text cell and its date cell, left of the text.
struct Box {
    int left, top, right, bottom;
};
constexpr Box TextCell{195, 293, 555, 309}, DateCell{25, 293, 135, 309};
// The list's ground where it has no row.
constexpr Rgb EmptyRow{255, 255, 255};

std::string Describe(const ScreenShot& shot, Point p)
{
    const Rgb c = shot.At(p.x, p.y);
    return "pixel (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") is " + std::to_string(c.r) + "," +
           std::to_string(c.g) + "," + std::to_string(c.b);
}

int DifferingPixels(const ScreenShot& a, const ScreenShot& b, const Box& box)
{
    int count = 0;
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            count += a.At(x, y) == b.At(x, y) ? 0 : 1;
        }
    }
    return count;
}

class DemoListsTest : public TestSupport::DemoInWindow {
protected:
    void SetUp() override
    {
        DemoInWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(StartRuntime());
    }
    bool ClickUntil(Point click, Point mark, Rgb colour)
    {
        return DemoInWindow::ClickUntil(click.x, click.y, mark.x, mark.y, colour, shot);
    }
};

TEST_F(DemoListsTest, APicturePickedFromTheListOverItsPictureStaysWhenTheScreenComesBack)
{
    ASSERT_TRUE(ClickUntil(CameraButton, PictureCentre, EmptyPicture)) << Describe(shot, PictureCentre);
    ASSERT_TRUE(ClickUntil(PictureButton, BelowTheRows, ListGround))
        << "the list shows its picture under the rows: " << Describe(shot, BelowTheRows);
    // The list opens on its first row, which Enter takes as it is.
    ASSERT_TRUE(ClickUntil(ListEnter, PictureCentre, Sun)) << Describe(shot, PictureCentre);

    ASSERT_TRUE(ClickUntil(BackButton, OverviewMark, ActiveKey));
    EXPECT_TRUE(ClickUntil(CameraButton, PictureCentre, Sun))
        << "the picked picture is kept: " << Describe(shot, PictureCentre);
    StopRuntime();
}

TEST_F(DemoListsTest, TheSelectedAlarmsLongTextRunsInsideItsCell)
{
    ASSERT_TRUE(ClickUntil(AlarmsButton, Lamp, LampOff));
    ASSERT_TRUE(ClickUntil(MessageSwitch, MessageSwitchPixel, SwitchOn));
    // The newest alarm is selected; its text starts to run once the list has settled: its row's
    // date has stood still for a while.
    ScreenShot before;
    auto stillSince = std::chrono::steady_clock::now();
    ASSERT_TRUE(TestSupport::WaitFor(
        [&] {
            before = shot;
            shot = display.Shoot();
            if (before.Empty() || shot.Empty() || DifferingPixels(before, shot, DateCell) != 0 ||
                shot.At(DateCell.left, DateCell.top) == EmptyRow) {
                stillSince = std::chrono::steady_clock::now();
                return false;
            }
            return std::chrono::steady_clock::now() - stillSince >= std::chrono::milliseconds(1500);
        },
        std::chrono::seconds(30)))
        << "the alarm's row does not show its date";
    bool runs = false;
    EXPECT_TRUE(TestSupport::WaitFor(
        [&] {
            before = display.Shoot();
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            shot = display.Shoot();
            runs = !before.Empty() && !shot.Empty() && DifferingPixels(before, shot, TextCell) > 20;
            return runs;
        },
        std::chrono::seconds(30)))
        << "the selected alarm's text runs";
    if (runs) {
        EXPECT_EQ(DifferingPixels(before, shot, DateCell), 0) << "the running text stays in its cell";
    }
    StopRuntime();
}

} // namespace DemoListsProcess
