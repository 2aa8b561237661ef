// The numeric keyboard of the demo's entry fields through the running runtime on a virtual X
// display: the sign key is offered for a value that can be negative and not for an unsigned one.

#include "tests/app/DemoParameterEntry.h"

#include <gtest/gtest.h>

using TestSupport::Rgb;

namespace DemoSignKeyProcess {

using TestSupport::Point;

// The numeric keyboard's corner of its sign key's cell, and the same corner of the "0" key beside
// it.
constexpr Point SignCell{254, 352}, ZeroKey{334, 352};
// Overview's conveyor speed (unsigned), and the Log screen's level setpoint (signed).
constexpr Point ConveyorField{475, 275};
constexpr Point LogButton{640, 320}, SetpointField{615, 107};
constexpr Rgb LogScreenBackground{240, 240, 236};

class DemoSignKeyTest : public TestSupport::DemoParameterEntry {
protected:
    // Whether the keyboard that the field opens has a key where the sign key sits.
    bool SignKeyShown(Point field)
    {
        EXPECT_TRUE(ClickUntil(field, KeyboardMark, EnterKey)) << "no keyboard";
        const bool shown = shot.At(SignCell.x, SignCell.y) == shot.At(ZeroKey.x, ZeroKey.y);
        display.Click(KeyCancel.x, KeyCancel.y);
        return shown;
    }
};

TEST_F(DemoSignKeyTest, OnlyAValueThatCanBeNegativeOffersTheSignKey)
{
    ASSERT_TRUE(StartRuntime());
    EXPECT_FALSE(SignKeyShown(ConveyorField)) << "unsigned conveyor speed";
    ASSERT_TRUE(ClickUntil(LogButton, {20, 470}, LogScreenBackground));
    EXPECT_TRUE(SignKeyShown(SetpointField)) << "signed level setpoint";
    StopRuntime();
}

} // namespace DemoSignKeyProcess
