// A trend graph as the runtime reads it: the module factory's graph factory makes it from its
// screen record, and it takes its tap interval from the project it is read for.

#include "factory/FactoryVRN.h"
#include "objects/containers/SubscribedControl.h"
#include "objects/reading/ControlReaders.h"
#include "objects/reading/ObjectReaderTable.h"
#include "objects/reading/ScreenObjectFactory.h"
#include "platform/os/DeviceConfig.h"
#include "project/ProjectRoot.h"
#include "project/ScreenDeserializer.h"
#include "shell/ProjectStream.h"
#include "tests/fixtures/TempDir.h"
#include "tests/screens/ScreenFileReading.h"
#include "tools/projectwriter/ControlRecords.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "trends/TrendGraph.h"

#include <gtest/gtest.h>

namespace {

// Runs a trend graph from written record to live object and checks that it takes its click
// interval from the project. The module factory's screen controls fill the reader table, a screen
// file with one trend graph is written to a temporary folder, and the readers build the container
// from it. The project reaches the readers through the environment, so the touch time and that
// pointer must both be set before the file is read.
TEST(TrendGraphWiringTest, TheGraphFactorysTrendGraphWaitsTheProjectsClickIntervalForASecondTap)
{
    const std::shared_ptr<Factory::VRN> modules = Factory::VRN::Create(0);
    ProjectRoot root(false, false, false, false, modules, nullptr, nullptr, nullptr, nullptr);
    root.SetTouchTimeA(3); // 300 ms
    const std::shared_ptr<GraphFactoryAbs> graphs = modules->CreateGraphFactory();
    ASSERT_TRUE(graphs);
    ObjectReaderTable readers;
    RegisterControlReaders(readers, graphs->CreateScreenControls());

    ProjectWriter::ScreenFile screen;
    screen.Settings().kind = 1;
    ProjectWriter::ControlRecords::TrendGraphFields trend;
    trend.flags = 0x04; // the menu
    screen.Add(ProjectWriter::ControlRecords::TrendGraph({0, 0, 400, 300}, trend));
    TestSupport::TempDir dir;
    ObjectReadEnvironment environment;
    // Only a raw pointer is handed over, so root has to outlive the reading.
    environment.projectRoot = &root;
    const std::unique_ptr<ScreenContainerAbs> container =
        TestSupport::ReadScreenFile(screen, (dir.Path() / "Screen_1.mgf").string(), readers, environment);
    // A failed cast gives null, and the ASSERT then ends the test before the pointer is used.
    auto* read = dynamic_cast<SubscribedControl*>(container.get());
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetNumberOfChildren(), 1u);
    const auto* graph = dynamic_cast<const TrendGraph*>(read->GetChild(0));
    ASSERT_NE(graph, nullptr);
    // The touch time counts in steps of 100 ms: 3 x 100 = 300.
    EXPECT_EQ(graph->GetClickInterval(), 300u);
}

} // namespace
