/*
 * Drives the GUI message pump one pass at a time on a fake tick and compares the exact order of
 * its steps. Source, clock and host write to one shared log, so housekeeping, handed-over work,
 * waiting and background loading show up as one sequence. A pass waits for the time stored by the
 * pass before it and then stores the next one, so results depend on earlier passes. That is why
 * many tests start with a pass of their own, which also uses up the housekeeping due at the start.
 */
#include "PumpFakes.h"

#include "gui/ModelGUI.h"
#include "platform/kit/CGUIEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using GuiTest::FakeClock;
using GuiTest::FakeHost;
using GuiTest::FakeSource;
using GuiTest::Log;

constexpr uint32_t kModelStart = 100000;

class ModelGUITest : public ::testing::Test {
protected:
    ModelGUITest() : host(log)
    {
        // Set before the model is built, so it can't see the real tick.
        Os::SetFakeTick(kModelStart);
        auto fakeSource = std::make_unique<FakeSource>(log);
        // The model takes over the source, so the plain pointer for the test is taken before the
        // move.
        source = fakeSource.get();
        model = std::make_unique<JX::ModelGUI>(nullptr, host, host, settings, std::move(fakeSource),
                                               std::make_unique<FakeClock>(log));
    }

    // One pass of the pump: what it logged, and whether it fetched a message.
    Log Pass(uint32_t idle, bool* fetched = nullptr, KitMsg* msg = nullptr)
    {
        // Cleared at the start, not the end: after a pass the log still holds its entries, and
        // tests that call the model directly clear it themselves.
        log.clear();
        KitMsg local;
        const bool got = model->WaitForMessage(msg ? *msg : local, idle);
        if (fetched) {
            *fetched = got;
        }
        return log;
    }

    // Declared first and so destroyed last: the tick override outlasts the model.
    Os::TickOverrideScope tickScope;
    Log log;
    FakeHost host;
    JX::ModelGUI::Settings settings;
    FakeSource* source = nullptr;
    // Declared last and so destroyed first, while the host and the log it uses still exist.
    std::unique_ptr<JX::ModelGUI> model;
};

// The pump's timing as one table: each row is one pass, run at a tick (0: where the last pass
// left it) with the kit's idle time and the background loading's answer.
TEST_F(ModelGUITest, TimingOfThePumpOnTheFakeTick)
{
    struct Row {
        const char* what;
        uint32_t at;
        uint32_t idle;
        int loadSteps;
        Log expected;
        uint32_t nextWait;
    };
    // The wait in a row's log is the nextWait of the row above: the first row blocks for the
    // initial 100 and stores 1000, the second blocks for 1000 and stores 45, the third turns 45
    // into a sleep of 10 and a peek. The rows therefore can't be reordered or run alone.
    const Row rows[] = {
        {"the first pass waits the initial 100 ms; every step is due", 0, 1000, 0,
         {"1s", "5s", "10s", "work", "block 100", "load"}, 1000},
        {"an idle time under 50 ms sleeps 1 ms; a stored 1000 ms blocks on the input timer", 0, 45, 0,
         {"sleep 1", "work", "block 1000", "load"}, 45},
        {"the one-second step; a stored 45 ms sleeps 10 ms and peeks", kModelStart + 1500, 19, 0,
         {"sleep 1", "1s", "work", "sleep 10", "peek", "load"}, 19},
        {"a stored wait under 20 ms only peeks", 0, 51, 0, {"work", "peek", "load"}, 51},
        {"51 ms blocks; background loading that works shortens the next wait to 10 ms", 0, 200, 1,
         {"work", "block 51", "load"}, 10},
        {"... which peeks without a sleep", 0, 200, 0, {"work", "peek", "load"}, 200},
        {"the five-second step", kModelStart + 5000, 200, 0, {"1s", "5s", "work", "block 200", "load"}, 200},
        {"the ten-second step", kModelStart + 10000, 200, 0, {"1s", "5s", "10s", "work", "block 200", "load"}, 200},
        {"half a second later: no step", kModelStart + 10500, 200, 0, {"work", "block 200", "load"}, 200},
        {"a late one-second step", kModelStart + 11999, 200, 0, {"1s", "work", "block 200", "load"}, 200},
        {"... keeps its phase: the next is due at the next whole second", kModelStart + 12000, 200, 0,
         {"1s", "work", "block 200", "load"}, 200},
        {"... and not before the one after", kModelStart + 12999, 200, 0, {"work", "block 200", "load"}, 200},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.at != 0) {
            Os::SetFakeTick(row.at);
        }
        host.loadSteps = row.loadSteps;
        // The idle time passed here affects the pause at the start of this pass, but the wait only
        // in the next one.
        EXPECT_EQ(Pass(row.idle), row.expected);
        EXPECT_EQ(model->NextWait(), row.nextWait);
    }
}

// The first frame is not held back by the pause that later busy passes take.
TEST_F(ModelGUITest, TheFirstPassDoesNotPauseForAKitWithSomethingToDraw)
{
    const Log first = Pass(0);
    EXPECT_EQ(std::count(first.begin(), first.end(), "sleep 1"), 0) << testing::PrintToString(first);
    // The same idle time of 0 now pauses, so the exception holds for the first pass only.
    const Log second = Pass(0);
    EXPECT_EQ(second.front(), "sleep 1") << testing::PrintToString(second);
}

TEST_F(ModelGUITest, TheScriptCycleTimeBoundsTheWait)
{
    host.scriptCycleMs = 100;
    Pass(1000);
    EXPECT_EQ(host.scriptCycles, 1);
    // The smaller of the idle time 1000 and the cycle time 100 is stored, and the next pass blocks
    // for it.
    EXPECT_EQ(model->NextWait(), 100u);
    EXPECT_EQ(Pass(1000), (Log{"work", "block 100", "load"}));
    EXPECT_EQ(host.scriptCycles, 2);
    EXPECT_EQ(host.shutdownPolls, 2);
}

// Posted calls left over by a bounded pass of the call queue run in the next pass at once, not
// after the idle wait.
TEST_F(ModelGUITest, CallsLeftForTheNextPassKeepThePumpFromWaiting)
{
    Pass(1000);
    host.moreWork = true;
    // The stored wait is 1000, but the remaining work turns it into a peek; once nothing is left,
    // the next pass blocks for 1000 again.
    EXPECT_EQ(Pass(1000), (Log{"work", "peek", "load"}));
    host.moreWork = false;
    EXPECT_EQ(Pass(1000), (Log{"work", "block 1000", "load"}));
}

TEST_F(ModelGUITest, PointerMovesAreThinnedToOnePer50Ms)
{
    Pass(1000); // the first pass's housekeeping
    // The times count from after the first pass, whose wait has already moved the fake tick.
    const uint32_t t = GetTickCountMs() + 10;
    source->Arrive(t, KitMsgId::MouseMove);
    source->Arrive(t + 30, KitMsgId::MouseMove);
    source->Arrive(t + 60, KitMsgId::MouseMove);
    source->Arrive(t + 70, KitMsgId::LButtonDown);
    source->Arrive(t + 80, KitMsgId::MouseMove);
    bool fetched = false;
    EXPECT_EQ(Pass(1000, &fetched), (Log{"work", "block 1000"}));
    EXPECT_TRUE(fetched);
    // The dropped move ends the pass without a message, after a sleep of 25 and without background
    // loading.
    EXPECT_EQ(Pass(1000, &fetched), (Log{"work", "block 1000", "sleep 25"}));
    EXPECT_FALSE(fetched) << "a move 30 ms after the last one passed is dropped";
    Pass(1000, &fetched);
    // The distance counts from the last move that passed, at t, not from the dropped one at t +
    // 30, which would give only 30 ms.
    EXPECT_TRUE(fetched) << "a move 60 ms after the last one passed";
    Pass(1000, &fetched);
    EXPECT_TRUE(fetched) << "the press";
    Pass(1000, &fetched);
    // Only 20 ms after the move at t + 60, so it passes because of the press in between.
    EXPECT_TRUE(fetched) << "a move right after a press passes";
}

TEST_F(ModelGUITest, WithPrefetchAfterSyncNoBackgroundLoadingBeforeTheSynchronisation)
{
    settings.prefetchAfterSync = true;
    // The fixture's model was built with the old settings, so a new one is needed. `source`
    // belonged to the old model and isn't used in this test.
    model.reset();
    auto fakeSource = std::make_unique<FakeSource>(log);
    model = std::make_unique<JX::ModelGUI>(nullptr, host, host, settings, std::move(fakeSource),
                                           std::make_unique<FakeClock>(log));
    host.syncState = 0;
    EXPECT_EQ(Pass(1000), (Log{"1s", "5s", "10s", "work", "block 100"}));
    EXPECT_EQ(Pass(1000), (Log{"work", "block 1000"}));
    host.syncState = 3;
    // Synchronisation is noticed after the wait, and loading starts in the same pass. The "1s"
    // comes from the waits moving the tick: 100000 + 100 + 1000 = 101100, past the step due at
    // 101000.
    EXPECT_EQ(Pass(1000), (Log{"1s", "work", "block 1000", "synchronised", "load"}));
    host.syncState = 0; // latched: never read again
    EXPECT_EQ(Pass(1000), (Log{"1s", "work", "block 1000", "load"}));
}

TEST_F(ModelGUITest, SuspendedInputDiscardsTouchesAndTheOutermostEndDropsQueuedOnes)
{
    Pass(1000);
    const uint32_t now = GetTickCountMs();
    log.clear();
    model->BeginInputSuspend();
    model->BeginInputSuspend();
    model->EndInputSuspend();
    // Enabling the window and discarding input are separate: the window is enabled after the first
    // end, but the count is still 1, so touches are still dropped.
    EXPECT_EQ(log, (Log{"disable", "disable", "enable"})) << "an inner end enables the window again";
    EXPECT_EQ(model->SuspensionCount(), 1u);

    source->Arrive(now, KitMsgId::LButtonDown);
    source->Arrive(now, KitMsgId::KeyDown);
    bool fetched = false;
    KitMsg msg;
    // The press is dropped and the same pass goes on to return the key behind it, so suspension
    // holds back touches but not keys.
    EXPECT_EQ(Pass(1000, &fetched, &msg), (Log{"drop 513", "block 1000"}))
        << "no housekeeping and no handed-over work while suspended";
    EXPECT_TRUE(fetched);
    EXPECT_EQ(msg.message, KitMsgId::KeyDown);

    const uint32_t later = GetTickCountMs();
    source->Arrive(later, KitMsgId::LButtonDown);
    source->Arrive(later + 500, KitMsgId::LButtonUp);
    log.clear();
    model->EndInputSuspend();
    EXPECT_EQ(log, (Log{"enable", "drop 513"})) << "only what was queued until the end goes";
    // The release, stamped 500 ms after the end, stays in the queue.
    EXPECT_EQ(source->Queued(), 1u);
    model->EndInputSuspend(); // unmatched: nothing
    // The surplus end leaves the count at 0 and doesn't wrap it below zero.
    EXPECT_EQ(model->SuspensionCount(), 0u);
}

TEST_F(ModelGUITest, TheBacklightSwallowsTheInputThatWakesTheDisplay)
{
    Pass(1000);
    // Two identical keys, so that only their order decides which one is swallowed.
    source->Arrive(GetTickCountMs() + 1, KitMsgId::KeyDown, 0, KitMsgId::VkReturn);
    source->Arrive(GetTickCountMs() + 2, KitMsgId::KeyDown, 0, KitMsgId::VkReturn);
    host.backlightOff = true;
    EXPECT_EQ(model->GetEvent(1000), nullptr);
    // The swallowed key doesn't count as activity either.
    EXPECT_EQ(host.activity, 0);
    // The test doesn't reset backlightOff, yet the second key must come through: one input is used
    // up for waking the display.
    const std::unique_ptr<CGUIEvent> event = model->GetEvent(1000);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->GetType(), CGUIEventType::KeyDown);
    EXPECT_EQ(host.activity, 1) << "a key restarts the idle timers";
}

} // namespace
