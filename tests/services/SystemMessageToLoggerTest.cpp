/*
 * Checks how messages sent through the dispatcher arrive as log lines. The fixture registers one
 * observer with the static dispatcher, opens the log output and captures the lines written; a test
 * then posts a message and compares the captured text. Dispatcher, filter, log output and
 * reporting level are shared by the whole process, so the first three are put back before and
 * after each test, and a test that depends on the level sets it itself.
 */
#include "utility/SystemMessageDispatcher.h"
#include "utility/SystemMessagePosters.h"
#include "utility/SystemMessageToLogger.h"
#include "utility/Logging.h"

#include "platform/logger/LogCapture.h"

#include "tests/fixtures/LogLineMatch.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

using SystemMessage::Action;
using SystemMessage::Dispatcher;
using SystemMessage::Level;
namespace Log = lq::Logger::Log;

class SystemMessageToLoggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lq::Logger::Filter::ClearForTest();
        // An observer left from an earlier test would write a second line for each message and
        // break the tests that expect exactly one, so the old instance goes before the new
        // observer is added.
        Dispatcher::DestroyInstance();
        Dispatcher::AddObserver(std::make_shared<SystemMessage::SystemMessageToLogger>());
        SetLogOutput("VrnDebug.log");
        // Cleared last, so that lines written while setting up are not counted.
        capture.Clear();
    }
    void TearDown() override
    {
        CloseLogOutput();
        Dispatcher::DestroyInstance();
        lq::Logger::Filter::ClearForTest();
    }

    lq::Logger::LogCapture capture;
};

TEST_F(SystemMessageToLoggerTest, ErrorFromWorkerThreadIsOneLineInExactLayout)
{
    SetLogReportingLevel(Log::Error);
    std::thread worker([] { SystemMessage::PostFileNotReadable("/appl/lang/de.xml", Action::None); });
    // The capture is read right after the join, so the line has to be complete by the time the
    // worker ends.
    worker.join();
    const auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(
        TestSupport::IsLogLine(lines[0], "Error[SysMsg]: Can't find or read from file '/appl/lang/de.xml' !\n"))
        << lines[0];
}

struct LevelCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*post)();
    LogLevel lowestWritingLevel;
    const char* levelName;
};

TEST_F(SystemMessageToLoggerTest, MessageLevelMapsToLogLevelAndThreshold)
{
    const LevelCase cases[] = {
        {"error", [] { SystemMessage::PostTouchDefect(Action::None); }, Log::Error, "Error"},
        {"warning", [] { SystemMessage::PostUpdateRequired("fw"); }, Log::Warning, "Warning"},
        {"information", [] { SystemMessage::PostUserCreated("anna"); }, Log::Info, "Info"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A higher reporting level lets more through: each message must appear from its own level
        // upward and stay away below it.
        for (unsigned level = 0; level <= 3; ++level) {
            capture.Clear();
            SetLogReportingLevel(static_cast<int>(level));
            c.post();
            const auto lines = capture.Lines();
            if (level >= static_cast<unsigned>(c.lowestWritingLevel)) {
                ASSERT_EQ(lines.size(), 1u) << "reporting level " << level;
                EXPECT_NE(lines[0].find(std::string("] ") + c.levelName + "[SysMsg]: "), std::string::npos);
            } else {
                EXPECT_TRUE(lines.empty()) << "reporting level " << level;
            }
        }
    }
}

TEST_F(SystemMessageToLoggerTest, SysMsgMissingFromWhiteListWritesNothing)
{
    // Set this high so that the reporting level cannot be the reason for the missing line.
    SetLogReportingLevel(Log::Debug4);
    lq::Logger::Filter::AddWhiteListFilter("Setup");
    SystemMessage::PostError("hidden", Action::None);
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(SystemMessageToLoggerTest, LoggingOffWritesNothingAndUnknownLevelIsRejected)
{
    CloseLogOutput();
    SystemMessage::PostError("off", Action::None);
    EXPECT_TRUE(capture.Lines().empty());

    SystemMessage::SystemMessageToLogger observer;
    try {
        // The observer is called directly, without the dispatcher, so the exception reaches this
        // test.
        observer.OnMessage(1, "x", static_cast<Level>(3), Action::None);
        FAIL();
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "System message level not supported");
    }
}

} // namespace
