// The event triggers as the event manager reads and runs them: the tables, the cycle on the fake
// tick, the kinds, the time kinds on the manual device clock, and the script actions.

#include "ScriptTestSupport.h"

#include "platform/logger/LogCapture.h"
#include "platform/os/Tick.h"
#include "scripting/EventManager.h"
#include "scripting/EventTrigger.h"
#include "scripting/TimeTriggers.h"
#include "scripting/TriggerActions.h"
#include "tags/UserLoggerAbs.h"
#include "tools/projectwriter/TriggerTableWriter.h"
#include "utility/GuiCallQueue.h"
#include "utility/Logging.h"

#include <algorithm>
#include <ctime>

namespace ScriptTest {
namespace {

using ProjectWriter::TriggerActionEntry;
using ProjectWriter::TriggerDefinition;
using ProjectWriter::TriggerTableDefinition;
using Words = std::vector<std::uint32_t>;

// A POSIX zone rule: local time is UTC + 1, and UTC + 2 from the last Sunday in March at 02:00 to
// the last Sunday in October at 03:00 local time.
constexpr const char* kZone = "CET-1CEST,M3.5.0,M10.5.0/3";

// Unix milliseconds of a UTC date and time.
std::int64_t Utc(int year, int month, int day, int hour, int minute, int second)
{
    // The tm structure counts years from 1900 and months from 0. timegm reads it as UTC whatever
    // zone is set, so Utc(2026, 12, 15, 9, 0, 0) is 10:00 in kZone. It also normalises days that
    // do not exist: 29 February 2025 becomes 1 March.
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return static_cast<std::int64_t>(timegm(&t)) * 1000;
}

// Script 0 counts its runs in S32.
class TriggerFixture : public testing::Test {
protected:
    TriggerFixture()
    {
        Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path());
        MakeTags();
        host->projectFile = (dir / "project.bin").string();
        host->names[900] = "counter";
        Os::SetFakeTick(1000);
        Os::DeviceClock::Instance().SetTimeZone(kZone, std::nullopt);
        // Every case starts on a Tuesday at 10:00 local time, with the clock standing still until
        // a test moves it.
        SetTime(Utc(2026, 12, 15, 9, 0, 0));
    }
    ~TriggerFixture() override
    {
        // The triggers go first, because they release their tags through the host while they are
        // destroyed and those tags must still exist. The queue is then emptied, so that no pending
        // change reaches the next case, and the registry goes after that.
        events.reset();
        GuiCallQueue::Instance().RunAll();
        TagRegistry::DestroyInstance();
        Os::SetFakeTick(std::nullopt);
        Os::DeviceClock::Instance().UseManualTime(std::nullopt);
        Os::DeviceClock::Instance().SetTimeZone("", std::nullopt);
        Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt);
    }

    bool Load(const TriggerTableDefinition& triggers)
    {
        ProjectWriter::ScriptTableDefinition scripts;
        // Takes scriptCode as it is at this moment, so a test that wants another script must
        // assign it before loading.
        scripts.scripts.push_back({900, scriptCode, {}, {}, {}});
        ProjectWriter::ProjectFile file;
        ProjectWriter::AddScriptTable(file, scripts);
        ProjectWriter::AddTriggerTable(file, triggers);
        const std::vector<std::uint8_t> bytes = file.Build();
        std::ofstream(host->projectFile, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        std::memcpy(header.Data(), bytes.data(), ProjectSectionHeader::kSize);
        // The new manager replaces that of an earlier load, triggers included. The tags are not
        // renewed, which is why cases that load again set S32 back to 0 or go on counting.
        events = std::make_unique<EventManager>(host);
        ProjectStream stream;
        // An ASSERT cannot be used here, since it returns without a value and this function
        // returns one.
        EXPECT_TRUE(stream.Open(host->projectFile));
        const bool loaded = events->Deserialize(stream, header);
        events->ActivateTriggers();
        return loaded;
    }
    // One trigger running script 0.
    void LoadOne(TriggerDefinition trigger, std::uint16_t keepLoaded = 0, std::uint16_t keepTime = 0)
    {
        // Overwrites the caller's action list, so the definitions passed in leave it empty. The
        // fields are kind, flags, period, actions and the record of the kind.
        trigger.actions = {0};
        TriggerTableDefinition table;
        table.actions = {TriggerActionEntry::Script(0)};
        table.triggers = {std::move(trigger)};
        table.keepLoadedLimit = keepLoaded;
        table.keepTime = keepTime;
        ASSERT_TRUE(Load(table));
    }
    // The cast is made on a reference, so a trigger of another type throws instead of giving null.
    EventTrigger& First() { return dynamic_cast<EventTrigger&>(events->Trigger(0)); }

    static void SetTime(std::int64_t unixMs) { Os::DeviceClock::Instance().UseManualTime(unixMs); }
    void Cycles(int n)
    {
        // Time moves before the cycle runs. At 100 ms a step, ten cycles are one second.
        for (int i = 0; i < n; ++i) {
            Os::AdvanceFakeTick(100);
            events->Process();
        }
    }
    // The runner's clock update.
    void Tick()
    {
        // Works on a copy, because an event may register or unregister while it is notified, and
        // erasing from the set would invalidate the iterator of the loop.
        const std::set<KTN::Utility::ClockEventAbs*> registered = host->clockEvents;
        for (KTN::Utility::ClockEventAbs* event : registered) {
            event->NotifyClock(1);
        }
    }
    void TickAt(std::int64_t unixMs)
    {
        SetTime(unixMs);
        Tick();
    }
    // One tick a second over [from, to].
    void TickEverySecond(std::int64_t from, std::int64_t to)
    {
        // Both ends are included, so a span from second 58 to second 2 gives five ticks.
        for (std::int64_t at = from; at <= to; at += 1000) {
            TickAt(at);
        }
    }
    void Change(std::uint32_t id, const std::string& text)
    {
        // Set stores the value, and the observers hear of it when the GUI queue runs. Without
        // RunAll a trigger would not yet have seen the change.
        Set(id, text);
        GuiCallQueue::Instance().RunAll();
    }
    static std::int64_t Count() { return Tag(S32).AsInt64(); }

    TestSupport::TempDir dir;
    std::vector<std::uint8_t> scriptCode = Asm().Increment(S32).End().Code();
    // Shared with the manager, so the journal can still be read after the manager is gone.
    std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
    ProjectSectionHeader header;
    std::unique_ptr<EventManager> events;
    MessageCapture messages;
};

// --- tables ---

TEST_F(TriggerFixture, AnActionKindOfThreeFailsTheLoadAndAKind24EntryIsSkipped)
{
    TriggerTableDefinition bad;
    // The valid entry ahead of the bad one does not help: one unknown action kind fails the whole
    // load.
    bad.actions = {TriggerActionEntry::Script(0), {3, 0}};
    EXPECT_FALSE(Load(bad));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"2: Can't find or read from file '" + host->projectFile + "' !"});

    TriggerTableDefinition table;
    table.actions = {TriggerActionEntry::Script(0)};
    // The skipped entry takes no index, so First is the kind 20 trigger. The last trigger refers
    // to action 7 in a table of one. The reference is dropped, while the trigger itself stays.
    table.triggers = {{24, 0, 0, {0}, {}},
                      {20, 0, 0, {0}, {}},
                      {0, 0, 0, {7}, {}}};
    ASSERT_TRUE(Load(table));
    EXPECT_EQ(events->TriggerCount(), 2u);
    EXPECT_TRUE(events->HasTriggerOfKind(20));
    EXPECT_EQ(First().ActionCount(), 1u);
    EXPECT_EQ(dynamic_cast<EventTrigger&>(events->Trigger(1)).ActionCount(), 0u) << "a reference beyond the table";
}

// --- the cycle on the fake tick ---

TEST_F(TriggerFixture, ACyclicTriggerFiresEveryCycleAndTheStartupTriggerOnceBeforeIt)
{
    TriggerTableDefinition table;
    table.actions = {TriggerActionEntry::Script(0)};
    table.triggers = {{20, 0, 0, {0}, {}}};
    ASSERT_TRUE(Load(table));
    // Immediate delivery runs the script before the first cycle. The five cycles that follow leave
    // the count at 1, as polling does not fire this kind.
    events->RaiseEvent(true, 20, 0xFFFFFFFF);
    EXPECT_EQ(Count(), 1);
    Cycles(5);
    EXPECT_EQ(Count(), 1);

    LoadOne({0, 0, 0, {}, {}});
    Set(S32, "0");
    Cycles(10);
    EXPECT_EQ(Count(), 10) << "10 a second at the default cycle";
}

TEST_F(TriggerFixture, ARepeatingTriggerKeepsItsPhaseUnlessMoreThanOnePeriodLate)
{
    // The period of 5 is in seconds. With the first run at tick T, T + 4000 is too early and T +
    // 7000 is 2 s late, so the stored tick becomes T + 5000 and the next run is due at T + 10000.
    LoadOne({0, TriggerDefinition::kRepeat, 5, {}, {}});
    events->Process();
    EXPECT_EQ(Count(), 1);
    const std::uint32_t first = First().GetLastExecutionTick();
    Os::AdvanceFakeTick(4000);
    events->Process();
    EXPECT_EQ(Count(), 1);
    Os::AdvanceFakeTick(3000);
    events->Process();
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(First().GetLastExecutionTick(), first + 5000) << "now - 2 s";
    // Brings the tick to T + 17000, which is 12 s after the stored T + 5000 and 7 s after the due
    // time. That is more than one period late, so the stored tick becomes the current one and no
    // missed run is made up.
    Os::AdvanceFakeTick(12000 - 2000);
    events->Process();
    EXPECT_EQ(Count(), 3);
    EXPECT_EQ(First().GetLastExecutionTick(), GetMillisecondTicks()) << "a new phase";
}

TEST_F(TriggerFixture, DelayFirstExecutionFiresOnePeriodLate)
{
    LoadOne({0, TriggerDefinition::kRepeat | TriggerDefinition::kDelayFirst, 5, {}, {}});
    // The first poll starts the period without firing. The run comes at exactly 5000 ms, after
    // nothing at 4900 ms.
    events->Process();
    EXPECT_EQ(Count(), 0);
    Os::AdvanceFakeTick(4900);
    events->Process();
    EXPECT_EQ(Count(), 0);
    Os::AdvanceFakeTick(100);
    events->Process();
    EXPECT_EQ(Count(), 1);
}

TEST_F(TriggerFixture, ATriggerWaitingForValue112HoldsUntilItFirstReadsTrue)
{
    LoadOne({0, TriggerDefinition::kWaitForGate, 0, {}, {}});
    Cycles(3);
    EXPECT_EQ(Count(), 0);
    host->gate->SetFromBool(true);
    Cycles(1);
    EXPECT_EQ(Count(), 1);
    // Closing the gate again has no effect: two more cycles add two runs.
    host->gate->SetFromBool(false);
    Cycles(2);
    EXPECT_EQ(Count(), 3) << "never checked again";
}

TEST_F(TriggerFixture, APeriodTagCountsMinutesAndAMissingOneGivesNoPeriod)
{
    Set(U8, "2");
    // With this flag the period field holds a tag id, here U8, whose value 2 counts minutes: 2 *
    // 60 = 120 s.
    LoadOne({0, TriggerDefinition::kPeriodIsTag | TriggerDefinition::kMinutes, U8, {}, {}});
    EXPECT_EQ(First().GetPeriodSeconds(), 120u);
    LoadOne({0, TriggerDefinition::kPeriodIsTag, Missing, {}, {}});
    EXPECT_EQ(First().GetPeriodSeconds(), 0u);
}

// --- the kinds ---

TEST_F(TriggerFixture, ComparisonsRangesAndChangesFireAsTheirConditionsSay)
{
    // Kind 1, greater or equal, signed -5 against -5.
    Set(S64, "-5");
    // The record takes its value as 64 unsigned bits, so -5 is cast. A signed tag has it compared
    // as signed.
    LoadOne({1, 0, 0, {}, ProjectWriter::CompareRecord(3, S64, static_cast<std::uint64_t>(-5))});
    Cycles(3);
    EXPECT_EQ(Count(), 3) << "the first poll and every poll after it";
    Change(S64, "-6");
    Cycles(3);
    EXPECT_EQ(Count(), 3);
    Change(S64, "-5");
    // The change notification alone fires the trigger, without a cycle: 3 becomes 4, and the next
    // poll makes it 5.
    EXPECT_EQ(Count(), 4) << "at once";
    Cycles(1);
    EXPECT_EQ(Count(), 5);

    // Kind 1 over an unsigned 16-bit tag, "less" against all ones: unsigned 64-bit.
    Set(S32, "0");
    Set(U16, "65535");
    // Read as unsigned, all ones is the largest value and 65535 lies below it. Read as signed it
    // would be -1, and the trigger would not fire.
    LoadOne({1, 0, 0, {}, ProjectWriter::CompareRecord(4, U16, ~0ull)});
    Cycles(2);
    EXPECT_EQ(Count(), 2);

    // Kinds 2 and 3 over 10..20.
    struct RangeCase {
        const char* value;
        bool inside;
    };
    for (const RangeCase c :
         {RangeCase{"9", false}, RangeCase{"10", true}, RangeCase{"20", true}, RangeCase{"21", false}}) {
        for (const std::uint32_t kind : {2u, 3u}) {
            Set(S32, "0");
            Set(S16, c.value);
            LoadOne({kind, 0, 0, {}, ProjectWriter::RangeRecord(S16, 10, 20)});
            Cycles(1);
            // Kind 2 fires inside the range and kind 3 outside, both bounds counting as inside.
            // For 21 with kind 3, inside is false and so is kind == 2; the two agree, so one run
            // is expected. For 21 with kind 2 they differ and none is.
            EXPECT_EQ(Count(), (c.inside == (kind == 2)) ? 1 : 0) << "kind " << kind << " value " << c.value;
        }
    }

    // Kind 4 on a double: 0 -> 0.5 -> 0.5 -> 1 fires twice.
    Set(S32, "0");
    // This kind fires on a notification with a different value and not on polling. Writing 0.5
    // twice counts once, and the two cycles at the end add nothing.
    LoadOne({4, 0, 0, {}, ProjectWriter::WordsRecord({Double})});
    Change(Double, "0.5");
    Change(Double, "0.5");
    First().Update(Tag(Double).GetData()); // a notification without a change
    Change(Double, "1");
    Cycles(2);
    EXPECT_EQ(Count(), 2);

    // Kind 1 over a missing tag: never read, never fires.
    Set(S32, "0");
    // The comparison is with 0, so a missing tag taken as 0 would fire here.
    LoadOne({1, 0, 0, {}, ProjectWriter::CompareRecord(0, Missing, 0)});
    Cycles(2);
    EXPECT_EQ(Count(), 0);
}

TEST_F(TriggerFixture, EventKindsFireOnTheirEventAndValue)
{
    TriggerTableDefinition table;
    table.actions = {TriggerActionEntry::Script(0)};
    // Each trigger runs the same script, so the count tells how many fired. The word of kind 7 is
    // the event value it answers to, and the word of kind 5 is the screen it watches.
    table.triggers = {{7, 0, 0, {0}, ProjectWriter::WordsRecord({3})}, {21, 0, 0, {0}, {}},
                      {22, 0, 0, {0}, {}},                              {23, 0, 0, {0}, {}},
                      {5, 0, 0, {0}, ProjectWriter::WordsRecord({4})}};
    ASSERT_TRUE(Load(table));
    events->RaiseEvent(true, 7, 4);
    EXPECT_EQ(Count(), 0);
    events->RaiseEvent(true, 7, 3);
    EXPECT_EQ(Count(), 1) << "before the raise returns";
    events->RaiseEvent(false, 21, 0xFFFFFFFF);
    events->RaiseEvent(false, 22, 0xFFFFFFFF);
    events->RaiseEvent(false, 23, 0xFFFFFFFF);
    EXPECT_EQ(Count(), 1);
    Cycles(1);
    EXPECT_EQ(Count(), 4) << "queued alarm events at the next cycle";
    // Kind 5 is polled: screen 4 gives one run per cycle while it is shown, so two cycles raise
    // the count from 4 to 6.
    host->shownScreens = {4};
    Cycles(2);
    EXPECT_EQ(Count(), 6) << "the screen kind while its screen is shown";
    host->shownScreens.clear();
    Cycles(1);
    EXPECT_EQ(Count(), 6);
}

// --- the time kinds on the manual device clock (CET: local = UTC + 1 in December) ---

TEST_F(TriggerFixture, AWeekdayTriggerFiresOnceInItsTenSecondWindowOnItsDays)
{
    // The record is the day mask followed by hour, minute and second in local time. 07:30:00 is
    // 06:30:00 UTC in December.
    LoadOne({10, 0, 0, {}, ProjectWriter::WordsRecord({0x3E, 7, 30, 0})});
    // Sunday 13 December: not in the mask.
    TickEverySecond(Utc(2026, 12, 13, 6, 29, 58), Utc(2026, 12, 13, 6, 30, 12));
    EXPECT_EQ(Count(), 0);
    // Tuesday: once, at the first tick in the window.
    TickEverySecond(Utc(2026, 12, 15, 6, 29, 58), Utc(2026, 12, 15, 6, 30, 12));
    // Eleven of these ticks, 07:30:00 to 07:30:10, lie in the window, and the first of them uses
    // up the day.
    EXPECT_EQ(Count(), 1);
    // Wednesday, first tick at 07:30:10: still inside.
    TickAt(Utc(2026, 12, 16, 6, 29, 0));
    TickAt(Utc(2026, 12, 16, 6, 30, 10));
    EXPECT_EQ(Count(), 2);
    // Thursday: 07:29:59 then 07:30:11 (the GUI thread blocked) misses it.
    TickAt(Utc(2026, 12, 17, 6, 29, 59));
    // Ten seconds after the set time still counts, as on Wednesday, and eleven do not. A late tick
    // beyond the window drops the run for that day.
    TickAt(Utc(2026, 12, 17, 6, 30, 11));
    EXPECT_EQ(Count(), 2);
}

TEST_F(TriggerFixture, APastDateFiresAtTheFirstTickAfterEveryStart)
{
    for (int start = 1; start <= 2; ++start) {
        // The record is hour, minute, second, day, month and year: 1 December 2026 at 08:00:00,
        // two weeks before the clock. Loading again stands for a restart, and each start adds one
        // run, not one per tick.
        LoadOne({8, 0, 0, {}, ProjectWriter::WordsRecord({8, 0, 0, 1, 12, 2026})});
        TickAt(Utc(2026, 12, 15, 9, 0, 0));
        TickAt(Utc(2026, 12, 15, 9, 0, 1));
        EXPECT_EQ(Count(), start);
    }
    // A future date fires at the first tick at or after it.
    LoadOne({8, 0, 0, {}, ProjectWriter::WordsRecord({10, 0, 5, 15, 12, 2026})});
    TickAt(Utc(2026, 12, 15, 9, 0, 0));
    TickAt(Utc(2026, 12, 15, 9, 0, 4));
    EXPECT_EQ(Count(), 2);
    TickAt(Utc(2026, 12, 15, 9, 0, 5));
    TickAt(Utc(2026, 12, 15, 9, 0, 6));
    EXPECT_EQ(Count(), 3);
}

TEST_F(TriggerFixture, AnHourlyTriggerFiresOncePerHourAtItsMinute)
{
    LoadOne({12, 0, 0, {}, ProjectWriter::WordsRecord({15})});
    // Passes through all 60 seconds of minute 15, and one run is expected. The next hour makes the
    // trigger ready again.
    TickEverySecond(Utc(2026, 12, 15, 9, 14, 0), Utc(2026, 12, 15, 9, 16, 0));
    EXPECT_EQ(Count(), 1);
    TickEverySecond(Utc(2026, 12, 15, 10, 14, 58), Utc(2026, 12, 15, 10, 15, 30));
    EXPECT_EQ(Count(), 2);
}

TEST_F(TriggerFixture, ADayOf31FiresOnlyInMonthsThatHaveIt)
{
    // The record is 10:00:00, day 31 and a mask with twelve bits set, one for each month.
    LoadOne({14, 0, 0, {}, ProjectWriter::WordsRecord({10, 0, 0, 31, 0x0FFF})});
    for (std::int64_t day = Utc(2027, 1, 1, 9, 0, 0); day < Utc(2028, 1, 1, 0, 0, 0); day += 86400000) {
        const bool summer = day >= Utc(2027, 3, 28, 1, 0, 0) && day < Utc(2027, 10, 31, 1, 0, 0);
        // Keeps the tick at 10:00 local time: 09:00 UTC in winter and 08:00 UTC in summer. The
        // tick a second earlier lets the trigger see the time arrive.
        const std::int64_t at = summer ? day - 3600000 : day;
        TickAt(at - 1000);
        TickAt(at);
    }
    // January, March, May, July, August, October and December have a 31st. Shorter months are
    // passed over and not served on their last day.
    EXPECT_EQ(Count(), 7);
}

TEST_F(TriggerFixture, AChangedHourTagMovesTheTimeTheSameDay)
{
    Set(U8, std::to_string(0x7F));
    Set(U16, "7");
    // The record holds tag ids for the day mask, hour, minute and second. U32 and U64 are still 0,
    // so the time is first 07:00:00.
    LoadOne({11, 0, 0, {}, ProjectWriter::WordsRecord({U8, U16, U32, U64})});
    TickAt(Utc(2026, 12, 15, 6, 50, 0));
    // It is 07:50 local, past the old time and before the new one. 08:00 local is 07:00 UTC, so
    // the run comes on the same day.
    Change(U16, "8");
    TickEverySecond(Utc(2026, 12, 15, 6, 59, 58), Utc(2026, 12, 15, 7, 0, 2));
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(dynamic_cast<TimeTrigger&>(First()).GetTarget(), 8u * 3600);

    // A part tag the registry lacks is never read: the trigger never fires.
    LoadOne({11, 0, 0, {}, ProjectWriter::WordsRecord({U8, Missing, U32, U64})});
    TickEverySecond(Utc(2026, 12, 16, 6, 59, 58), Utc(2026, 12, 16, 7, 0, 2));
    // Passes midnight local time as well, where a missing hour taken as 0 would fire.
    TickEverySecond(Utc(2026, 12, 16, 22, 59, 58), Utc(2026, 12, 16, 23, 0, 2));
    EXPECT_EQ(Count(), 1);
}

TEST_F(TriggerFixture, AClockSetBackRearmsTheWindowButSummerTimeServesEachDayOnce)
{
    // The operator sets the clock back an hour after 10:00: 10:00 comes again and fires again.
    LoadOne({10, 0, 0, {}, ProjectWriter::WordsRecord({0x7F, 10, 0, 0})});
    TickEverySecond(Utc(2026, 12, 15, 8, 59, 58), Utc(2026, 12, 15, 9, 0, 15));
    EXPECT_EQ(Count(), 1);
    // The clock goes from 10:00:15 to 09:00:16 local. Such a jump back makes the day's run
    // available again, so 10:00 fires a second time.
    TickAt(Utc(2026, 12, 15, 8, 0, 16));
    TickEverySecond(Utc(2026, 12, 15, 8, 59, 58), Utc(2026, 12, 15, 9, 0, 15));
    EXPECT_EQ(Count(), 2);

    // Spring: 02:30 does not exist on 29 March 2026 (02:00 CET is 03:00 CEST): it fires once at
    // the first tick after the gap.
    Set(S32, "0");
    LoadOne({10, 0, 0, {}, ProjectWriter::WordsRecord({0x7F, 2, 30, 0})});
    // 01:00:00 UTC is the moment local time goes from 01:59:59 to 03:00:00, which skips the set
    // time.
    TickEverySecond(Utc(2026, 3, 29, 0, 59, 55), Utc(2026, 3, 29, 1, 0, 30));
    EXPECT_EQ(Count(), 1);

    // Autumn: 02:30 comes twice on 25 October 2026; it fires at the first only.
    Set(S32, "0");
    LoadOne({10, 0, 0, {}, ProjectWriter::WordsRecord({0x7F, 2, 30, 0})});
    TickEverySecond(Utc(2026, 10, 25, 0, 29, 55), Utc(2026, 10, 25, 0, 30, 20));
    // Covers the change itself, when local time falls from 03:00 back to 02:00. This must not
    // count as a clock set back, or the second 02:30 at 01:30 UTC would fire again.
    TickEverySecond(Utc(2026, 10, 25, 0, 59, 58), Utc(2026, 10, 25, 1, 0, 2));
    TickEverySecond(Utc(2026, 10, 25, 1, 29, 55), Utc(2026, 10, 25, 1, 30, 20));
    EXPECT_EQ(Count(), 1);
    // The next day as usual.
    TickEverySecond(Utc(2026, 10, 26, 1, 29, 58), Utc(2026, 10, 26, 1, 30, 2));
    EXPECT_EQ(Count(), 2);
}

// --- actions ---

ScriptTrigger& ScriptAction(EventTrigger& trigger) { return dynamic_cast<ScriptTrigger&>(trigger.Action(0)); }

TEST_F(TriggerFixture, ScriptActionsKeepTheirScriptLoadedWhileTheirTriggerRunsOften)
{
    // No repeat, period within the limit: loaded at activation.
    Set(U16, "5");
    // The period tag gives 5 s, which is within the limit of 10 s, so the script is in memory
    // before the first cycle.
    LoadOne({0, TriggerDefinition::kPeriodIsTag, U16, {}, {}}, 10, 5);
    EXPECT_EQ(ScriptAction(First()).GetState(), ScriptTrigger::Loaded);
    EXPECT_TRUE(events->Runtime().IsLoaded(0));
    // The period tag grows above the limit: released at its update.
    Change(U16, "20");
    EXPECT_EQ(ScriptAction(First()).GetState(), ScriptTrigger::Released);
    EXPECT_FALSE(events->Runtime().IsLoaded(0));
    EXPECT_EQ(Count(), 1) << "the period tag is its own: its change fires the trigger";
    Cycles(1);
    EXPECT_EQ(Count(), 2) << "run from the project file";

    // A repeating event trigger never loads.
    LoadOne({20, TriggerDefinition::kRepeat, 0, {}, {}}, 10, 5);
    events->RaiseEvent(true, 20, 0xFFFFFFFF);
    EXPECT_EQ(ScriptAction(First()).GetState(), ScriptTrigger::Initial);
    EXPECT_FALSE(events->Runtime().IsLoaded(0));

    // A repeating comparison loads while true and releases once false for the keep time.
    Set(S64, "1");
    // A repeating trigger loads when its condition first holds, not at activation, so one cycle is
    // needed before the state is checked.
    LoadOne({1, TriggerDefinition::kRepeat, 0, {}, ProjectWriter::CompareRecord(0, S64, 1)}, 10, 5);
    Cycles(1);
    EXPECT_EQ(ScriptAction(First()).GetState(), ScriptTrigger::Loaded);
    Change(S64, "0");
    // 49 cycles are 4.9 s, just short of the keep time of 5 s. Two more make 5.1 s, and the script
    // is released.
    Cycles(49);
    EXPECT_EQ(ScriptAction(First()).GetState(), ScriptTrigger::Loaded);
    Cycles(2);
    EXPECT_EQ(ScriptAction(First()).GetState(), ScriptTrigger::Released);
    EXPECT_FALSE(events->Runtime().IsLoaded(0));
}

// Keeps the suppression levels in the order they were set, so a test can see that a run which sets
// one also takes it back.
class SilenceLog final : public UserLoggerAbs {
public:
    bool IsLoggingTagChanges() const override { return true; }
    void LogTagChange(DisplayableValue&, DisplayableValue&) override {}
    void LogStringTagChange(const StringTagValue&, const std::string&, const std::string&) override {}
    void SetSuppression(std::uint32_t level) override { levels.push_back(level); }
    std::vector<std::uint32_t> levels;
};

TEST_F(TriggerFixture, CyclicScriptsRunWithoutTagChangeLinesAndActionsWriteTheirProbes)
{
    SilenceLog log;
    // Installed by plain pointer to a local object, so it must be taken out again before the test
    // returns.
    UserLoggerAbs::Install(&log);
    lq::Logger::LogCapture capture;
    SetLogOutput("VrnDebug.log");
    SetLogReportingLevel(lq::Logger::Log::Test);
    TriggerTableDefinition table;
    table.actions = {TriggerActionEntry::Script(0), TriggerActionEntry::Screen(3)};
    table.triggers = {{0, 0, 0, {0}, {}}, {20, 0, 0, {0, 1}, {}}};
    ASSERT_TRUE(Load(table));
    Cycles(1);
    // The cyclic run sets level 1 before the script and returns to 0 after it.
    EXPECT_EQ(log.levels, (std::vector<std::uint32_t>{1, 0}));
    events->RaiseEvent(true, 20, 0xFFFFFFFF);
    EXPECT_EQ(log.levels.size(), 2u) << "an event trigger's script keeps the lines";
    // The second trigger has two actions carried out in list order, so the screen change is the
    // last entry.
    EXPECT_EQ(host->journal.back(), "ChangeScreen(3,0)");
    const std::string text = capture.Text();
    EXPECT_NE(text.find("[MTSTART]: ScriptTrigger_DoExecute_COUNTER"), std::string::npos) << text;
    EXPECT_NE(text.find("[MTSTOP]: ScriptTrigger_DoExecute_COUNTER"), std::string::npos);
    EXPECT_NE(text.find("[EventTrigger]: Triggered a screen change to 3"), std::string::npos);
    CloseLogOutput();
    UserLoggerAbs::Install(nullptr);
}

TEST_F(TriggerFixture, DestroyingALoadedActionDisarmsItsTagsAndTriggersStopObserving)
{
    Set(S16, "1");
    LoadOne({1, 0, 0, {}, ProjectWriter::CompareRecord(0, S16, 1)});
    Cycles(1);
    EXPECT_EQ(Count(), 1);
    // Leaves in the journal just the calls made while the manager is destroyed.
    host->journal.clear();
    events.reset();
    // Id 3 is S16, the tag the trigger watches. Its use has to be given back, or the tag would
    // stay subscribed without a trigger.
    EXPECT_NE(std::find(host->journal.begin(), host->journal.end(), "ReleaseUse(3)"), host->journal.end());
    Change(S16, "2");
    // Brings back the value that satisfied the condition, so an observer left behind would have
    // raised the count.
    Change(S16, "1");
    EXPECT_EQ(Count(), 1) << "no observer left behind";
}

TEST_F(TriggerFixture, AScriptThatFiresItsOwnTriggerStopsAtTheNestingLimit)
{
    // The special function stands for anything that raises an immediate event (a recipe load).
    scriptCode = Asm().Increment(S32).Command(5, 0).Word(1).Byte(0).Byte(1).Word(0).Byte(1).Word(0).End().Code();
    // Raised as immediate, so the trigger runs the script again inside the running one. With a
    // queued event each run would end first and the nesting would not grow.
    host->onSpecialFunction = [this] { events->RaiseEvent(true, 20, 0xFFFFFFFF); };
    LoadOne({20, 0, 0, {}, {}});
    events->RaiseEvent(true, 20, 0xFFFFFFFF);
    EXPECT_EQ(Count(), 32);
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0], "17: Error in script 'COUNTER (Nesting < 32 >)' !");
}

// A change trigger whose script changes the tag it watches re-fires for as long as the project
// runs; the GUI loop must still come round (draw, take input) between its runs.
TEST_F(TriggerFixture, AChangeTriggerThatChangesItsOwnTagLetsTheGuiLoopComeRound)
{
    LoadOne({4, 0, 0, {}, ProjectWriter::WordsRecord({S32})});
    Set(S32, "1");
    GuiCallQueue& queue = GuiCallQueue::Instance();
    queue.RunAll();
    // The number of runs in one pass is left open. It has to be more than one, and RunAll has to
    // return although every run changes the watched tag again.
    const std::int64_t afterOnePass = Count();
    EXPECT_GT(afterOnePass, 1);
    // Repeated changes of one tag merge into a single queue entry, so the queue does not grow with
    // the runs.
    EXPECT_EQ(queue.Pending(), 1u) << "one queued change, however often the runs stored";
    queue.RunAll();
    EXPECT_GT(Count(), afterOnePass) << "the chain goes on in the next pass";
    EXPECT_TRUE(messages.Texts().empty());
}

// --- script time conditions ---

TEST_F(ScriptFixture, TimeConditionsAreTrueOncePerOccurrence)
{
    Os::DeviceClock::Instance().SetTimeZone(kZone, std::nullopt);
    std::int64_t now = Utc(2026, 12, 15, 9, 0, 0);
    Os::DeviceClock::Instance().UseManualTime(now);
    // Cell 0: Period 1 minute into Bool; cell 1: Moment 5 s ahead into U8; cell 2: Minute 1 into
    // U16; cell 3: Window at 10:00:02 on Tuesdays into U32; cell 9: beyond the list (Moment).
    const std::uint32_t at = KTN::Utility::DateTime().ToSortableSeconds();
    ProjectWriter::ScriptTableDefinition table;
    table.timeMarks = 4;
    table.scripts.push_back({kScriptName,
                             Asm()
                                 .Assign(Bool, 4, 2).Word(0).Word(1)
                                 .Assign(U8, 4, 0).Word(1).Long(at).Long(5)
                                 .Assign(U16, 4, 4).Word(2).Byte(1)
                                 .Assign(U32, 4, 8).Word(3).Byte(2).Long(10 * 3600 + 2)
                                 .Assign(U64, 4, 0).Word(9).Long(at).Long(5)
                                 .End()
                                 .Code(),
                             {}, {}, {}});
    Load(table);
    ASSERT_TRUE(loaded);
    std::map<std::uint32_t, int> trues;
    // Makes 181 runs, one a second from 0 to 180 inclusive.
    for (int second = 0; second <= 180; ++second) {
        Os::DeviceClock::Instance().UseManualTime(now + second * 1000);
        runtime->RunEventScript(0, false);
        for (std::uint32_t id : {Bool, U8, U16, U32, U64}) {
            trues[id] += Tag(id).AsBool() ? 1 : 0;
        }
    }
    // The first run starts the period and is itself not true.
    EXPECT_EQ(trues[Bool], 3) << "60, 120 and 180 s after the first run";
    EXPECT_EQ(trues[U8], 1);
    // Minute 1 lasts for 60 runs, but its cell remembers that it has been served.
    EXPECT_EQ(trues[U16], 1) << "minute 1 once";
    EXPECT_EQ(trues[U32], 1);
    // Cell 9 has no mark to remember the first hit, so the runs at seconds 5 to 180 are all true:
    // 180 - 5 + 1 = 176.
    EXPECT_EQ(trues[U64], 176) << "beyond the list: every run at or after the target";
    EXPECT_TRUE(messages.Texts().empty());
    // The destructor of ScriptFixture does not reset the clock, so the case gives back running
    // time and the zone itself.
    Os::DeviceClock::Instance().UseManualTime(std::nullopt);
    Os::DeviceClock::Instance().SetTimeZone("", std::nullopt);
}

TEST_F(ScriptFixture, TheTwentyNinthOfFebruaryComesOnlyInLeapYearsAndAMissingTagStopsTheRun)
{
    Os::DeviceClock::Instance().SetTimeZone("UTC0", 0);
    ProjectWriter::ScriptTableDefinition table;
    table.timeMarks = 1;
    // The condition names month 2, day 29 and noon, with cell 0 as its mark.
    table.scripts.push_back({kScriptName, Asm().Assign(Bool, 4, 12).Word(0).Byte(2).Byte(29).Long(12 * 3600).End().Code(),
                             {}, {}, {}});
    Load(table);
    int fired = 0;
    for (int year = 2025; year <= 2029; ++year) {
        for (int day : {28, 29}) {
            for (int month : {2, 3}) {
                if (month == 3 && day == 29) {
                    continue;
                }
                // Three runs a year: 28 February, 1 March and 29 February, a second after noon. In
                // a common year Utc turns the 29th into 1 March, which must not be taken for the
                // missing day.
                Os::DeviceClock::Instance().UseManualTime(Utc(year, month, month == 3 ? 1 : day, 12, 0, 1));
                runtime->RunEventScript(0, false);
                fired += Tag(Bool).AsBool() ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(fired, 1) << "2028 only";

    // The assignment to S32 comes after the failing condition. S32 still at 0 shows that the error
    // ended the run and did not merely make the condition false.
    LoadOne(Asm().Assign(Bool, 4, 5).Word(0).Tag(Missing).SetTag(S32, 1).End().Code());
    runtime->RunEventScript(0, false);
    EXPECT_EQ(messages.Texts().back(), ScriptError("Tag < ?? > Group < Time >  - Command: 5"));
    EXPECT_EQ(Text(S32), "0");
    // An unknown operand is reported in the same way, with its number as the command.
    LoadOne(Asm().Assign(Bool, 4, 30).Word(0).End().Code());
    runtime->RunEventScript(0, false);
    EXPECT_EQ(messages.Texts().back(), ScriptError("Operand < ?? > Group < Time >  - Command: 30"));
    Os::DeviceClock::Instance().UseManualTime(std::nullopt);
    Os::DeviceClock::Instance().SetTimeZone("", std::nullopt);
}

} // namespace
} // namespace ScriptTest
