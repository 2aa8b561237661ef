// The start state of every communication: switched on or off by "Communication.Off" and
// "-commoff", error reports held back for StartupErrorDisableTime, the CAN settings, and the
// rule that turns a communication off while its connection cannot be established.

#include "CommTestSupport.h"

#include "platform/os/Tick.h"
#include "utility/TimerRegistry.h"

#include <algorithm>

using namespace CommTest;

namespace {

std::size_t Count(const std::vector<std::string>& calls, const std::string& call)
{
    return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), call));
}

// Runs on a fake tick that starts at 0, so timer limits can be hit to the millisecond. A test that
// needs real time switches it off itself.
class CommunicationsStarterTest : public CommEnvironment {
public:
    void SetUp() override
    {
        CommEnvironment::SetUp();
        Os::SetFakeTick(0);
    }
    // The environment goes first, then the timers still registered, and last the real tick
    // returns, since registry and tick would both carry over into later tests.
    void TearDown() override
    {
        CommEnvironment::TearDown();
        KTN::Utility::TimerRegistry::Instance().StopAll();
        Os::SetFakeTick(std::nullopt);
    }
    // The tag must already be registered, so call this only after RunSetup.
    bool Internal(std::uint32_t id) const { return TagRegistry::Instance().Find(id)->AsBool(); }
};

TEST_F(CommunicationsStarterTest, OffMaskCommOffAndErrorSuppression)
{
    ProjectBuilder builder;
    builder.communications = 4;
    builder.commIni.Sim(0, "A").Sim(1, "B").Sim(2, "C").Sim(3, "D");
    // Communication 0 gets 5 s, while 1 and 3 get values that are refused with a message; as tag
    // 0x1000003 shows further down, 3 is switched on all the same.
    builder.commIni.Set(0, "StartupErrorDisableTime", "5").Set(1, "StartupErrorDisableTime", "abc");
    builder.commIni.Set(3, "StartupErrorDisableTime", "-5");
    // Bit n switches communication n off: 1 << 2 = 4 affects communication 2, whose tag is
    // 0x1000000 + 2.
    project.config.communicationOff = 1 << 2;
    ASSERT_TRUE(RunSetup(builder));
    setup->StartCommunications();

    EXPECT_TRUE(messages->Contains("Communication 1: StartupErrorDisableTime is invalid: Conversion error: "
                                   "Conversion of 'abc' to numeric type failed"));
    EXPECT_TRUE(messages->Contains("Communication 3: StartupErrorDisableTime is invalid: Conversion error: "
                                   "Conversion of '-5' to numeric type failed"))
        << "a negative time is refused, not wrapped";
    EXPECT_TRUE(Internal(0x1000000));
    EXPECT_FALSE(Internal(0x1000002));
    EXPECT_TRUE(Internal(0x1000003));
    EXPECT_TRUE(project.connectionStatus->GetEntry(2).AsBool()) << "an off communication counts as in order";
    EXPECT_FALSE(lq::Manager::Instance().GetCommunication(2).isCommunicationEnabled());

    auto plc0 = lq::Sim::Plc::Get(0);
    auto plc1 = lq::Sim::Plc::Get(1);
    EXPECT_EQ(1u, Count(plc0->Calls(), "Execute(c=0, DisableErrorReporting)"));
    EXPECT_EQ(0u, Count(plc1->Calls(), "Execute(c=1, DisableErrorReporting)"));
    // At 4999 ms the timer is not due; one more millisecond makes it 5000. The further 10000 ms
    // would let a repeating timer fire again, so a count of 1 proves it runs once.
    Os::AdvanceFakeTick(4999);
    KTN::Utility::TimerRegistry::Instance().RunDue();
    EXPECT_EQ(0u, Count(plc0->Calls(), "Execute(c=0, EnableErrorReporting)"));
    Os::AdvanceFakeTick(1);
    KTN::Utility::TimerRegistry::Instance().RunDue();
    Os::AdvanceFakeTick(10000);
    KTN::Utility::TimerRegistry::Instance().RunDue();
    EXPECT_EQ(1u, Count(plc0->Calls(), "Execute(c=0, EnableErrorReporting)")) << "once, after 5000 ms";
}

TEST_F(CommunicationsStarterTest, CommOffStartsNothing)
{
    ProjectBuilder builder;
    builder.communications = 2;
    builder.commIni.Sim(0, "A").Sim(1, "B");
    project.commOff = true;
    ASSERT_TRUE(RunSetup(builder));
    setup->StartCommunications();
    EXPECT_FALSE(Internal(0x1000000));
    EXPECT_FALSE(Internal(0x1000001));
    EXPECT_FALSE(setup->GetStarter()->GetStartupSync()) << "no start-up thread";
    // The PLC itself is told to switch off, so the setting reaches the driver and not just the
    // tags.
    EXPECT_EQ(1u, Count(lq::Sim::Plc::Get(1)->Calls(), "Execute(c=1, Off)"));
}

TEST_F(CommunicationsStarterTest, CanSettingsGoToTheCanCommunicationOnly)
{
    ProjectBuilder builder;
    builder.communications = 2;
    builder.commIni.Sim(0, "A").Sim(1, "B");
    // Picks communication 1 as the CAN one; communication 0 must then get no CanPdo command.
    project.canIndex = 1;
    project.config.sdoNodeOff = {5};
    project.config.pdoOff = 1;
    ASSERT_TRUE(RunSetup(builder));
    setup->StartCommunications();
    const auto calls = lq::Sim::Plc::Get(1)->Calls();
    // All 127 node commands are sent even though only node 5 is listed as off. Its tag, 0x1000012
    // + 5, is false, while that of node 4 stays true.
    EXPECT_EQ(127u, Count(calls, "Execute(c=1, CanSdoNode)"));
    EXPECT_EQ(1u, Count(calls, "Execute(c=1, CanPdo)"));
    EXPECT_EQ(0u, Count(lq::Sim::Plc::Get(0)->Calls(), "Execute(c=0, CanPdo)"));
    EXPECT_TRUE(Internal(0x1000012 + 4));
    EXPECT_FALSE(Internal(0x1000012 + 5));
    EXPECT_FALSE(Internal(0x1000091));
}

TEST_F(CommunicationsStarterTest, ConnectionsThatCannotBeEstablishedTurnTheCommunicationOff)
{
    Os::SetFakeTick(std::nullopt); // the attempts follow each other on the tick's reconnect back-off
    ProjectBuilder builder;
    // A back-off of 5 to 10 ms fits the repeated attempts into WaitFor's 5 s.
    builder.commIni.Sim(0, "Line PLC").Set(0, "ReconnectMinMs", "5").Set(0, "ReconnectMaxMs", "10");
    project.config.turnCommOffOnConnectFail = 1;
    ASSERT_TRUE(RunSetup(builder));
    auto plc = lq::Sim::Plc::Get(0);
    // Taken down before the start, so that not even the first attempt succeeds.
    plc->SetConnected(false);
    setup->StartCommunications();
    const std::string text = "Communication 'Line PLC' will be turned off because the connection could not be "
                             "established. No errors will be reported until a connection could be established";
    ASSERT_TRUE(WaitFor([&] { return messages->Contains(text); }));
    EXPECT_FALSE(Internal(0x1000000));
    EXPECT_FALSE(lq::Manager::Instance().GetCommunication(0).isCommunicationEnabled());

    // The next established connection switches it on again.
    plc->SetConnected(true);
    // Sent only once the PLC can be reached again. The tag may change later than the command
    // completes, hence the separate wait for it.
    CommunicationOnCommand on;
    ASSERT_TRUE(ExecuteAndWait(lq::Manager::Instance().GetCommunication(0), on));
    ASSERT_TRUE(WaitFor([&] { return Internal(0x1000000); }));
}

} // namespace
