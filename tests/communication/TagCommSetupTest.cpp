// The set-up on generated projects with simulated PLCs: the exact system messages for refused
// communications and tags, invalid gateways and bad struct nesting; registration, subscription
// batches and the teardown order as the simulator records them.

#include "CommTestSupport.h"

#include <algorithm>

using namespace CommTest;
using ProjectWriter::CommFlag::ReadWrite;
using ProjectWriter::NumericAddress;

namespace {

NumericAddress At(std::uint16_t offset, std::int16_t area = 0)
{
    NumericAddress address;
    address.first = area;
    address.fourth = offset;
    return address;
}

std::size_t CountCalls(const std::vector<std::string>& calls, const std::string& prefix)
{
    return static_cast<std::size_t>(std::count_if(calls.begin(), calls.end(),
                                                  [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

class TagCommSetupTest : public CommEnvironment {};

TEST_F(TagCommSetupTest, CommunicationFailuresAreReportedWithTheirIndex)
{
    struct Case {
        std::string name;
        std::function<void(ProjectBuilder&)> prepare;
        bool result;
        std::vector<std::string> texts;
    };
    const std::vector<Case> cases = {
        {"manager refuses communication 0, 1 goes on",
         [](ProjectBuilder& b) {
             b.communications = 2;
             b.commIni.Sim(0, "A").Sim(1, "B");
             lq::Sim::Plc::RefuseCreation(0, "no PLC at this address");
         },
         true,
         {"Communication 0: Communication creation failed: no PLC at this address",
          "No tags for the communication(s) 0 are registered, because the communications were not created"}},
        {"no section for communication 1",
         [](ProjectBuilder& b) {
             b.communications = 2;
             b.commIni.Sim(0, "A");
         },
         false,
         {"Communication 1: comm.ini: no section [Comm1] for communication 1"}},
        {"a bad number in the section",
         [](ProjectBuilder& b) { b.commIni.Sim(0, "A").Set(0, "DefaultPollMs", "soon"); },
         false,
         {"Communication 0: Communication properties failed to initialize: Conversion error: Conversion of 'soon' "
          "to numeric type failed (DefaultPollMs in [Comm0])"}},
        {"an unknown driver",
         [](ProjectBuilder& b) { b.commIni.Set(0, "Driver", "serial"); },
         true,
         {"Communication 0: Communication creation failed: Unknown driver 'serial'",
          "No tags for the communication(s) 0 are registered, because the communications were not created"}},
        {"a tag the PLC cannot hold",
         [](ProjectBuilder& b) {
             b.commIni.Sim(0, "A", "M:16");
             b.Numeric<std::int32_t>(b.records->AddSimple(0, At(14)));
         },
         true,
         {"Communication REJECTES registration of tag"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ProjectBuilder builder;
        c.prepare(builder);
        EXPECT_EQ(c.result, RunSetup(builder));
        for (const std::string& text : c.texts) {
            EXPECT_TRUE(messages->Contains(text)) << text << "\nposted: " << ::testing::PrintToString(messages->Texts());
        }
        EXPECT_EQ(c.texts.size(), messages->Count()) << ::testing::PrintToString(messages->Texts());
    }
}

TEST_F(TagCommSetupTest, ARefusedCommunicationKeepsItsIndexAndItsConnectionEntry)
{
    ProjectBuilder builder;
    builder.communications = 2;
    builder.commIni.Sim(0, "A").Sim(1, "B");
    const auto tag = builder.Numeric<std::int16_t>(builder.records->AddSimple(1, At(2)));
    lq::Sim::Plc::RefuseCreation(0, "down");
    ASSERT_TRUE(RunSetup(builder));
    EXPECT_TRUE(lq::Manager::Instance().GetCommunication(0).IsEmpty());
    EXPECT_FALSE(lq::Manager::Instance().GetCommunication(1).IsEmpty());
    EXPECT_EQ(2u, project.connectionStatus->GetEntryCount());
    auto plc = lq::Sim::Plc::Get(1);
    plc->WriteU16("M", 2, 321);
    lq::Core::Command::SwitchState on(true, 0);
    lq::Manager::Instance().GetCommunication(1).Execute(on);
    ASSERT_TRUE(WaitFor([&] { return plc->IsConnected(); }));
    EXPECT_TRUE(CommunicationDirectory::Instance().ReadTagSync(Tag(tag)));
    EXPECT_EQ(321, Tag(tag)->AsInt32());
}

TEST_F(TagCommSetupTest, InvalidGatewaysAndStructNestingEndTheSetUp)
{
    {
        ProjectBuilder builder;
        builder.communications = 2;
        builder.commIni.Sim(0, "A").Sim(1, "B");
        const auto a = builder.Numeric<std::int16_t>(builder.records->AddSimple(0, At(0)));
        const auto b = builder.Numeric<std::int16_t>(builder.records->AddSimple(0, At(2)));
        const auto slave = builder.Numeric<std::int16_t>(builder.records->AddSimple(1, At(0)));
        builder.pairs->Add(a, slave);
        builder.pairs->Add(b, slave);
        try {
            RunSetup(builder);
            FAIL() << "a slave with two masters";
        } catch (const std::exception& error) {
            EXPECT_STREQ("Gateway is invalid: slave tag has multiple masters", error.what());
        }
    }
    TearDown();
    SetUp();
    {
        ProjectBuilder builder;
        builder.commIni.Sim(0, "A");
        project.names = {{1, "a"}, {2, "b"}, {3, "c"}};
        const auto record = builder.records->AddStruct(0, At(0), {{1, 1}, {2, 1}, {3, 3}});
        for (std::uint32_t member = 0; member < 3; ++member) {
            builder.Numeric<std::int16_t>(record, member);
        }
        try {
            RunSetup(builder);
            FAIL() << "levels 1, 1, 3";
        } catch (const std::logic_error& error) {
            EXPECT_STREQ("VPJ file inconsistent: struct level", error.what());
        }
    }
}

TEST_F(TagCommSetupTest, RegistrationSubscriptionBatchesAndTeardownOrder)
{
    ProjectBuilder builder;
    builder.communications = 2;
    builder.commIni.Sim(0, "A").Sim(1, "B");
    const auto plain = builder.Numeric<std::int16_t>(builder.records->AddSimple(0, At(0)));
    const auto array = builder.records->AddArray(0, At(10), 3);
    for (std::uint32_t i = 0; i < 3; ++i) {
        builder.Numeric<std::uint8_t>(array, 2 - i); // elements out of order
    }
    const auto other = builder.Numeric<float>(builder.records->AddSimple(1, At(4)));
    ASSERT_TRUE(RunSetup(builder));
    setup->StartCommunications();

    auto plc0 = lq::Sim::Plc::Get(0);
    auto plc1 = lq::Sim::Plc::Get(1);
    auto calls = plc0->Calls();
    EXPECT_EQ(2u, CountCalls(calls, "RegisterTag(c=0")) << ::testing::PrintToString(calls);
    EXPECT_EQ(1u, CountCalls(calls, "RegisterTag(c=0, M:10, n=3)")) << "one array of three";
    EXPECT_EQ(1u, CountCalls(calls, "RegistrationFinished(c=0)"));
    EXPECT_EQ(1u, CountCalls(calls, "RegisterSpecial(c=0, ConnectionState)"));

    auto& subscriptions = TagSubscriptionManager::Instance();
    plc0->Clear();
    plc1->Clear();
    subscriptions.AddUse(Tag(plain));
    subscriptions.AddUse(Tag(plain));
    subscriptions.AddUse(Tag(other));
    subscriptions.UpdateSubscriptions();
    EXPECT_EQ((std::vector<std::string>{"Subscribe(c=0, add=1, drop=0)"}), plc0->Calls());
    EXPECT_EQ((std::vector<std::string>{"Subscribe(c=1, add=1, drop=0)"}), plc1->Calls());
    EXPECT_TRUE(plc0->IsSubscribed(Tag(plain)->GetData()));
    subscriptions.ReleaseUse(Tag(plain));
    subscriptions.UpdateSubscriptions();
    EXPECT_TRUE(plc0->IsSubscribed(Tag(plain)->GetData())) << "one user is left";

    // A refused update is kept and offered again.
    plc0->RefuseNext(lq::detail::Operation::Subscribe, 1);
    subscriptions.ReleaseUse(Tag(plain));
    subscriptions.UpdateSubscriptions();
    EXPECT_TRUE(messages->Contains("Internal Error when trying to update subscriptions"));
    EXPECT_TRUE(plc0->IsSubscribed(Tag(plain)->GetData()));
    subscriptions.UpdateSubscriptions();
    EXPECT_FALSE(plc0->IsSubscribed(Tag(plain)->GetData()));

    std::vector<std::string> beforeDestroy;
    DeferredCallList::Instance().Add([&] { beforeDestroy = plc0->Calls(); });
    setup.reset();
    module.reset();
    EXPECT_EQ(0u, CountCalls(beforeDestroy, "Destroy(")) << "deferred calls run before the manager goes";
    EXPECT_EQ(1u, CountCalls(plc0->Calls(), "Destroy(c=0)"));
    EXPECT_EQ(1u, CountCalls(plc1->Calls(), "Destroy(c=1)"));
}

} // namespace
