// Recording on and off: the trigger comparisons, the start-up rule, requests, the stop delay.

#include "TrendsTestSupport.h"

#include "objects/actions/GraphBlocksOfManager.h"

#include <bit>

namespace {

using namespace TrendsTest;

// Builds graph blocks whose start and stop triggers watch fixture tags, then checks when recording
// switches on and off. Trigger fills the form that goes into a block spec, Record the form that
// MakeTest takes directly. A tag change reaches a block through the GUI calls, so the tests run
// RunGuiCalls after setting a tag wherever the trigger itself has to act. Samples come from cycles
// of a GraphBlockThread that the test steps by hand, which lets it look at a block between a tag
// change, the sample and the stop.
ProjectWriter::GraphTriggerSpec Trigger(std::uint32_t tag, std::uint8_t mode, std::uint32_t low, std::uint32_t high = 0)
{
    ProjectWriter::GraphTriggerSpec trigger;
    trigger.tagId = tag;
    trigger.mode = mode;
    trigger.valueLow = low;
    trigger.valueHigh = high;
    return trigger;
}

// Carries no tag id, because the caller looks the tag up itself and hands its type code to
// MakeTest.
GraphTriggerRecord Record(std::uint8_t mode, std::uint32_t low, std::uint32_t high = 0)
{
    GraphTriggerRecord record;
    record.mode = mode;
    record.valueLow = low;
    record.valueHigh = high;
    return record;
}

class RecordingStartStopTest : public TrendsFixture {};

// The tag's value stands on the left of the comparison and the constant on the right, read in the
// tag's own type: 0xFF is -1 for a signed byte and 255 for an unsigned one, so 0 is greater in the
// first case and not in the second.
TEST_F(RecordingStartStopTest, ComparisonsByTypeCodeAndMode)
{
    // The numbers are the stored modes, so their values must not change; 5 and above give no test,
    // as the last checks show for 5 and 7.
    enum Mode : std::uint8_t { Eq = 0, Lt = 1, Le = 2, Gt = 3, Ge = 4 };
    const struct {
        const char* what;
        std::uint32_t tag;
        std::function<void()> set;
        GraphTriggerRecord record;
        bool holds;
    } cases[] = {
        {"bool le true holds for false", Motor, [&] { motor->SetFromBool(false); }, Record(Le, 1), true},
        {"bool le true holds for true", Motor, [&] { motor->SetFromBool(true); }, Record(Le, 1), true},
        {"bool ge false holds for false", Motor, [&] { motor->SetFromBool(false); }, Record(Ge, 0), true},
        {"bool ge false holds for true", Motor, [&] { motor->SetFromBool(true); }, Record(Ge, 0), true},
        {"bool lt false never: false", Motor, [&] { motor->SetFromBool(false); }, Record(Lt, 0), false},
        {"bool lt false never: true", Motor, [&] { motor->SetFromBool(true); }, Record(Lt, 0), false},
        {"bool constant from the high word", Motor, [&] { motor->SetFromBool(true); }, Record(Eq, 0, 1), true},
        {"bool gt only true over false", Motor, [&] { motor->SetFromBool(true); }, Record(Gt, 0), true},
        {"s8 0xFF is -1", Small, [&] { small->SetFromInt8(-1); }, Record(Eq, 0xFF), true},
        {"s8 0 above -1", Small, [&] { small->SetFromInt8(0); }, Record(Gt, 0xFF), true},
        {"u8 0xFF is 255", Byte, [&] { byte->SetFromUInt8(255); }, Record(Eq, 0xFF), true},
        {"u8 0 below 255", Byte, [&] { byte->SetFromUInt8(0); }, Record(Gt, 0xFF), false},
        {"s16 low 16 bits", Level, [&] { level->SetFromInt16(-2); }, Record(Lt, 0xFFFFFFFF), true},
        {"u16 low 16 bits", Speed, [&] { speed->SetFromUInt16(65535); }, Record(Ge, 0x1FFFF), true},
        {"u64 from both words", Huge, [&] { huge->SetFromUInt64(0x100000001ull); }, Record(Eq, 1, 1), true},
        {"float 0.5 mode 3 above", Temperature, [&] { temperature->SetFromFloat(0.75f); }, Record(Gt, std::bit_cast<std::uint32_t>(0.5f)), true},
        {"float 0.5 mode 3 at", Temperature, [&] { temperature->SetFromFloat(0.5f); }, Record(Gt, std::bit_cast<std::uint32_t>(0.5f)), false},
        {"double from both words", Pressure, [&] { pressure->SetFromDouble(2.5); },
         Record(Le, static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(2.5)), static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(2.5) >> 32)), true},
    };
    // The value is set before the test is made and read when the test is called. For the s16 case
    // the constant 0xFFFFFFFF is cut to 0xFFFF, which is -1, and -2 < -1 holds; for u16 the
    // constant 0x1FFFF is cut to 65535, which 65535 reaches.
    for (const auto& c : cases) {
        c.set();
        TagValue* tag = TagRegistry::Instance().Find(c.tag);
        const GraphTrigger::Test test = GraphTrigger::MakeTest(tag->GetTypeCode(), c.record);
        // Fatal on purpose: the next line calls the test, and an empty one has nothing to call.
        ASSERT_TRUE(test) << c.what;
        EXPECT_EQ(test(*tag), c.holds) << c.what;
    }
    // An empty test is how MakeTest reports a type or mode it cannot compare; callers have to
    // check for it before use.
    EXPECT_FALSE(GraphTrigger::MakeTest(TagTypeString, Record(Eq, 0))) << "string";
    EXPECT_FALSE(GraphTrigger::MakeTest(TagTypeBit, Record(Eq, 0))) << "bit";
    EXPECT_FALSE(GraphTrigger::MakeTest(TagTypeInt16, Record(5, 0))) << "mode 5";
    EXPECT_FALSE(GraphTrigger::MakeTest(TagTypeInt16, Record(7, 0))) << "mode 7";
}

// Observer counts on the tags' data show whether a trigger has registered. The second block proves
// that a usable trigger adds exactly one observer per tag, so the zeros of the first block mean
// something.
TEST_F(RecordingStartStopTest, ATriggerWithoutComparisonRegistersNothingAndBlocksUnregisterOnDestruction)
{
    ProjectWriter::GraphBlockSpec spec = Block(1, {Level});
    spec.start = Trigger(Text, 0, 0);  // string: no comparison
    spec.stop = Trigger(Speed, 6, 0);  // mode 6: none
    Make(spec);
    EXPECT_EQ(TagRegistry::Instance().Find(Text)->GetData()->GetObserverCount(), 0u);
    EXPECT_EQ(speed->GetData()->GetObserverCount(), 0u);

    ProjectWriter::GraphBlockSpec triggered = Block(2, {Level});
    triggered.start = Trigger(Motor, 0, 1);
    triggered.stop = Trigger(Speed, 3, 10);
    Make(triggered);
    EXPECT_EQ(motor->GetData()->GetObserverCount(), 1u);
    EXPECT_EQ(speed->GetData()->GetObserverCount(), 1u);
    // Destroying the manager destroys its blocks, which must take their observers off the tags:
    // the tags live on in the registry and would otherwise notify objects that are gone.
    manager.reset();
    EXPECT_EQ(motor->GetData()->GetObserverCount(), 0u);
    EXPECT_EQ(speed->GetData()->GetObserverCount(), 0u);
}

// The stored running state is keyed by block index, not by the id in the spec, and a block decides
// at its creation whether it runs. Settings and tag values therefore have to be in place before
// the first Make.
TEST_F(RecordingStartStopTest, StartUpRuleFollowsTheStoredStateAndTheTriggers)
{
    // Has to be read before the first Make, since blocks take their indexes in order of creation:
    // the three below get first, first + 1 and first + 2.
    const std::uint16_t first = GraphDataSource::PeekNextBlockIndex();
    // Says that the first two blocks were recording last time; the third was not and depends on
    // its trigger.
    settings->running = {first, static_cast<std::uint16_t>(first + 1)};
    motor->SetFromBool(true);
    speed->SetFromUInt16(20);
    ProjectWriter::GraphBlockSpec runningFree = Block(1, {Level});
    ProjectWriter::GraphBlockSpec runningStopped = Block(2, {Level});
    runningStopped.stop = Trigger(Speed, 3, 10); // holds
    ProjectWriter::GraphBlockSpec startedByTrigger = Block(3, {Level});
    startedByTrigger.start = Trigger(Motor, 0, 1); // holds
    GraphBlock& a = Make(runningFree);
    GraphBlock& b = Make(runningStopped);
    GraphBlock& c = Make(startedByTrigger);
    EXPECT_TRUE(a.IsRunning());
    EXPECT_FALSE(b.IsRunning());
    EXPECT_TRUE(c.IsRunning());
    // The stored set is rewritten along with the decisions: first stays, first + 1 goes because
    // its stop trigger holds (20 > 10), and first + 2 is added by its start trigger.
    EXPECT_EQ(settings->running, (std::set<std::uint16_t>{first, static_cast<std::uint16_t>(first + 2)}));
    EXPECT_EQ(a.GetRunningStateValue()->AsUInt8(), 1);
    EXPECT_EQ(b.GetRunningStateValue()->AsUInt8(), 0);
    EXPECT_EQ(manager->FindRunningStateValue(3), c.GetRunningStateValue());
    // What the graph-block buttons show.
    GraphBlocksOfManager buttons(manager.get());
    EXPECT_EQ(buttons.FindGraphData(1), a.GetRunningStateValue());
    EXPECT_EQ(buttons.FindGraphData(9), nullptr);
}

// The result of StartStopGraphBlock tells whether the id was found: 1 for block 1, 0 for 99. The
// argument -1 toggles, so the same call first starts and then stops.
TEST_F(RecordingStartStopTest, RequestsToggleStartAndStopAndRefuseAgainstAHoldingTrigger)
{
    GraphBlock& free = Make(Block(1, {Level}));
    EXPECT_EQ(manager->StartStopGraphBlock(1, -1), 1);
    EXPECT_TRUE(free.IsRunning());
    // A start puts command 3 into the queue of the sampling thread and a stop puts 4. Popping it
    // here also leaves the queue empty for the next check.
    EXPECT_EQ(free.Queue().PopFront(), 3u);
    EXPECT_EQ(manager->StartStopGraphBlock(1, -1), 1);
    EXPECT_FALSE(free.IsRunning());
    EXPECT_EQ(free.Queue().PopFront(), 4u);
    EXPECT_EQ(manager->StartStopGraphBlock(1, 5), 1);
    EXPECT_TRUE(free.IsRunning());
    EXPECT_EQ(manager->StartStopGraphBlock(99, -1), 0);

    // Start holds while Level > 100 and stop while Speed > 10, so each can be made to hold
    // independently of the other.
    ProjectWriter::GraphBlockSpec guarded = Block(2, {Level});
    guarded.stop = Trigger(Speed, 3, 10);
    guarded.start = Trigger(Level, 3, 100);
    GraphBlock& block = Make(guarded);
    speed->SetFromUInt16(20); // the stop trigger holds
    // The same request is refused at speed 20 and accepted at speed 0: a start is checked against
    // the stop trigger's present value.
    block.StartStop(true);
    EXPECT_FALSE(block.IsRunning());
    speed->SetFromUInt16(0);
    block.StartStop(true);
    ASSERT_TRUE(block.IsRunning());
    level->SetFromInt16(200); // the start trigger holds
    // The mirror case: with Level at 200 the start trigger holds, so the request to stop is
    // ignored and recording goes on.
    block.StartStop(false);
    EXPECT_TRUE(block.IsRunning());
}

// The delay is counted in samples, not in time. The thread counts down, but the stop itself is
// made by a GUI call, and a start trigger that holds again must win at both stages.
TEST_F(RecordingStartStopTest, StopDelayRecordsFiveMoreSamplesAndACancelKeepsRecording)
{
    // Started by "Motor running" = 1, stopped 5 samples after it goes 0.
    ProjectWriter::GraphBlockSpec spec = Block(1, {Level}, 100);
    // Both triggers watch the same tag with opposite constants, so one change of the motor always
    // makes one of them hold and releases the other.
    spec.start = Trigger(Motor, 0, 1);
    spec.stop = Trigger(Motor, 0, 0);
    spec.stopDelay = 5;
    GraphBlock& block = Make(spec);
    GraphBlockThread thread = Driver(block);
    motor->SetFromBool(true);
    RunGuiCalls();
    ASSERT_TRUE(block.IsRunning());
    thread.Cycle(); // the sample at the start
    EXPECT_EQ(block.GetSampleCount(), 1u);

    motor->SetFromBool(false);
    RunGuiCalls();
    // The falling motor only arms the countdown; IsRunning stays true until it has run out.
    EXPECT_EQ(block.GetStopCountdown(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(block.IsRunning()) << i;
        // The clock must move before each cycle, because a second wake-up within one second takes
        // no sample. Five rounds add five samples to the one from the start, giving 6.
        NextSecond();
        thread.Cycle();
    }
    EXPECT_EQ(block.GetSampleCount(), 6u);
    EXPECT_TRUE(block.IsRunning()) << "the stop is made on the GUI thread";
    RunGuiCalls();
    EXPECT_FALSE(block.IsRunning());

    // Again, but the motor comes back before the delay has run out: the stop is cancelled.
    motor->SetFromBool(true);
    RunGuiCalls();
    thread.Cycle();
    motor->SetFromBool(false);
    RunGuiCalls();
    NextSecond();
    thread.Cycle();
    // One sample has been taken since the stop was armed, so the countdown went from 5 to 4; the
    // returning motor then resets it to 0.
    EXPECT_EQ(block.GetStopCountdown(), 4u);
    motor->SetFromBool(true);
    RunGuiCalls();
    EXPECT_EQ(block.GetStopCountdown(), 0u);
    // Six rounds are one more than the delay, so a countdown that had survived the cancel would
    // have run out and stopped the block.
    for (int i = 0; i < 6; ++i) {
        NextSecond();
        thread.Cycle();
    }
    RunGuiCalls();
    EXPECT_TRUE(block.IsRunning());

    // A delayed stop already on its way to the GUI thread does not stop a block whose motor came back.
    motor->SetFromBool(false);
    RunGuiCalls();
    // These five rounds use up the delay, but the GUI calls are held back. The motor is set again
    // first, so a single RunGuiCalls meets both the pending stop and the new start.
    for (int i = 0; i < 5; ++i) {
        NextSecond();
        thread.Cycle();
    }
    motor->SetFromBool(true);
    RunGuiCalls();
    EXPECT_TRUE(block.IsRunning());
    EXPECT_EQ(block.GetStopCountdown(), 0u);
}

// Bit 0x01 of optionsA asks for the clearing. The loop runs the same sequence on a block with the
// bit and on one without it.
TEST_F(RecordingStartStopTest, AStartWithTheBufferClearedEmptiesTheRing)
{
    ProjectWriter::GraphBlockSpec clearing = Block(1, {Level});
    clearing.optionsA = 0x01;
    for (const bool clears : {true, false}) {
        GraphBlock& block = Make(clears ? clearing : Block(2, {Level}));
        GraphBlockThread thread = Driver(block);
        block.StartStop(true);
        thread.Cycle();
        NextSecond();
        thread.Cycle();
        block.StartStop(false);
        // Lets the thread take the stop command before the next start is queued.
        thread.Cycle();
        block.StartStop(true);
        // Read before the next cycle, so the ring is already emptied by StartStop itself and not
        // by the following sample. Without the option the two earlier samples remain.
        EXPECT_EQ(block.GetSampleCount(), clears ? 0u : 2u) << clears;
        NextSecond();
        thread.Cycle();
        // Holds in both rounds: even when old samples are kept, a curve must not be joined across
        // the time in which nothing was recorded.
        EXPECT_TRUE(block.IsSegmentStart(block.NewestIndex())) << "a gap lies before the first sample of a start";
    }
}

} // namespace
