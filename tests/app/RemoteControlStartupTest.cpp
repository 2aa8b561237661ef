// The remote-control link at start-up, through the module factory's wiring and from the process:
// a desktop (a panel without the service) starts without a word of it in the operator's message
// list or on the error output, and says so once in the debug log; a panel configured with the
// service whose link does not open still reports it.

#include "tests/app/ActingRuntime.h"
#include "platform/hwservices/FakeDevice.h"
#include "tests/app/VrnProcess.h"
#include "tools/projectwriter/ProjectFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

// A named namespace: the suite's files are compiled together.
namespace RemoteControlStartup {

constexpr const char* LinkFailure = "Accessing 'Initialize RemoteControl' failed with error '1' !";
constexpr const char* NoService = "RemoteControl: this panel has no remote-control service";

class RemoteControlStartupTest : public TestSupport::ActingRuntimeTest {
protected:
    ~RemoteControlStartupTest() override { HwApi::FakeDevice::Reset(); }
};

TEST_F(RemoteControlStartupTest, OnlyAPanelWithTheServiceReportsALinkThatDoesNotOpen)
{
    ProjectWriter::ProjectFolder("Line1").Write(dir / "p");
    for (const bool service : {false, true}) {
        SCOPED_TRACE(service ? "a panel with the service" : "a desktop");
        HwApi::FakeDevice::SetRemoteAccessService(service);
        const std::filesystem::path log = dir / (service ? "service.log" : "desktop.log");
        std::vector<std::string> kept;
        {
            TestSupport::ActingRuntime application(
                {"/opt/vrn", "-project", (dir / "p").string(), "-debug", "-dbglogpath", log.string()},
                [&](RunnerGUIImpl&) { kept = TestSupport::KeptMessages(); });
            EXPECT_EQ(application.Run(), 0);
            EXPECT_TRUE(application.acted);
        }
        EXPECT_EQ(std::count(kept.begin(), kept.end(), LinkFailure), service ? 1 : 0) << testing::PrintToString(kept);
        EXPECT_EQ(TestSupport::Occurrences(TestSupport::ReadFile(log), NoService), service ? 0u : 1u) << TestSupport::ReadFile(log);
    }
}

// The panel's kind comes from the device configuration's [Panel] section; without one (a desktop)
// the error output stays free of the link.
TEST(RemoteControlProcessTest, TheErrorOutputNamesTheLinkOnlyWhereThePanelHasTheService)
{
    TestSupport::TempDir dir;
    ProjectWriter::ProjectFolder("Line1").Write(dir / "p");
    std::ofstream(dir / "panel.ini") << "[Panel]\nRemoteControl=1\n";
    for (const bool service : {false, true}) {
        SCOPED_TRACE(service ? "a panel with the service" : "a desktop");
        TestSupport::VrnProcess vrn({"-project", (dir / "p").string(), "-readonly", "1"});
        if (service) {
            vrn.SetEnvironment("VRN_DEVICE_CONFIG", (dir / "panel.ini").string());
        }
        EXPECT_EQ(vrn.Run(), 0) << vrn.Stderr();
        EXPECT_EQ(TestSupport::Occurrences(vrn.Stderr(), LinkFailure), service ? 1u : 0u) << vrn.Stderr();
    }
}

} // namespace RemoteControlStartup
