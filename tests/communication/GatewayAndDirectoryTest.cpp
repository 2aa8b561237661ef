// Gateway slaves synchronised from their masters, the communication directory's synchronous
// access, data synchronisation and assign-and-write, and the tag subscriber's transitions.

#include "CommTestSupport.h"

#include "communication/ErrorReporter.h"
#include "tags/DisplayableValue.h"
#include "tags/UserLoggerRecording.h"
#include "utility/Exceptions.h"

using namespace CommTest;
using ProjectWriter::NumericAddress;

namespace {

class GatewayAndDirectoryTest : public CommEnvironment {
public:
    // Sends the switch-on command to communications 0 to count - 1 and then waits until the
    // simulated PLCs behind them all report a connection. A failed ASSERT here leaves only this
    // helper: the test is marked as failed, but its body runs on.
    void SwitchOnAll(std::uint8_t count)
    {
        for (std::uint8_t i = 0; i < count; ++i) {
            lq::Core::Command::SwitchState on(true, 0);
            lq::Manager::Instance().GetCommunication(i).Execute(on);
        }
        ASSERT_TRUE(WaitFor([&] {
            // All PLCs are checked again on each poll, so the wait ends only when they are
            // connected at the same moment.
            for (std::uint8_t i = 0; i < count; ++i) {
                if (!lq::Sim::Plc::Get(i)->IsConnected()) {
                    return false;
                }
            }
            return true;
        }));
    }
};

TEST_F(GatewayAndDirectoryTest, SlavesAreWrittenWithTheValuesTheirMastersGaveInThatPass)
{
    ProjectBuilder builder;
    builder.communications = 2;
    builder.commIni.Sim(0, "Master").Sim(1, "Slave");
    const auto master = builder.Numeric<std::int16_t>(builder.records->AddSimple(0, At(0)));
    const auto slave = builder.Numeric<std::uint8_t>(builder.records->AddSimple(1, At(5)));
    // The order matters: the first id is the master, on communication 0, and the second its slave,
    // on communication 1.
    builder.pairs->Add(master, slave);
    ASSERT_TRUE(RunSetup(builder));
    SwitchOnAll(2);
    auto masterPlc = lq::Sim::Plc::Get(0);
    auto slavePlc = lq::Sim::Plc::Get(1);
    // The master's value is in place before the communications start, so the start-up pass has
    // something other than 0 to carry over.
    masterPlc->WriteU16("M", 0, 77);

    // The start-up pass synchronises the slave.
    KTN::DeSer::Tag::detail::StartupSyncOptions options;
    // Runs each posted call at once on the thread that posts it, so completing the pass does not
    // depend on a queue being pumped.
    options.post = [](std::function<void()> call) { call(); };
    // The options go in before StartCommunications so that the pass it begins already uses this
    // post function.
    setup->GetStarter()->SetStartupOptions(options);
    setup->StartCommunications();
    ASSERT_TRUE(WaitFor([&] { return project.GetSystemValue(114)->AsBool(); }));
    // Checked on both sides: the byte in the slave's PLC and the value of the slave's tag must
    // both be 77.
    EXPECT_EQ(77u, slavePlc->Read("M", 5, 1).at(0));
    EXPECT_EQ(77, Tag(slave)->AsInt32());
    auto& slots = CommunicationDirectory::Instance().GetStartupReadSlots();
    // The slots are indexed by communication. The slave lives on communication 1, so its slot
    // holds the single filled cell, while index 8 is out of range and throws.
    EXPECT_EQ(1u, slots.At(1).CountFilledCells());
    EXPECT_THROW(slots.At(8), SlotIndexOutOfRange);

    // A master read that fails: nothing is written to the slave.
    masterPlc->WriteU16("M", 0, 88);
    // Fails the next asynchronous read on the master's PLC only; the slave's PLC would still
    // accept a write, so an unchanged slave shows that none was made.
    masterPlc->FailNext(lq::detail::Operation::ReadAsync, 1);
    LqProbe failed;
    slots.StartSync(1, failed.Make());
    ASSERT_TRUE(failed.WaitFor(1));
    EXPECT_FALSE(failed.Results()[0]);
    EXPECT_EQ(77u, slavePlc->Read("M", 5, 1).at(0));

    // The same pass without the injected failure now delivers 88, which shows that the failure was
    // spent and left the slot usable.
    LqProbe done;
    slots.StartSync(1, done.Make());
    ASSERT_TRUE(done.WaitFor(1));
    EXPECT_TRUE(done.Results()[0]);
    EXPECT_EQ(88u, slavePlc->Read("M", 5, 1).at(0));

    // At run time the master's changes reach the slave's value.
    Tag(master)->SetFromInt16(-5);
    // The slave is an unsigned 8-bit tag. Clamping turns -5 into 0, where a plain cast would have
    // given 251.
    EXPECT_EQ(0, Tag(slave)->AsInt32()) << "the slave's setter clamps";
}

TEST_F(GatewayAndDirectoryTest, SynchronousAccessDataSyncAndAssignAndWrite)
{
    ProjectBuilder builder;
    builder.communications = 3;
    builder.commIni.Sim(0, "A").Sim(1, "B").Sim(2, "C");
    const auto tag = builder.Numeric<std::int16_t>(builder.records->AddSimple(1, At(8)));
    ASSERT_TRUE(RunSetup(builder));
    SwitchOnAll(3);
    auto& directory = CommunicationDirectory::Instance();
    auto plc = lq::Sim::Plc::Get(1);

    EXPECT_FALSE(directory.ReadTagSync(nullptr));
    EXPECT_TRUE(directory.ReadTagSync(TagRegistry::Instance().Find(0x1000000))) << "internal: nothing to read";
    // With three communications the valid indices are 0 to 2, so 3 is the first one that must be
    // refused.
    EXPECT_FALSE(directory.PriorityReadSync(3, {})) << "index = count";
    plc->WriteU16("M", 8, 500);
    EXPECT_TRUE(directory.ReadTagSync(Tag(tag)));
    EXPECT_EQ(500, Tag(tag)->AsInt32());
    // The injected failure has to come back as the return value of WriteTagSync, not be swallowed
    // on the way.
    plc->FailNext(lq::detail::Operation::WriteSync, 1);
    EXPECT_FALSE(directory.WriteTagSync(Tag(tag))) << "what the library answered";

    // Assign and write: holds before the assignment, one write per communication, releases after.
    for (int i = 0; i < 3; ++i) {
        // Empties the call records of all three PLCs, so the exact comparisons below see only what
        // AssignAndSyncWrite causes.
        lq::Sim::Plc::Get(i)->Clear();
    }
    DisplayableValue shown(Tag(tag), 0, nullptr, 0, 0);
    EXPECT_TRUE(directory.AssignAndSyncWrite(shown, "123"));
    EXPECT_EQ(123, plc->ReadU16("M", 8));
    // The order is the point: the hold comes first so that the value cannot change between
    // assignment and write, and the release comes last. Both show as TagHold in the record.
    EXPECT_EQ((std::vector<std::string>{"Execute(c=1, TagHold)", "PriorityWriteSync(c=1, n=1)", "Execute(c=1, TagHold)"}),
              plc->Calls());
    // Communications that do not own the tag still get one write each, with an empty list (n=0),
    // but no hold.
    EXPECT_EQ((std::vector<std::string>{"PriorityWriteSync(c=0, n=0)"}), lq::Sim::Plc::Get(0)->Calls());
    EXPECT_EQ((std::vector<std::string>{"PriorityWriteSync(c=2, n=0)"}), lq::Sim::Plc::Get(2)->Calls());
    plc->FailNext(lq::detail::Operation::WriteSync, 1);
    EXPECT_FALSE(directory.AssignAndSyncWrite(shown, "124")) << "a failed write reaches the caller";

    // Data synchronisation of all: true, false, true gives one false.
    lq::Sim::Plc::Get(1)->FailNext(lq::detail::Operation::Execute, 0);
    // Refuses only the DataSync command, and only on communication 1. Other operations get
    // nullopt, which means the decider takes no decision on them.
    lq::Sim::Plc::Get(1)->SetDecider([](lq::detail::Operation op, const std::string& detail, const lq::Core::DataList*)
                                         -> std::optional<lq::detail::HookDecision> {
        if (op == lq::detail::Operation::Execute && detail == "DataSync") {
            lq::detail::HookDecision refuse;
            refuse.refuse = true;
            return refuse;
        }
        return std::nullopt;
    });
    // One probe serves all three communications. Exactly one result is expected, so the three
    // answers must be combined before the callback runs, and a single refusal makes the combined
    // answer false.
    LqProbe sync;
    directory.SyncAllCommunications(sync.Make());
    ASSERT_TRUE(sync.WaitFor(1));
    EXPECT_EQ(std::vector<bool>{false}, sync.Results()) << "a refused synchronisation answers at once";
}

TEST_F(GatewayAndDirectoryTest, OnlyAValueThePlcTookBecomesTheTagsValueAndALoggedChange)
{
    ProjectBuilder builder;
    builder.commIni.Sim(0, "A");
    const auto tag = builder.Numeric<std::int16_t>(builder.records->AddSimple(0, At(8)));
    ASSERT_TRUE(RunSetup(builder));
    SwitchOnAll(1);
    auto& directory = CommunicationDirectory::Instance();
    auto plc = lq::Sim::Plc::Get(0);
    // Created before the first assignment so that the change to 43 is already recorded.
    UserLoggerRecording log;
    DisplayableValue shown(Tag(tag), 0, nullptr, 0, 0);

    ASSERT_TRUE(directory.AssignAndSyncWrite(shown, "43"));
    // The tag starts at 0, so the accepted entry gives one line from 0 to 43.
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_EQ("0", log.lines[0].oldText);
    EXPECT_EQ("43", log.lines[0].newText);

    // The refused write must undo the assignment: the tag goes back from 44 to 43, and the log
    // stays at its one line.
    plc->FailNext(lq::detail::Operation::WriteSync, 1);
    EXPECT_FALSE(directory.AssignAndSyncWrite(shown, "44"));
    EXPECT_EQ(43, Tag(tag)->AsInt32()) << "the tag keeps the value its PLC has";
    EXPECT_EQ(43, plc->ReadU16("M", 8));
    EXPECT_EQ(1u, log.lines.size()) << "neither the refused change nor its taking back is logged";

    // Nor is the old value queued as a change of its own: the next write-out leaves the PLC alone.
    plc->WriteU16("M", 8, 50);
    EXPECT_TRUE(directory.ReadTagSync(Tag(tag)));
    EXPECT_EQ(50, Tag(tag)->AsInt32());
}

TEST_F(GatewayAndDirectoryTest, ErrorsOfTheLibraryBecomeMessagesOnTheGuiThread)
{
    ErrorReporter reporter;
    // A null message must be ignored: only two texts are expected below, although OnError is
    // called three times.
    reporter.OnError(nullptr);
    // Code 7 selects the update text and code 1 the disturbance text; the message's own text is
    // quoted inside either one.
    reporter.OnError(std::make_shared<lq::Error::Message>(7, "PLC firmware 2"));
    reporter.OnError(std::make_shared<lq::Error::Message>(1, "Line: refused"));
    EXPECT_EQ(0u, messages->Count()) << "only posted";
    // Runs the calls posted to the GUI thread. The order of the texts shows that messages come out
    // in the order they were reported.
    PumpGui();
    EXPECT_EQ((std::vector<std::string>{"Update required: 'PLC firmware 2'", "Communication disturbed: 'Line: refused' !"}),
              messages->Texts());
}

TEST_F(GatewayAndDirectoryTest, SubscriberCountsTransitionsOnly)
{
    ProjectBuilder builder;
    builder.commIni.Sim(0, "A");
    const auto tag = builder.Numeric<std::int16_t>(builder.records->AddSimple(0, At(0)));
    ASSERT_TRUE(RunSetup(builder));
    // The downcast is valid only because the set-up installed a TagSubscriber; it gives access to
    // the two lists, and RunSetup must therefore come first.
    auto& subscriber = static_cast<TagSubscriber&>(TagSubscriptionManager::Instance().Get());
    TagValue* value = Tag(tag);
    EXPECT_FALSE(subscriber.Unsubscribe(value)) << "count 0";
    EXPECT_FALSE(subscriber.Subscribe(nullptr));
    // The count goes 0 to 1 and back to 0. Each of the two transitions puts the tag's data into
    // its list, and the later drop does not remove the earlier subscription entry.
    subscriber.Subscribe(value);
    subscriber.Unsubscribe(value);
    EXPECT_EQ(lq::Core::DataList{value->GetData()}, subscriber.GetSubscribeList(0));
    EXPECT_EQ(lq::Core::DataList{value->GetData()}, subscriber.GetDropList(0));
    // The internal tag must leave the list at the one entry made above.
    subscriber.Subscribe(TagRegistry::Instance().Find(0x1000001));
    EXPECT_EQ(1u, subscriber.GetSubscribeList(0).size()) << "internal tags are counted, never listed";
}

} // namespace
