/*
 * Drives the backlight service against the fake device and checks up to three views of the result:
 * the level the device reports, the level the panel fixture publishes, and the band ids the
 * fixture finds set. Each test builds its own PanelFixture, then injects faults and reads call
 * counts through the static functions of FakeDevice. Where a test shows that the hardware was left
 * alone, it takes the call count first and compares it after the step in question.
 */
#include "PanelTestSupport.h"

#include <gtest/gtest.h>

namespace {

using HwApi::FakeDevice;
using KTN::Touch::detail::BacklightVRN;

// Reads the level back through the hardware interface, not through the service, so it shows what
// really arrived there. The helper returns a value, so it must use EXPECT: the fatal ASSERT macros
// only compile in functions returning void.
uint8_t DeviceLevel() {
    uint8_t level = 0;
    EXPECT_EQ(HwApi::GetBacklightLevel(&level), HwApi::HWAPI_Success);
    return level;
}

TEST(Backlight, LevelBands) {
    TestSupport::PanelFixture panel;
    // The pairs sit on both sides of each edge: 9 and 10, 49 and 50, 69 and 70, 89 and 90. The
    // closing 1 follows 100 on the same panel, so the band has to fall from the top to the bottom
    // as well as climb.
    const struct {
        uint8_t level;
        uint32_t band;
    } cases[] = {{9, 0x10000D2},  {10, 0x10000D3}, {49, 0x10000D3}, {50, 0x10000D4}, {69, 0x10000D4},
                 {70, 0x10000D5}, {89, 0x10000D5}, {90, 0x10000D6}, {100, 0x10000D6}, {1, 0x10000D2}};
    for (const auto& c : cases) {
        ASSERT_TRUE(panel.service->SetLevel(c.level)) << int(c.level);
        EXPECT_EQ(DeviceLevel(), c.level);
        EXPECT_EQ(panel.Level(), c.level);
        // Comparing the whole list also proves that the former band was cleared: after the step
        // from 49 to 50 only 0x10000D4 may remain.
        EXPECT_EQ(panel.SetBands(), std::vector<uint32_t>{c.band}) << int(c.level);
    }
}

TEST(Backlight, CheckedLevelSetRefusesZeroAndAbove100) {
    TestSupport::PanelFixture panel;
    ASSERT_TRUE(panel.service->SetLevel(40));
    // Taken after the valid set to 40, so the equality at the end shows that both refusals happen
    // before the hardware is called.
    const uint32_t calls = FakeDevice::CallCount(HwApi::Operation::SetBacklightLevel);
    EXPECT_FALSE(panel.service->SetLevel(0));
    EXPECT_FALSE(panel.service->SetDynamicLevel(101));
    EXPECT_EQ(DeviceLevel(), 40);
    EXPECT_EQ(panel.Level(), 40u);
    EXPECT_EQ(FakeDevice::CallCount(HwApi::Operation::SetBacklightLevel), calls);
}

TEST(Backlight, MarksShowWhereTheLastLevelCameFrom) {
    TestSupport::PanelFixture panel;
    ASSERT_TRUE(panel.service->SetLevel(40));
    EXPECT_TRUE(panel.tags->GetTagBool(BacklightVRN::StaticLevelTag));
    EXPECT_FALSE(panel.tags->GetTagBool(BacklightVRN::DynamicLevelTag));
    ASSERT_TRUE(panel.service->SetDynamicLevel(60));
    EXPECT_FALSE(panel.tags->GetTagBool(BacklightVRN::StaticLevelTag));
    EXPECT_TRUE(panel.tags->GetTagBool(BacklightVRN::DynamicLevelTag));
    // Switching on clears both marks, so neither of them set is a regular state and not an error.
    ASSERT_TRUE(panel.service->On());
    EXPECT_FALSE(panel.tags->GetTagBool(BacklightVRN::StaticLevelTag));
    EXPECT_FALSE(panel.tags->GetTagBool(BacklightVRN::DynamicLevelTag));
}

TEST(Backlight, AChangeOfTheLevelValueReachesTheHardware) {
    TestSupport::PanelFixture panel;
    // Writes system value 25 directly and bypasses the service's setters; 30 lies in the band from
    // 10 to 49.
    ASSERT_TRUE(panel.tags->SetSystemValue(25, 30)); // as a value field on the screen would
    EXPECT_EQ(DeviceLevel(), 30);
    EXPECT_EQ(panel.SetBands(), std::vector<uint32_t>{0x10000D3});
}

TEST(Backlight, SaverDimsAndRestoresTheLevelItWasGiven) {
    TestSupport::PanelFixture panel;
    ASSERT_TRUE(panel.service->SetLevel(80));
    uint8_t before = 0;
    // Must be read before the saver starts, because the published level becomes 10 afterwards. The
    // caller keeps the old level and hands it back to RestoreLevel.
    ASSERT_TRUE(panel.service->GetLevel(&before));
    const uint32_t sets = FakeDevice::CallCount(HwApi::Operation::SetBacklightLevel);

    ASSERT_TRUE(panel.service->EnterSaverLevel());
    EXPECT_TRUE(FakeDevice::GetBacklight().dimmed);
    EXPECT_EQ(panel.Level(), 10u); // the dimmed percentage, published ...
    EXPECT_EQ(FakeDevice::CallCount(HwApi::Operation::SetBacklightLevel), sets); // ... not applied
    EXPECT_EQ(DeviceLevel(), 80); // the device still reports the level before

    // The device still reports 80 here, so skipping the set because the levels are equal would
    // break the wake-up from dimming.
    ASSERT_TRUE(panel.service->RestoreLevel(before));
    EXPECT_EQ(FakeDevice::CallCount(HwApi::Operation::SetBacklightLevel), sets + 1); // applied although unchanged
    EXPECT_FALSE(FakeDevice::GetBacklight().dimmed);
    EXPECT_EQ(FakeDevice::GetBacklight().raw, 80u);
    EXPECT_EQ(panel.Level(), 80u);

    EXPECT_FALSE(panel.service->RestoreLevel(before)); // the saver is no longer active
}

TEST(Backlight, SaverWithoutAReadablePercentageLeavesTheLevelAlone) {
    TestSupport::PanelFixture panel;
    ASSERT_TRUE(panel.service->SetLevel(80));
    FakeDevice::SetFault(HwApi::Operation::GetBacklightPercent, HwApi::Fault::Failed);
    EXPECT_FALSE(panel.service->EnterSaverLevel());
    EXPECT_EQ(panel.Level(), 80u); // no 0 published: that would set the light to its lowest level
    EXPECT_EQ(DeviceLevel(), 80);
    FakeDevice::SetFault(HwApi::Operation::GetBacklightPercent, HwApi::Fault::None);
    // Restoring succeeds although EnterSaverLevel returned false: a failed percentage read still
    // leaves the saver active, unlike in the next test, where it was never entered.
    EXPECT_TRUE(panel.service->RestoreLevel(80));
    EXPECT_FALSE(FakeDevice::GetBacklight().dimmed);
}

TEST(Backlight, RestoreWithoutSaverChangesNothing) {
    TestSupport::PanelFixture panel;
    ASSERT_TRUE(panel.service->SetLevel(70));
    // 20 differs from the current 70, so a restore that was applied by mistake would show in both
    // views.
    EXPECT_FALSE(panel.service->RestoreLevel(20));
    EXPECT_EQ(DeviceLevel(), 70);
    EXPECT_EQ(panel.Level(), 70u);
}

TEST(Backlight, OffAndOn) {
    TestSupport::PanelFixture panel;
    ASSERT_TRUE(panel.service->SetLevel(55));
    // Notify returns false while the light is on, so the true after Off comes from the changed
    // state.
    EXPECT_FALSE(panel.service->Notify());
    ASSERT_TRUE(panel.service->Off());
    EXPECT_FALSE(FakeDevice::GetBacklight().on);
    EXPECT_TRUE(panel.tags->GetTagBool(BacklightVRN::OffTag));
    EXPECT_TRUE(panel.service->Notify()); // the next touch only wakes the light
    ASSERT_TRUE(panel.service->On());
    EXPECT_TRUE(FakeDevice::GetBacklight().on);
    EXPECT_FALSE(panel.tags->GetTagBool(BacklightVRN::OffTag));
    // The band for 55 is present again after On, without another SetLevel.
    EXPECT_EQ(panel.SetBands(), std::vector<uint32_t>{0x10000D4});
    EXPECT_EQ(panel.Level(), 55u);
}

TEST(Backlight, HardwareFailuresAreReportedOnceAndChangeNothing) {
    TestSupport::PanelFixture panel;
    FakeDevice::SetFault(HwApi::Operation::SwitchBacklightOff, HwApi::Fault::NoService);
    EXPECT_FALSE(panel.service->Off());
    EXPECT_FALSE(panel.tags->GetTagBool(BacklightVRN::OffTag));
    FakeDevice::SetFault(HwApi::Operation::GetBacklightLevel, HwApi::Fault::Failed);
    // Setting a level also depends on reading one: the fault is on the read, and the posted text
    // names the read.
    EXPECT_FALSE(panel.service->SetLevel(50));
    FakeDevice::SetFault(HwApi::Operation::LearnDimValue, HwApi::Fault::Declined);
    EXPECT_FALSE(panel.service->SetLdv());
    // Faults set earlier stay active, so the exact list proves one message per failed call, in
    // call order.
    EXPECT_EQ(panel.MessageTexts(),
              (std::vector<std::string>{"Touchscreen: Failed to turn backlight off due to HWAPI_NotSupported",
                                        "Touchscreen: Failed to get backlight value due to HWAPI_SystemCallFailed",
                                        "Touchscreen: Failed to learn dim value due to HWAPI_Failure"}));
}

TEST(Backlight, WithoutDeviceEventsAFailingLevelReadStaysQuiet) {
    TestSupport::PanelFixture panel(false);
    FakeDevice::SetFault(HwApi::Operation::GetBacklightLevel, HwApi::Fault::Failed);
    uint8_t level = 0;
    // Only the message is suppressed; the caller still learns of the failure from the result.
    EXPECT_FALSE(panel.service->GetLevel(&level));
    EXPECT_TRUE(panel.MessageTexts().empty());
}

TEST(Backlight, VolatileLevelIsAppliedAtAttachAndAtTheEnd) {
    auto panel = std::make_unique<TestSupport::PanelFixture>(true, true);
    ASSERT_TRUE(panel->service->SetLevel(35));
    panel->service->AttachView(nullptr);
    EXPECT_TRUE(panel->hardware->VolatileFlag());
    EXPECT_EQ(panel->Level(), 35u);
    EXPECT_EQ(panel->SetBands(), std::vector<uint32_t>{0x10000D3});
    // Destroys the service alone. The fixture's hardware object outlives it, so the flag can still
    // be checked, and the level of 35 has to stay on the device.
    panel->service.reset();
    EXPECT_FALSE(panel->hardware->VolatileFlag());
    EXPECT_EQ(DeviceLevel(), 35);
}

} // namespace
