/*
 * Checks the backlight calls of HwApi against FakeDevice, which stands in for the hardware. A test
 * prepares the device through FakeDevice, calls HwApi, and then compares the result code with the
 * raw value and flags the device holds. The device is reached through static calls and is
 * therefore shared by the tests, so the fixture resets it around each one. The last two tests swap
 * the in-memory backlight for a directory laid out like a Linux backlight entry.
 */
#include "platform/hwservices/FakeDevice.h"
#include "platform/hwservices/HwApi.h"

#include "tests/fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

using HwApi::Fault;
using HwApi::FakeDevice;
using HwApi::Operation;

class HwApiBacklightTest : public ::testing::Test {
protected:
    // Faults, levels and the chosen backlight would otherwise carry over into the next test.
    void SetUp() override { FakeDevice::Reset(); }
    void TearDown() override { FakeDevice::Reset(); }
};

TEST_F(HwApiBacklightTest, LevelRules) {
    EXPECT_EQ(HwApi::SetBacklightLevel(101), HwApi::HWAPI_InvalidArgument);
    EXPECT_EQ(FakeDevice::CallCount(Operation::SetBacklightLevel), 0u); // refused without a call
    ASSERT_EQ(HwApi::SetBacklightLevel(0), HwApi::HWAPI_Success);
    uint8_t level = 0;
    ASSERT_EQ(HwApi::GetBacklightLevel(&level), HwApi::HWAPI_Success);
    EXPECT_EQ(level, 1); // 0 is sent as 1
    ASSERT_EQ(HwApi::SetBacklightLevel(60), HwApi::HWAPI_Success);
    ASSERT_EQ(HwApi::GetBacklightLevel(&level), HwApi::HWAPI_Success);
    EXPECT_EQ(level, 60);
    EXPECT_EQ(FakeDevice::GetBacklight().raw, 60u);
}

// Percent is raw * 100 / maximum, rounded to the nearest whole number: 1 of 3 is 33.3 and gives
// 33, 2 of 3 is 66.7 and gives 67. A maximum of 0 has no percentage and is reported as a failed
// system call.
TEST_F(HwApiBacklightTest, PercentIsRoundedHalfUp) {
    const struct {
        uint32_t maximum;
        uint32_t raw;
        uint8_t percent;
    } cases[] = {{100, 50, 50}, {3, 1, 33}, {2, 1, 50}, {3, 2, 67}, {255, 255, 100}, {255, 0, 0}};
    for (const auto& c : cases) {
        FakeDevice::UseMemoryBacklight(c.maximum);
        FakeDevice::SetBacklightRaw(c.raw);
        // No case expects 0xEE, so a call that reports success without writing the value is
        // caught.
        uint8_t percent = 0xEE;
        ASSERT_EQ(HwApi::GetBacklightPercent(&percent), HwApi::HWAPI_Success);
        EXPECT_EQ(percent, c.percent) << c.raw << " of " << c.maximum;
    }
    EXPECT_EQ(HwApi::GetBacklightPercent(nullptr), HwApi::HWAPI_InvalidArgument);
    FakeDevice::UseMemoryBacklight(0);
    uint8_t percent = 0;
    EXPECT_EQ(HwApi::GetBacklightPercent(&percent), HwApi::HWAPI_SystemCallFailed);
}

// The level of 80 has to survive both the dimming to 10 and the switch to 0, since switching on
// brings it back. LearnDimValue takes whatever raw value is current, here 25, as the new dim
// value.
TEST_F(HwApiBacklightTest, DimOffOnAndLearn) {
    ASSERT_EQ(HwApi::SetBacklightLevel(80), HwApi::HWAPI_Success);
    ASSERT_EQ(HwApi::DimBacklight(), HwApi::HWAPI_Success);
    EXPECT_TRUE(FakeDevice::GetBacklight().dimmed);
    EXPECT_EQ(FakeDevice::GetBacklight().raw, 10u);
    ASSERT_EQ(HwApi::SwitchBacklightOff(), HwApi::HWAPI_Success);
    EXPECT_FALSE(FakeDevice::GetBacklight().on);
    EXPECT_EQ(FakeDevice::GetBacklight().raw, 0u);
    ASSERT_EQ(HwApi::SwitchBacklightOn(), HwApi::HWAPI_Success);
    EXPECT_EQ(FakeDevice::GetBacklight().raw, 80u); // the level comes back, not dimmed
    FakeDevice::SetBacklightRaw(25);
    ASSERT_EQ(HwApi::LearnDimValue(), HwApi::HWAPI_Success);
    EXPECT_EQ(FakeDevice::GetBacklight().dimRaw, 25u);
}

// The same fault gives different answers by operation. NoService and Failed look alike across the
// table, but Declined is a failure for some calls and passes as success for others, hence the
// column of its own.
TEST_F(HwApiBacklightTest, FaultsMapToEachOperationsResults) {
    using Call = HwApi::Result (*)();
    const struct {
        Operation operation;
        Call call;
        HwApi::Result declined;
    } operations[] = {
        {Operation::DimBacklight, HwApi::DimBacklight, HwApi::HWAPI_Failure},
        {Operation::SwitchBacklightOff, HwApi::SwitchBacklightOff, HwApi::HWAPI_Failure},
        {Operation::SwitchBacklightOn, HwApi::SwitchBacklightOn, HwApi::HWAPI_Success},
        {Operation::LearnDimValue, HwApi::LearnDimValue, HwApi::HWAPI_Failure},
        {Operation::EnableTouch, HwApi::EnableTouch, HwApi::HWAPI_Success},
        {Operation::DisableTouch, HwApi::DisableTouch, HwApi::HWAPI_Success},
    };
    for (const auto& o : operations) {
        FakeDevice::SetFault(o.operation, Fault::NoService);
        EXPECT_EQ(o.call(), HwApi::HWAPI_NotSupported) << static_cast<int>(o.operation);
        FakeDevice::SetFault(o.operation, Fault::Declined);
        EXPECT_EQ(o.call(), o.declined) << static_cast<int>(o.operation);
        FakeDevice::SetFault(o.operation, Fault::Failed);
        EXPECT_EQ(o.call(), HwApi::HWAPI_SystemCallFailed) << static_cast<int>(o.operation);
        // A fault stays set until it is replaced, so it is cleared before the next operation.
        FakeDevice::SetFault(o.operation, Fault::None);
    }
    // The lock reports a device error as "not supported".
    FakeDevice::SetFault(Operation::LockTouch, Fault::Failed);
    EXPECT_EQ(HwApi::LockTouch(), HwApi::HWAPI_NotSupported);

    uint8_t level = 0xEE;
    FakeDevice::SetFault(Operation::GetBacklightLevel, Fault::Declined);
    EXPECT_EQ(HwApi::GetBacklightLevel(&level), HwApi::HWAPI_Success);
    // A declined read answers success yet leaves the output untouched, so a caller has to
    // initialise the variable to notice.
    EXPECT_EQ(level, 0xEE);
    FakeDevice::SetFault(Operation::GetBacklightLevel, Fault::Failed);
    EXPECT_EQ(HwApi::GetBacklightLevel(&level), HwApi::HWAPI_SystemCallFailed);
    FakeDevice::SetFault(Operation::GetBacklightPercent, Fault::Declined);
    EXPECT_EQ(HwApi::GetBacklightPercent(&level), HwApi::HWAPI_Failure);
    FakeDevice::SetFault(Operation::SetBacklightLevel, Fault::NoService);
    EXPECT_EQ(HwApi::SetBacklightLevel(50), HwApi::HWAPI_NotSupported);
}

TEST_F(HwApiBacklightTest, LinuxBacklightClassEntryIsWrittenInItsOwnScale) {
    TestSupport::TempDir dir;
    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before the device opens it.
    std::ofstream(dir / "max_brightness") << "937\n";
    std::ofstream(dir / "brightness") << "937\n";
    ASSERT_TRUE(FakeDevice::UseSysfsBacklight(dir.Path()));
    EXPECT_TRUE(FakeDevice::GetBacklight().sysfs);

    ASSERT_EQ(HwApi::SetBacklightLevel(50), HwApi::HWAPI_Success);
    std::ifstream in(dir / "brightness");
    uint32_t raw = 0;
    in >> raw;
    // 50 % of 937 is 468.5, rounded up to 469. Read back, 469 * 100 / 937 is 50.05, which gives 50
    // again.
    EXPECT_EQ(raw, 469u);
    uint8_t percent = 0;
    ASSERT_EQ(HwApi::GetBacklightPercent(&percent), HwApi::HWAPI_Success);
    EXPECT_EQ(percent, 50);

    ASSERT_EQ(HwApi::SwitchBacklightOff(), HwApi::HWAPI_Success);
    // A fresh stream is needed to see the new content, as the first one has already read and
    // buffered the old.
    std::ifstream off(dir / "brightness");
    off >> raw;
    EXPECT_EQ(raw, 0u);
}

// A maximum of 0 leaves no scale to convert with, so the entry is refused just like a directory
// that does not exist, and the device does not switch to sysfs.
TEST_F(HwApiBacklightTest, EntryWithoutMaximumIsNotUsed) {
    TestSupport::TempDir dir;
    std::ofstream(dir / "max_brightness") << "0\n";
    std::ofstream(dir / "brightness") << "0\n";
    EXPECT_FALSE(FakeDevice::UseSysfsBacklight(dir.Path()));
    EXPECT_FALSE(FakeDevice::UseSysfsBacklight(dir / "missing"));
    EXPECT_FALSE(FakeDevice::GetBacklight().sysfs);
}

} // namespace
