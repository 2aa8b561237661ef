// The PLC handshake through the control and status words of a simulated PLC: each operation
// sets its acknowledge when the request rises and clears it when both the action has ended and
// the request has fallen, in either order; clock transfers use the word layouts.

#include "CommTestSupport.h"

#include "communication/ControlModifier.h"
#include "platform/os/Clock.h"
#include "platform/os/Tick.h"

#include <algorithm>

using namespace CommTest;
using ProjectWriter::NumericAddress;

namespace {

// A word takes two bytes, so word n is at Cw + 2 * n: CW3 is at 100 + 6 = 106.
constexpr std::uint16_t Cw = 100; // CW0..CW5 at M:100..111
constexpr std::uint16_t Sw = 200; // SW0..SW6 at M:200..213
constexpr std::uint16_t Dt = 300; // two date/time words

NumericAddress At(std::uint16_t offset)
{
    NumericAddress address;
    address.fourth = offset;
    return address;
}

// Keeps a completion in pending instead of calling it, so that a test decides when the action
// ends. There is room for one: a second action before the first has ended would replace its
// completion.
class RecordingActions final : public Tag::CS::PanelActionsAbs {
public:
    void ChangeScreen(std::uint16_t id, std::function<void(bool)> done) override
    {
        screens.push_back(id);
        pending = [done = std::move(done), this] { done(screenChanges); };
    }
    void ExecuteFunctionFromPlc(std::uint16_t id, std::uint16_t a, std::uint16_t b, bool flag,
                                std::function<void()> done) override
    {
        functions.push_back({id, a, b, flag ? 1u : 0u});
        pending = std::move(done);
    }
    bool LoadRecipe(std::uint8_t recipe, std::uint16_t entry, std::function<void()> done) override
    {
        // Recipe 3 is the only one that exists here. A refused load does not keep done, so the
        // caller has to finish the handshake itself.
        if (recipe != 3) {
            return false;
        }
        recipes.push_back({recipe, entry});
        pending = std::move(done);
        return true;
    }
    void DisableTouchscreen() override { ++touchOff; }
    void EnableTouchscreen() override { ++touchOn; }
    void RefreshAlarms() override { ++alarmRefreshes; }

    std::vector<std::uint16_t> screens;
    std::vector<std::vector<unsigned>> functions;
    std::vector<std::pair<unsigned, unsigned>> recipes;
    std::function<void()> pending;
    bool screenChanges = true;
    int touchOff = 0;
    int touchOn = 0;
    int alarmRefreshes = 0;
};

class ControlStatusTest : public CommEnvironment {
public:
    void SetUp() override
    {
        CommEnvironment::SetUp();
        Os::DeviceClock::Instance().SetTimeZone("UTC0", 0);
        // With the zone at UTC0, local time equals this instant, from which the expected clock
        // words are computed.
        Os::DeviceClock::Instance().UseManualTime(1709649429000); // 2024-03-05 14:37:09
        project.actions = &actions;
        ProjectBuilder builder;
        builder.commIni.Sim(0, "Line", "M:512").Set(0, "LifeTimeCycle", "0");
        Words(builder, 240, Cw, 6);
        Words(builder, 241, Sw, 7);
        Words(builder, 242, Dt, 2);
        ASSERT_TRUE(RunSetup(builder));
        TagSubscriptionManager::Instance().UpdateSubscriptions();
        plc = lq::Sim::Plc::Get(0);
        // From here the PLC is polled when Step is called, so a control word is not picked up
        // between two lines of a test.
        plc->SetManualPolling(true);
        setup->StartCommunications();
        ASSERT_TRUE(WaitFor([&] { return plc->IsConnected(); }));
        if (auto sync = setup->GetStarter()->GetStartupSync()) {
            sync->Stop();
        }
        PumpGui();
    }
    void TearDown() override
    {
        // actions belongs to this class and dies before the base's members, so the base must
        // release the set-up and module here, while actions still exists.
        CommEnvironment::TearDown();
        Os::DeviceClock::Instance().UseManualTime(std::nullopt);
        Os::DeviceClock::Instance().SetOffsetMilliseconds(0);
        Os::DeviceClock::Instance().SetTimeZone("", std::nullopt);
    }

    static void Words(ProjectBuilder& builder, std::uint8_t id, std::uint16_t offset, std::uint32_t count)
    {
        // One array record covers all words, and each word gets a definition with its own element
        // index. Words(builder, 241, Sw, 7) thus gives elements 0 to 6 at offsets 200 to 212.
        const auto record = builder.records->AddArray(0, At(offset), static_cast<std::uint16_t>(count));
        for (std::uint32_t i = 0; i < count; ++i) {
            ProjectWriter::TagDefinitionRecord fields;
            fields.commRecordIndex = record;
            fields.elementIndex = i;
            builder.definitions.AddSystemValue(0x23, id, fields);
        }
    }

    // The PLC writes a control word; the panel polls it and runs its update pass.
    void PlcSets(unsigned word, std::uint16_t value)
    {
        // The write alone changes only simulated memory; Step makes the panel poll it, and the
        // pump runs the handling queued for the GUI.
        plc->WriteU16("M", Cw + 2 * word, value);
        plc->Step();
        PumpGui();
    }
    std::uint16_t StatusWord(unsigned word) const { return plc->ReadU16("M", Sw + 2 * word); }

    RecordingActions actions;
    std::shared_ptr<lq::Sim::Plc> plc;
};

TEST_F(ControlStatusTest, HandshakesInBothOrders)
{
    // Parameters go out in prepare, ahead of the request, because they must be in place when the
    // request rises. ack is a mask and can cover more than one bit.
    struct Case {
        const char* name;
        unsigned requestWord;
        std::uint16_t request;
        unsigned ackWord;
        std::uint16_t ack;
        std::function<void(ControlStatusTest&)> prepare;
        std::function<void(ControlStatusTest&)> check;
    };
    // The function request 0xC000 is the request bit 0x8000 plus the flag 0x4000; only the first
    // is acknowledged, the second comes back as an echo. A recipe request of 0x0040 is answered by
    // two bits, 0x00C0.
    const std::vector<Case> cases = {
        {"screen change", 0, 0x1000, 0, 0x1000, [](ControlStatusTest& t) { t.PlcSets(1, 42); },
         [](ControlStatusTest& t) { EXPECT_EQ(42, t.actions.screens.back()); }},
        {"special function", 2, 0xC000, 2, 0x8000,
         [](ControlStatusTest& t) {
             t.PlcSets(3, 0x0B4C);
             t.PlcSets(4, 7);
             t.PlcSets(5, 9);
         },
         [](ControlStatusTest& t) {
             EXPECT_EQ((std::vector<unsigned>{0x0B4C, 7, 9, 1}), t.actions.functions.back());
             // The echoes reach the PLC with the next status write.
             auto& status = t.project.controlStatus->GetStatus(0);
             EXPECT_EQ(0x0B4C, status.Get(3));
             EXPECT_EQ(7, status.Get(4));
             EXPECT_EQ(9, status.Get(5));
             EXPECT_EQ(0x4000, status.Get(2) & 0x4000) << "the flag is echoed";
         }},
        {"recipe load", 2, 0x0040, 2, 0x00C0, [](ControlStatusTest& t) { t.PlcSets(5, 0x0123); },
         [](ControlStatusTest& t) {
             // 0x0123 splits into recipe 0x0123 & 0xF = 3 and entry 0x0123 >> 4 = 0x12.
             EXPECT_EQ((std::pair<unsigned, unsigned>{3, 0x12}), t.actions.recipes.back());
             EXPECT_EQ(0x0123, t.project.controlStatus->GetStatus(0).Get(5));
         }},
    };
    for (const Case& c : cases) {
        for (const bool actionEndsFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (actionEndsFirst ? ", action ends first" : ", request falls first"));
            c.prepare(*this);
            PlcSets(c.requestWord, c.request);
            EXPECT_EQ(c.ack, StatusWord(c.ackWord) & c.ack) << "set when the request rises";
            c.check(*this);
            ASSERT_TRUE(actions.pending);
            if (actionEndsFirst) {
                // Empties pending before the call, so the next round's check sees only a
                // completion stored by its own request.
                std::exchange(actions.pending, {})();
                EXPECT_EQ(c.ack, StatusWord(c.ackWord) & c.ack) << "the request still stands";
                PlcSets(c.requestWord, 0);
            } else {
                PlcSets(c.requestWord, 0);
                EXPECT_EQ(c.ack, StatusWord(c.ackWord) & c.ack) << "the action still runs";
                std::exchange(actions.pending, {})();
            }
            EXPECT_EQ(0, StatusWord(c.ackWord) & c.ack) << "cleared after both";
        }
    }
}

TEST_F(ControlStatusTest, ARefusedScreenChangeIsNotAcknowledgedAsDone)
{
    actions.screenChanges = false;
    PlcSets(1, 77);
    PlcSets(0, 0x1000);
    ASSERT_TRUE(actions.pending);
    std::exchange(actions.pending, {})();
    PlcSets(0, 0);
    // Both the action and the request have ended, yet the bit stays: done(false) keeps it standing
    // until a later change succeeds.
    EXPECT_EQ(0x1000, StatusWord(0) & 0x1000) << "the PLC sees the change was not made";

    actions.screenChanges = true;
    PlcSets(0, 0x1000);
    ASSERT_TRUE(actions.pending) << "the next request runs again";
    std::exchange(actions.pending, {})();
    PlcSets(0, 0);
    EXPECT_EQ(0, StatusWord(0) & 0x1000);
}

TEST_F(ControlStatusTest, AnUnknownRecipeCompletesTheHandshakeAndIsReported)
{
    PlcSets(5, 0x0125); // recipe 5 does not exist
    // Uses the other bit of the 0x00C0 mask. LoadRecipe refuses the low digit 5 of 0x0125, so no
    // completion is stored and the handshake must end without one.
    PlcSets(2, 0x0080);
    EXPECT_TRUE(messages->Count() > 0);
    PlcSets(2, 0);
    EXPECT_EQ(0, StatusWord(2) & 0x00C0) << "the PLC is not left waiting";
    EXPECT_TRUE(actions.recipes.empty());
}

TEST_F(ControlStatusTest, ClockWordsAreWrittenAndReadInTheirLayout)
{
    PlcSets(0, 0x0800);
    EXPECT_EQ(0x0800, StatusWord(0) & 0x0800);
    // Both words: the simulator writes one after the other.
    ASSERT_TRUE(WaitFor([&] { return plc->ReadU16("M", Dt) != 0 && plc->ReadU16("M", Dt + 2) != 0; }))
        << "the clock writer writes at once";
    // 14 << 11 = 0x7000, 37 << 5 = 0x04A0 and 9 / 2 = 4 add up to 0x74A4; seconds are stored in
    // steps of two.
    EXPECT_EQ(0x74A4, plc->ReadU16("M", Dt)) << "14:37, 9 s / 2";
    EXPECT_EQ(0x3065, plc->ReadU16("M", Dt + 2)) << "(2024 - 2000) << 9 | 3 << 5 | 5";
    PlcSets(0, 0);
    EXPECT_EQ(0, StatusWord(0) & 0x0800);
    project.controlStatus->DetachCommunicationsAll(); // ends and joins the clock writer
    EXPECT_FALSE(project.controlStatus->GetClockWriter().IsRunning());

    // 0x5A00 is 11 << 11 | 16 << 5, and 11 in the seconds field means 22 s.
    plc->WriteU16("M", Dt, 0x5A00 | 11); // 11:16:22
    plc->WriteU16("M", Dt + 2, 0x3065);
    // The detach above took the communication away from the modifier, which needs one again to
    // read the clock words.
    for (auto& slot : {0}) {
        project.controlStatus->GetSlot(static_cast<std::uint8_t>(slot)).modifier->SetCommunication(
            lq::Manager::Instance().GetCommunication(0));
    }
    PlcSets(0, 0x0400);
    Os::SystemTime now;
    Os::GetLocalTime(now);
    EXPECT_EQ(11, now.hour);
    EXPECT_EQ(16, now.minute);
    EXPECT_EQ(22, now.second);
    EXPECT_EQ(5, now.day);
    PlcSets(0, 0);
    EXPECT_EQ(0, StatusWord(0) & 0x0400);
}

TEST_F(ControlStatusTest, TouchLockFollowsTheLevelOfItsBit)
{
    PlcSets(2, 0x0002);
    EXPECT_EQ(1, actions.touchOff);
    PlcSets(2, 0x0002);
    EXPECT_EQ(1, actions.touchOff) << "a level, not an edge count";
    PlcSets(2, 0);
    EXPECT_EQ(1, actions.touchOn);
}

TEST_F(ControlStatusTest, StatusBitsSetFromManyThreadsAreAllKept)
{
    // Each thread owns one bit of word 6. If an update read and wrote the word in separate
    // unguarded steps, it could undo a neighbour's bit; the last SetBits of each thread leaves all
    // eight set, 0x00FF.
    auto& status = project.controlStatus->GetStatus(0);
    std::vector<std::thread> threads;
    for (unsigned bit = 0; bit < 8; ++bit) {
        threads.emplace_back([&, bit] {
            for (int i = 0; i < 200; ++i) {
                status.SetBits(6, static_cast<std::uint16_t>(1u << bit), i % 2 == 0);
            }
            status.SetBits(6, static_cast<std::uint16_t>(1u << bit), true);
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(0x00FF, status.Get(6) & 0x00FF);
}

TEST_F(ControlStatusTest, TheClockWriterWritesOncePerPeriodOfTheTickWhileRequested)
{
    struct Case {
        std::uint16_t periodS;
        std::uint32_t requestFallsAfterMs;
        std::vector<std::uint32_t> writes; // ms after the start
    };
    const std::vector<Case> cases = {
        {10, 25000, {0, 10000, 20000}},
        {10, 10000, {0}}, // the request falls as the period ends: no second write
        {10, 5000, {0}},
        {1, 3500, {0, 1000, 2000, 3000}},
    };
    Os::TickOverrideScope restoreTick;
    auto& writer = project.controlStatus->GetClockWriter();
    const Tag::CS::detail::Slot& slot = project.controlStatus->GetSlot(0);
    const auto clockWrites = [&] {
        const auto calls = plc->Calls();
        return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), "PriorityWriteSync(c=0, n=2)"));
    };
    for (const Case& c : cases) {
        // 0xFFFFD8F0 + 10000 = 2^32, so cases longer than 10 s cross the wrap. Unsigned
        // subtraction still gives the time passed: 0 - 0xFFFFD8F0 = 10000.
        const std::uint32_t start = 0xFFFFD8F0u; // 10 s before the tick wraps
        Os::SetFakeTick(start);
        plc->WriteU16("M", Cw, 0x0800);
        plc->Step();
        std::vector<std::uint32_t> writes; // a wait starts right after each write
        // Stands in for the sleep: it notes the time, moves the tick and drops the request once
        // its time is reached. For 10 s and 25000 ms the waits end at 10000, 20000 and 30000, so
        // the request falls in the third and three writes remain.
        writer.SetWait([&](std::uint32_t ms) {
            writes.push_back(GetTickCountMs() - start);
            Os::AdvanceFakeTick(ms);
            if (GetTickCountMs() - start >= c.requestFallsAfterMs) {
                plc->WriteU16("M", Cw, 0);
                plc->Step();
            }
            return false;
        });
        Tag::CS::Control control = slot.control;
        control.clockWritePeriod = c.periodS;
        // The call log grows over all cases, so the difference is compared.
        const std::size_t before = clockWrites();
        ASSERT_TRUE(writer.Start(slot.modifier, control));
        // The wait function runs on the writer's thread; writes is read only after the writer has
        // ended.
        ASSERT_TRUE(WaitFor([&] { return !writer.IsRunning(); }));
        EXPECT_EQ(c.writes, writes) << c.periodS << " s, request for " << c.requestFallsAfterMs << " ms";
        EXPECT_EQ(c.writes.size(), clockWrites() - before);
    }
    // Drops the last wait function, whose references to the loop's locals are no longer valid.
    writer.SetWait({});
}

} // namespace
