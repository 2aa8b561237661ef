/*
 * Checks the logger's parts one by one: level names, the output file, the name filter and the time
 * prefix. Output, filter and stopwatch are static state shared by all tests, so a test that
 * changes them closes, clears or restores them. File tests write into a temporary folder and read
 * back after Flush or Close, since lines may still be pending before that. Two tests write from
 * several threads to show that lines stay whole.
 */
#include "platform/logger/LogCapture.h"
#include "platform/logger/Logger.h"
#include "platform/os/Tick.h"

#include "tests/fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace lq::Logger;

// Binary mode keeps line ends as they are in the file, which the exact comparisons need. A file
// that cannot be opened gives an empty string.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The position in the array is the level number, so the order of the names is part of the check.
TEST(LoggerTest, LevelNamesFollowTheLevelNumbers)
{
    const char* expected[] = {"Error", "Warning", "Info", "Test", "Debug", "Debug1", "Debug2", "Debug3", "Debug4"};
    for (unsigned i = 0; i < 9; ++i) {
        EXPECT_EQ(LevelToString(static_cast<Log::Level_t>(i)), expected[i]);
    }
}

// The old content must be gone after Set, and Output adds no line end of its own. A line given
// after Close is dropped without reopening the file.
TEST(LoggerTest, OutputFileIsTruncatedAtSetAndGetsLinesExactlyAsGiven)
{
    TestSupport::TempDir dir;
    const auto path = dir / "VrnDebug.log";
    {
        std::ofstream old(path);
        old << "previous run\n";
    }
    ASSERT_TRUE(OutputPolicy::Dynamic::Set(path.string()));
    EXPECT_TRUE(OutputPolicy::Dynamic::IsOpen());
    OutputPolicy::Dynamic::Output("first line\n");
    OutputPolicy::Dynamic::Output("no newline");
    // Flush (the fatal path's step) puts every line given before it into the file.
    OutputPolicy::Dynamic::Flush();
    EXPECT_EQ(ReadFile(path), "first line\nno newline");
    OutputPolicy::Dynamic::Close();
    EXPECT_FALSE(OutputPolicy::Dynamic::IsOpen());
    OutputPolicy::Dynamic::Output("after close\n");
    EXPECT_EQ(ReadFile(path), "first line\nno newline");
}

// Three threads write 300 lines each, and the output is switched without a Close in between.
// Joining the threads first means all 900 lines were given before the switch and belong in the
// first file.
TEST(LoggerTest, SwitchingAndClosingWriteOutWhatIsPendingFirst)
{
    TestSupport::TempDir dir;
    const auto first = dir / "first.log";
    const auto second = dir / "second.log";
    ASSERT_TRUE(OutputPolicy::Dynamic::Set(first.string()));
    std::vector<std::thread> writers;
    for (int t = 0; t < 3; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < 300; ++i) {
                OutputPolicy::Dynamic::Output(std::to_string(t) + ":" + std::to_string(i) + "\n");
            }
        });
    }
    for (auto& writer : writers) {
        writer.join();
    }
    ASSERT_TRUE(OutputPolicy::Dynamic::Set(second.string()));
    OutputPolicy::Dynamic::Output("after the switch\n");
    OutputPolicy::Dynamic::Close();

    // Every line whole, each thread's lines in the order given, none in the wrong file.
    std::istringstream lines(ReadFile(first));
    // Holds, for each thread, the number its next line must carry. Threads may interleave freely,
    // but each one's lines must count up without a gap.
    std::vector<int> next(3, 0);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        const auto colon = line.find(':');
        ASSERT_NE(colon, std::string::npos) << line;
        const int thread = std::stoi(line.substr(0, colon));
        // For "1:42", next[1] must be 42 and then becomes 43. A garbled thread number outside 0 to
        // 2 makes at() throw instead of reading past the vector.
        ASSERT_EQ(std::stoi(line.substr(colon + 1)), next.at(static_cast<size_t>(thread))) << line;
        ++next[static_cast<size_t>(thread)];
        ++count;
    }
    EXPECT_EQ(count, 900);
    EXPECT_EQ(ReadFile(second), "after the switch\n");
}

// Set does not create missing folders; it returns false and leaves no output open.
TEST(LoggerTest, SetFailsForFolderThatDoesNotExist)
{
    TestSupport::TempDir dir;
    EXPECT_FALSE(OutputPolicy::Dynamic::Set((dir / "missing" / "log.txt").string()));
    EXPECT_FALSE(OutputPolicy::Dynamic::IsOpen());
}

TEST(LoggerTest, ConcurrentOutputKeepsEveryLineWhole)
{
    // While it lives, the capture receives the lines and remembers the name passed to Set.
    LogCapture capture;
    OutputPolicy::Dynamic::Set("capture.log");
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < 200; ++i) {
                OutputPolicy::Dynamic::Output("thread " + std::to_string(t) + " line " + std::to_string(i) + "\n");
            }
        });
    }
    for (auto& writer : writers) {
        writer.join();
    }
    const auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 800u);
    for (const auto& line : lines) {
        // A line cut short or mixed into another would lose its "thread " at the start, lose its
        // line end, or change the count of 4 * 200 = 800.
        EXPECT_EQ(line.rfind("thread ", 0), 0u);
        EXPECT_EQ(line.back(), '\n');
    }
    EXPECT_EQ(capture.OpenedName(), "capture.log");
}

TEST(LoggerTest, WhiteListPassesEverythingWhileEmptyAndOnlyListedNamesAfterwards)
{
    Filter::ClearForTest();
    EXPECT_TRUE(Filter::HasWhiteListFilter("Setup"));
    Filter::AddWhiteListFilter("Setup");
    // Adding an empty name must not open the list to everything: "Screen" is still refused below.
    // Names are compared with their case.
    Filter::AddWhiteListFilter("");
    EXPECT_TRUE(Filter::HasWhiteListFilter("Setup"));
    EXPECT_FALSE(Filter::HasWhiteListFilter("setup"));
    EXPECT_FALSE(Filter::HasWhiteListFilter("Screen"));
    Filter::ClearForTest();
}

TEST(LoggerTest, TimePrefixShowsWholeMillisecondsOrMinusOneWithoutCounter)
{
    Os::TickOverrideScope restore;
    const auto saved = TimeFormatPolicy::HighResTicks::m_SW;
    // A reference to the shared stopwatch, so the changes below act on what Format reads; the copy
    // in saved puts it back at the end.
    auto& sw = TimeFormatPolicy::HighResTicks::m_SW;
    uint64_t now = 0;
    ASSERT_TRUE(ReadPerformanceCounter(&now));
    // Started 2.5 s ago on the nanosecond counter.
    sw.frequency = 1000000000ull;
    // 2500000000 ticks at 1000000000 per second are 2.5 s, shown as 2500. Comparing only "[250"
    // leaves the test up to 2509 ms.
    sw.start = now - 2500000000ull;
    const std::string prefix = TimeFormatPolicy::HighResTicks::Format();
    EXPECT_EQ(prefix.rfind("[250", 0), 0u) << prefix; // 2500 plus the few microseconds of this test
    EXPECT_EQ(prefix.substr(prefix.size() - 2), "] ");
    EXPECT_EQ(prefix.find('.'), std::string::npos);

    // A frequency of 0 stands for no counter, and the prefix then shows -1 instead of an elapsed
    // time.
    sw.frequency = 0;
    EXPECT_EQ(TimeFormatPolicy::HighResTicks::Format(), "[-1] ");
    sw = saved;
}

} // namespace
