// The remote-control link at start-up, through the module factory's wiring and from the process:
// the project loader opens it on every device. Unless the device configuration says that the
// device has no remote-access side, a running remote-access side is linked (system values 18, 19
// and 21 follow its block, the permission values 20 and 22 are written into it) and a link that
// does not open is system message 8. A desktop configured without that side (the build's own
// configuration) starts without a word of it in the operator's message list or on the error
// output, and says so once in the debug log.

#include "gui/RunnerGUIImpl.h"
#include "platform/hwservices/FakeDevice.h"
#include "platform/kit/CGUICommand.h"
#include "platform/os/DeviceConfig.h"
#include "project/ProjectRoot.h"
#include "tests/app/ActingRuntime.h"
#include "tests/app/VrnProcess.h"
#include "tests/fixtures/remote/RemoteAccessPeer.h"
#include "tools/projectwriter/CommunicationWriter.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/TagDefinitionWriter.h"
#include "utility/GuiCallQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <thread>

// A named namespace: the suite's files are compiled together.
namespace RemoteControlStartup {

namespace fs = std::filesystem;

constexpr const char* LinkFailure = "Accessing 'Initialize RemoteControl' failed with error '1' !";
constexpr const char* NoRemoteSide = "RemoteControl: this device has no remote-access side";
constexpr const char* Desktop = "[Panel]\nNoRemoteAccess=1\n";
constexpr const char* PanelWithoutTheKey = "[Panel]\nType=KR-57-B2\n";

// The system values of the link.
constexpr uint32_t Connected = 18, ControlAllowed = 19, ControlPermission = 20, InputAllowed = 21,
                   InputPermission = 22;

// A project that shows the link's five system values.
void WriteLinkProject(const fs::path& folder)
{
    ProjectWriter::ProjectFolder project("Line1");
    ProjectWriter::TagDefinitionWriter definitions;
    for (const uint32_t id : {Connected, ControlAllowed, ControlPermission, InputAllowed, InputPermission}) {
        definitions.AddSystemValue(0x20, static_cast<uint8_t>(id));
    }
    project.File().SetSection(ProjectWriter::CommunicationSlot::TagDefinitions,
                              std::make_shared<ProjectWriter::RawSection>(definitions.GetBytes(), definitions.GetCount()));
    project.Write(folder);
}

// The GUI thread's queued work, until `done` holds (at most 10 s).
bool RunGuiWorkUntil(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        GuiCallQueue::Instance().RunAll();
        CGUICommandHandler::GetInstance().Process();
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Each test gives its device configuration (the build's own comes back afterwards) and links
// through objects of its own names.
class RemoteControlStartupTest : public TestSupport::ActingRuntimeTest {
protected:
    RemoteControlStartupTest() { RemoteControl::SetObjectNames(names); }
    ~RemoteControlStartupTest() override
    {
        RemoteControl::SetObjectNames({});
        Os::DeviceConfig::Instance().LoadFromFile(Os::DeviceConfig::DefaultFilePath());
        HwApi::FakeDevice::Reset();
    }
    static void Configure(const char* text)
    {
        Os::DeviceConfig::Instance().LoadFromText(text);
        HwApi::FakeDevice::Reset();
    }

    const RemoteControl::ObjectNames names = TestSupport::RemoteAccessTestNames("startup-");
};

TEST_F(RemoteControlStartupTest, ALinkThatDoesNotOpenIsReportedUnlessTheDeviceHasNoRemoteAccessSide)
{
    ProjectWriter::ProjectFolder("Line1").Write(dir / "p");
    for (const bool desktop : {true, false}) {
        SCOPED_TRACE(desktop ? "a desktop" : "a panel whose configuration does not name the link");
        Configure(desktop ? Desktop : PanelWithoutTheKey);
        const fs::path log = dir / (desktop ? "desktop.log" : "panel.log");
        std::vector<std::string> kept;
        {
            TestSupport::ActingRuntime application(
                {"/opt/vrn", "-project", (dir / "p").string(), "-debug", "-dbglogpath", log.string()},
                [&](RunnerGUIImpl&) { kept = TestSupport::KeptMessages(); });
            EXPECT_EQ(application.Run(), 0);
            EXPECT_TRUE(application.acted);
        }
        EXPECT_EQ(std::count(kept.begin(), kept.end(), LinkFailure), desktop ? 0 : 1) << testing::PrintToString(kept);
        const std::string logged = TestSupport::ReadFile(log);
        EXPECT_EQ(TestSupport::Occurrences(logged, NoRemoteSide), desktop ? 1u : 0u) << logged;
    }
}

// A panel whose configuration does not mention the link, with its remote-access side running: the
// states reach the system values, and the operator's permission reaches the block.
TEST_F(RemoteControlStartupTest, WithoutTheKeyTheLinkOpensAndCarriesTheSystemValuesBothWays)
{
    WriteLinkProject(dir / "p");
    Configure(PanelWithoutTheKey);
    TestSupport::RemoteAccessPeer peer(names);
    uint32_t usersWhileRunning = 0;
    std::array<uint32_t, 3> atStart{};
    bool connectedReached = false;
    bool inputForbiddenReached = false;
    uint32_t inputDisableWord = 0;
    std::vector<std::string> kept;
    {
        TestSupport::ActingRuntime application({"/opt/vrn", "-project", (dir / "p").string()}, [&](RunnerGUIImpl& runner) {
            kept = TestSupport::KeptMessages();
            ProjectRoot& root = runner.GetProject();
            for (const uint32_t id : {Connected, ControlAllowed, ControlPermission, InputAllowed, InputPermission}) {
                ASSERT_NE(root.GetSystemValue(id), nullptr) << id;
            }
            usersWhileRunning = peer.Word(12);
            atStart = {root.GetSystemValue(Connected)->AsUInt32(), root.GetSystemValue(ControlAllowed)->AsUInt32(),
                       root.GetSystemValue(InputAllowed)->AsUInt32()};
            // A remote client connects: the remote-access side sets its word and wakes the link.
            peer.SetWord(0, 1);
            peer.relay->Set();
            connectedReached = RunGuiWorkUntil([&] { return root.GetSystemValue(Connected)->AsUInt32() == 1; });
            // The operator forbids remote input.
            root.GetSystemValue(InputPermission)->SetFromBool(false);
            inputForbiddenReached =
                RunGuiWorkUntil([&] { return root.GetSystemValue(InputAllowed)->AsUInt32() == 0; });
            inputDisableWord = peer.Word(20);
        });
        EXPECT_EQ(application.Run(), 0);
        EXPECT_TRUE(application.acted);
    }
    EXPECT_EQ(std::count(kept.begin(), kept.end(), LinkFailure), 0) << testing::PrintToString(kept);
    EXPECT_EQ(usersWhileRunning, 1u) << "the runtime counts itself in while the link is open";
    EXPECT_EQ(atStart, (std::array<uint32_t, 3>{0, 1, 1})) << "not connected; control and input allowed";
    EXPECT_TRUE(connectedReached) << "system value 18";
    EXPECT_TRUE(inputForbiddenReached) << "system value 21";
    EXPECT_EQ(inputDisableWord, 1u) << "system value 22 written into the block";
    EXPECT_EQ(peer.Word(12), 0u) << "the link closes at the end";
}

// From the process: with the build's own configuration (a desktop) the error output stays free of
// the link; a configuration that does not name it gets the link tried and its failure reported.
TEST(RemoteControlProcessTest, TheErrorOutputNamesALinkThatDoesNotOpenUnlessTheDeviceHasNoRemoteAccessSide)
{
    TestSupport::TempDir dir;
    ProjectWriter::ProjectFolder("Line1").Write(dir / "p");
    std::ofstream(dir / "panel.ini") << PanelWithoutTheKey;
    for (const bool desktop : {true, false}) {
        SCOPED_TRACE(desktop ? "the build's configuration: a desktop" : "a panel whose configuration does not name the link");
        TestSupport::VrnProcess vrn({"-project", (dir / "p").string(), "-readonly", "1"});
        if (!desktop) {
            vrn.SetEnvironment("VRN_DEVICE_CONFIG", (dir / "panel.ini").string());
        }
        EXPECT_EQ(vrn.Run(), 0) << vrn.Stderr();
        EXPECT_EQ(TestSupport::Occurrences(vrn.Stderr(), LinkFailure), desktop ? 0u : 1u) << vrn.Stderr();
    }
}

} // namespace RemoteControlStartup
