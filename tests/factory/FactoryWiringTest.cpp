// The module factory hands out the real modules of the subsystems that exist: the panel service
// and the tag access through which the system services (remote control included) reach the
// project's system values.

#include "factory/FactoryVRN.h"
#include "factory/UserDialogsOfHost.h"
#include "platform/hwservices/FakeDevice.h"
#include "platform/hwservices/HwApi.h"
#include "platform/kit/CGUICommand.h"
#include "project/ProjectRoot.h"
#include "project/ProjectTagAccess.h"
#include "services/PanelService.h"
#include "services/RemoteControlAdapter.h"
#include "tags/NumericValue.h"
#include "users/UserDialogHost.h"
#include "users/UserManagement.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds a real project root on the fake device. The device and the command handler are shared by
// the process, so both are cleaned up after each test.
class FactoryWiringTest : public testing::Test {
protected:
    FactoryWiringTest()
    {
        HwApi::FakeDevice::Reset();
        HwApi::FakeDevice::UseMemoryBacklight();
        root = std::make_unique<ProjectRoot>(false, false, false, false, factory, nullptr, nullptr, nullptr, &rtMode);
    }
    ~FactoryWiringTest() override
    {
        // Waiting commands are dropped before the root goes, so none can run against a destroyed
        // root.
        CGUICommandHandler::GetInstance().Clear();
        root.reset();
        HwApi::FakeDevice::Reset();
    }

    NumericValue<uint8_t>& SystemValue(uint8_t id)
    {
        // The root is given a raw pointer, so the vector owns the value. Holding it by unique_ptr
        // keeps the returned reference valid when the vector grows. Values start at 0, which makes
        // a later 1 visible as a write.
        auto& value = values.emplace_back(std::make_unique<NumericValue<uint8_t>>(0));
        root->RegisterSystemValue(id, value.get());
        return *value;
    }

    // The root receives the address of rtMode, the factory and pointers into values. These are
    // declared before it and so outlive it.
    uint32_t rtMode = 0;
    std::shared_ptr<Factory::VRN> factory = Factory::VRN::Create(0);
    std::vector<std::unique_ptr<NumericValue<uint8_t>>> values;
    std::unique_ptr<ProjectRoot> root;
};

} // namespace

TEST_F(FactoryWiringTest, TagAccessReachesTheRootsSystemValues)
{
    NumericValue<uint8_t>& connected = SystemValue(18);
    const std::shared_ptr<TagAccessAbs> tags = factory->CreateTagAccess(*root);
    ASSERT_NE(std::dynamic_pointer_cast<ProjectTagAccess>(tags), nullptr);
    EXPECT_TRUE(tags->SetSystemValue(18, 1));
    EXPECT_EQ(connected.AsUInt32(), 1u);
    // Id 19 was never registered, which shows that the lookup depends on the root's registrations.
    EXPECT_FALSE(tags->HasSystemValue(19));
}

TEST_F(FactoryWiringTest, RemoteControlChangesSetTheSystemValuesThroughTheFactorysTagAccess)
{
    NumericValue<uint8_t>& connected = SystemValue(RemoteControlAdapter::ConnectedValue);
    NumericValue<uint8_t>& input = SystemValue(RemoteControlAdapter::InputAllowedValue);
    RemoteControlSetCallback(factory->CreateTagAccess(*root));
    RemoteControlAdapter::OnStateChange(0, 1);
    RemoteControlAdapter::OnStateChange(2, 1);
    // Runs the waiting commands before the values are checked.
    CGUICommandHandler::GetInstance().Process();
    EXPECT_EQ(connected.AsUInt32(), 1u);
    EXPECT_EQ(input.AsUInt32(), 1u);
    // The callback was given a tag access built on this root, so it is removed before the fixture
    // destroys the root. The checks above are EXPECTs, which do not leave the test early and skip
    // this line.
    RemoteControlRemoveCallback();
}

TEST_F(FactoryWiringTest, TouchFactoryBuildsThePanelServiceOnTheRootsSystemValues)
{
    NumericValue<uint8_t>& level = SystemValue(25);
    ASSERT_EQ(HwApi::SetBacklightLevel(60), HwApi::HWAPI_Success);
    const std::shared_ptr<KTN::Touch::PanelServiceAbs> service = factory->CreateTouchFactory()->Create(*root);
    auto* panel = dynamic_cast<KTN::Touch::PanelService*>(service.get());
    ASSERT_NE(panel, nullptr);
    // Taken after the service exists, so switch-on calls made while building it do not count.
    const uint32_t onCalls = HwApi::FakeDevice::CallCount(HwApi::Operation::SwitchBacklightOn);
    service->BacklightOn();
    EXPECT_EQ(HwApi::FakeDevice::CallCount(HwApi::Operation::SwitchBacklightOn), onCalls + 1);
    uint8_t current = 0;
    // The expected level is read back from the device instead of being assumed to be 60.
    ASSERT_EQ(HwApi::GetBacklightLevel(&current), HwApi::HWAPI_Success);
    EXPECT_EQ(level.AsUInt32(), current); // system value 25 follows the light
}

namespace {

// The user and group lists sort by the project's byte (the header's user-list flag): 0 descending.
TEST(UserInterfacesTest, TheListsTakeTheProjectsSortByte)
{
    UserSettingsRecord settings;
    UserGroupRecords groups;
    DynamicPasswordList dynamic;
    // The project only points to the three records, so they are declared first and outlive the
    // user management.
    Users::UserProject project;
    project.settings = &settings;
    project.groups = &groups;
    project.dynamicPasswords = &dynamic;
    Users::UserManagement users(project, {});
    std::weak_ptr<RunnerGUIImpl> runner;
    // Both bytes are tried, because a single one could match a fixed default by chance.
    for (const std::uint8_t order : {std::uint8_t{0}, std::uint8_t{1}}) {
        Factory::UserInterfaces interfaces(users, runner, order);
        EXPECT_EQ(interfaces.host->Services().sortOrder, order);
    }
}

} // namespace
