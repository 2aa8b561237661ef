/*
 * Drives the touch panel service against a fake device and checks what reaches the operator:
 * indicators, system values, tags and messages. A call such as Disable or Lock goes to the device,
 * the device reports a status, and the service's reaction to that report changes the view. Tests
 * therefore deliver the pending events before they look at the view or the tags. The recording
 * view keeps its actions as short texts, and taking them also empties the list.
 */
#include "PanelTestSupport.h"

#include <gtest/gtest.h>

namespace {

using HwApi::FakeDevice;
using KTN::Touch::PanelService;
using Actions = std::vector<std::string>;

class TouchscreenTest : public ::testing::Test {
protected:
    void SetUp() override { service().SetScreenSize(800, 480); }

    PanelService& service() { return *m_panel.service; }
    // The actions recorded while attaching are thrown away, so a test sees only what follows. A
    // test of the attaching itself has to call AttachView directly.
    void Attach() {
        service().AttachView(&m_view);
        m_view.Take();
    }
    // Lets the device deliver what it reported.
    static void Deliver() { ASSERT_TRUE(FakeDevice::WaitForEvents()); }
    // A value that was never set counts as not blocked.
    bool Blocked() { return m_panel.tags->GetSystemValue(PanelService::BlockedValue).value_or(0) != 0; }
    bool LockedTag() { return m_panel.tags->GetTagBool(PanelService::LockedTag); }

    // Members are destroyed in reverse order, so this one has to stay declared before the panel.
    TestSupport::RecordingIndicatorView m_view; // outlives the service and its mover
    TestSupport::PanelFixture m_panel;
};

TEST_F(TouchscreenTest, DisablesAreCountedAndEnableAllEndsThem) {
    Attach();
    ASSERT_TRUE(service().Disable());
    ASSERT_TRUE(service().Disable());
    Deliver();
    // Two disables count 2 and one enable takes the count to 1, so the touch stays blocked. Only a
    // count of 0 lets the device enable it.
    ASSERT_TRUE(service().Enable());
    Deliver();
    EXPECT_TRUE(service().IsDisabled());
    EXPECT_EQ(service().GetDisableCount(), 1u);
    EXPECT_TRUE(FakeDevice::IsTouchInputBlocked());

    service().EnableAll();
    Deliver();
    EXPECT_EQ(service().GetDisableCount(), 0u);
    EXPECT_FALSE(service().IsDisabled());
    EXPECT_FALSE(FakeDevice::IsTouchInputBlocked());
    EXPECT_FALSE(service().Enable()); // nothing counted any more
}

TEST_F(TouchscreenTest, EnableDoesNothingUnlessTheTouchReadsDisabled) {
    Attach();
    ASSERT_TRUE(service().Disable());
    Deliver();
    FakeDevice::RaiseEvent(16); // the device reports the touch enabled again on its own
    Deliver();
    // Enable goes by the state the device last reported, not by the count, so it refuses here
    // although one disable is still counted.
    EXPECT_FALSE(service().Enable());
    EXPECT_EQ(service().GetDisableCount(), 1u);
}

TEST_F(TouchscreenTest, IndicatorsFollowDisableAndEnable) {
    Attach();
    ASSERT_TRUE(service().Disable());
    Deliver();
    // The number is the kind of indicator: 1 for locked, 2 for disabled, 3 and 4 for the two
    // defects.
    EXPECT_EQ(m_view.Take(), Actions{"show 2"});
    EXPECT_TRUE(service().IsMoverRunning());
    EXPECT_TRUE(Blocked());
    // Locked and disabled both set the blocked value, but only a lock sets the locked tag.
    EXPECT_FALSE(LockedTag());

    ASSERT_TRUE(service().Disable()); // value 8 again while the indicator is up: nothing changes
    Deliver();
    EXPECT_TRUE(m_view.Take().empty());

    service().EnableAll();
    Deliver();
    EXPECT_EQ(m_view.Take(), Actions{"hide 2"});
    EXPECT_FALSE(service().IsMoverRunning());
    EXPECT_FALSE(Blocked());
}

TEST_F(TouchscreenTest, LockShowsItsIndicatorUntilTheOperatorUnlocks) {
    Attach();
    ASSERT_TRUE(service().Lock());
    Deliver();
    // The lock indicator has pages and starts on page 0; the disabled indicator gets no page.
    EXPECT_EQ(m_view.Take(), (Actions{"show 1", "page 1 0"}));
    EXPECT_TRUE(service().IsLocked());
    EXPECT_TRUE(LockedTag());
    EXPECT_TRUE(Blocked());
    EXPECT_TRUE(service().IsMoverRunning());

    FakeDevice::UnlockTouch();
    Deliver();
    // Besides hiding the indicator, an unlock retargets the view, which the end of a disable does
    // not do.
    EXPECT_EQ(m_view.Take(), (Actions{"hide 1", "retarget"}));
    EXPECT_FALSE(LockedTag());
    EXPECT_FALSE(Blocked());
    EXPECT_FALSE(service().IsMoverRunning());
}

TEST_F(TouchscreenTest, DisableWhileLockedSwapsTheIndicatorsAndBack) {
    Attach();
    ASSERT_TRUE(service().Lock());
    Deliver();
    m_view.Take();
    ASSERT_TRUE(service().Disable());
    Deliver();
    // The locked and disabled indicators are never up together here: the old one is hidden before
    // the new one is shown.
    EXPECT_EQ(m_view.Take(), (Actions{"hide 1", "show 2"}));

    ASSERT_TRUE(service().Enable()); // still locked: the device reports 32
    Deliver();
    EXPECT_EQ(m_view.Take(), (Actions{"hide 2", "show 1", "page 1 0"}));
    EXPECT_TRUE(service().IsMoverRunning());
    EXPECT_TRUE(Blocked());
    EXPECT_TRUE(LockedTag());
}

TEST_F(TouchscreenTest, MoverKeepsTheIndicatorOnTheScreen) {
    Attach();
    ASSERT_TRUE(service().Lock());
    Deliver();
    std::pair<int32_t, int32_t> place;
    ASSERT_TRUE(m_view.WaitForMove(place));
    EXPECT_GE(place.first, 0);
    // Positions are fixed point with 16 fraction bits, so the shift gives pixels. On 800 x 480 the
    // 60 pixels kept for the indicator leave x below 740 and y below 420.
    EXPECT_LT(place.first >> 16, 800 - 60);
    EXPECT_LT(place.second >> 16, 480 - 60);
    // The fraction bits are zero: the mover places the indicator on whole pixels.
    EXPECT_EQ(place.first & 0xFFFF, 0);
    // Stopping joins the mover, so no further move is recorded while the kinds are checked.
    service().Stop();
    for (const int kind : m_view.MovedKinds()) {
        EXPECT_EQ(kind, 1);
    }
}

TEST_F(TouchscreenTest, MoverMovesTheDisabledIndicatorFromItsFirstStep) {
    Attach();
    ASSERT_TRUE(service().Disable());
    Deliver();
    std::pair<int32_t, int32_t> place;
    ASSERT_TRUE(m_view.WaitForMove(place));
    // The very first step must already move kind 2, not a kind the mover would start from by
    // default.
    EXPECT_EQ(m_view.MovedKinds().front(), 2);
    service().Stop();
}

TEST_F(TouchscreenTest, MoverDoesNothingOnAScreenNoLargerThanTheIndicator) {
    // The room to move is the screen size less 60: 60 - 60 = 0 in the first case and 40 - 60 = -20
    // in the second. One side without room is enough to keep the indicator still.
    for (const auto& [width, height] : {std::pair{60, 480}, std::pair{800, 40}}) {
        service().SetScreenSize(width, height);
        Attach();
        ASSERT_TRUE(service().Lock());
        Deliver();
        service().Stop(); // joins the mover, which has made its first step by then
        EXPECT_TRUE(m_view.MovedKinds().empty()) << width << " x " << height;
        // The device keeps its lock when the service stops, so it is released here for the next
        // round to start unlocked.
        FakeDevice::UnlockTouch();
        Deliver();
    }
}

TEST_F(TouchscreenTest, DefectsShowTheirIndicatorsSetTheTagAndPostMessage10) {
    // Without this report setting a defect would only post its message, with no indicator and no
    // tag.
    service().SetDefectReport(true, TestSupport::PanelFixture::DefectTag);
    Attach();
    FakeDevice::RaiseEvent(2);
    Deliver();
    EXPECT_EQ(m_view.Take(), Actions{"show 3 plain"});
    EXPECT_TRUE(m_panel.tags->GetTagBool(TestSupport::PanelFixture::DefectTag));
    FakeDevice::RaiseEvent(4);
    Deliver();
    // The second defect replaces the first one's indicator, while status 1 below ends the defect
    // and resets the tag.
    EXPECT_EQ(m_view.Take(), (Actions{"hide 3", "show 4 plain"}));
    FakeDevice::RaiseEvent(1);
    Deliver();
    EXPECT_EQ(m_view.Take(), Actions{"hide 4"});
    EXPECT_FALSE(m_panel.tags->GetTagBool(TestSupport::PanelFixture::DefectTag));
    // One text for each of the two defects; the return to status 1 posts nothing.
    EXPECT_EQ(m_panel.MessageTexts(),
              (std::vector<std::string>{"Touch is dirty or defect !", "Touch is dirty or defect !"}));
}

TEST_F(TouchscreenTest, DefectWithoutReportOnlyPostsTheMessage) {
    Attach();
    FakeDevice::RaiseEvent(4);
    Deliver();
    EXPECT_TRUE(m_view.Take().empty());
    EXPECT_EQ(m_panel.MessageTexts(), std::vector<std::string>{"Touch is dirty or defect !"});
}

TEST_F(TouchscreenTest, AttachShowsTheStateTheDeviceIsIn) {
    // The lock goes straight to the device before a view exists, so the indicators can come only
    // from the state found when the view is attached.
    ASSERT_EQ(HwApi::LockTouch(), HwApi::HWAPI_Success);
    FakeDevice::RaiseEvent(2);
    Deliver();
    service().SetDefectReport(true, TestSupport::PanelFixture::DefectTag);
    service().AttachView(&m_view);
    // A lock and a defect are shown side by side. Attaching shows the lock indicator without
    // setting its page.
    EXPECT_EQ(m_view.Take(), (Actions{"show 1", "show 3 plain"}));
    service().Stop();
}

TEST_F(TouchscreenTest, EnabledTouchSwitchesTheLightOn) {
    Attach();
    ASSERT_TRUE(service().Off());
    ASSERT_TRUE(service().Lock());
    FakeDevice::UnlockTouch();
    Deliver();
    // The light comes back through the unlock alone, with no further call to the service.
    EXPECT_TRUE(FakeDevice::GetBacklight().on);
    EXPECT_FALSE(service().Notify());
}

TEST_F(TouchscreenTest, CancelPressOrLockPageByStatus) {
    Attach();
    FakeDevice::RaiseEvent(128);
    Deliver();
    // Status 128 depends on the lock: unlocked it releases the press, locked it turns the
    // indicator back to page 0.
    EXPECT_EQ(m_view.Take(), Actions{"release"});
    ASSERT_TRUE(service().Lock());
    FakeDevice::RaiseEvent(64);
    FakeDevice::RaiseEvent(128);
    Deliver();
    // The first two actions come from the lock, then 64 turns to page 1 and 128 back to page 0.
    EXPECT_EQ(m_view.Take(), (Actions{"show 1", "page 1 0", "page 1 1", "page 1 0"}));
    service().Stop();
}

TEST_F(TouchscreenTest, FailuresAreReportedAndChangeNothing) {
    Attach();
    // A fault stays in force until it is set to None, so the disable that must succeed further
    // down needs it cleared first.
    FakeDevice::SetFault(HwApi::Operation::DisableTouch, HwApi::Fault::Failed);
    EXPECT_FALSE(service().Disable());
    EXPECT_EQ(service().GetDisableCount(), 0u);
    FakeDevice::SetFault(HwApi::Operation::LockTouch, HwApi::Fault::Failed);
    EXPECT_FALSE(service().Lock());
    FakeDevice::SetFault(HwApi::Operation::DisableTouch, HwApi::Fault::None);
    ASSERT_TRUE(service().Disable());
    Deliver();
    FakeDevice::SetFault(HwApi::Operation::EnableTouch, HwApi::Fault::NoService);
    EXPECT_FALSE(service().Enable());
    EXPECT_EQ(service().GetDisableCount(), 1u); // a failed enable keeps the count
    // Number 4 has no operation name, so the text falls back to a placeholder that carries the
    // number.
    service().ReportFailure(4, HwApi::HWAPI_Timeout);
    EXPECT_EQ(m_panel.MessageTexts(),
              (std::vector<std::string>{"Touchscreen: Failed to disable touchscreen due to HWAPI_SystemCallFailed",
                                        "Touchscreen: Failed to lock touchscreen due to HWAPI_NotSupported",
                                        "Touchscreen: Failed to enable touchscreen due to HWAPI_NotSupported",
                                        "Touchscreen: Failed to !UNKNOWN! (id 4) due to HWAPI_Timeout"}));
    FakeDevice::SetFault(HwApi::Operation::EnableTouch, HwApi::Fault::None);
}

TEST_F(TouchscreenTest, StopAtShutDownEnablesTheTouchAndHidesTheIndicators) {
    Attach();
    ASSERT_TRUE(service().Disable());
    ASSERT_TRUE(service().Disable());
    Deliver();
    m_view.Take();
    // The count is 2 here, and one stop ends both disables.
    service().Stop();
    Deliver();
    EXPECT_EQ(service().GetDisableCount(), 0u);
    EXPECT_EQ(FakeDevice::GetTouchState(), HwApi::TouchState::Enabled);
    EXPECT_FALSE(service().IsMoverRunning());
    EXPECT_EQ(m_view.Take(), Actions{"hide 2"});
    // The service still controls the device after a stop; only its link to the view is gone.
    ASSERT_TRUE(service().Disable()); // the screen manager is gone: no indicator any more
    Deliver();
    EXPECT_TRUE(m_view.Take().empty());
}

TEST_F(TouchscreenTest, RefreshAfterAScreenChangeOnlyWhileNotEnabled) {
    Attach();
    // The touch is enabled, so no indicator is up that would need drawing again.
    service().RefreshView();
    EXPECT_TRUE(m_view.Take().empty());
    ASSERT_TRUE(service().Lock());
    Deliver();
    m_view.Take();
    service().RefreshView();
    EXPECT_EQ(m_view.Take(), Actions{"refresh"});
    service().Stop();
}

TEST(TouchscreenWithoutEvents, StatusReadsStayQuietAndNoHandlerIsRegistered) {
    TestSupport::RecordingIndicatorView view;
    TestSupport::PanelFixture panel(false);
    panel.service->AttachView(&view);
    EXPECT_FALSE(panel.service->IsDisabled());
    // The device accepts the disable, yet nothing is shown: the indicators follow the device's
    // events, and this fixture is built without them.
    ASSERT_TRUE(panel.service->Disable());
    ASSERT_TRUE(FakeDevice::WaitForEvents());
    EXPECT_TRUE(view.Take().empty());
    EXPECT_TRUE(panel.MessageTexts().empty());
}

} // namespace
