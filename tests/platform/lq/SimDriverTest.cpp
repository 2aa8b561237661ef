// The simulated PLC behind the communication core: layouts, cyclic reads of subscribed data
// objects, holds, script frames, life-sign writes, connection handling and error reports.

#include "FakeSchedule.h"
#include "LqTestSupport.h"

#include "platform/lq/Command.h"
#include "platform/lq/SpecialTag.h"

#include <gtest/gtest.h>

using namespace LqTest;

namespace {


// Gives each test communication 0 on a simulated PLC, still switched off. Time is the fake tick
// and polling is manual, so a cyclic read or write happens when the test calls Step, unless the
// test turns manual polling off. Most tests follow one order: register the tags, switch on,
// subscribe, change the PLC's memory, step, compare.
class SimDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& manager = lq::Manager::Instance();
        // Installed before the communication is created, so that its waits run on the fake tick
        // from the start.
        manager.SetScheduleWait(m_schedule.Wait());
        manager.RegisterErrorObserver(m_errors);
        ASSERT_EQ(0u, manager.CreateCommunication(SimProperties(0)));
        m_proxy = manager.GetCommunication(0);
        m_plc = lq::Sim::Plc::Get(0);
        m_plc->SetManualPolling(true);
    }
    // Ends the communications while the schedule and the error recorder, members of this fixture,
    // still exist.
    void TearDown() override { lq::Manager::Destroy(); }

    FakeSchedule m_schedule;
    std::shared_ptr<ErrorRecorder> m_errors = std::make_shared<ErrorRecorder>();
    lq::CommunicationProxy m_proxy;
    std::shared_ptr<lq::Sim::Plc> m_plc;
};

// Writes raw bytes into the PLC and compares the typed values, then goes the other way, so an
// error in byte order or width cannot cancel itself out as it could in a round trip.
TEST_F(SimDriverTest, ValuesOfEveryTypeCrossInBothDirections)
{
    DataModel::Data<bool> bit;
    DataModel::Data<std::int16_t> word;
    DataModel::Data<std::uint32_t> big; // big-endian
    DataModel::Data<float> real;
    DataModel::Data<DataModel::String> text(DataModel::String(DataModel::StrEncoding::Utf16LE, 8, ""));
    Leaf bitTag(&bit, SimBag(0, 10, 3));
    Leaf wordTag(&word, SimBag(0, 12));
    Leaf bigTag(&big, SimBag(0, 16, -1, 1));
    Leaf realTag(&real, SimBag(1, 0));
    Leaf textTag(&text, SimBag(1, 8));
    for (Leaf* tag : {&bitTag, &wordTag, &bigTag, &realTag, &textTag}) {
        ASSERT_TRUE(m_proxy.RegisterTag(*tag));
    }
    ASSERT_TRUE(SwitchOn(m_proxy, m_plc));

    // Except for the tag marked big-endian, the low byte comes first: FE FF is 0xFFFE, which is -2
    // as a signed word, and 00 00 C0 3F is 0x3FC00000, which is 1.5 as a float. The text ends at
    // its first zero character.
    m_plc->SetBit("M", 10, 3, true);
    m_plc->Write("M", 12, {0xFE, 0xFF});
    m_plc->Write("M", 16, {0x01, 0x02, 0x03, 0x04});
    m_plc->Write("DB1", 0, {0x00, 0x00, 0xC0, 0x3F});
    m_plc->Write("DB1", 8, {'O', 0, 'K', 0, 0, 0});
    ASSERT_TRUE(m_proxy.PriorityReadSync({&bit, &word, &big, &real, &text}));
    EXPECT_TRUE(bit.Get());
    EXPECT_EQ(-2, word.Get());
    EXPECT_EQ(0x01020304u, big.Get());
    EXPECT_FLOAT_EQ(1.5f, real.Get());
    EXPECT_EQ("OK", text.Get().GetUtf8());

    bit.Store(false);
    word.Store(300);
    DataModel::String longer = text.Get();
    longer = "ABCDEFGH"; // 8 characters: only 4 fit into 8 bytes of UTF-16
    text.Store(longer);
    ASSERT_TRUE(m_proxy.PriorityWriteSync({&bit, &word, &text}));
    EXPECT_FALSE(m_plc->GetBit("M", 10, 3));
    EXPECT_EQ(300, m_plc->ReadU16("M", 12));
    // Reads two bytes more than the text's eight: they are still 0, so the cut text did not run
    // over into the memory behind it.
    EXPECT_EQ((std::vector<std::uint8_t>{'A', 0, 'B', 0, 'C', 0, 'D', 0, 0, 0}), m_plc->Read("DB1", 8, 10));
}

// Members take their place from their order in the composite; the offsets in their own bags are
// all 0 here and only the outer composite has a real address.
TEST_F(SimDriverTest, CompositesAreLaidOutInOrder)
{
    DataModel::Data<bool> b0, b1, b2;
    // An array of bits starting at bit 6 of byte 0. Its elements run on across the byte border:
    // 0.6, 0.7, then 1.0.
    Composite bits(true, SimBag(0, 0, 6));
    for (DataModel::Data<bool>* d : {&b0, &b1, &b2}) {
        bits.Add(std::make_unique<Leaf>(d, SimBag(0, 0, 0)));
    }
    DataModel::Data<std::int16_t> first;
    DataModel::Data<std::int32_t> second;
    DataModel::Data<bool> flag;
    DataModel::Data<std::uint8_t> inner;
    Composite sub(false, SimBag(0, 0, 0));
    sub.Add(std::make_unique<Leaf>(&inner, SimBag(0, 0, 0)));
    Composite record(false, SimBag(0, 20));
    // From byte 20 on: first takes 20 and 21, flag 22, inner 23 and second 24 to 27. The leaf
    // without a data object takes no byte, otherwise flag would not be found at 22.
    record.Add(std::make_unique<Leaf>(&first, SimBag(0, 0, 0)))
        .Add(std::make_unique<Leaf>(nullptr, SimBag(0, 0, 0)))
        .Add(std::make_unique<Leaf>(&flag, SimBag(0, 0, 0)))
        .Add(std::make_unique<Composite>(sub))
        .Add(std::make_unique<Leaf>(&second, SimBag(0, 0, 0)));
    ASSERT_TRUE(m_proxy.RegisterTag(bits));
    ASSERT_TRUE(m_proxy.RegisterTag(record));
    ASSERT_TRUE(SwitchOn(m_proxy, m_plc));

    m_plc->Write("M", 0, {0x40, 0x01}); // bits 6, 7 of byte 0 and bit 0 of byte 1
    m_plc->Write("M", 20, {5, 0, 1, 9, 7, 0, 0, 0});
    ASSERT_TRUE(m_proxy.PriorityReadSync({&b0, &b1, &b2, &first, &flag, &inner, &second}));
    EXPECT_TRUE(b0.Get());
    EXPECT_FALSE(b1.Get());
    EXPECT_TRUE(b2.Get());
    EXPECT_EQ(5, first.Get());
    EXPECT_TRUE(flag.Get()) << "a bool member takes a whole byte";
    EXPECT_EQ(9, inner.Get());
    EXPECT_EQ(7, second.Get());

    DataModel::Data<std::int32_t> outside;
    Leaf tooFar(&outside, SimBag(0, 254));
    EXPECT_FALSE(m_proxy.RegisterTag(tooFar)) << "4 bytes from 254 do not fit 256";
}

// A member's full name is its parents' names joined with dots, and an array element adds its index
// in brackets: Line.Tank, Values and index 1 give Line.Tank.Values[1]. This needs symbolic
// addressing, hence a second communication beside the fixture's.
TEST_F(SimDriverTest, SymbolicNamesFollowTheStructure)
{
    lq::Utility::CommunicationProperties bag = SimProperties(1);
    bag.SetValue<std::string>("Addressing", "symbolic");
    ASSERT_EQ(1u, lq::Manager::Instance().CreateCommunication(bag));
    auto proxy = lq::Manager::Instance().GetCommunication(1);
    auto plc = lq::Sim::Plc::Get(1);
    DataModel::Data<std::int16_t> level, v0, v1;
    Composite tank(false, SymbolBag("Line.Tank"));
    Composite values(true, SymbolBag("Values", 0));
    values.Add(std::make_unique<Leaf>(&v0, SymbolBag("Values", 0)));
    values.Add(std::make_unique<Leaf>(&v1, SymbolBag("Values", 1)));
    tank.Add(std::make_unique<Leaf>(&level, SymbolBag("Level"))).Add(std::make_unique<Composite>(values));
    ASSERT_TRUE(proxy.RegisterTag(tank));
    ASSERT_TRUE(SwitchOn(proxy, plc));
    plc->SetSymbol("Line.Tank.Level", lq::detail::Value(std::int16_t(12)));
    plc->SetSymbol("Line.Tank.Values[1]", lq::detail::Value(std::int16_t(34)));
    ASSERT_TRUE(proxy.PriorityReadSync({&level, &v0, &v1}));
    EXPECT_EQ(12, level.Get());
    EXPECT_EQ(34, v1.Get());
    // The test never set this element; the simulator knows it all the same once the structure is
    // registered and read.
    EXPECT_TRUE(plc->GetSymbol("Line.Tank.Values[0]").has_value());
}

// Subscriptions are counted per data object, so two users of one object can come and go
// independently; it is read until the last of them has dropped it.
TEST_F(SimDriverTest, SubscribedObjectsAreReadCyclicallyUntilDropped)
{
    DataModel::Data<std::int16_t> a, b;
    Leaf tagA(&a, SimBag(0, 0));
    Leaf tagB(&b, SimBag(0, 2));
    ASSERT_TRUE(m_proxy.RegisterTag(tagA));
    ASSERT_TRUE(m_proxy.RegisterTag(tagB));
    m_proxy.RegistrationFinished();
    ASSERT_TRUE(SwitchOn(m_proxy, m_plc));

    // The same object twice in one call counts as two subscriptions.
    ASSERT_TRUE(m_proxy.Subscribe({&a, &a}, {}, {}));
    EXPECT_TRUE(m_plc->IsSubscribed(&a));
    EXPECT_FALSE(m_plc->IsSubscribed(&b));
    m_plc->WriteU16("M", 0, 11);
    m_plc->WriteU16("M", 2, 22);
    m_plc->Step();
    EXPECT_EQ(11, a.Get());
    EXPECT_EQ(0, b.Get()) << "not subscribed, not read";

    ASSERT_TRUE(m_proxy.Subscribe({}, {&a}, {}));
    EXPECT_TRUE(m_plc->IsSubscribed(&a)) << "added twice, dropped once";
    // Drops the second subscription of a and adds b in the same call. The PLC's 12 therefore never
    // reaches a, which keeps 11, while b takes over the 22 that has been waiting since the first
    // step.
    ASSERT_TRUE(m_proxy.Subscribe({&b}, {&a}, {}));
    m_plc->WriteU16("M", 0, 12);
    m_plc->Step();
    EXPECT_EQ(11, a.Get());
    EXPECT_EQ(22, b.Get());

    const auto calls = m_plc->Calls();
    EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), "Subscribe(c=0, add=1, drop=1)"));
    EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), "RegistrationFinished(c=0)"));
}

TEST_F(SimDriverTest, TheIoThreadPollsOnItsOwn)
{
    // This test leaves the cycles to the I/O thread, so it waits for the observer instead of
    // calling Step.
    m_plc->SetManualPolling(false);
    DataModel::Data<std::int16_t> value;
    ChangeProbe probe;
    value.AddObserver(DataModel::ObserverWord::Borrowed(&probe));
    Leaf tag(&value, SimBag(0, 4));
    ASSERT_TRUE(m_proxy.RegisterTag(tag));
    ASSERT_TRUE(SwitchOn(m_proxy, m_plc));
    // Written before the subscription, so that the first read already finds 99 and changes the
    // value; a read of 0 would not count as the change expected here.
    m_plc->WriteU16("M", 4, 99);
    ASSERT_TRUE(m_proxy.Subscribe({&value}, {}, {}));
    ASSERT_TRUE(probe.WaitFor(1)) << "read as soon as subscribed";
    EXPECT_EQ(99, value.Get());
    m_plc->WriteU16("M", 4, 100);
    ASSERT_TRUE(m_schedule.StepToNextDue());
    ASSERT_TRUE(probe.WaitFor(2)) << "and again when its period has passed";
    EXPECT_EQ(100, value.Get());
    EXPECT_EQ(1000u + 200u, GetTickCountMs()) << "DefaultPollMs";
    // The value only borrows the probe, and the probe, declared later, is destroyed first; it has
    // to be taken off before that.
    value.RemoveObserver(&probe);
}

TEST_F(SimDriverTest, HeldObjectsAndLifeSignsAreNotOverwrittenByReads)
{
    DataModel::Data<std::int16_t> held, status;
    Leaf heldTag(&held, SimBag(0, 0));
    Leaf statusTag(&status, SimBag(0, 2), 8 | 2, 1);
    ASSERT_TRUE(m_proxy.RegisterTag(heldTag));
    ASSERT_TRUE(m_proxy.RegisterTag(statusTag));
    ASSERT_TRUE(SwitchOn(m_proxy, m_plc));
    ASSERT_TRUE(m_proxy.Subscribe({&held, &status}, {}, {}));

    // With a hold count of 1 the cyclic read leaves the object alone: the PLC's 1 must not replace
    // the operator's 5 before that is written.
    lq::Core::Command::TagHold hold(&held, 1);
    ASSERT_TRUE(m_proxy.Execute(hold));
    held.Store(5); // the operator's input
    m_plc->WriteU16("M", 0, 1);
    m_plc->WriteU16("M", 2, 1);
    m_plc->Step();
    EXPECT_EQ(5, held.Get());
    EXPECT_EQ(0, status.Get()) << "a life-sign word is never read back";
    // The input is written while the hold still stands. Released first, the object could be
    // overwritten by the PLC's old value in between.
    ASSERT_TRUE(m_proxy.PriorityWriteSync({&held}));
    lq::Core::Command::TagHold release(&held, 0);
    ASSERT_TRUE(m_proxy.Execute(release));
    EXPECT_EQ(5, m_plc->ReadU16("M", 0));
    // With the hold gone, cyclic reads reach the object again.
    m_plc->WriteU16("M", 0, 6);
    m_plc->Step();
    EXPECT_EQ(6, held.Get());
}

// A cycle writes what was changed locally and must tell it from what a read has stored. Both kinds
// of store change the same data object, so a mix-up would either lose the input or send old PLC
// values back.
TEST_F(SimDriverTest, ALocalChangeIsWrittenOnTheNextCycleAReadValueIsNot)
{
    DataModel::Data<std::int16_t> setpoint, measured;
    Leaf setpointTag(&setpoint, SimBag(0, 0));
    Leaf measuredTag(&measured, SimBag(0, 2));
    ASSERT_TRUE(m_proxy.RegisterTag(setpointTag));
    ASSERT_TRUE(m_proxy.RegisterTag(measuredTag));
    ASSERT_TRUE(SwitchOn(m_proxy, m_plc));
    ASSERT_TRUE(m_proxy.Subscribe({&measured}, {}, {}));

    // The setpoint is not subscribed: local changes are written for registered tags whether or not
    // they are read.
    setpoint.Store(42); // a slider or a tag action: a plain assignment
    measured.Store(-5);
    EXPECT_EQ(0, m_plc->ReadU16("M", 0)) << "not before the next cycle";
    m_plc->Step();
    EXPECT_EQ(42, m_plc->ReadU16("M", 0));
    // -5 as an unsigned word is 65536 - 5 = 65531, or 0xFFFB.
    EXPECT_EQ(0xFFFB, m_plc->ReadU16("M", 2)) << "a subscribed value's local change is written before it is read";
    EXPECT_EQ(-5, measured.Get());

    // The read stores 7. Were that taken for a local change, the next cycle would write 7 over the
    // PLC's 8 and then read its own 7 back.
    m_plc->WriteU16("M", 2, 7);
    m_plc->Step();
    ASSERT_EQ(7, measured.Get());
    m_plc->WriteU16("M", 2, 8); // the PLC moves on
    m_plc->Step();
    EXPECT_EQ(8, measured.Get()) << "the value read before was not written back over the PLC's";
}

// A value stored while a read is under way (here by an observer of a value that read stores
// first, in the read's own window) is the newer one: the read's older PLC value neither replaces
// it nor is written back to the PLC in its place.
TEST_F(SimDriverTest, ALocalChangeMadeDuringARereadIsNotLostToTheReadValue)
{
    DataModel::Data<std::int16_t> trigger, setpoint;
    Leaf triggerTag(&trigger, SimBag(0, 0));
    Leaf setpointTag(&setpoint, SimBag(0, 2));
    ASSERT_TRUE(m_proxy.RegisterTag(triggerTag));
    ASSERT_TRUE(m_proxy.RegisterTag(setpointTag));
    ASSERT_TRUE(SwitchOn(m_proxy, m_plc));
    ASSERT_TRUE(m_proxy.Subscribe({&trigger, &setpoint}, {}, {}));
    // This first cycle gives both sides the same 7, so the later 42 can only come from the
    // observer.
    m_plc->WriteU16("M", 2, 7);
    m_plc->Step();
    ASSERT_EQ(7, setpoint.Get());

    // Plays the operator: it stores 42 into the setpoint at the moment the read stores the
    // trigger, when the setpoint's 7 has been read from the PLC but not yet stored.
    class StoreOnChange final : public DataModel::ObserverAbs {
    public:
        explicit StoreOnChange(DataModel::Data<std::int16_t>& target) : m_target(target) {}
        void PostUpdate(DataModel::DataAbs*) override { m_target.Store(42); }
        void PostSuspendRefresh() override {}
        void PostResumeRefresh() override {}

    private:
        DataModel::Data<std::int16_t>& m_target;
    } operatorInput(setpoint);
    trigger.AddObserver(DataModel::ObserverWord::Borrowed(&operatorInput));
    m_plc->WriteU16("M", 0, 1); // the trigger changes; the setpoint is read after it
    m_plc->Step();
    // Removed before the second cycle, so that 42 is stored just once and has to survive that
    // cycle by itself.
    trigger.RemoveObserver(&operatorInput);
    EXPECT_EQ(1, trigger.Get());
    EXPECT_EQ(42, setpoint.Get()) << "the local change stays";
    m_plc->Step();
    EXPECT_EQ(42, m_plc->ReadU16("M", 2)) << "and is what reaches the PLC";
    EXPECT_EQ(42, setpoint.Get());
}

// While a script frame is open, cyclic results are kept back so that the script sees steady
// values. Frames nest: two enters need two leaves, and the 3 read in between is stored at the
// second leave.
TEST_F(SimDriverTest, ScriptFramesKeepCyclicResultsUntilTheLeave)
{
    DataModel::Data<std::int16_t> value;
    Leaf tag(&value, SimBag(0, 0));
    ASSERT_TRUE(m_proxy.RegisterTag(tag));
    ASSERT_TRUE(SwitchOn(m_proxy, m_plc));
    ASSERT_TRUE(m_proxy.Subscribe({&value}, {}, {}));
    lq::Core::Command::ScriptEnter enter;
    lq::Core::Command::ScriptLeave leave;
    ASSERT_TRUE(m_proxy.Execute(enter));
    ASSERT_TRUE(m_proxy.Execute(enter));
    m_plc->WriteU16("M", 0, 3);
    m_plc->Step();
    EXPECT_EQ(0, value.Get());
    ASSERT_TRUE(m_proxy.Execute(leave));
    EXPECT_EQ(0, value.Get()) << "still inside the outer frame";
    ASSERT_TRUE(m_proxy.Execute(leave));
    EXPECT_EQ(3, value.Get());
}

// A runtime on the simulator runs scripts for as long as it runs: each one's frame is logged,
// and the log may not grow with them.
TEST_F(SimDriverTest, TheCallLogKeepsOnlyTheNewestCalls)
{
    ASSERT_TRUE(SwitchOn(m_proxy, m_plc));
    ASSERT_FALSE(m_plc->Calls().empty());
    const std::string oldest = m_plc->Calls().front();
    lq::Core::Command::ScriptEnter enter;
    lq::Core::Command::ScriptLeave leave;
    // Each round logs two calls, so the loop alone fills the log twice over and pushes out
    // whatever was logged before it.
    for (std::size_t i = 0; i < lq::Sim::Plc::kCallLimit; ++i) {
        ASSERT_TRUE(m_proxy.Execute(enter));
        ASSERT_TRUE(m_proxy.Execute(leave));
    }
    ASSERT_TRUE(m_proxy.PriorityWriteSync({}));

    const auto calls = m_plc->Calls();
    ASSERT_EQ(lq::Sim::Plc::kCallLimit, calls.size());
    EXPECT_EQ("PriorityWriteSync(c=0, n=0)", calls.back());
    EXPECT_EQ(calls.end(), std::find(calls.begin(), calls.end(), oldest)) << "the oldest went first";
    // Only the last entry is the write; those before it alternate, so entries 0 and 2 are equal
    // whichever comes first. With a limit of 4 the log would hold leave, enter, leave, write.
    EXPECT_EQ(calls.front(), calls[2]) << "enter and leave alternate: " << calls.front();
}

TEST_F(SimDriverTest, ConnectionStateCallbacksAndReports)
{
    DataModel::Data<bool> state;
    DataModel::Data<DataModel::String> name;
    DataModel::Data<std::uint32_t> failures;
    lq::Core::Tag::Special::ConnectionStateTag stateTag(&state);
    lq::Core::Tag::Special::NameTag nameTag(&name);
    lq::Core::Tag::Special::FailureCounterTag failureTag(&failures);
    ASSERT_TRUE(m_proxy.RegisterTag(stateTag));
    ASSERT_TRUE(m_proxy.RegisterTag(nameTag));
    ASSERT_TRUE(m_proxy.RegisterTag(failureTag));
    // The name is there on registration, before the communication is switched on.
    EXPECT_EQ("Sim0", name.Get().GetUtf8());
    // A connection state needs a bool; the counter's 32-bit object is refused.
    lq::Core::Tag::Special::ConnectionStateTag wrongType(&failures);
    EXPECT_FALSE(m_proxy.RegisterTag(wrongType));

    CompletionProbe connections;
    lq::Core::Command::SetConnectionCallback install(connections.Make());
    ASSERT_TRUE(m_proxy.Execute(install));
    ASSERT_TRUE(SwitchOn(m_proxy, m_plc));
    ASSERT_TRUE(connections.WaitFor(1));
    EXPECT_TRUE(connections.Results()[0]);
    ASSERT_TRUE(WaitUntil([&] { return state.Get(); }));

    m_plc->SetConnected(false);
    ASSERT_TRUE(WaitUntil([&] { return !state.Get(); }));
    // Four callbacks are the one success from above and three failures. The reconnect delays pass
    // on the fake tick, so it has to be stepped until the attempts have been made.
    ASSERT_TRUE(m_schedule.StepUntil([&] { return connections.Count() >= 4; })) << "every failed attempt is told";
    lq::Core::Command::ConnectionFailureQuery query;
    m_proxy.Execute(query);
    EXPECT_TRUE(query.answer) << "three failures in a row confirm it";
    const auto texts = m_errors->Texts();
    EXPECT_EQ(1, std::count(texts.begin(), texts.end(), "Simulated PLC 'Sim0': connection refused"))
        << "reported once, not once per attempt";

    m_plc->SetConnected(true);
    ASSERT_TRUE(WaitUntil([&] { return state.Get(); }));
    // One successful connection takes the confirmed failure back.
    lq::Core::Command::ConnectionFailureQuery after;
    m_proxy.Execute(after);
    EXPECT_FALSE(after.answer);

    DataModel::Data<std::int16_t> value;
    Leaf tag(&value, SimBag(0, 0));
    ASSERT_TRUE(m_proxy.RegisterTag(tag));
    // The decider is asked about each operation: an empty answer lets it run as usual, and a
    // decision with fail set makes it fail. Only asynchronous reads are failed here.
    m_plc->SetDecider([](lq::detail::Operation op, const std::string&, const lq::Core::DataList*)
                          -> std::optional<lq::detail::HookDecision> {
        if (op != lq::detail::Operation::ReadAsync) {
            return std::nullopt;
        }
        lq::detail::HookDecision decision;
        decision.fail = true;
        return decision;
    });
    CompletionProbe reads;
    // True means that the request was accepted; the failure itself arrives through the completion.
    EXPECT_TRUE(m_proxy.PriorityReadAsync({&value}, reads.Make()));
    ASSERT_TRUE(reads.WaitFor(1));
    EXPECT_FALSE(reads.Results()[0]);
}

// Switching requests overtake waiting reads and writes, but keep their own order, and the I/O
// thread works on the switch it has served, not on one still waiting for it.
TEST_F(SimDriverTest, SwitchingOffAndOnWhileTheIoThreadIsBusyEndsSwitchedOn)
{
    DataModel::Data<std::int16_t> value;
    Leaf tag(&value, SimBag(0, 0));
    ASSERT_TRUE(m_proxy.RegisterTag(tag));
    ASSERT_TRUE(SwitchOn(m_proxy, m_plc));
    // Keeps the I/O thread busy for 300 ms of fake time, so that both switches below are waiting
    // together when it gets to them.
    m_plc->Delay(lq::detail::Operation::ReadAsync, 300);
    CompletionProbe completions;
    ASSERT_TRUE(m_proxy.PriorityReadAsync({&value}, completions.Make()));
    ASSERT_TRUE(m_schedule.AwaitWaiting()) << "the I/O thread passes the read's delay";

    lq::Core::Command::SwitchState off(false, 0, completions.Make());
    lq::Core::Command::SwitchState on(true, 0, completions.Make());
    ASSERT_TRUE(m_proxy.Execute(off));
    ASSERT_TRUE(m_proxy.Execute(on));
    ASSERT_TRUE(m_schedule.StepToNextDue());
    // The read, the switch off and the switch on each complete once. How the read ended is left
    // open; what counts is that no request is lost.
    ASSERT_TRUE(completions.WaitFor(3));
    // Served in the reverse order, the two switches would leave the communication off.
    EXPECT_TRUE(m_proxy.isCommunicationEnabled());
    ASSERT_TRUE(WaitUntil([&] { return m_plc->IsConnected(); }));
    m_plc->WriteU16("M", 0, 9);
    EXPECT_TRUE(m_proxy.PriorityReadSync({&value}));
    EXPECT_EQ(9, value.Get());
}

// An error met while reporting is disabled must not count as reported. Otherwise the rule of
// reporting a lasting failure once would keep it silent after reporting is enabled again.
TEST_F(SimDriverTest, ErrorReportsAreSuppressedWhileDisabledAndToldAfterwards)
{
    DataModel::Data<bool> state;
    lq::Core::Tag::Special::ConnectionStateTag stateTag(&state);
    ASSERT_TRUE(m_proxy.RegisterTag(stateTag));
    lq::Core::Command::DisableErrorReporting disable;
    ASSERT_TRUE(m_proxy.Execute(disable));
    // The PLC is unreachable before the communication is switched on, so the very first attempt
    // fails while reports are still disabled.
    m_plc->SetConnected(false);
    CompletionProbe attempts;
    lq::Core::Command::SetConnectionCallback install(attempts.Make());
    ASSERT_TRUE(m_proxy.Execute(install)); // before the first attempt: the next waits for the tick
    lq::Core::Command::SwitchState on(true, 0);
    ASSERT_TRUE(m_proxy.Execute(on));
    ASSERT_TRUE(attempts.WaitFor(1));
    EXPECT_TRUE(m_errors->Texts().empty());
    lq::Core::Command::EnableErrorReporting enable;
    ASSERT_TRUE(m_proxy.Execute(enable));
    ASSERT_TRUE(m_schedule.StepUntil([&] { return !m_errors->Texts().empty(); })) << "told at the next attempt";
    EXPECT_EQ("Simulated PLC 'Sim0': connection refused", m_errors->Texts()[0]);

    // An error raised by the simulator itself reaches the observer too, as the second text after
    // the refused connection.
    m_plc->InjectError("Firmware 2.1 needed", lq::Error::Kind::UpdateRequired);
    ASSERT_TRUE(WaitUntil([&] { return m_errors->Texts().size() == 2; }));
}

} // namespace
