// The sampling thread's schedule on the frozen clocks, the ring, the samplers and the failure path.

#include "TrendsTestSupport.h"

#include "platform/os/KernelObject.h"
#include "platform/kit/CGUICommand.h"
#include "utility/MessageBox.h"

#include <cmath>

namespace {

using namespace TrendsTest;

// Steps the sampling thread by hand on clocks that move only when a test moves them, and checks
// its waits, time stamps and stored values. A start queues a command, a call of Cycle then waits,
// takes a sample if one is due and writes it to the ring, and the samplers and time columns read
// it back by age, newest first. Most tests run the cycle on their own thread, so nothing has to be
// synchronised; the last one starts the block's real thread and must stop it before the final
// checks.
class SamplingTest : public TrendsFixture {};

// Milliseconds since 1601 of the fixture's start, cut to its second.
constexpr std::int64_t kStartStamp = (kStart + Os::FileTimeEpochOffsetSeconds * 1000) / 1000 * 1000;

// The wait runs to 50 ms past a full second of the tick counter, while the stamps come from the
// device clock, cut to the second. The two vectors collect the waits and sleeps so that both can
// be checked.
TEST_F(SamplingTest, ScheduleWakesAtTheTickSecondPlusIntervalPlus50AndStampsWholeSeconds)
{
    GraphBlock& block = Make(Block(1, {Level}));
    std::vector<std::uint32_t> waits;
    std::vector<std::uint32_t> sleeps;
    GraphBlockThread thread = Driver(block, &waits, &sleeps);
    thread.Cycle(); // stopped: no time-out, nothing sampled
    EXPECT_EQ(waits.back(), Os::Infinite);
    EXPECT_EQ(block.GetSampleCount(), 0u);

    block.StartStop(true); // at tick 7430: command 3 samples at once
    thread.Cycle();
    // Tick 7430 lies 430 ms into its second: 570 ms to the next full second plus 50 gives 620.
    EXPECT_EQ(waits.back(), 1000u - 430u + 50u);
    EXPECT_EQ(block.GetSampleCount(), 1u);
    EXPECT_EQ(block.GetTimeStamp(0), kStartStamp);

    // The scheduled wake-up after a start first sleeps the remainder, then samples.
    Os::AdvanceFakeTick(620);
    // Both clocks have to move together: the tick drives the schedule, the device clock the stamp.
    // Moving only one would shift the samples against their times.
    Os::DeviceClock::Instance().AdvanceManualTime(620);
    thread.Cycle();
    // The tick is now 7430 + 620 = 8050, which is 50 ms into its second, so the wait settles at
    // exactly 1000.
    EXPECT_EQ(waits.back(), 1000u - 50u + 50u);
    EXPECT_EQ(sleeps, (std::vector<std::uint32_t>{50}));
    EXPECT_EQ(block.GetSampleCount(), 2u);
    EXPECT_EQ(block.GetTimeStamp(1), kStartStamp + 1000);

    // From then on one sample a second, aligned to + 50 ms, no more sleeping.
    for (int i = 2; i < 5; ++i) {
        NextSecond();
        thread.Cycle();
        EXPECT_EQ(block.GetTimeStamp(static_cast<std::uint32_t>(i)), kStartStamp + 1000 * i);
    }
    EXPECT_EQ(sleeps.size(), 1u);
    EXPECT_EQ(block.GetSampleCount(), 5u);

    // A second wake-up within the same second takes no sample.
    block.Queue().Push(3);
    thread.Cycle();
    // The command asks for a sample, but the clock has not moved since the last one, so no second
    // entry with the same stamp is made.
    EXPECT_EQ(block.GetSampleCount(), 5u);
    // Stopping recomputes the wait: none.
    block.StartStop(false);
    thread.Cycle();
    thread.Cycle();
    EXPECT_EQ(waits.back(), Os::Infinite);
    block.Queue().Push(1);
    // Command 1 ends the thread: Cycle returns false and a loop around it would leave.
    EXPECT_FALSE(thread.Cycle());
}

// ComputeWait is called directly on threads that are never run. The three blocks take their
// interval from a tag, from a zero constant and from one that is too long.
TEST_F(SamplingTest, IntervalsBelowASecondRunAtOneSecondAndLongOnesAreClamped)
{
    ProjectWriter::GraphBlockSpec tagged = Block(1, {Level});
    // With bit 0x02 the interval field holds a tag id instead of seconds.
    tagged.optionsA = 0x02;
    tagged.interval = Interval;
    ProjectWriter::GraphBlockSpec zero = Block(2, {Level});
    zero.interval = 0;
    ProjectWriter::GraphBlockSpec monthLong = Block(3, {Level});
    // 30 days are 2,592,000,000 ms, above 0x7FFFFFFF = 2,147,483,647, so the wait has to be
    // clamped.
    monthLong.interval = 30ull * 24 * 3600; // 30 days: beyond 32-bit milliseconds
    GraphBlock& byTag = Make(tagged);
    GraphBlock& constant = Make(zero);
    GraphBlock& longOne = Make(monthLong);
    interval->SetFromUInt16(0);
    for (GraphBlock* block : {&byTag, &constant, &longOne}) {
        block->StartStop(true);
    }
    EXPECT_EQ(GraphBlockThread(byTag).ComputeWait(), 1000u - 430u + 50u);
    // The correction is written back to the tag, so an operator display of it shows the interval
    // really used.
    EXPECT_EQ(interval->AsUInt16(), 1) << "the tag then says one second";
    EXPECT_EQ(GraphBlockThread(constant).ComputeWait(), 1000u - 430u + 50u);
    // The clamped maximum takes the place of interval plus 50, and the 430 ms already gone are
    // subtracted from it.
    EXPECT_EQ(GraphBlockThread(longOne).ComputeWait(), 0x7FFFFFFFu - 430u);
    interval->SetFromUInt16(10);
    // The tag is read again at each computation, so a new interval needs no restart: 10000 - 430 +
    // 50 = 9620.
    EXPECT_EQ(GraphBlockThread(byTag).ComputeWait(), 10000u - 430u + 50u);
}

// The ring has one slot more than the samples asked for, and the slot at the write index is not
// shown. With 4 samples and 7 taken, slots 0 to 4, then 0 and 1 are written: the write index is 2,
// the oldest shown is slot 3, and 103 to 106 are visible.
TEST_F(SamplingTest, RingHoldsCapacityLessOneSamples)
{
    const struct {
        std::uint32_t samples;
        int taken;
        std::uint32_t count;
        std::uint32_t writeIndex;
        std::uint32_t oldest;
    } cases[] = {
        {0, 3, 0, 0, 0}, // capacity 1: never shows a sample, slot 0 is rewritten
        {1, 3, 1, 1, 0}, // capacity 2
        {4, 3, 3, 3, 0},
        {4, 7, 4, 2, 3}, // capacity 5, full: the oldest follows the write index
    };
    std::uint16_t id = 1;
    for (const auto& c : cases) {
        GraphBlock& block = Make(Block(id++, {Level}, c.samples));
        GraphBlockThread thread = Driver(block);
        block.StartStop(true);
        for (int i = 0; i < c.taken; ++i) {
            // Numbering the values tells which sample a slot holds. The clock moves after each
            // cycle, otherwise the next one would be skipped as belonging to the same second.
            level->SetFromInt16(static_cast<std::int16_t>(100 + i));
            thread.Cycle();
            NextSecond();
        }
        EXPECT_EQ(block.GetSampleCount(), c.count) << c.samples << "/" << c.taken;
        EXPECT_EQ(block.GetWriteIndex(), c.writeIndex) << c.samples << "/" << c.taken;
        EXPECT_EQ(block.GetOldestIndex(), c.oldest) << c.samples << "/" << c.taken;
        const GraphColumn& values = *block.LiveSamplers()[0];
        const GraphColumn& times = *block.GetXColumn(false);
        // Holds even for the ring of capacity 1, whose count stays 0: the value column reads the
        // rewritten slot, while the time column below gives 0 for the same age.
        EXPECT_EQ(values.GetValue(0), 100 + c.taken - 1) << "age 0 is the newest";
        if (c.count >= 2) {
            EXPECT_EQ(values.GetValue(1), 100 + c.taken - 2);
            EXPECT_EQ(times.GetValue(0) - times.GetValue(1), 1000.0);
        }
        EXPECT_EQ(times.GetValue(c.count), 0.0) << "beyond the count";
    }
}

// Samplers are in the order of the block's tags, so the index in the table is also the sampler's
// index; the checks on samplers 1 and 2 below depend on that order.
TEST_F(SamplingTest, SamplersKeepEachTypesWidth)
{
    const struct {
        const char* what;
        std::uint32_t tag;
        std::function<void()> set;
        double expected;
    } cases[] = {
        {"u16", Speed, [&] { speed->SetFromUInt16(65535); }, 65535.0},
        {"s16", Level, [&] { level->SetFromInt16(-1); }, -1.0},
        {"bool", Motor, [&] { motor->SetFromBool(true); }, 1.0},
        {"s8", Small, [&] { small->SetFromInt8(-128); }, -128.0},
        {"u64 2^63 + 1", Huge, [&] { huge->SetFromUInt64((1ull << 63) + 1); }, std::ldexp(1.0, 63)},
        {"float", Temperature, [&] { temperature->SetFromFloat(21.5f); }, 21.5},
        {"double", Pressure, [&] { pressure->SetFromDouble(1e300); }, 1e300},
    };
    std::vector<std::uint32_t> tags;
    for (const auto& c : cases) {
        c.set();
        tags.push_back(c.tag);
    }
    GraphBlock& block = Make(Block(1, tags));
    GraphBlockThread thread = Driver(block);
    block.StartStop(true);
    thread.Cycle();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // 2^63 + 1 needs 64 significant bits and a double has 53, so the expected value is 2^63.
        EXPECT_EQ(block.LiveSamplers()[i]->GetValue(0), cases[i].expected) << cases[i].what;
    }
    // Values entering as doubles are stored in the element type.
    TagSampler& s16 = *block.LiveSamplers()[1];
    // Written to slots that have not been sampled yet. 70000 - 65536 = 4464 is what remains in 16
    // bits, and NaN, which has no integer form, becomes 0.
    s16.SetValue(3, 70000.0);
    s16.SetValue(4, std::nan(""));
    EXPECT_EQ(s16.GetAt(3), 4464.0) << "low 16 bits of 70000";
    EXPECT_EQ(s16.GetAt(4), 0.0);
    EXPECT_EQ(s16.GetAt(999), 0.0);
    double low = 0;
    double high = 0;
    // The range is that of the type, not of the samples: the s16 sampler has recorded just -1, yet
    // reports -32768 to 32767.
    block.LiveSamplers()[2]->GetValueRange(low, high);
    EXPECT_EQ(std::make_pair(low, high), std::make_pair(0.0, 1.0)) << "bool";
    block.LiveSamplers()[1]->GetValueRange(low, high);
    EXPECT_EQ(std::make_pair(low, high), std::make_pair(-32768.0, 32767.0)) << "s16";
}

TEST_F(SamplingTest, BufferOnDemandAllocatesAtTheFirstSample)
{
    // Set before Make, because the block decides at its creation whether to allocate.
    settings->onDemand = true;
    GraphBlock& block = Make(Block(1, {Level}, 100));
    TagSampler& live = *block.LiveSamplers()[0];
    EXPECT_FALSE(live.HasStorage());
    EXPECT_FALSE(block.ViewerSamplers()[0]->HasStorage());
    EXPECT_EQ(live.GetValue(0), 0.0);
    level->SetFromInt16(42);
    GraphBlockThread thread = Driver(block);
    block.StartStop(true);
    thread.Cycle();
    EXPECT_TRUE(live.HasStorage());
    EXPECT_EQ(live.GetValue(0), 42.0);
    EXPECT_EQ(live.GetAt(100), 0.0) << "all 101 slots exist";
    // Sampling fills the live buffers alone; the viewer's samplers stay without storage and its
    // time column reads as empty.
    EXPECT_FALSE(block.ViewerSamplers()[0]->HasStorage());
    EXPECT_EQ(block.GetXColumn(true)->GetCount(), 0u);
    EXPECT_EQ(block.GetXColumn(true)->GetValue(0), 0.0);
}

// A tag whose reading fails, as a broken data source would.
class FailingTag : public NumericValue<std::int16_t> {
public:
    // Sampling an int16 tag goes through this call, so the exception rises inside the sampling
    // thread's work and its text shows up in the message box.
    std::int16_t AsInt16() const override { throw std::runtime_error("value unreadable"); }
};

TEST_F(SamplingTest, AFailingSamplerEndsTheThreadWithTheFatalBoxAndAnOrderlyShutDown)
{
    TagRegistry::Instance().SetValue(20, TagRegistry::ValueWord::Owned(std::make_unique<FailingTag>()));
    GraphBlock& block = Make(Block(1, {20}));
    // Must exist before Run, so that the box is recorded.
    MessageBoxRecorder boxes;
    const std::size_t queued = CGUICommandHandler::GetInstance().GetPendingCount();
    // Queues the command that makes Run sample at once; a stopped block would wait without a
    // time-out.
    block.StartStop(true);
    EXPECT_EQ(GraphBlockThread(block).Run(), 1u);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Fatal Error");
    EXPECT_EQ(boxes.Boxes()[0].text, "GraphBlock: Thread failed ('value unreadable'). Executing clean shutdown.");
    EXPECT_EQ(CGUICommandHandler::GetInstance().GetPendingCount(), queued + 1) << "the shut-down goes to the GUI thread";
    // Drops the queued shut-down, which would otherwise be carried out by a later test that runs
    // GUI calls.
    CGUICommandHandler::GetInstance().Clear();
    EXPECT_EQ(GraphBlockThread::FailureText(""), "GraphBlock: Thread failed. Executing clean shutdown.");
}

TEST_F(SamplingTest, TheBlocksOwnThreadSamplesUntilStopped)
{
    GraphBlock& block = Make(Block(1, {Level}));
    manager->StartAll();
    block.StartStop(true);
    // The start's sample comes at once; wait for it without the clock moving.
    for (int i = 0; i < 500 && block.GetSampleCount() == 0; ++i) {
        SleepMs(2);
    }
    // Ends the threads before the checks but leaves the recording state alone, which is why the
    // block still counts as running. With the clock frozen there is exactly one sample.
    manager->StopAll();
    EXPECT_EQ(block.GetSampleCount(), 1u);
    EXPECT_TRUE(block.IsRunning());
}

} // namespace
