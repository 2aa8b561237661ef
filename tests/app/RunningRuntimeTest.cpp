// The runtime on a project until it is closed: the demo project, a second runtime beside a
// running one, and the close requests of the process.

#include "tests/app/VrnProcess.h"
#include "tools/projectwriter/ProjectFolder.h"

#include <gtest/gtest.h>

#include <csignal>

using TestSupport::VrnProcess;

namespace {

// The demo project as the build generated it, copied so that the run writes only its copy.
std::filesystem::path CopyOfDemo(const TestSupport::TempDir& dir)
{
    const std::filesystem::path demo = std::filesystem::path(HMI_BINARY_DIR) / "examples" / "demo" / "project";
    const std::filesystem::path copy = dir / "demo";
    std::filesystem::copy(demo, copy, std::filesystem::copy_options::recursive);
    // What an earlier run of the demo stored would make the start look done before it is.
    std::filesystem::remove_all(copy / "data");
    return copy;
}

bool Started(const std::filesystem::path& project)
{
    return std::filesystem::exists(project / "data" / "AppState");
}

} // namespace

TEST(RunningRuntimeTest, DemoProjectRunsUntilClosedAndEndsWithZero)
{
    for (int closeSignal : {SIGTERM, SIGINT}) {
        TestSupport::TempDir dir;
        const auto demo = CopyOfDemo(dir);
        ASSERT_TRUE(std::filesystem::exists(demo / "appl" / "Demo@Local.vpj"));
        VrnProcess vrn({"-project", demo.string()});
        vrn.Start();
        ASSERT_TRUE(TestSupport::WaitFor([&] { return Started(demo); })) << vrn.Stderr();
        EXPECT_TRUE(vrn.IsRunning()) << vrn.Stderr();
        vrn.Signal(closeSignal);
        EXPECT_EQ(vrn.Wait(std::chrono::seconds(30)), 0) << vrn.Stderr();
    }
}

TEST(RunningRuntimeTest, SecondRuntimeIsRefusedAndTheFirstRunsOn)
{
    TestSupport::TempDir dir;
    ProjectWriter::ProjectFolder project("Line1");
    project.Write(dir / "one");
    project.Write(dir / "two");

    VrnProcess first({"-project", (dir / "one").string()});
    first.Start();
    ASSERT_TRUE(TestSupport::WaitFor([&] { return Started(dir / "one"); })) << first.Stderr();

    VrnProcess second({"-project", (dir / "two").string()});
    second.ShareEnvironmentWith(first);
    EXPECT_EQ(second.Run(), 5);
    EXPECT_EQ(second.Stderr(),
              "Fatal Application Error: An unrecoverable error occurred 'VRN already running'. Executing clean "
              "shutdown.\n");
    EXPECT_TRUE(first.IsRunning());

    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(std::chrono::seconds(30)), 0) << first.Stderr();

    // Once the first has ended, a new start succeeds.
    VrnProcess third({"-project", (dir / "two").string(), "-readonly", "1"});
    third.ShareEnvironmentWith(first);
    EXPECT_EQ(third.Run(), 0) << third.Stderr();
}
