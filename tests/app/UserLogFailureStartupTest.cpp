// The user action log through the runtime's own start-up: when its folder stops taking files, the
// writer switches the log off and the log's on/off function runs through the special-function
// registry as the log's own call, so the values and the setting that show the log say "off".

#include "tests/app/ActingRuntime.h"
#include "factory/FactoryVRN.h"
#include "gui/RunnerGUIImpl.h"
#include "gui/SpecialFunctionsAbs.h"
#include "platform/logger/LogCapture.h"
#include "platform/os/NamedMutex.h"
#include "project/ProjectRoot.h"
#include "shell/ConfigAbs.h"
#include "tests/app/VrnProcess.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ProjectTableSections.h"
#include "userlog/UserLogger.h"
#include "utility/GuiCallQueue.h"
#include "utility/Logging.h"
#include "utility/SystemMessageDispatcher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace UserLogFailureStartup {

using namespace ProjectWriter;

constexpr std::uint16_t kStartStopLog = 0x1000;

class UserLogFailureStartupTest : public TestSupport::ActingRuntimeTest {
protected:
    ~UserLogFailureStartupTest() override
    {
        CloseLogOutput();
        lq::Logger::Filter::ClearForTest();
    }

    // The project: a user log in "userlog" below it, its on/off function allowed to every caller.
    void WriteProject()
    {
        ProjectFolder project("Line1");
        ProjectFolder::UserLogSettings log;
        log.directory = "userlog";
        project.SetUserLog(log);
        auto permissions = std::make_shared<PermissionSection>();
        permissions->Add(kStartStopLog, 7);
        project.File().SetSection(Slot::PairRecords, permissions);
        project.Write(dir / "p");
    }

};

TEST_F(UserLogFailureStartupTest, AFolderThatStopsTakingFilesSwitchesTheLogOffThroughItsFunction)
{
    WriteProject();
    bool runningBefore = false;
    bool stateAfter = true;
    int settingAfter = -1;
    bool activeAfter = true;
    std::vector<std::string> traces;
    std::vector<std::string> messages;
    {
        TestSupport::ActingRuntime application({"/opt/vrn", "-project", (dir / "p").string()}, [&](RunnerGUIImpl& runner) {
            ProjectRoot& root = runner.GetProject();
            UserLogger* log = UserLogger::Get();
            ASSERT_NE(log, nullptr);
            SF::SpecialFunctionsAbs* functions = runner.GetSpecialFunctions();
            ASSERT_NE(functions, nullptr);
            functions->Execute(kStartStopLog, {}, {}, nullptr, SF::ModeScript, 1);
            log->Flush(true);
            log->WaitWritten();
            runningBefore = log->IsActive() && root.GetUserLoggerState()->AsBool();

            // The folder becomes a file: the next batch finds no folder to write into.
            const std::filesystem::path folder = dir / "p" / "userlog";
            std::filesystem::remove_all(folder);
            std::ofstream(folder) << "not a folder";
            // The runtime's start has set up its own observers of the messages.
            TestSupport::MessageRecorder recorder;
            // The registry's trace of every call it runs, kept in memory.
            lq::Logger::LogCapture capture;
            lq::Logger::Filter::ClearForTest();
            SetLogOutput((dir / "VrnDebug.log").string());
            SetLogReportingLevel(lq::Logger::Log::Test);
            log->LogText("after the folder went");
            log->Flush(true);
            log->WaitWritten();
            TestSupport::WaitFor([&] {
                GuiCallQueue::Instance().RunAll();
                return !root.GetUserLoggerState()->AsBool();
            });
            traces = capture.Lines();
            stateAfter = root.GetUserLoggerState()->AsBool();
            settingAfter = root.GetConfiguration()->GetUserLoggerActive();
            activeAfter = log->IsActive();
            messages = recorder.Texts();
        });
        EXPECT_EQ(application.Run(), 0);
        EXPECT_TRUE(application.acted);
    }
    EXPECT_TRUE(runningBefore);
    EXPECT_FALSE(activeAfter);
    EXPECT_FALSE(stateAfter);
    EXPECT_EQ(settingAfter, 0);
    const bool ranFunction = std::any_of(traces.begin(), traces.end(), [](const std::string& line) {
        return line.find("[SpecialFunction]: 4096()") != std::string::npos;
    });
    EXPECT_TRUE(ranFunction) << ::testing::PrintToString(traces);
    const bool reported = std::any_of(messages.begin(), messages.end(), [](const std::string& text) {
        return text.find("userlog") != std::string::npos;
    });
    EXPECT_TRUE(reported) << ::testing::PrintToString(messages);
}

} // namespace UserLogFailureStartup
