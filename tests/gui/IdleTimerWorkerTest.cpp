#include "GuiTestSupport.h"

#include "gui/GuiCommands.h"
#include "gui/IdleTimerWorker.h"
#include "platform/kit/CGUICommand.h"
#include "platform/os/KernelObject.h"
#include "platform/os/Tick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Command = QueueCodes::IdleTimer;

uint32_t Code(Command command)
{
    return static_cast<uint32_t>(command);
}

// The worker's logic driven command by command, as its thread would take them: no thread, no
// waiting; NextWaitMs is the wait the thread would start.
// The tick stands still unless a test moves it.
struct FrozenTick {
    FrozenTick() { Os::SetFakeTick(1000); }
    Os::TickOverrideScope restore;
};

class IdleTimerWorkerTest : public ::testing::Test {
protected:
    IdleTimerWorkerTest() : worker(MakeSetup()) {}

    IdleTimerWorker::Setup MakeSetup()
    {
        IdleTimerWorker::Setup setup;
        setup.slots[0] = {[this] { log.push_back("logout"); }, [this] { log.push_back("restart logout"); }};
        setup.slots[1] = {[this] { log.push_back("saver start"); }, [this] { log.push_back("saver end"); }};
        setup.slots[2] = {[this] { log.push_back("touch lock"); }, {}};
        setup.logoutSeconds = [this] { return logoutSeconds; };
        return setup;
    }

    // What a wait that ran out does.
    void TimeOut() { worker.HandleCommand(Code(Command::Timeout)); }

    FrozenTick tick;
    std::vector<std::string> log;
    uint32_t logoutSeconds = 0;
    IdleTimerWorker worker;
};

TEST_F(IdleTimerWorkerTest, AllTimersOffWaitsWithoutTimeOut)
{
    EXPECT_EQ(worker.NextWaitMs(), Os::Infinite);
    worker.RestartAll();
    worker.HandleCommand(Code(Command::Restart));
    EXPECT_EQ(worker.NextWaitMs(), Os::Infinite);
    TimeOut();
    EXPECT_EQ(log, (std::vector<std::string>{"restart logout", "saver end"}));
}

TEST_F(IdleTimerWorkerTest, TheSameTimeoutFiresBothTimersAfterOneWait)
{
    worker.Arm(60000, IdleTimerWorker::ScreenSaver);
    worker.Arm(60000, IdleTimerWorker::TouchLock);
    worker.HandleCommand(Code(Command::Arm));
    EXPECT_EQ(worker.NextWaitMs(), 60000u);
    TimeOut();
    EXPECT_EQ(log, (std::vector<std::string>{"saver start", "touch lock"}));
    EXPECT_EQ(worker.NextWaitMs(), Os::Infinite) << "expired timers stay stopped until a restart";
    TimeOut();
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(IdleTimerWorkerTest, ARestartPostponesAndTheTimersCountOnFromTheWaitThatRanOut)
{
    worker.Arm(60000, IdleTimerWorker::TouchLock);
    worker.Arm(180000, IdleTimerWorker::ScreenSaver);
    worker.HandleCommand(Code(Command::Arm));
    EXPECT_EQ(worker.NextWaitMs(), 60000u);
    TimeOut();
    EXPECT_EQ(log, (std::vector<std::string>{"touch lock"}));
    EXPECT_EQ(worker.NextWaitMs(), 120000u);
    // The operator touches: everything from its full timeout again.
    worker.RestartAll();
    worker.HandleCommand(Code(Command::Restart));
    EXPECT_EQ(worker.NextWaitMs(), 60000u);
    EXPECT_EQ(worker.Remaining(IdleTimerWorker::ScreenSaver), 180000);
    EXPECT_EQ(std::count(log.begin(), log.end(), "saver end"), 1);
}

TEST_F(IdleTimerWorkerTest, ATouchThatRacesAnExpiringWaitWins)
{
    worker.Arm(60000, IdleTimerWorker::TouchLock);
    worker.HandleCommand(Code(Command::Arm));
    // The wait ran out while the GUI thread queued the operator's touch.
    worker.RestartAll();
    TimeOut();
    EXPECT_EQ(std::count(log.begin(), log.end(), "touch lock"), 0);
    EXPECT_EQ(worker.NextWaitMs(), 60000u);
    // The restart's own wake-up then finds nothing more to do.
    worker.HandleCommand(Code(Command::Restart));
    EXPECT_EQ(worker.NextWaitMs(), 60000u);
}

TEST_F(IdleTimerWorkerTest, ArmingChecksTheSlotAndZeroSwitchesOff)
{
    EXPECT_FALSE(worker.Arm(5000, 3));
    EXPECT_FALSE(worker.Arm(5000, -1));
    EXPECT_TRUE(worker.Arm(5000, IdleTimerWorker::ScreenSaver));
    EXPECT_TRUE(worker.Arm(9000, IdleTimerWorker::TouchLock));
    worker.HandleCommand(Code(Command::Arm));
    EXPECT_EQ(worker.NextWaitMs(), 5000u);
    worker.Arm(0, IdleTimerWorker::ScreenSaver);
    worker.HandleCommand(Code(Command::Arm));
    EXPECT_EQ(worker.Configured(IdleTimerWorker::ScreenSaver), IdleTimerWorker::kOff);
    EXPECT_EQ(worker.NextWaitMs(), 9000u) << "a switched-off timer sorts last";
}

TEST_F(IdleTimerWorkerTest, AutomaticLogoutFollowsTheLogoutTimeNotTheArmedTimeout)
{
    worker.Arm(30000, IdleTimerWorker::AutoLogout);
    worker.RestartAll();
    worker.HandleCommand(Code(Command::Restart));
    EXPECT_EQ(worker.NextWaitMs(), Os::Infinite) << "logout time 0: nobody is logged out";
    logoutSeconds = 45;
    worker.RestartAll();
    worker.HandleCommand(Code(Command::Restart));
    EXPECT_EQ(worker.NextWaitMs(), 45000u);
    TimeOut();
    EXPECT_EQ(log.back(), "logout");
}

TEST_F(IdleTimerWorkerTest, AWakeUpForARequestKeepsTheTimeWaitedAndTheSameTimeKeepsItsCount)
{
    worker.Arm(30000, IdleTimerWorker::TouchLock);
    worker.HandleCommand(Code(Command::Arm));
    // Ten seconds later a screen arms the screen saver: the touch lock counts on.
    Os::AdvanceFakeTick(10000);
    worker.Arm(60000, IdleTimerWorker::ScreenSaver);
    worker.HandleCommand(Code(Command::Arm));
    EXPECT_EQ(worker.Remaining(IdleTimerWorker::TouchLock), 20000);
    EXPECT_EQ(worker.Remaining(IdleTimerWorker::ScreenSaver), 60000);
    // A screen with the same touch-lock time arms it again: its count goes on.
    Os::AdvanceFakeTick(10000);
    worker.Arm(30000, IdleTimerWorker::TouchLock);
    worker.HandleCommand(Code(Command::Arm));
    EXPECT_EQ(worker.NextWaitMs(), 10000u);
    EXPECT_EQ(worker.Remaining(IdleTimerWorker::ScreenSaver), 50000);
    // A request that comes after a timer fell due lets it expire with the next wait.
    Os::AdvanceFakeTick(15000);
    worker.Arm(5000, IdleTimerWorker::AutoLogout);
    worker.HandleCommand(Code(Command::Arm));
    EXPECT_EQ(worker.NextWaitMs(), 0u);
    TimeOut();
    EXPECT_EQ(log, (std::vector<std::string>{"touch lock"}));
}

// The thread itself: an armed timer expires on its own, a stop ends the body.
TEST(IdleTimerWorkerThreadTest, AnArmedTimerExpiresOnTheWorkerThread)
{
    std::mutex mutex;
    std::condition_variable expired;
    int locks = 0;
    IdleTimerWorker::Setup setup;
    setup.slots[2].expiry = [&] {
        const std::lock_guard<std::mutex> lock(mutex);
        ++locks;
        expired.notify_all();
    };
    IdleTimerWorker worker(std::move(setup));
    worker.Arm(1, IdleTimerWorker::TouchLock); // queued before the thread runs
    ASSERT_TRUE(worker.Start());
    std::unique_lock<std::mutex> lock(mutex);
    EXPECT_TRUE(expired.wait_for(lock, std::chrono::seconds(10), [&] { return locks == 1; }));
    lock.unlock();
    EXPECT_TRUE(worker.Stop());
}

} // namespace
