// "-debug": the log file with its banner, the command line and the scheduler line, and the
// timing probes around the project read at level Test.

#include "tests/app/VrnProcess.h"
#include "tools/projectwriter/ProjectFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <regex>
#include <sstream>

using TestSupport::VrnProcess;

namespace {

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& pattern)
{
    const std::regex re(pattern);
    for (const auto& line : lines) {
        if (std::regex_match(line, re)) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST(DebugLogProcessTest, LogHasBannerCommandLineAndSchedulerLine)
{
    TestSupport::TempDir dir;
    ProjectWriter::ProjectFolder project("Line1");
    project.VrnIni().Set("Scheduler", "QuantumVisualization", "50");
    project.Write(dir / "p");
    const std::string log = (dir / "vrn.log").string();
    VrnProcess vrn({"-project", (dir / "p").string(), "-readonly", "1", "-debug", "-dbglogpath", log});
    ASSERT_EQ(vrn.Run(), 0) << vrn.Stderr();

    const auto lines = Lines(TestSupport::ReadFile(log));
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\[\d+\] Info: VRN version: 10\.6\.8 \(46693\) )"))) << lines[0];
    EXPECT_TRUE(HasLine(lines, R"(\[\d+\] Info\[Setup\]: CommandLine: -project .* -readonly 1 -debug -dbglogpath .*)"));
    EXPECT_TRUE(HasLine(lines, R"(\[\d+\] Info\[Setup\]: ThreadScheduler: strategy=2, quantum visu=50 ms, )"
                               R"(quantum comm=5 ms, quantum suspend=5 ms)"));
    EXPECT_FALSE(HasLine(lines, R"(.*\[MTSTART\].*)"));
}

TEST(DebugLogProcessTest, LevelTestAddsTheProbesAroundTheProjectRead)
{
    TestSupport::TempDir dir;
    ProjectWriter::ProjectFolder project("Line1");
    project.Write(dir / "p");
    VrnProcess vrn({"-project", (dir / "p").string(), "-readonly", "1", "-debug", "Test"});
    vrn.SetWorkingFolder(dir.Path());
    ASSERT_EQ(vrn.Run(), 0) << vrn.Stderr();

    // Without "-dbglogpath" the log is "VrnDebug.log" in the working folder.
    const auto lines = Lines(TestSupport::ReadFile(dir / "VrnDebug.log"));
    EXPECT_TRUE(HasLine(lines, R"(\[\d+\] Test\[Application\]: \[MTSTART\]: ReadProject)"));
    EXPECT_TRUE(HasLine(lines, R"(\[\d+\] Test\[Application\]: \[MTSTOP\]: ReadProject)"));
}

TEST(DebugLogProcessTest, AnInvalidLevelEndsWithFiveAndItsText)
{
    TestSupport::TempDir dir;
    ProjectWriter::ProjectFolder project("Line1");
    project.Write(dir / "p");
    VrnProcess vrn({"-project", (dir / "p").string(), "-debug", "debug4", "-dbglogpath", (dir / "l.log").string()});
    EXPECT_EQ(vrn.Run(), 5);
    EXPECT_NE(vrn.Stderr().find("An unrecoverable error occurred 'Log level 'debug4' is invalid. Available levels are "
                                "Error, Warning, Info, Test, Debug, Debug1, Debug2, Debug3, Debug4'. Executing clean "
                                "shutdown."),
              std::string::npos)
        << vrn.Stderr();
}

TEST(DebugLogProcessTest, LevelTestAddsTheScreenChangeAndScreenLoadProbes)
{
    TestSupport::TempDir dir;
    const std::filesystem::path demo = std::filesystem::path(HMI_BINARY_DIR) / "examples" / "demo" / "project";
    std::filesystem::copy(demo, dir / "demo", std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(dir / "demo" / "data");
    const std::filesystem::path log = dir / "vrn.log";
    VrnProcess vrn({"-project", (dir / "demo").string(), "-debug", "Test", "-dbglogpath", log.string()});
    vrn.Start();
    std::vector<std::string> lines;
    const bool seen = TestSupport::WaitFor([&] {
        lines = Lines(TestSupport::ReadFile(log));
        return HasLine(lines, R"(\[\d+\] Test\[ScreenChangeTime\]: Overview\t1:\d+;2:\d+;4:\d+;)");
    });
    EXPECT_TRUE(seen) << vrn.Stderr();
    EXPECT_TRUE(HasLine(lines, R"(\[\d+\] Test\[Screen\]: \[MTSTART\]: ScreenLoad_ForceLoadScreenNow_1_Overview)"));
    EXPECT_TRUE(HasLine(lines, R"(\[\d+\] Test\[Screen\]: \[MTSTOP\]: ScreenLoad_ForceLoadScreenNow_1_Overview)"));
    // The screens the start screen links to are read ahead in slices.
    EXPECT_TRUE(TestSupport::WaitFor([&] {
        lines = Lines(TestSupport::ReadFile(log));
        return HasLine(lines, R"(\[\d+\] Test\[Screen\]: \[MTSTOP\]: ScreenLoad_DoLoadScreen_\d+_\w+)");
    }));
    EXPECT_TRUE(TestSupport::WaitFor([&] { return std::filesystem::exists(dir / "demo" / "data" / "AppState"); }));
    vrn.Signal(SIGTERM);
    EXPECT_EQ(vrn.Wait(std::chrono::seconds(30)), 0) << vrn.Stderr();
}
