// The bands of the demo's keyboards through the running runtime: a keyboard's word on a refused
// entry stands while the keyboard is open and goes with it. Refused digits and Enters on a
// decimal field, then Cancel, leave no red band over the screen, and the operator's next touch
// opens the field the band would have covered; a valid value typed after a refused key is written
// once and leaves no band behind either.

#include "tests/app/DemoParameterEntry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// A named namespace: the suite's files are compiled together.
namespace DemoKeyboardBandProcess {

using TestSupport::Point;
using TestSupport::Rgb;
using TestSupport::ScreenShot;

// Bands span the window: the left edge's column shows every place one can lie.
constexpr int BandColumnX = 30;
// A band's display time here, and how soon the bands of a keyboard go once it has closed: far
// less than that time, and far more than a frame takes on a loaded machine.
constexpr std::uint16_t BandSeconds = 60;
constexpr std::chrono::seconds KeyboardBandsGone{15};
// The Parameters list's row across the window's middle, where a band lies while no keyboard is open.
constexpr Point PieceCounterRow{200, 233};

class DemoKeyboardBandTest : public TestSupport::DemoParameterEntry {
protected:
    void SetUp() override
    {
        DemoInWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        SetMessageBandSeconds(BandSeconds);
        ASSERT_TRUE(StartRuntime());
        ASSERT_TRUE(TouchAwayCommunicationOk());
    }

    static bool ColumnShows(const ScreenShot& picture, Rgb colour)
    {
        for (int y = 0; y < 480; ++y) {
            if (picture.At(BandColumnX, y) == colour) {
                return true;
            }
        }
        return false;
    }
    // Whether the screen comes to show no band of the colour (or of any, when `any`).
    bool WaitForNoBand(std::chrono::milliseconds within, bool any = false)
    {
        return TestSupport::WaitFor(
            [&] {
                shot = display.Shoot();
                return !shot.Empty() && !ColumnShows(shot, ErrorBand) && !(any && ColumnShows(shot, MessageBand));
            },
            within);
    }
    bool WaitForKeyboard(bool open)
    {
        return TestSupport::WaitFor([&] {
            shot = display.Shoot();
            return !shot.Empty() && (shot.At(KeyboardMark.x, KeyboardMark.y) == EnterKey) == open;
        });
    }
    // The runtime gets the keys before any touch that follows: the X server keeps their order.
    void TypeKeys(const std::string& text) const
    {
        TestSupport::RunAndRead({"env", "DISPLAY=" + display.Name(), "xdotool", "type", "--delay", "50", text});
    }
    void Touch(Point at) const { display.Click(at.x, at.y); }
};

TEST_F(DemoKeyboardBandTest, RefusedDigitsAndEntersLeaveNoBandOnceTheKeyboardIsCancelled)
{
    ASSERT_TRUE(OpenParameters());
    ASSERT_TRUE(WaitForNoBand(std::chrono::seconds(30), true));
    ASSERT_TRUE(OpenRow(OvenRow));
    // A 32-bit float holds seven digits: the other four are refused, each with its message.
    TypeKeys("99999999999");
    ASSERT_TRUE(TestSupport::WaitForPixel(display, BandMark.x, BandMark.y, ErrorBand, shot))
        << "the refused digits are reported";
    Touch(KeyEnter);
    Touch(KeyEnter);
    Touch(KeyCancel);
    ASSERT_TRUE(WaitForKeyboard(false));
    EXPECT_TRUE(WaitForNoBand(KeyboardBandsGone)) << "a band of the cancelled keyboard is still shown";

    // The operator's next touches are the list's: the row in the middle, where a band would lie,
    // is selected and its keyboard opens.
    ASSERT_TRUE(WaitForNoBand(std::chrono::seconds(30), true));
    Touch(PieceCounterRow);
    ASSERT_TRUE(TestSupport::WaitFor([&] {
        shot = display.Shoot();
        return shot.At(RowSpaceX, PieceCounterRow.y) == OpenRowSelected;
    })) << "the touch selects the row";
    Touch(PieceCounterRow);
    EXPECT_TRUE(WaitForKeyboard(true)) << "a second touch opens the row's keyboard";
    Touch(KeyCancel);
    ASSERT_TRUE(WaitForKeyboard(false));

    StopRuntime();
    EXPECT_EQ(CountLinesWith(LogLines(), "<Tag Change>\tTemperature"), 0u) << "nothing was written";
}

TEST_F(DemoKeyboardBandTest, AValidValueTypedAfterARefusedKeyLeavesNoBandBehind)
{
    ASSERT_TRUE(ClickUntil(TanksButton, TanksMark, TankColour));
    ASSERT_TRUE(WaitForNoBand(std::chrono::seconds(30), true));
    ASSERT_TRUE(ClickUntil(TanksSetpointField, KeyboardMark, EnterKey));
    // The setpoint is whole: the point is refused.
    TypeKeys("12.");
    ASSERT_TRUE(TestSupport::WaitForPixel(display, BandMark.x, BandMark.y, ErrorBand, shot))
        << "the refused point is reported";
    Touch(KeyClear);
    TypeKeys("45");
    Touch(KeyEnter);
    ASSERT_TRUE(WaitForKeyboard(false)) << "45 % lies inside the setpoint's limits";
    EXPECT_TRUE(WaitForNoBand(KeyboardBandsGone)) << "the refused point's band outlived its keyboard";

    // The field takes the next touch: its keyboard opens again.
    ASSERT_TRUE(WaitForNoBand(std::chrono::seconds(30), true));
    Touch(TanksSetpointField);
    EXPECT_TRUE(WaitForKeyboard(true));
    Touch(KeyCancel);
    ASSERT_TRUE(WaitForKeyboard(false));

    StopRuntime();
    const std::vector<std::string> lines = LogLines();
    EXPECT_EQ(CountLinesWith(lines, "<Tag Change>\tLevel setpoint"), 1u);
    EXPECT_EQ(CountLinesWith(lines, "<Tag Change>\tLevel setpoint\t0\t45\t"), 1u) << "45, not 12 nor 11";
}

} // namespace DemoKeyboardBandProcess
