/*
 * Checks a timer registry against a fake tick, so due times are reached without sleeping. A test
 * starts timers, moves the tick on and calls RunDue, which runs the due calls on the calling
 * thread and returns how many ran. Moving the tick alone fires nothing. Timers belong to the
 * thread that started them.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/os/Tick.h"
#include "utility/DeferredCallList.h"
#include "utility/TimerRegistry.h"

using namespace KTN::Utility;

namespace {

// A fresh registry on a frozen tick that the test advances by hand.
class TimerRegistryTest : public ::testing::Test {
protected:
    TimerRegistryTest() { Os::SetFakeTick(1000); }
    ~TimerRegistryTest() override { registry.StopAll(); }

    void Advance(uint32_t ms) { Os::AdvanceFakeTick(ms); }

    // Declared before the registry, so it is built first and destroyed last. StopAll in the
    // destructor body runs while both members still exist.
    Os::TickOverrideScope tickScope;
    TimerRegistry registry;
};

} // namespace

TEST_F(TimerRegistryTest, FiresOnceWhenDueFromTheMessageLoop)
{
    int calls = 0;
    const uint32_t id = registry.Start(15000, [&] { ++calls; });
    EXPECT_NE(id, 0u);
    EXPECT_EQ(registry.NextDueIn(), 15000u);
    Advance(14999);
    EXPECT_EQ(registry.RunDue(), 0u);
    EXPECT_EQ(registry.NextDueIn(), 1u);
    Advance(1);
    EXPECT_EQ(registry.RunDue(), 1u);
    EXPECT_EQ(calls, 1);
    Advance(100000);
    EXPECT_EQ(registry.RunDue(), 0u);
    EXPECT_EQ(calls, 1) << "every timer fires once";
    EXPECT_EQ(registry.PendingCount(), 0u);
    EXPECT_FALSE(registry.NextDueIn());
}

TEST_F(TimerRegistryTest, StoppedTimerNeverFires)
{
    int calls = 0;
    const uint32_t id = registry.Start(1000, [&] { ++calls; });
    registry.Stop(id);
    EXPECT_FALSE(registry.IsRegistered(id));
    Advance(2000);
    EXPECT_EQ(registry.RunDue(), 0u);
    EXPECT_EQ(calls, 0);
    registry.Stop(12345); // unknown: nothing
}

TEST_F(TimerRegistryTest, TwoStartsTwoIdsEachCalledOnceInDueOrder)
{
    std::vector<int> order;
    const uint32_t later = registry.Start(500, [&] { order.push_back(2); });
    const uint32_t sooner = registry.Start(200, [&] { order.push_back(1); });
    EXPECT_NE(later, sooner);
    // Tick 600 is past both due times, 200 and 500, so a single pass runs both, sorted by due time
    // and not by start order.
    Advance(600);
    EXPECT_EQ(registry.RunDue(), 2u);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(TimerRegistryTest, CallThatStartsANewTimerKeepsIt)
{
    int second = 0;
    uint32_t newId = 0;
    // The inner timer starts during the pass at 10 ms and is due at 20 ms, so that pass counts 1
    // and the next one runs it.
    const uint32_t first = registry.Start(10, [&] { newId = registry.Start(10, [&] { ++second; }); });
    Advance(10);
    EXPECT_EQ(registry.RunDue(), 1u);
    EXPECT_NE(newId, first);
    EXPECT_TRUE(registry.IsRegistered(newId));
    Advance(10);
    EXPECT_EQ(registry.RunDue(), 1u);
    EXPECT_EQ(second, 1);
}

TEST_F(TimerRegistryTest, StopAllFromADeferredCall)
{
    int calls = 0;
    registry.Start(10, [&] { ++calls; });
    registry.Start(20, [&] { ++calls; });
    DeferredCallList list;
    list.Add([&] { registry.StopAll(); });
    list.RunAll();
    EXPECT_EQ(registry.PendingCount(), 0u);
    Advance(100);
    EXPECT_EQ(registry.RunDue(), 0u);
    EXPECT_EQ(calls, 0);
}

TEST_F(TimerRegistryTest, TimersFireOnlyOnTheThreadThatStartedThem)
{
    int calls = 0;
    std::thread other([&] { registry.Start(10, [&] { ++calls; }); });
    // Joining first makes sure the timer is registered before the tick moves.
    other.join();
    Advance(50);
    EXPECT_EQ(registry.RunDue(), 0u);
    EXPECT_FALSE(registry.NextDueIn());
    EXPECT_EQ(calls, 0);
}

TEST_F(TimerRegistryTest, DueAcrossTheWrapOfTheTick)
{
    // In 32 bits the due tick is 0xFFFFFF00 + 0x200 = 0x100. The first advance ends at tick 0,
    // still 0x100 short.
    Os::SetFakeTick(0xFFFFFF00u);
    int calls = 0;
    registry.Start(0x200, [&] { ++calls; });
    Advance(0x100);
    EXPECT_EQ(registry.RunDue(), 0u);
    Advance(0x100);
    EXPECT_EQ(registry.RunDue(), 1u);
}
