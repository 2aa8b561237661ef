// A step button with the demo's PLC switched off, through the running runtime on a virtual X
// display: "+1" on Tanks' level setpoint, which the PLC did not take, is reported as a typed value
// is, and is neither the setpoint's value (the Parameters list still holds 0) nor a logged change.

#include "tests/app/DemoParameterEntry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using TestSupport::Rgb;
using TestSupport::WaitForPixel;

// A named namespace: the suite's files are compiled together.
namespace DemoStepPlcOffProcess {

using TestSupport::Point;

constexpr Rgb KeyOff{220, 225, 235};
constexpr Point LogButton{640, 320}, PlcButton{140, 325}, PlcMark{60, 325};
constexpr Point TanksStepUp{422, 299};

class DemoStepPlcOffTest : public TestSupport::DemoParameterEntry {};

TEST_F(DemoStepPlcOffTest, AStepTheSwitchedOffPlcDidNotTakeIsReportedAndNeitherTheValueNorLogged)
{
    ASSERT_TRUE(StartRuntime());
    ASSERT_TRUE(ClickUntil(LogButton, PlcMark, ActiveKey));
    ASSERT_TRUE(ClickUntil(PlcButton, PlcMark, KeyOff)) << "the PLC is switched off";
    ASSERT_TRUE(ClickUntil(BackButton, OverviewMark, ActiveKey));
    ASSERT_TRUE(ClickUntil(TanksButton, TanksMark, TankColour));
    display.Click(TanksStepUp.x, TanksStepUp.y);
    ASSERT_TRUE(WaitForPixel(display, MiddleBand.x, MiddleBand.y, ErrorBand, shot)) << "the missed step is reported";
    // A touch on the band closes it; it lies over the way to the Parameters list.
    ASSERT_TRUE(TestSupport::WaitFor([&] {
        display.Click(MiddleBand.x, MiddleBand.y);
        return TestSupport::WaitFor([&] { return !(display.Shoot().At(MiddleBand.x, MiddleBand.y) == ErrorBand); },
                                    std::chrono::seconds(2));
    }));

    ASSERT_TRUE(ClickUntil(OverviewMark, OverviewMark, ActiveKey));
    ASSERT_TRUE(OpenParameters());
    EXPECT_EQ(ExportedLine("120"), "120;Level setpoint;0") << "the setpoint keeps the value its PLC has";

    StopRuntime();
    const std::vector<std::string> lines = LogLines();
    EXPECT_EQ(CountLinesWith(lines, "The value entered could not be written to the PLC"), 1u);
    EXPECT_EQ(CountLinesWith(lines, "<Tag Change>\tLevel setpoint"), 0u) << "no change is logged";
}

} // namespace DemoStepPlcOffProcess
