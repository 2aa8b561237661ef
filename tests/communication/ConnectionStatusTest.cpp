// The connection status of the communications: "<name>: Communication OK" 15 s after a
// connection rises and the check confirms it (on the fake tick), and status word 0 bit 2 while
// all communications are in order.

#include "CommTestSupport.h"

#include "platform/os/Tick.h"
#include "utility/TimerRegistry.h"

using namespace CommTest;

namespace {

class ConnectionStatusTest : public CommEnvironment {
public:
    // Builds two simulated communications and one status word at offset 100. A fatal failure here
    // makes GoogleTest skip the test body, so plc is set whenever a test runs.
    void SetUp() override
    {
        CommEnvironment::SetUp();
        Os::SetFakeTick(1000);
        ProjectBuilder builder;
        builder.communications = 2;
        builder.commIni.Sim(0, "Line").Sim(1, "Press");
        builder.SystemText(48);
        builder.SystemText(49);
        ProjectWriter::NumericAddress at;
        at.fourth = 100;
        const auto status = builder.records->AddArray(0, at, 1);
        ProjectWriter::TagDefinitionRecord fields;
        fields.commRecordIndex = status;
        builder.definitions.AddSystemValue(0x23, 241, fields);
        ASSERT_TRUE(RunSetup(builder));
        plc = lq::Sim::Plc::Get(0);
        setup->StartCommunications();
    }
    void TearDown() override
    {
        CommEnvironment::TearDown();
        KTN::Utility::TimerRegistry::Instance().StopAll();
        Os::SetFakeTick(std::nullopt);
    }

    bool Ok(const std::string& name) const { return messages->Contains(name + ": Communication OK"); }
    // Moves the fake tick and runs what is due, answering how many timers fired.
    std::size_t RunDueAfter(std::uint32_t ms)
    {
        Os::AdvanceFakeTick(ms);
        return KTN::Utility::TimerRegistry::Instance().RunDue();
    }

    std::shared_ptr<lq::Sim::Plc> plc;
};

TEST_F(ConnectionStatusTest, CommunicationOkFifteenSecondsAfterTheRise)
{
    auto& status = *project.connectionStatus;
    // Both connections must be up before the tick moves, as each rise starts its own 15 s.
    ASSERT_TRUE(WaitFor([&] { return status.GetEntry(0).AsBool() && status.GetEntry(1).AsBool(); }));
    ASSERT_TRUE(WaitFor([&] { return status.IsAllOk(); }));
    PumpGui();
    EXPECT_EQ(0x0004, project.controlStatus->GetStatus(0).Get(0) & 0x0004) << "all in order";

    // 14999 + 1 = 15000 ms: nothing fires before the limit, then one timer for each of the two
    // communications.
    EXPECT_EQ(0u, RunDueAfter(14999));
    EXPECT_FALSE(Ok("Line"));
    EXPECT_EQ(2u, RunDueAfter(1));
    EXPECT_TRUE(Ok("Line"));
    EXPECT_TRUE(Ok("Press"));

    // A flicker restarts the timer; a check that fails says nothing and does not come again.
    plc->SetConnected(false);
    ASSERT_TRUE(WaitFor([&] { return !status.GetEntry(0).AsBool() && !status.IsAllOk(); }));
    EXPECT_EQ(0, project.controlStatus->GetStatus(0).Get(0) & 0x0004);
    // The answer is changed while the connection is down, so the check after the next rise is sure
    // to get it.
    plc->SetOkCheckAnswer(false);
    plc->SetConnected(true);
    ASSERT_TRUE(WaitFor([&] { return status.GetEntry(0).AsBool(); }));
    PumpGui();
    const auto before = messages->Count();
    // Only communication 0 rose again, so one timer fires, not two; its failed check adds no
    // message and sets up no new timer, as the 60000 ms that follow show.
    EXPECT_EQ(1u, RunDueAfter(15000));
    EXPECT_EQ(before, messages->Count());
    EXPECT_EQ(0u, RunDueAfter(60000));
}

TEST_F(ConnectionStatusTest, ASwitchedOffCommunicationCountsAsInOrder)
{
    auto& status = *project.connectionStatus;
    ASSERT_TRUE(WaitFor([&] { return status.IsAllOk(); }));
    CommunicationOffCommand off;
    ASSERT_TRUE(ExecuteAndWait(lq::Manager::Instance().GetCommunication(1), off));
    status.GetEntry(1).SetFromBool(true); // what switching off does for the runtime
    // plc is communication 0, so the overall state must fall even though 1 counts as in order, and
    // come back once 0 is connected.
    plc->SetConnected(false);
    ASSERT_TRUE(WaitFor([&] { return !status.IsAllOk(); }));
    plc->SetConnected(true);
    ASSERT_TRUE(WaitFor([&] { return status.IsAllOk(); })) << "communication 1 is off, communication 0 in order";
}

} // namespace
