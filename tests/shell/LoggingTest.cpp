/*
 * Checks logging from the level names to the finished line. Setting up a log opens the output and
 * writes a version banner, then applies the level and the category filter; a line gets through
 * only if output, level and filter all let it. These three are shared by the whole program, so the
 * fixture clears the filter around each test and closes the output afterwards.
 */
#include "utility/Logging.h"

#include "platform/logger/LogCapture.h"
#include "utility/Exceptions.h"

#include "tests/fixtures/LogLineMatch.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using lq::Logger::LogCapture;
namespace Log = lq::Logger::Log;

class LoggingTest : public ::testing::Test {
protected:
    void SetUp() override { lq::Logger::Filter::ClearForTest(); }
    void TearDown() override
    {
        CloseLogOutput();
        lq::Logger::Filter::ClearForTest();
    }

    // The idiom every subsystem writes inline.
    static void WriteLine(LogLevel level, const std::string& category, const std::string& text)
    {
        // Asking first means that no line object is built and no text is streamed for a line that
        // would be dropped.
        if (IsLogLineEnabled(level, category)) {
            LogLine(level, category) << text << "\n";
        }
    }

    // Exists before a test opens the output, so the banner is captured too.
    LogCapture capture;
};

TEST_F(LoggingTest, LevelNamesParseExactlyAndCaseSensitively)
{
    const char* names[] = {"Error", "Warning", "Info", "Test", "Debug", "Debug1", "Debug2", "Debug3", "Debug4"};
    // The names stand in the numeric order of the levels, from Error as 0 to Debug4 as 8.
    for (unsigned i = 0; i < 9; ++i) {
        EXPECT_EQ(ParseLogLevel(names[i]), static_cast<LogLevel>(i)) << names[i];
    }
    // Nothing is trimmed or converted: a trailing blank, another case and a bare number are all
    // refused.
    for (const char* wrong : {"debug4", "INFO", "Info ", "", "Debug5", "2"}) {
        try {
            ParseLogLevel(wrong);
            ADD_FAILURE() << "accepted '" << wrong << "'";
        } catch (const ShutDownError& error) {
            EXPECT_TRUE(error.showMessage);
            EXPECT_EQ(std::string(error.what()),
                      std::string("Log level '") + wrong +
                          "' is invalid. Available levels are Error, Warning, Info, Test, Debug, Debug1, Debug2, "
                          "Debug3, Debug4");
        }
    }
}

TEST_F(LoggingTest, ToVRNLogLevelRejectsNumbersAboveEight)
{
    EXPECT_EQ(ToVRNLogLevel(8), Log::Debug4);
    try {
        ToVRNLogLevel(9);
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "ToVRNLogLevel");
    }
    EXPECT_THROW(SetLogReportingLevel(-1), std::runtime_error);
}

TEST_F(LoggingTest, WithoutSetupNothingIsOpenAndNothingIsWritten)
{
    EXPECT_FALSE(IsLogOutputOpen());
    WriteLine(Log::Error, "Setup", "never");
    EXPECT_TRUE(capture.Lines().empty());
    // An empty path is no error; the output simply stays closed.
    SetLogOutput("");
    EXPECT_FALSE(IsLogOutputOpen());
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(LoggingTest, SetupWritesBannerFirstThenAppliesLevelAndFilter)
{
    LogSetup setup("VrnDebug.log", "Info", "");
    EXPECT_EQ(capture.OpenedName(), "VrnDebug.log");
    ASSERT_TRUE(IsLogOutputOpen());
    EXPECT_EQ(GetLogLevel(), Log::Info);
    const auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 1u);
    // The banner has no category, so "Info" is followed directly by the colon, unlike
    // "Info[Setup]" in ordinary lines.
    EXPECT_TRUE(TestSupport::IsLogLine(lines[0], "Info: VRN version: 10.6.8 (46693) \n"))
        << lines[0];
}

TEST_F(LoggingTest, LineLayoutAndLevelThreshold)
{
    LogSetup setup("x.log", "Info", "");
    // Removes the banner so that the indexes below start at the test's own lines.
    capture.Clear();
    WriteLine(Log::Test, "Setup", "dropped at Info");
    WriteLine(Log::Info, "Setup", "CommandLine: -debug");
    // Takes effect from the next line on. Test is 3 and Info is 2, so the earlier Test line was
    // above the threshold.
    SetLogReportingLevel(Log::Test);
    WriteLine(Log::Test, "Application", "[MTSTART]: ReadProject");
    const auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(TestSupport::IsLogLine(lines[0], "Info[Setup]: CommandLine: -debug\n")) << lines[0];
    EXPECT_TRUE(TestSupport::IsLogLine(lines[1], "Test[Application]: [MTSTART]: ReadProject\n"))
        << lines[1];
}

TEST_F(LoggingTest, InvalidLevelWordFailsAfterBannerWasWritten)
{
    EXPECT_THROW(LogSetup("x.log", "debug4", ""), ShutDownError);
    // The level word is parsed only after the output is open, which is why the banner is there
    // despite the exception.
    EXPECT_EQ(capture.Lines().size(), 1u); // the banner
}

TEST_F(LoggingTest, FilterListRegistersTrimmedNonEmptyPiecesAndFiltersCategories)
{
    // The list gives the two filters "Setup" and "Screen"; the empty piece between the commas is
    // skipped. Only the list is trimmed, not the category of a line, so " Setup" is dropped below.
    LogSetup setup("x.log", "Debug4", " Setup ,,Screen");
    capture.Clear();
    WriteLine(Log::Error, "Setup", "a");
    WriteLine(Log::Error, "Screen", "b");
    WriteLine(Log::Error, "SysMsg", "c");
    WriteLine(Log::Error, " Setup", "d");
    const auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("Error[Setup]: a"), std::string::npos);
    EXPECT_NE(lines[1].find("Error[Screen]: b"), std::string::npos);
}

TEST_F(LoggingTest, EmptyPathLeavesLoggingOffButAppliesLevelAndFilters)
{
    LogSetup setup("", "Debug2", "Setup");
    EXPECT_FALSE(IsLogOutputOpen());
    EXPECT_EQ(GetLogLevel(), Log::Debug2);
    // The filter is in force although there is no output: with "Setup" registered, "Screen" is not
    // let through.
    EXPECT_FALSE(lq::Logger::Filter::HasWhiteListFilter("Screen"));
    WriteLine(Log::Error, "Setup", "nothing");
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(LoggingTest, CloseSwitchesLoggingOff)
{
    {
        // The inner block ends the life of setup, and its destructor closes the output.
        LogSetup setup("x.log", "Debug4", "");
        EXPECT_TRUE(IsLogOutputOpen());
    }
    EXPECT_FALSE(IsLogOutputOpen());
    capture.Clear();
    WriteLine(Log::Error, "Setup", "after close");
    EXPECT_TRUE(capture.Lines().empty());
}

} // namespace
