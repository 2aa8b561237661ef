/*
 * Runs the kit's timer on a fake clock, so that expiry times can be checked to the millisecond
 * without waiting. Moving the clock calls nobody; clients are called from Process, so a step is
 * always an advance followed by Process. The timer is one shared instance, and clients must be off
 * its list when a test ends or they would disturb the next one. The last test covers the clock
 * itself.
 */
#include "platform/kit/CGUITimer.h"
#include "platform/kit/KitClock.h"
#include "platform/os/Tick.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The auto-repeat pattern of a held button: first after 1000 ms, then it re-registers with
// 100 ms at its second expiry and with 10 ms at its 52nd.
class RepeatClient : public CGUIAnimatable {
public:
    // The 2nd and 52nd expiries only change the period and are not recorded, so the indexes in
    // fired lag behind count. Registering again from inside the call replaces the old period.
    void DoAnimate() override {
        ++count;
        if (count == 2) {
            StartAnimationTimer(100);
        } else if (count == 52) {
            StartAnimationTimer(10);
        } else {
            fired.push_back(KitClock::NowMs() - start);
        }
    }
    uint32_t start = 0;
    int count = 0;
    std::vector<uint32_t> fired;
};

// Starts from the time already passed since start and stops at or beyond until: from 0 to 10 in
// steps of 4 ends at 12. The step must not be 0, or the loop would not end.
void StepTo(FakeKitClock& clock, uint32_t start, uint32_t until, uint32_t step) {
    for (uint32_t t = clock.NowMs() - start; t < until; t += step) {
        clock.Advance(step);
        CGUITimer::GetInstance().Process();
    }
}

TEST(CGUITimerTest, FollowsTheAutoRepeatTimeline) {
    FakeKitClock clock(5000);
    RepeatClient client;
    client.start = clock.NowMs();
    client.StartAnimationTimer(1000);
    StepTo(clock, client.start, 7040, 1);
    ASSERT_GE(client.fired.size(), 54u);
    // Expiry 1 comes at 1000 and expiry 2 at 2000, which switches to 100 ms. Expiry 3 at 2100 is
    // fired[1], and expiry 51 at 2100 + 48 * 100 = 6900 is fired[49]. Expiry 52 at 7000 switches
    // to 10 ms, so fired[50] is 7010.
    EXPECT_EQ(client.fired[0], 1000u);
    EXPECT_EQ(client.fired[1], 2100u);
    EXPECT_EQ(client.fired[49], 6900u);
    EXPECT_EQ(client.fired[50], 7010u);
    EXPECT_EQ(client.fired[51], 7020u);
}

TEST(CGUITimerTest, LateStepCallsOnceAndKeepsThePhase) {
    FakeKitClock clock(0);
    RepeatClient client; // counts only; re-registers at count 2
    client.StartAnimationTimer(1000);
    // The expiries at 1000, 2000 and 3000 have all passed, yet one call is made. The next is due
    // at 4000, on the original beat, and not at 3500 + 1000.
    clock.Advance(3500);
    CGUITimer::GetInstance().Process();
    EXPECT_EQ(client.count, 1);
    clock.Advance(499);
    CGUITimer::GetInstance().Process();
    EXPECT_EQ(client.count, 1);
    clock.Advance(1);
    CGUITimer::GetInstance().Process();
    EXPECT_EQ(client.count, 2);
}

// Removes clients while Process is going through them. The object goes on using its own members
// after removing itself, so removal must not destroy it.
class CountingCallback : public CTimerCallback {
public:
    void DoCallback() override {
        ++calls;
        if (removeSelf) {
            CGUITimer::GetInstance().RemoveCallback(this);
        }
        if (removeOther != nullptr) {
            CGUITimer::GetInstance().RemoveCallback(removeOther);
        }
    }
    int calls = 0;
    bool removeSelf = false;
    CTimerCallback* removeOther = nullptr;
};

TEST(CGUITimerTest, PeriodZeroRunsAtEveryStepAndClientsMayRemoveThemselvesOrOthers) {
    FakeKitClock clock(0);
    CountingCallback every;
    CountingCallback oneShot;
    CountingCallback victim;
    oneShot.removeSelf = true;
    oneShot.removeOther = &victim;
    CGUITimer& timer = CGUITimer::GetInstance();
    timer.AddCallback(0, &every);
    timer.AddCallback(0, &oneShot);
    timer.AddCallback(0, &victim);
    timer.Process();
    timer.Process();
    timer.Process();
    EXPECT_EQ(every.calls, 3);
    EXPECT_EQ(oneShot.calls, 1);
    // Whether the victim gets its one call depends on whether its turn comes before that of the
    // client removing it.
    EXPECT_LE(victim.calls, 1);
    EXPECT_FALSE(timer.IsRegistered(&victim));
    EXPECT_EQ(timer.GetShortestPeriod(), 0u);
    timer.RemoveCallback(&every);
}

// With no client the shortest period is 1000 ms, and a longer period such as 5000 is reported as
// 1000 too.
TEST(CGUITimerTest, DestroyedClientsLeaveTheListAndShortestPeriodIsCapped) {
    FakeKitClock clock(0);
    CGUITimer& timer = CGUITimer::GetInstance();
    {
        CountingCallback temporary;
        timer.AddCallback(30, &temporary);
        EXPECT_EQ(timer.GetShortestPeriod(), 30u);
    }
    EXPECT_EQ(timer.GetClientCount(), 0u);
    EXPECT_EQ(timer.GetShortestPeriod(), 1000u);
    CountingCallback slow;
    timer.AddCallback(5000, &slow);
    EXPECT_EQ(timer.GetShortestPeriod(), 1000u);
    EXPECT_EQ(timer.GetTimeToNextDue(), 1000u);
}

} // namespace

namespace {

// An installed fake clock hides the system tick, and its end uncovers it again: 12345 + 5 = 12350.
TEST(KitClockTest, FollowsTheSystemTickUnlessAKitClockIsInstalled) {
    Os::TickOverrideScope scope;
    Os::SetFakeTick(12345);
    EXPECT_EQ(KitClock::NowMs(), 12345u);
    EXPECT_FALSE(KitClock::IsFake());
    {
        FakeKitClock fake(7);
        EXPECT_EQ(KitClock::NowMs(), 7u);
        EXPECT_TRUE(KitClock::IsFake());
    }
    Os::AdvanceFakeTick(5);
    EXPECT_EQ(KitClock::NowMs(), 12350u);
}

} // namespace
