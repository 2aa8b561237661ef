// The call contracts of communication handles: harmless empty handles, manager index =
// project index, and completions called exactly once per accepted asynchronous call.

#include "LqTestSupport.h"

#include "platform/lq/Command.h"
#include "platform/lq/SpecialTag.h"

#include <gtest/gtest.h>

using namespace LqTest;

namespace {

// TearDown runs once the locals of the test body are gone. A test whose communication may still
// touch a local data object or probe therefore calls Destroy itself before it returns, and the
// Destroy here then runs a second time. The hooks are reset as well, so that a creation refused
// for one test is not refused in the next.
class CommunicationProxyTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        lq::Manager::Destroy();
        lq::Sim::Plc::ResetCreationHooks();
    }
};

TEST_F(CommunicationProxyTest, EmptyHandleIsHarmless)
{
    lq::CommunicationProxy empty;
    DataModel::Data<std::int16_t> data;
    Leaf leaf(&data, SimBag(0, 0));
    DataModel::Data<bool> state;
    lq::Core::Tag::Special::ConnectionStateTag special(&state);
    lq::Core::Command::ScriptEnter enter;
    CompletionProbe probe;

    EXPECT_FALSE(empty.RegisterTag(leaf));
    EXPECT_FALSE(empty.RegisterTag(special));
    empty.RegistrationFinished();
    EXPECT_FALSE(empty.Subscribe({&data}, {}, probe.Make()));
    EXPECT_FALSE(empty.PriorityReadSync({&data}));
    EXPECT_FALSE(empty.PriorityWriteSync({&data}));
    EXPECT_TRUE(empty.PriorityWriteSync({})) << "an empty list needs no communication";
    EXPECT_FALSE(empty.PriorityReadAsync({&data}, probe.Make()));
    EXPECT_FALSE(empty.Execute(enter));
    EXPECT_TRUE(empty.isCommunicationEnabled()) << "never switched off";
    EXPECT_EQ(0u, probe.Count()) << "a refused call never completes";
    // A weak handle made from an empty one locks to an empty handle again, so a caller has just
    // one thing to test.
    EXPECT_TRUE(lq::CommunicationProxyWeak(empty).Lock().IsEmpty());
}

TEST_F(CommunicationProxyTest, ManagerIndexIsProjectIndexAfterAFailedCreation)
{
    auto& manager = lq::Manager::Instance();
    // The refusal has to be planted before CreateCommunication, because it is the creation that
    // meets it. It concerns index 0 alone: index 1 succeeds further down.
    lq::Sim::Plc::RefuseCreation(0, "no PLC here");
    EXPECT_EQ(lq::detail::Manager::CreationFailed, manager.CreateCommunication(SimProperties(0)));
    // Passing false looks at the message and leaves it in place; passing true hands it out and
    // clears it. The order of these three reads matters: look, take, then find nothing.
    ASSERT_TRUE(manager.GetLastErrorMessage(false));
    EXPECT_EQ("no PLC here", manager.GetLastErrorMessage(true)->GetMessageW());
    EXPECT_FALSE(manager.GetLastErrorMessage(true)) << "cleared after reading";

    // The failed creation still uses up its place. Index 1 comes back as 1 rather than 0, the
    // number of communications is 2, and place 0 answers with an empty handle, just as an index
    // past the end (7) does.
    EXPECT_EQ(1u, manager.CreateCommunication(SimProperties(1)));
    EXPECT_TRUE(manager.GetCommunication(0).IsEmpty());
    EXPECT_FALSE(manager.GetCommunication(1).IsEmpty());
    EXPECT_TRUE(manager.GetCommunication(7).IsEmpty());
    EXPECT_EQ(2u, manager.GetNumCommunications());
    EXPECT_TRUE(manager.GetCommunication(1).SameAs(manager.GetCommunication(1)));
    EXPECT_FALSE(manager.GetCommunication(1).SameAs(manager.GetCommunication(0)));
}

TEST_F(CommunicationProxyTest, CreationErrorsNameTheCause)
{
    auto& manager = lq::Manager::Instance();
    struct Case {
        const char* key;
        const char* value;
        const char* message;
    };
    // Every row spoils one key of a bag that is otherwise valid, so the message can only come from
    // that key. The value 'M' fails because it has no colon and no byte count.
    const Case cases[] = {
        {"Driver", "serial", "Unknown driver 'serial'"},
        {"DefaultPollMs", "fast", "Invalid value 'fast' for DefaultPollMs"},
        {"Areas", "M", "Areas: 'M' is not name:bytes (1 to 16777216 bytes)"},
    };
    for (const Case& c : cases) {
        // A fresh bag for each row keeps the bad value of the previous row from causing the error
        // of this one.
        auto bag = SimProperties(0);
        bag.SetValue<std::string>(c.key, c.value);
        EXPECT_EQ(lq::detail::Manager::CreationFailed, manager.CreateCommunication(bag)) << c.key;
        auto message = manager.GetLastErrorMessage(true);
        ASSERT_TRUE(message) << c.key;
        EXPECT_EQ(c.message, message->GetMessageW());
    }
    // A bag without any key is refused like one with a bad value; only the result is checked here,
    // not the text.
    EXPECT_EQ(lq::detail::Manager::CreationFailed, manager.CreateCommunication(lq::Utility::CommunicationProperties()));
}

TEST_F(CommunicationProxyTest, AsynchronousCallsCompleteExactlyOnce)
{
    auto& manager = lq::Manager::Instance();
    ASSERT_EQ(0u, manager.CreateCommunication(SimProperties(0)));
    auto proxy = manager.GetCommunication(0);
    auto plc = lq::Sim::Plc::Get(0);
    DataModel::Data<std::int16_t> data;
    // Area 0, offset 0 is the word that the simulated PLC calls "M" at 0, which is why the 42
    // written there later arrives in this data object.
    Leaf leaf(&data, SimBag(0, 0));
    ASSERT_TRUE(proxy.RegisterTag(leaf));
    CompletionProbe probe;

    // Before the communication is switched on: accepted, completes with false.
    EXPECT_TRUE(proxy.PriorityReadAsync({&data}, probe.Make()));
    // Results are indexed in the order the completions arrive, so each step waits for its own
    // count before it reads its entry: count 1 for entry 0, count 2 for entry 1, and so on.
    ASSERT_TRUE(probe.WaitFor(1));
    EXPECT_FALSE(probe.Results()[0]);

    ASSERT_TRUE(SwitchOn(proxy, plc));
    plc->WriteU16("M", 0, 42);
    EXPECT_TRUE(proxy.PriorityReadAsync({&data}, probe.Make()));
    ASSERT_TRUE(probe.WaitFor(2));
    EXPECT_TRUE(probe.Results()[1]);
    EXPECT_EQ(42, data.Get());

    // Refused: answer false, no completion.
    plc->RefuseNext(lq::detail::Operation::ReadAsync, 1);
    // The probe is handed over here too. If the refused call completed after all, the count of
    // exactly 4 checked further down would be exceeded.
    EXPECT_FALSE(proxy.PriorityReadAsync({&data}, probe.Make()));
    // Accepted but failing: one completion with false.
    plc->FailNext(lq::detail::Operation::ReadAsync, 1);
    EXPECT_TRUE(proxy.PriorityReadAsync({&data}, probe.Make()));
    ASSERT_TRUE(probe.WaitFor(3));
    EXPECT_FALSE(probe.Results()[2]);

    // A data object the communication does not know makes the read fail.
    DataModel::Data<std::int16_t> stranger;
    // The call itself is accepted, since an unknown data object is reported through the completion
    // and not through the return value.
    EXPECT_TRUE(proxy.PriorityReadAsync({&stranger}, probe.Make()));
    ASSERT_TRUE(probe.WaitFor(4));
    EXPECT_FALSE(probe.Results()[3]);

    // Held completions are called at Destroy with false, once each.
    plc->HoldCompletions(true);
    EXPECT_TRUE(proxy.PriorityReadAsync({&data}, probe.Make()));
    lq::Core::Command::DataSync sync(probe.Make());
    EXPECT_TRUE(proxy.Execute(sync));
    // Both calls must have reached the held queue before the count is checked; otherwise 4 would
    // prove nothing. Releasing one then brings the count to 5, with true, and leaves one for
    // Destroy.
    ASSERT_TRUE(WaitUntil([&] { return plc->PendingCompletions() == 2; }));
    EXPECT_EQ(4u, probe.Count());
    plc->ReleaseCompletions(1);
    ASSERT_TRUE(probe.WaitFor(5));
    EXPECT_TRUE(probe.Results()[4]);
    lq::Manager::Destroy();
    // There is no wait here on purpose: the last completion has to be called before Destroy
    // returns, which makes 4 + 1 + 1 = 6.
    EXPECT_EQ(6u, probe.Count());
    EXPECT_FALSE(probe.Results()[5]);
    EXPECT_TRUE(lq::CommunicationProxyWeak(proxy).Lock().IsEmpty()) << "gone after Destroy";
    EXPECT_FALSE(proxy.PriorityWriteSync({&data})) << "a kept handle is refused after Destroy";
}

TEST_F(CommunicationProxyTest, SwitchingOffFailsFastAndCompletesTheSwitch)
{
    auto& manager = lq::Manager::Instance();
    ASSERT_EQ(0u, manager.CreateCommunication(SimProperties(0)));
    auto proxy = manager.GetCommunication(0);
    auto plc = lq::Sim::Plc::Get(0);
    DataModel::Data<std::int16_t> data;
    Leaf leaf(&data, SimBag(0, 0));
    ASSERT_TRUE(proxy.RegisterTag(leaf));
    ASSERT_TRUE(SwitchOn(proxy, plc));

    CompletionProbe probe;
    lq::Core::Command::SwitchState off(false, 0, probe.Make());
    EXPECT_TRUE(proxy.Execute(off));
    // The flag is already off when Execute returns, before the completion of the switch has been
    // waited for.
    EXPECT_FALSE(proxy.isCommunicationEnabled());
    ASSERT_TRUE(probe.WaitFor(1));
    EXPECT_TRUE(probe.Results()[0]);
    EXPECT_FALSE(proxy.PriorityWriteSync({&data})) << "off: fails at once";
    EXPECT_FALSE(proxy.PriorityReadSync({&data}));

    lq::Core::Command::SwitchState on(true, 0, probe.Make());
    EXPECT_TRUE(proxy.Execute(on));
    ASSERT_TRUE(probe.WaitFor(2));
    // The completion of the switch and the connection are waited for separately; the write below
    // needs the connection.
    ASSERT_TRUE(WaitUntil([&] { return plc->IsConnected(); }));
    // The write command takes its value from the data object, so the 7 is stored first and then
    // expected in the PLC.
    data.Store(7);
    EXPECT_TRUE(proxy.PriorityWriteSync({&data}));
    EXPECT_EQ(7, plc->ReadU16("M", 0));
    // The stored value is a local change the communication may still be writing: it ends before
    // the data object of this test does.
    lq::Manager::Destroy();
}

TEST_F(CommunicationProxyTest, CommandsAnswerBeforeExecuteReturns)
{
    auto& manager = lq::Manager::Instance();
    ASSERT_EQ(0u, manager.CreateCommunication(SimProperties(0)));
    auto proxy = manager.GetCommunication(0);
    auto plc = lq::Sim::Plc::Get(0);

    lq::Core::Command::GetName name;
    EXPECT_TRUE(proxy.Execute(name));
    EXPECT_EQ("Sim0", name.name);

    lq::Core::Command::OkCheck before;
    EXPECT_TRUE(proxy.Execute(before));
    // The return value only says that the command was carried out; the answer itself stands in the
    // command object. Here Execute gives true while result is 0.
    EXPECT_EQ(0, before.result) << "not switched on yet";
    ASSERT_TRUE(SwitchOn(proxy, plc));
    lq::Core::Command::OkCheck after;
    EXPECT_TRUE(proxy.Execute(after));
    EXPECT_EQ(1, after.result);

    plc->SetOkCheckAnswer(false);
    lq::Core::Command::OkCheck forced;
    proxy.Execute(forced);
    EXPECT_EQ(0, forced.result);

    // The refusal is used up by one call, so the same Flush object is refused the first time and
    // accepted the second.
    plc->RefuseNext(lq::detail::Operation::Execute, 1, "Flush");
    lq::Core::Command::Flush flush;
    EXPECT_FALSE(proxy.Execute(flush));
    EXPECT_TRUE(proxy.Execute(flush));
}

} // namespace
