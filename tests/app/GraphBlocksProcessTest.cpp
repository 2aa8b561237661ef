// Graph blocks in the running runtime: the recording state kept in "AppState" across a restart.

#include "tests/app/VrnProcess.h"
#include "tools/projectwriter/CommunicationDemo.h"
#include "tools/projectwriter/GraphBlockRecords.h"
#include "tools/projectwriter/ProjectFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <regex>
#include <thread>

using TestSupport::VrnProcess;

namespace {

// Writes a project with two graph blocks, runs the runtime on it twice as a process of its own and
// compares the recording flags that "AppState" holds after each close. The first run gives the
// file its normal content; the test then sets both flags to 1 in it, and the second run has to
// take them up. The flags are read by a pattern that ends on a digit, so blanks after the last
// flag are dropped, and a missing entry gives "(none)", which no expected value matches.
std::string GraphsRunning(const std::filesystem::path& project)
{
    std::smatch match;
    const std::string text = TestSupport::ReadFile(project / "data" / "AppState");
    return std::regex_search(text, match, std::regex("GraphsRunning=([0-9 ]*[0-9])")) ? match[1].str() : "(none)";
}

void RunUntilStartedThenClose(const std::filesystem::path& project)
{
    // On the second run "AppState" is there from the start, which leaves the pause below to give
    // the start-up its time.
    VrnProcess vrn({"-project", project.string()});
    vrn.Start();
    ASSERT_TRUE(TestSupport::WaitFor([&] { return std::filesystem::exists(project / "data" / "AppState"); }))
        << vrn.Stderr();
    // Let the GUI runner start the blocks' threads before the close arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    vrn.Signal(SIGTERM);
    // Exit code 0 shows that the signal led to an orderly close.
    ASSERT_EQ(vrn.Wait(std::chrono::seconds(30)), 0) << vrn.Stderr();
}

} // namespace

TEST(GraphBlocksProcessTest, ABlockRunningAtShutDownRunsAfterARestartUnlessItsStopTriggerHolds)
{
    TestSupport::TempDir dir;
    ProjectWriter::ProjectFolder project("Trends");
    const ProjectWriter::CommunicationProjectTags tags = ProjectWriter::AddDemoCommunication(project, false);
    auto blocks = std::make_shared<ProjectWriter::GraphBlockSection>();
    ProjectWriter::GraphBlockSpec free;
    free.id = 1;
    free.samples = 60;
    free.tags = {{tags.tagIds.at("Tank level")}};
    blocks->Add(free);
    ProjectWriter::GraphBlockSpec stopped = free;
    stopped.id = 2;
    stopped.stop = {tags.tagIds.at("Motor running"), 0, 0, 0}; // holds while the motor is off
    blocks->Add(stopped);
    ProjectWriter::SetGraphBlocks(project.File(), blocks);
    const auto folder = dir / "trends";
    project.Write(folder);

    RunUntilStartedThenClose(folder);
    // Neither block records by itself, so a 1 after the second run can come only from the edited
    // state.
    ASSERT_EQ(GraphsRunning(folder), "0 0");
    // Both were recording when the runtime last stopped.
    std::string state = TestSupport::ReadFile(folder / "data" / "AppState");
    state = std::regex_replace(state, std::regex("GraphsRunning=[0-9 ]*"), "GraphsRunning=1 1");
    std::ofstream(folder / "data" / "AppState", std::ios::trunc) << state;

    RunUntilStartedThenClose(folder);
    EXPECT_EQ(GraphsRunning(folder), "1 0");
}
