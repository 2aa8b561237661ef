// "-debug": the log file with its banner, the command line and the scheduler line, and the
// timing probes around the project read at level Test; a start that ends on an error leaves that
// error in the log, however the process ends.

#include "application/ProcessEntry.h"
#include "factory/FactoryVRN.h"
#include "platform/logger/Logger.h"
#include "tests/app/ActingRuntime.h"
#include "tests/app/ProjectFileDamage.h"
#include "tests/app/VrnProcess.h"
#include "tools/projectwriter/ProjectFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <stdexcept>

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

const char* const kBanner = R"(\[\d+\] Info: VRN version: 10\.6\.8 \(46693\) )";

// One way a start ends with the log open: what it finds in its folder (the project "p", the
// device root "device"), the arguments after the project's, the exit code (the low eight bits a
// parent sees) and the line of the error it ends on. A rejected option (4) and a project file
// that cannot be opened (6) end the start before the log is opened.
struct FatalStart {
    const char* name;
    std::function<void(const std::filesystem::path& folder)> prepare;
    std::vector<std::string> arguments;
    int exitCode;
    std::string errorLine;
};

void WriteLineProject(const std::filesystem::path& folder)
{
    ProjectWriter::ProjectFolder("Line1").Write(folder / "p");
}

std::vector<FatalStart> FatalStarts()
{
    // The header field that counts the tag definitions.
    constexpr std::uint32_t kTagDefinitionCountField = 236;
    return {
        {"a level word that is not a level", WriteLineProject, {"-debug", "debug4"}, 5,
         R"(\[\d+\] Error\[MessageBox\]: Fatal Application Error: An unrecoverable error occurred 'Log level )"
         R"('debug4' is invalid\. .*)"},
        {"no texts for the start language",
         [](const std::filesystem::path& folder) {
             ProjectWriter::ProjectFolder project("Line1");
             project.RemoveLanguage(0);
             project.SetLanguageTexts(1, {});
             project.Write(folder / "p");
         },
         {"-debug"}, 5, R"(\[\d+\] Error\[MessageBox\]: Fatal Error: No matching file found \(.*)"},
        {"a damaged section",
         [](const std::filesystem::path& folder) {
             ProjectWriter::ProjectFolder project("Line1");
             std::vector<std::uint8_t> bytes = project.BuildProjectFile();
             TestSupport::ProjectFileDamage::HeaderU32(kTagDefinitionCountField, 0x00FFFFFF)(bytes);
             project.Write(folder / "p");
             ProjectWriter::WriteFileBytes(project.ProjectFilePath(folder / "p"), bytes);
         },
         {"-debug"}, 2, R"(\[\d+\] Error\[\w+\]: Tag definitions: the file ends before the 16777215 definitions .*)"},
        {"no memory for the alarm history",
         [](const std::filesystem::path& folder) {
             WriteLineProject(folder);
             // Where the memory blocks would be made lies a file.
             std::ofstream(folder / "device" / "PersistentMemory") << "not a folder";
         },
         {"-debug"}, 1000 & 0xFF, R"(\[\d+\] Error\[MessageBox\]: Fatal Error: NO HISTORY MEMORY FOUND)"},
    };
}

// A module factory whose input media cannot be made: the start ends on an unexpected error.
class InputlessFactory : public Factory::VRN {
public:
    std::shared_ptr<JX::ModelGUIAbs> CreateModelGUI(std::shared_ptr<Wnd::WindowWin>*, ProjectRoot&) override
    {
        throw std::runtime_error("no input device");
    }
};

using DebugLogStartupTest = TestSupport::ActingRuntimeTest;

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

// The log's writer thread runs behind the threads that log, so an end that does not wait for it
// loses the last lines only now and then: each start is repeated, a few side by side.
TEST(DebugLogProcessTest, EveryFatalStartLeavesTheBannerAndItsErrorInTheLog)
{
    constexpr int kRounds = 8;
    constexpr std::size_t kSideBySide = 4;
    struct Run {
        const FatalStart* start;
        std::unique_ptr<TestSupport::TempDir> dir;
        std::unique_ptr<VrnProcess> vrn;
    };
    const auto finish = [](Run& run) {
        SCOPED_TRACE(run.start->name);
        EXPECT_EQ(run.vrn->Wait(), run.start->exitCode) << run.vrn->Stderr();
        const std::string log = TestSupport::ReadFile(*run.dir / "vrn.log");
        const auto lines = Lines(log);
        EXPECT_TRUE(!lines.empty() && std::regex_match(lines[0], std::regex(kBanner))) << log;
        EXPECT_TRUE(HasLine(lines, run.start->errorLine)) << log;
    };
    const std::vector<FatalStart> starts = FatalStarts();
    std::deque<Run> running;
    for (int round = 0; round < kRounds; ++round) {
        for (const FatalStart& start : starts) {
            Run run{&start, std::make_unique<TestSupport::TempDir>(), nullptr};
            const std::filesystem::path folder = run.dir->Path();
            std::filesystem::create_directories(folder / "device");
            start.prepare(folder);
            std::vector<std::string> arguments = {"-project", (folder / "p").string()};
            arguments.insert(arguments.end(), start.arguments.begin(), start.arguments.end());
            arguments.insert(arguments.end(), {"-dbglogpath", (folder / "vrn.log").string()});
            run.vrn = std::make_unique<VrnProcess>(arguments);
            run.vrn->SetEnvironment("VRN_DEVICE_ROOT", (folder / "device").string());
            run.vrn->Start();
            running.push_back(std::move(run));
            if (running.size() == kSideBySide) {
                finish(running.front());
                running.pop_front();
            }
        }
    }
    for (Run& run : running) {
        finish(run);
    }
}

// What the process's end would have to write out is nothing: the application closes the log it
// opened as it goes, with the error its start ended on in it, also when the level word was
// rejected after the log had been opened.
TEST_F(DebugLogStartupTest, AStartThatEndsOnAnErrorClosesItsLogWithTheErrorInIt)
{
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        Factory::ModuleFactoryCreator factory;
        int exitCode;
        std::string errorLine;
    };
    const Case cases[] = {
        {"a level word that is not a level", {"-debug", "debug4"},
         [](uint32_t rtMode) { return Factory::VRN::Create(rtMode); }, KTN::Core::ExitCodeShutDown,
         R"(\[\d+\] Error\[MessageBox\]: Fatal Application Error: An unrecoverable error occurred 'Log level )"
         R"('debug4' is invalid\. .*)"},
        {"an unexpected error", {"-debug"}, [](uint32_t) { return std::make_shared<InputlessFactory>(); },
         KTN::Core::ExitCodeUnexpectedError,
         R"(\[\d+\] Error\[MessageBox\]: Fatal Application Error: An unrecoverable error occurred )"
         R"('ConstructEventClasses: Could not create input media\.'\. Executing clean shutdown\.)"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path folder = dir / ("run" + std::to_string(++index));
        ProjectWriter::ProjectFolder("Line1").Write(folder / "p");
        std::vector<std::string> arguments = {"/opt/vrn", "-project", (folder / "p").string()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        arguments.insert(arguments.end(), {"-dbglogpath", (folder / "vrn.log").string()});

        EXPECT_EQ(KTN::Core::RunProcess(arguments, {}, c.factory), c.exitCode);
        EXPECT_FALSE(lq::Logger::OutputPolicy::Dynamic::IsOpen());
        const std::string log = TestSupport::ReadFile(folder / "vrn.log");
        const auto lines = Lines(log);
        EXPECT_TRUE(!lines.empty() && std::regex_match(lines[0], std::regex(kBanner))) << log;
        EXPECT_TRUE(HasLine(lines, c.errorLine)) << log;
    }
}
