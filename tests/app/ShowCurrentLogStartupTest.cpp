// The user action log's show function through the runtime's own start-up: the program the call
// names is started with the log's current file, quoted as one argument, and " -readOnly".

#include "tests/app/ActingRuntime.h"
#include "factory/FactoryVRN.h"
#include "gui/RunnerGUIImpl.h"
#include "gui/SpecialFunctionsAbs.h"
#include "platform/os/NamedMutex.h"
#include "tests/app/VrnProcess.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ProjectTableSections.h"
#include "userlog/UserLogger.h"
#include "utility/GuiCallQueue.h"
#include "utility/SystemMessageDispatcher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

// A named namespace: the suite's files are compiled together.
namespace ShowCurrentLogStartup {

using namespace ProjectWriter;

// The same numbers are keys in the permission section and function numbers for Execute, so a
// function the test calls needs its entry in WriteProject as well.
constexpr std::uint16_t kStartStopLog = 0x1000;
constexpr std::uint16_t kShowCurrentLog = 0x1005;

class ShowCurrentLogStartupTest : public TestSupport::ActingRuntimeTest {
protected:
    void WriteProject()
    {
        ProjectFolder project("Line1");
        ProjectFolder::UserLogSettings log;
        log.directory = "userlog";
        project.SetUserLog(log);
        auto permissions = std::make_shared<PermissionSection>();
        permissions->Add(kStartStopLog, 7);
        permissions->Add(kShowCurrentLog, 7);
        project.File().SetSection(Slot::PairRecords, permissions);
        project.Write(dir / "p");
    }

    // A viewer that writes its arguments into "arguments.txt", one a line.
    std::filesystem::path WriteViewer()
    {
        const std::filesystem::path viewer = dir / "viewer.sh";
        // The script fills "arguments.tmp" and then renames it, so a test that sees
        // "arguments.txt" sees it complete. The temporary stream closes at the end of this
        // statement, before the script is run.
        std::ofstream(viewer) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (dir / "arguments.tmp").string() << "'\nmv '"
                              << (dir / "arguments.tmp").string() << "' '" << (dir / "arguments.txt").string() << "'\n";
        // A file made by a stream has no execute permission, so it is added here.
        std::filesystem::permissions(viewer, std::filesystem::perms::owner_all);
        return viewer;
    }

};

TEST_F(ShowCurrentLogStartupTest, TheViewerGetsTheCurrentFileQuotedAsOneArgumentAndReadOnly)
{
    WriteProject();
    const std::filesystem::path viewer = WriteViewer();
    std::string current;
    // Neither -1 nor an empty name can pass the checks below. A failed ASSERT inside the lambda
    // leaves only the lambda, and these start values then show that the action stopped early.
    int result = -1;
    {
        TestSupport::ActingRuntime application({"/opt/vrn", "-project", (dir / "p").string()}, [&](RunnerGUIImpl& runner) {
            SF::SpecialFunctionsAbs* functions = runner.GetSpecialFunctions();
            ASSERT_NE(functions, nullptr);
            // The log is started first, so that it has a current file to hand to the viewer.
            functions->Execute(kStartStopLog, {}, {}, nullptr, SF::ModeScript, 1);
            UserLogger* log = UserLogger::Get();
            ASSERT_NE(log, nullptr);
            log->Flush(true);
            log->WaitWritten();
            current = log->GetCurrentFileName();
            result = functions->Execute(kShowCurrentLog, SF::Argument::FromText(0, viewer.string()), {}, nullptr,
                                        SF::ModeScript, 1);
        });
        EXPECT_EQ(application.Run(), 0);
        EXPECT_TRUE(application.acted);
    }
    EXPECT_EQ(result, 1) << "the viewer started";
    ASSERT_FALSE(current.empty()) << "the log has a file open";
    // The viewer is a process of its own and may finish after the runtime has ended, hence the
    // wait.
    ASSERT_TRUE(TestSupport::WaitFor([&] { return std::filesystem::exists(dir / "arguments.txt"); }));
    std::ifstream in(dir / "arguments.txt");
    std::stringstream arguments;
    arguments << in.rdbuf();
    // The script prints one argument a line: a path "/t/a b" passed unquoted would arrive as
    // "/t/a" and "b" on two lines and fail here.
    EXPECT_EQ(arguments.str(), current + "\n-readOnly\n");
}

} // namespace ShowCurrentLogStartup
