// System values: the start-up synchronisation flags 112 and 113-120 with status word 6, the
// connection states 96-103, the names and counters of the communications, the texts of the
// project, and the function words.

#include "tests/communication/CommTestSupport.h"

#include "communication/SystemValueFactory.h"
#include "tags/SystemValueHelpers.h"

using namespace CommTest;

namespace {

// Answers three project queries from public fields, so a test can change the version, screen or
// platform between two Refresh calls on the same value.
class TextProject final : public FakeProject {
public:
    std::uint32_t GetProjectVersion() const override { return version; }
    std::string GetCurrentScreenFilePath() const override { return screen; }
    std::uint8_t GetPlatformType() const override { return platform; }
    std::uint32_t version = 5;
    std::string screen = "/p/appl/mgf/Main_Screen_1.mgf";
    std::uint8_t platform = 4;
};

// Builds system values straight from the factory, without a generated project or a set-up. The
// project holds plain pointers to services taken from the module, so the module has to stay alive
// while values are in use.
class SystemValueTest : public ::testing::Test {
public:
    void SetUp() override
    {
        CommEnvironment::ResetWorld();
        module = std::dynamic_pointer_cast<Tag::ModuleVRN>(Tag::FactoryVRN().CreateModule());
        project.controlStatus = module->GetControlStatusService().get();
        project.connectionStatus = module->GetConnectionStatus().get();
    }
    void TearDown() override
    {
        // Values go first, then the factory that made them, and the module last, because the
        // project still points at its services.
        values.clear();
        factory.reset();
        module.reset();
        CommEnvironment::ResetWorld();
    }
    // The communication count is set before the factory is built. A second call replaces the
    // factory, so a reference from an earlier call must not be used afterwards.
    Tag::SystemValue::FactoryVRN& Factory(std::uint8_t communications)
    {
        project.communicationCount = communications;
        factory = std::make_unique<Tag::SystemValue::FactoryVRN>(
            project, std::make_shared<Tag::SystemValue::Observer::Factory>(project));
        return *factory;
    }
    // Takes ownership and registers the value with the project, where values created later can
    // find it. The returned pointer stays valid when the vector grows, because only the unique_ptr
    // moves and not the object.
    TagValue* Keep(std::uint8_t id, std::unique_ptr<TagValue> value)
    {
        values.push_back(std::move(value));
        project.RegisterSystemValue(id, values.back().get());
        return values.back().get();
    }

    TextProject project;
    std::shared_ptr<Tag::ModuleVRN> module;
    std::unique_ptr<Tag::SystemValue::FactoryVRN> factory;
    std::vector<std::unique_ptr<TagValue>> values;
};

TEST_F(SystemValueTest, AllSynchronisedFollowsEveryCommunication)
{
    auto& f = Factory(3);
    // Status words of one slot, so that status word 6 can be watched.
    std::vector<TagValue*> status;
    // Seven words are needed because the one watched, status word 6, is the last of indices 0 to
    // 6.
    for (int i = 0; i < 7; ++i) {
        status.push_back(Keep(241, f.CreateFunctionValue(241)));
        status.back()->SetCommIndex(0);
    }
    Tag::CS::PanelActionsNull actions;
    project.controlStatus->BuildSlots({}, status, {}, {}, actions);
    // 112 has to be registered before the first of 113 to 115 is created; CreationRules shows the
    // exception otherwise.
    TagValue* all = Keep(112, f.CreateBoolValue(112));
    std::vector<TagValue*> done;
    for (std::uint8_t id = 113; id <= 115; ++id) {
        done.push_back(Keep(id, f.CreateBoolValue(id)));
    }
    // 113 maps to bit 0 and 115 to bit 2, so the word reads 0x0001 + 0x0004 = 0x0005 while 114 is
    // still open.
    done[0]->SetFromBool(true);
    done[2]->SetFromBool(true);
    EXPECT_FALSE(all->AsBool());
    EXPECT_EQ(0x0005, status[6]->AsUInt16());
    done[1]->SetFromBool(true);
    EXPECT_TRUE(all->AsBool()) << "all three have reported";
    // Once all three have reported, 112 takes over each later change instead of counting again.
    // Status word 6 loses just bit 0, from 0x0007 to 0x0006.
    done[0]->SetFromBool(false);
    EXPECT_FALSE(all->AsBool()) << "complete stays complete: the value is copied";
    EXPECT_EQ(0x0006, status[6]->AsUInt16());
}

TEST_F(SystemValueTest, WithoutCommunicationsTheFirstChangeIsCopied)
{
    auto& f = Factory(0);
    TagValue* all = Keep(112, f.CreateBoolValue(112));
    // With a count of zero there is nothing to wait for, so even 117, the fifth flag, sets 112
    // directly.
    Keep(117, f.CreateBoolValue(117))->SetFromBool(true);
    EXPECT_TRUE(all->AsBool());
}

TEST_F(SystemValueTest, CreationRules)
{
    auto& f = Factory(1);
    // This has to run while no 112 is registered in the project.
    EXPECT_THROW(f.CreateBoolValue(113), UnkownSystemValueID) << "112 must exist first";
    try {
        f.CreateFunctionValue(239);
        FAIL();
    } catch (const std::logic_error& error) {
        EXPECT_STREQ("unknown system value function ID 239", error.what());
    }
    EXPECT_THROW(Tag::SystemValue::detail::CommunicationSyncStatus(9), std::logic_error);

    // Only entry 0 exists when 96 and 97 are created: 96 binds to it, while 97 still gets a usable
    // value that stays false.
    project.connectionStatus->AddCommunication();
    TagValue* state0 = Keep(96, f.CreateBoolValue(96));
    TagValue* state1 = Keep(97, f.CreateBoolValue(97));
    project.connectionStatus->GetEntry(0).SetFromBool(true);
    EXPECT_TRUE(state0->AsBool()) << "shares the entry's data object";
    EXPECT_EQ(project.connectionStatus->GetEntry(0).GetData(), state0->GetData());
    EXPECT_FALSE(state1->AsBool()) << "a placeholder: there is no communication 1";
    EXPECT_TRUE(state0->IsSystemValue());

    TagValue* version = Keep(1, f.CreateTextValue(1));
    // The text is worked out on Refresh, which is why the changed version needs a second call. The
    // number is split at the hundreds: 5 gives 0.05 and 105 gives 1.05.
    version->Refresh();
    EXPECT_EQ("0.05", version->ToString());
    project.version = 105;
    version->Refresh();
    EXPECT_EQ("1.05", version->ToString());
    // One path in three forms: 4 drops the directories, 5 also drops the extension, and 142 also
    // turns underscores into spaces.
    const std::pair<std::uint8_t, const char*> screens[] = {
        {4, "Main_Screen_1.mgf"}, {5, "Main_Screen_1"}, {142, "Main Screen 1"}};
    for (const auto& [id, text] : screens) {
        TagValue* value = Keep(id, f.CreateTextValue(id));
        value->Refresh();
        EXPECT_EQ(text, value->ToString()) << static_cast<int>(id);
    }
    TagValue* platform = Keep(26, f.CreateTextValue(26));
    platform->Refresh();
    EXPECT_EQ("Linux Desktop", platform->ToString());
    // The value already exists, so an unknown platform shows up as an exception from Refresh and
    // not from creation.
    project.platform = 7;
    try {
        platform->Refresh();
        FAIL();
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ("Unknown platform: <7>", error.what());
    }
}

TEST_F(SystemValueTest, CommunicationNamesAndCountersComeFromTheLibrary)
{
    auto bag = lq::Utility::CommunicationProperties();
    bag.SetValue<std::string>("Driver", "sim");
    bag.SetValue<std::string>("CommIndex", "0");
    bag.SetValue<std::string>("Name", "Line PLC");
    // The library must hand out index 0, because 48 and 64 are expected to read communication 0.
    ASSERT_EQ(0u, lq::Manager::Instance().CreateCommunication(bag));
    auto& f = Factory(1);
    TagValue* name = Keep(48, f.CreateTextValue(48));
    // 49 belongs to communication 1. Creating and refreshing it must work although that
    // communication does not exist.
    TagValue* otherName = Keep(49, f.CreateTextValue(49));
    TagValue* failures = Keep(64, f.CreateUInt32Value(64));
    name->Refresh();
    otherName->Refresh();
    EXPECT_EQ("Line PLC", name->ToString());
    EXPECT_EQ("", otherName->ToString()) << "no communication 1";
    EXPECT_EQ(0u, failures->AsUInt32());
    EXPECT_EQ(0, Tag::SystemValue::CommunicationIndexFinder(lq::Manager::Instance().GetCommunication(0)));
    // A proxy without a communication has no index, so the finder throws instead of returning a
    // number that could be taken for one.
    EXPECT_THROW(Tag::SystemValue::CommunicationIndexFinder(lq::CommunicationProxy()), std::logic_error);
}

} // namespace
