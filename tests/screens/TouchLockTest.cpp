// The touch lock as the screen manager drives it: each shown screen arms idle timer 2 with its
// touch-lock time, the operator's input restarts the count, and screen changes that the PLC asks
// for keep neither the touch lock nor the other idle timers from coming.

#include "gui/IdleTimerWorker.h"
#include "platform/os/KernelObject.h"
#include "platform/os/Tick.h"
#include "tests/screens/ScreensTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace ScreensTest;

// The test project, with the runtime's idle timers and the PLC's screen changes.
class IdleTimerProject final : public ForwardingTestProject {
public:
    IdleTimerProject(TestProject& inner, IdleTimerWorker& timers) : ForwardingTestProject(inner), m_timers(timers) {}
    void RestartIdleTimers() override { m_timers.RestartAll(); }
    void ArmTouchLock(std::uint32_t timeoutMs) override { m_timers.Arm(timeoutMs, IdleTimerWorker::TouchLock); }
    void OfferPlcScreenChanges(PlcScreenChange change) override { plcChange = std::move(change); }

    PlcScreenChange plcChange;

private:
    IdleTimerWorker& m_timers;
};

ProjectWriter::ScreenFile ScreenWithTouchLock(std::uint16_t minutes)
{
    ProjectWriter::ScreenFile file;
    file.Settings().rect = {0, 0, static_cast<std::int16_t>(kWidth), static_cast<std::int16_t>(kHeight)};
    file.Settings().touchLockMinutes = minutes;
    return file;
}

class TouchLockTest : public ::testing::Test, protected ScreensFixture {
protected:
    TouchLockTest() : timers(TimerSetup()), timerProject(project, timers)
    {
        project.AddScreenFile(1, ScreenWithTouchLock(1));
        project.AddScreenFile(2, ScreenWithTouchLock(1));
        manager = new ScreenManager(&root, timerProject, ScreenManager::kNoStartScreen);
    }
    ~TouchLockTest() override
    {
        delete manager; // before the project it asks
        CGUICommandHandler::GetInstance().Clear();
    }

    IdleTimerWorker::Setup TimerSetup()
    {
        IdleTimerWorker::Setup setup;
        setup.slots[IdleTimerWorker::TouchLock].expiry = [this] { ++locks; };
        return setup;
    }
    // The worker takes what was asked of it, as its thread would on waking.
    void Wake() { timers.HandleCommand(static_cast<std::uint32_t>(QueueCodes::IdleTimer::Arm)); }
    // The wait ran out after `ms`.
    void WaitOut(std::uint32_t ms)
    {
        Os::AdvanceFakeTick(ms);
        timers.HandleCommand(static_cast<std::uint32_t>(QueueCodes::IdleTimer::Timeout));
    }
    void PlcShows(std::uint16_t screenId)
    {
        timerProject.plcChange(screenId, {});
        Step();
        Wake();
    }

    Os::TickOverrideScope tick;
    bool frozen = (Os::SetFakeTick(1000), true);
    int locks = 0;
    IdleTimerWorker timers;
    IdleTimerProject timerProject;
    ScreenManager* manager = nullptr;
};

TEST_F(TouchLockTest, TheShownScreensTimeLocksTouchesAfterItAndATouchRestartsTheCount)
{
    ASSERT_EQ(manager->ChangeScreen(1, 0, false, false), 1);
    Wake();
    EXPECT_EQ(timers.NextWaitMs(), 60000u) << "one minute from the screen's header";

    // A touch after 40 s: the full minute again.
    Os::AdvanceFakeTick(40000);
    timers.RestartAll();
    Wake();
    EXPECT_EQ(timers.NextWaitMs(), 60000u);
    EXPECT_EQ(locks, 0);
    WaitOut(60000);
    EXPECT_EQ(locks, 1);
}

TEST_F(TouchLockTest, ScreenChangesOfThePlcEveryTenSecondsDoNotKeepTheLockAway)
{
    ASSERT_EQ(manager->ChangeScreen(1, 0, false, false), 1);
    Wake();
    for (int i = 0; i < 5; ++i) {
        Os::AdvanceFakeTick(10000);
        PlcShows(i % 2 == 0 ? 2 : 1);
        ASSERT_EQ(manager->CurrentScreenId(), i % 2 == 0 ? 2 : 1);
    }
    EXPECT_EQ(timers.NextWaitMs(), 10000u) << "50 s of the minute are gone";
    WaitOut(10000);
    EXPECT_EQ(locks, 1);

    // The operator's own change restarts the count.
    Os::AdvanceFakeTick(5000);
    ASSERT_EQ(manager->ChangeScreen(2, 0, false, false), 1);
    Wake();
    EXPECT_EQ(timers.NextWaitMs(), 60000u);
}

TEST_F(TouchLockTest, TheTouchscreensIndicatorsShowMoveAndHideOverTheScreensFromItsThread)
{
    ASSERT_EQ(manager->ChangeScreen(1, 0, false, false), 1);
    KTN::Touch::IndicatorViewAbs& view = *manager;
    std::thread device([&view] {
        view.ShowIndicator(1, true);
        view.MoveIndicator(1, 40 << 16, 30 << 16);
    });
    device.join();
    EXPECT_EQ(manager->GetLoadingAnimations().UseCount(1), 0) << "posted to the GUI thread";
    Step();
    ASSERT_EQ(manager->GetLoadingAnimations().UseCount(1), 1);
    const LoadingAnimationObject* shown = manager->GetLoadingAnimations().Find(1);
    ASSERT_NE(shown, nullptr);

    // A screen change keeps it in front.
    ASSERT_EQ(manager->ChangeScreen(2, 0, false, false), 1);
    view.RefreshOverlay();
    Step();
    EXPECT_EQ(manager->GetLoadingAnimations().UseCount(1), 1);

    view.HideIndicator(1);
    Step();
    EXPECT_EQ(manager->GetLoadingAnimations().UseCount(1), 0);
}

} // namespace
