/*
 * Checks the trace output: lines with the ticks since the start, the duration of the innermost
 * open section, and memory figures. ElapsedSinceLast opens a section and the next Message closes
 * it, while PushMemorySize and PopMemorySize bracket a memory measurement in the same way. Start
 * has to come first for lines to be written. The trace state, the logger and the tick are global,
 * so the fixture resets the trace and sets a fake tick and a memory source, which makes the
 * expected texts exact.
 */
#include "services/Trace.h"
#include "utility/Logging.h"

#include "platform/logger/LogCapture.h"
#include "platform/os/Tick.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

namespace Log = lq::Logger::Log;

class TraceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Trace::ResetForTest();
        lq::Logger::Filter::ClearForTest();
        Os::SetFakeTick(1000);
        // The source reads the member at the time of the call, so a test changes the figures by
        // assigning to it.
        Trace::SetMemoryStatusSource([this] { return memory; });
        SetLogOutput("VrnDebug.log");
        SetLogReportingLevel(Log::Info);
        capture.Clear();
    }
    void TearDown() override
    {
        CloseLogOutput();
        // The source refers to this fixture and must not stay behind when it is destroyed.
        Trace::SetMemoryStatusSource(nullptr);
        Trace::ResetForTest();
    }

    // The text of each trace line, without the logger's own prefix.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& line : capture.Lines()) {
            const std::string marker = "Info[Trace]: ";
            const auto at = line.find(marker);
            // A line without the marker is kept whole, so an unexpected line makes the comparison
            // fail instead of vanishing.
            texts.push_back(at == std::string::npos ? line : line.substr(at + marker.size()));
        }
        return texts;
    }

    Os::TickOverrideScope restoreTick;
    lq::Logger::LogCapture capture;
    // Total and available physical memory, then total and available virtual memory.
    Trace::MemoryStatus memory{1000, 250, 4000, 1000};
};

TEST_F(TraceTest, NothingIsWrittenBeforeStartAndSectionsStayOpen)
{
    // This writes nothing but still opens a section, and Start does not discard it: the line below
    // shows 30 ticks for both times.
    Trace::ElapsedSinceLast();
    Trace::Message("early");
    EXPECT_TRUE(capture.Lines().empty());
    Trace::Start();
    Os::AdvanceFakeTick(30);
    Trace::Message("section survived");
    EXPECT_EQ(Texts(), std::vector<std::string>{"[30] [30] section survived\n"});
}

TEST_F(TraceTest, NestedSectionsPrintOwnDurationAndRestoreOuterStart)
{
    Trace::Start();
    Os::AdvanceFakeTick(100);
    Trace::Message("no section");
    Trace::ElapsedSinceLast(); // outer opens at 1100
    Os::AdvanceFakeTick(50);
    Trace::ElapsedSinceLast(); // inner opens at 1150
    Os::AdvanceFakeTick(20);
    Trace::Message("inner");
    Os::AdvanceFakeTick(5);
    // The inner section is closed, so the outer start at 1100 counts again: at tick 1175 that
    // gives 175 since the start and 75 for the section.
    Trace::Message("outer");
    Trace::Message("none left");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"[100] no section\n", "[170] [20] inner\n", "[175] [75] outer\n",
                                                 "[175] none left\n"}));
}

TEST_F(TraceTest, ElapsedTimesSurviveTheTickWrap)
{
    Os::SetFakeTick(0xFFFFFFF0u);
    Trace::Start();
    Trace::ElapsedSinceLast();
    // The tick passes zero and ends at 0x10. Unsigned subtraction still gives 0x10 - 0xFFFFFFF0 =
    // 0x20, which is 32.
    Os::AdvanceFakeTick(0x20);
    Trace::Message("wrapped");
    EXPECT_EQ(Texts(), std::vector<std::string>{"[32] [32] wrapped\n"});
}

TEST_F(TraceTest, MemoryTexts)
{
    Trace::Start();
    Trace::LogTotalMemory();
    // The percentages are available over total: 250 of 1000 and 1000 of 4000, both 25%.
    Trace::MemoryMessage("Boot");
    // Without a push before it, a pop writes a notice and leaves out the given name.
    Trace::PopMemorySize("Nothing");
    Trace::PushMemorySize();
    memory.availablePhysical = 150;
    memory.availableVirtual = 1100; // given back
    // Usage is the available memory at the push less that at the pop: 250 - 150 = 100 and 1000 -
    // 1100 = -100, so the figures have to be signed.
    Trace::PopMemorySize("Project");
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "[0] Total Memory (phys/virt): 1000 / 4000\n",
                           "[0] <Boot> Available Memory (phys/virt): 250 / 1000 - (25% / 25%)\n",
                           "[0] No memory size trace started\n",
                           "[0] <Project> Memory usage (phys/virt): 100 / -100\n",
                       }));
}

TEST_F(TraceTest, MemoryUsageIsTheProcesssOwnGrowth)
{
    // Without a figure source set by hand: what this process took between push and pop.
    Trace::SetMemoryStatusSource(nullptr);
    Trace::Start();
    Trace::PushMemorySize();
    constexpr std::size_t Taken = 64u << 20;
    // Writing to each byte makes the system back the pages with memory; a mere reservation would
    // not show in the physical figure.
    std::vector<char> block(Taken, 1); // touched: resident
    Trace::PopMemorySize("Block");
    ASSERT_EQ(Texts().size(), 1u);
    const std::string prefix = "[0] <Block> Memory usage (phys/virt): ";
    ASSERT_EQ(Texts()[0].rfind(prefix, 0), 0u) << Texts()[0];
    long long physical = 0;
    long long virtualMemory = 0;
    ASSERT_EQ(std::sscanf(Texts()[0].c_str() + prefix.size(), "%lld / %lld", &physical, &virtualMemory), 2);
    // Half the block, 32 MiB, leaves room for what else changes in the process meanwhile.
    EXPECT_GE(physical, static_cast<long long>(Taken / 2)) << "not 0: the block is counted";
    // Reading the block afterwards keeps it in use across the measurement.
    EXPECT_EQ(block.back(), 1);
}

TEST_F(TraceTest, LinesNeedInfoLevelAndTraceOnTheWhiteList)
{
    Trace::Start();
    SetLogReportingLevel(Log::Warning);
    Trace::Message("below level");
    // With the level out of the way, only the white list can hold back the second message.
    SetLogReportingLevel(Log::Debug4);
    lq::Logger::Filter::AddWhiteListFilter("Setup");
    Trace::Message("filtered");
    EXPECT_TRUE(capture.Lines().empty());
    lq::Logger::Filter::ClearForTest();
}

} // namespace
