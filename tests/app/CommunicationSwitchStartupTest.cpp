// Switching a communication off through the runtime's own start-up: the function reaches the
// project's connection states, where the switched-off communication counts as in order.

#include "communication/ConnectionStatus.h"
#include "gui/RunnerGUIImpl.h"
#include "gui/SpecialFunctionsAbs.h"
#include "project/ProjectRoot.h"
#include "tests/app/ActingRuntime.h"
#include "tools/projectwriter/CommunicationDemo.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ProjectTableSections.h"

#include <gtest/gtest.h>

// A named namespace: the suite's files are compiled together.
namespace CommunicationSwitchStartup {

using namespace ProjectWriter;

constexpr std::uint16_t kCommunicationZeroOff = 0x0B00;

class CommunicationSwitchStartupTest : public TestSupport::ActingRuntimeTest {};

TEST_F(CommunicationSwitchStartupTest, ASwitchedOffCommunicationCountsAsInOrder)
{
    ProjectFolder project("Line");
    AddDemoCommunication(project, false);
    auto permissions = std::make_shared<PermissionSection>();
    permissions->Add(kCommunicationZeroOff, 7);
    project.File().SetSection(Slot::PairRecords, permissions);
    project.Write(dir / "p");

    int switched = -1;
    std::size_t entries = 0;
    bool inOrder = false;
    {
        TestSupport::ActingRuntime application({"/opt/vrn", "-project", (dir / "p").string()}, [&](RunnerGUIImpl& runner) {
            Tag::ConnectionStatus* states = runner.GetProject().GetConnectionStatus();
            ASSERT_NE(states, nullptr);
            entries = states->GetEntryCount();
            ASSERT_GT(entries, 0u);
            // Nobody answers the demo's PLC here: its state says so until it is switched off.
            states->GetEntry(0).SetFromBool(false);
            switched = runner.GetSpecialFunctions()->Execute(kCommunicationZeroOff, {}, {}, nullptr, SF::ModeScript, 0);
            inOrder = states->GetEntry(0).AsBool();
        });
        EXPECT_EQ(application.Run(), 0);
        EXPECT_TRUE(application.acted);
    }
    EXPECT_EQ(switched, 1);
    EXPECT_TRUE(inOrder);
}

} // namespace CommunicationSwitchStartup
