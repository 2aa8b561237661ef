/*
 * Checks how bit changes, acknowledgements and system messages turn into history entries, raised
 * events and user log lines. A case declares its alarm tags, builds a service over them, writes
 * bits and reads the history back as state letters, oldest entry first: 1 came, 0 gone, X
 * acknowledged. StartObserving comes before the first written bit, because it makes the service
 * follow the tags. A restart is played by releasing the service and opening a new one on the same
 * persistent blocks, so the environment has to outlive both.
 */
#include "tests/alarms/AlarmTestSupport.h"

#include "alarms/AlarmEvent.h"
#include "alarms/ServiceAdapters.h"

#include <gtest/gtest.h>

namespace {

using Alarm::HistoryEntry;
using AlarmTest::AlarmSetup;
using AlarmTest::Environment;
using AlarmTest::Service;

AlarmSetup AlarmOf(uint8_t severity, bool acknowledgement, bool persistent = true)
{
    AlarmSetup setup;
    setup.severity = severity;
    setup.acknowledgement = acknowledgement;
    setup.persistent = persistent;
    return setup;
}

TEST(AlarmService, ABitGivesCameThenGoneAndARepeatedOneNothing)
{
    Environment env({AlarmOf(0, false)});
    Service s(env, 1, 100);
    s.service->StartObserving();
    s.Set(env.Alarm(0), true);
    s.Set(env.Alarm(0), true);
    s.Set(env.Alarm(0), false);
    EXPECT_EQ(s.Letters(), "10");
    // The alarm closed with its gone entry: nothing waits for the operator.
    s.service->Publish();
    EXPECT_FALSE(s.pending->AsBool());
}

// The event is handed over directly, with no came entry before it. There is nothing for it to
// close, so the history has to stay empty.
TEST(AlarmService, AGoneEventWithoutAnEarlierEntryIsDropped)
{
    Environment env({AlarmOf(0, false)});
    Service s(env, 1, 100);
    s.service->AppendEntry(Alarm::Event::FromTag(env.Alarm(0), Alarm::Event::Gone, s.now));
    EXPECT_EQ(s.service->GetCount(), 0u);
}

TEST(AlarmService, ThePendingTagStaysUntilAcknowledgeAllWritesX)
{
    Environment env({AlarmOf(0, true)});
    Service s(env, 1, 100);
    s.service->StartObserving();
    s.Set(env.Alarm(0), true);
    s.service->Publish();
    EXPECT_TRUE(s.pending->AsBool());
    s.Set(env.Alarm(0), false);
    s.service->Publish();
    // The alarm is gone but not acknowledged, so it still waits for the operator: the tag follows
    // the missing acknowledgement, not the bit.
    EXPECT_TRUE(s.pending->AsBool());
    s.service->AcknowledgeAll(false);
    EXPECT_EQ(s.Letters(), "10X");
    // No Publish comes in between: AcknowledgeAll itself has to bring the tag down.
    EXPECT_FALSE(s.pending->AsBool());
    // A second acknowledgement adds nothing.
    s.service->AcknowledgeAll(false);
    EXPECT_EQ(s.Letters(), "10X");
}

TEST(AlarmService, ActiveAcknowledgementIsInheritedByTheGoneEntry)
{
    // Both settings run the same steps. Without active acknowledgement, AcknowledgeAll on a
    // standing alarm records nothing and the letters stay "10"; with it the X comes first and the
    // gone entry inherits it.
    for (const bool active : {false, true}) {
        Environment env({AlarmOf(1, true)});
        Service s(env, 1, 100, active);
        s.service->StartObserving();
        s.Set(env.Alarm(0), true);
        s.service->AcknowledgeAll(false);
        s.Set(env.Alarm(0), false);
        if (!active) {
            EXPECT_EQ(s.Letters(), "10");
            continue;
        }
        // The gone entry takes the acknowledgement over and closes the alarm at once.
        EXPECT_EQ(s.Letters(), "1X0");
        const HistoryEntry& gone = *(s.service->End() - 1);
        EXPECT_TRUE(gone.IsGone());
        EXPECT_TRUE(gone.IsClosed());
        EXPECT_TRUE(gone.HasAcknowledgement());
        s.service->Publish();
        EXPECT_FALSE(s.pending->AsBool());
    }
}

TEST(AlarmService, AcknowledgingAnEntryWithoutAnAlarmRecordsNothing)
{
    Environment env({AlarmOf(0, true)});
    Service s(env, 1, 100);
    HistoryEntry system = HistoryEntry::FromSystemMessage(0, 11, s.now);
    system.SetPersistent();
    s.service->AppendEntry(system);
    ASSERT_EQ(s.service->GetCount(), 1u);
    // Neither a system message nor a default entry belongs to an alarm tag, so there is nothing to
    // acknowledge and the count stays 1.
    s.service->AppendBuiltEntry(*s.service->Begin());
    s.service->AppendBuiltEntry(HistoryEntry{});
    EXPECT_EQ(s.service->GetCount(), 1u);
}

TEST(AlarmService, CameEventsRaiseTheirSeverityEventButAcknowledgementsNone)
{
    Environment env({AlarmOf(0, true), AlarmOf(1, true), AlarmOf(2, true)});
    Service s(env, 3, 100, true);
    s.service->StartObserving();
    for (uint32_t i = 0; i < 3; ++i) {
        s.Set(env.Alarm(i), true);
    }
    s.service->AcknowledgeAll(false);
    ASSERT_EQ(s.events.raised.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // Severities 0, 1 and 2 raise events 21, 22 and 23, in the order the alarms were set. The
        // three acknowledgements left the number of events at three.
        EXPECT_EQ(s.events.raised[static_cast<std::size_t>(i)].id, 21 + i);
        // The service passes 0xFFFFFFFF, which the recorder's cast to int turns into -1.
        EXPECT_EQ(s.events.raised[static_cast<std::size_t>(i)].value, -1);
        EXPECT_FALSE(s.events.raised[static_cast<std::size_t>(i)].deliverNow);
    }
    EXPECT_EQ(s.Letters(), "111XXX");
}

// Four cases go in: an open alarm, a closed one, one that is not persistent and a persistent
// system message. The third does not survive, so "11011" comes back as "1101", and of the bits
// only alarm 0's is set again, because its last entry is a came one.
TEST(AlarmService, EntriesAndOpenAlarmsComeBackAfterARestart)
{
    Environment env({AlarmOf(0, true), AlarmOf(0, false), AlarmOf(0, false, false)});
    Service s(env, 3, 100);
    s.service->StartObserving();
    s.Set(env.Alarm(0), true);
    ++s.now;
    s.Set(env.Alarm(1), true);
    ++s.now;
    s.Set(env.Alarm(1), false);
    ++s.now;
    s.Set(env.Alarm(2), true); // not persistent
    HistoryEntry system = HistoryEntry::FromSystemMessage(1, 21, ++s.now);
    system.SetPersistent();
    s.service->AppendEntry(system);
    EXPECT_EQ(s.Letters(), "11011");

    // As after a restart: the bits read 0 until the history sets the open alarm's again.
    s.service.reset();
    // The bit is cleared after the service is released, so no gone entry is recorded and the
    // history keeps alarm 0 open.
    env.Alarm(0).SetFromBool(false);
    GuiCallQueue::Instance().RunAll();
    s.Open(3, 100);
    EXPECT_EQ(s.Letters(), "1101");
    std::vector<uint32_t> numbers;
    for (const HistoryEntry* e = s.service->Begin(); e != s.service->End(); ++e) {
        numbers.push_back(e->GetSystemNumber());
    }
    EXPECT_EQ(numbers, (std::vector<uint32_t>{0, 1, 1, 21}));
    EXPECT_TRUE(env.Alarm(0).AsBool());
    EXPECT_FALSE(env.Alarm(1).AsBool());
}

TEST(AlarmService, AnAcknowledgementMadeWhileTheGoneBitIsOnItsWayComesBackAfterARestart)
{
    Environment env({AlarmOf(0, true)});
    Service s(env, 1, 100, true);
    s.service->StartObserving();
    s.Set(env.Alarm(0), true);
    ++s.now;
    s.service->AcknowledgeAll(false); // while active
    ++s.now;
    // The PLC clears the bit and the operator acknowledges again before the change reached the
    // service: the acknowledgement finds the alarm gone, after one given while it was active.
    env.Alarm(0).SetFromBool(false);
    s.service->AcknowledgeAll(false);
    GuiCallQueue::Instance().RunAll();
    const std::string before = s.Letters();
    ASSERT_EQ(before.size(), 3u);
    for (const HistoryEntry* e = s.service->Begin(); e != s.service->End(); ++e) {
        const uint8_t both = HistoryEntry::StateAcknowledgedGone | HistoryEntry::StateAcknowledgedActive;
        // The masked flags equal both only when the two bits are set together; an entry with one
        // of them passes.
        EXPECT_NE(e->GetStateFlags() & both, both)
            << "an entry with both acknowledgements is refused when the history is read back";
    }

    s.service.reset();
    // Active acknowledgement has to be passed again, as Open otherwise falls back to false.
    s.Open(1, 100, true);
    EXPECT_EQ(s.Letters(), before);
}

// Capacity 10 counts for persistent and non-persistent entries separately, which makes 20 in
// total. Eviction passes over an entry that is still the current one of an alarm and takes the
// next oldest of the same pool.
TEST(AlarmHistory, EachPoolHoldsItsCapacityAndEvictsItsOldestEntryNoAlarmNeeds)
{
    Environment env({AlarmOf(0, true)});
    Service s(env, 1, 10);
    const auto system = [&s](bool persistent) {
        HistoryEntry entry = HistoryEntry::FromSystemMessage(0, 3, ++s.now);
        if (persistent) {
            entry.SetPersistent();
        }
        s.service->AppendEntry(entry);
    };
    // Ten persistent entries, of which only the oldest is the current entry of an alarm, and ten
    // non-persistent ones.
    s.service->StartObserving();
    s.Set(env.Alarm(0), true);
    // Nine messages and the alarm's came entry fill the persistent pool.
    for (int i = 0; i < 9; ++i) {
        system(true);
    }
    for (int i = 0; i < 10; ++i) {
        system(false);
    }
    EXPECT_EQ(s.service->GetCount(), 20u);
    EXPECT_TRUE(s.service->IsFull());
    HistoryEntry removed;
    EXPECT_FALSE(s.history->GetLastRemoved(removed));

    // Copied before the append that evicts it, so its sequence number can still be compared.
    const HistoryEntry secondOldest = *(s.service->Begin() + 1);
    system(true);
    ASSERT_TRUE(s.history->GetLastRemoved(removed));
    EXPECT_EQ(removed.GetSequenceNumber(), secondOldest.GetSequenceNumber());
    // Number 0 that is no system entry is alarm 0's came entry: it stays although it is the
    // oldest.
    EXPECT_EQ(s.service->Begin()->GetSystemNumber(), 0u);
    EXPECT_FALSE(s.service->Begin()->IsSystemEntry());
    EXPECT_EQ(s.service->GetCount(), 20u);
    // Its record is gone from the persistent memory too.
    s.service.reset();
    s.Open(1, 10);
    EXPECT_EQ(s.service->GetCount(), 10u);
}

TEST(AlarmService, SystemMessagesFromOtherThreadsReachTheHistoryOnTheGuiThread)
{
    Environment env(AlarmTest::Alarms(0));
    Service s(env, 0, 100);
    Alarm::SystemMessageEntries entries(s.service);
    // A message from another thread is queued, not appended at once. The join makes sure the call
    // was made before the count is read.
    std::thread worker([&] { entries.AppendSystemMessageEntry(11, 1, 5000); });
    worker.join();
    entries.AppendSystemMessageEntry(12, 7, 5000); // no such kind: nothing
    EXPECT_EQ(s.service->GetCount(), 0u);
    GuiCallQueue::Instance().RunAll();
    ASSERT_EQ(s.service->GetCount(), 1u);
    EXPECT_TRUE(s.service->Begin()->IsPersistent());
    EXPECT_EQ(s.service->Begin()->GetSeverity(), 1u);
}

TEST(AlarmTexts, ThePlaceholderTakesTheRecordedValue)
{
    Environment env({AlarmOf(0, false), AlarmOf(0, false)});
    auto& level = env.Extra(0, MakeNumericValueS32(0));
    // The linked tag reads 0 while the entry records -7, so a 0 in the text would mean that the
    // live value was used instead of the recorded one.
    env.Alarm(0).SetLinkedValue(&level);
    env.Alarm(0).GetExtension().word1 = 1;
    env.Alarm(1).GetExtension().word1 = 2;
    Service s(env, 2, 100);
    s.projectTexts[5] = "five";
    struct Case {
        const char* text;
        bool formatted;
        bool withValue;
        const char* expected;
    };
    // With the formatted flag the value is printed as a number; without it, it is the id of a
    // project text, here 5 for "five". The first placeholder is replaced, a second one stays, and
    // an entry without a value keeps its placeholder as written.
    const Case cases[] = {
        {"Tank level high: <%>", true, true, "Tank level high: -7"},
        {"No placeholder", true, true, "No placeholder"},
        {"Kept <%>", true, false, "Kept <%>"},
        {"First <%> second <%>", true, true, "First -7 second <%>"},
        {"Text <%>", false, true, "Text five"},
    };
    for (const Case& c : cases) {
        s.alarmTexts[1] = c.text;
        HistoryEntry entry = Alarm::Event::Make(env.Alarm(0), s.now, Alarm::Event::Came);
        if (c.withValue) {
            entry.SetValue(c.formatted ? static_cast<uint32_t>(-7) : 5u);
        }
        if (c.formatted) {
            // The flag is passed in when an entry is built, so the entry is made anew with its old
            // flags plus this one. FromAlarm is given no value, which is why it is set again
            // below.
            entry = HistoryEntry::FromAlarm(&env.Alarm(0), s.now,
                                            static_cast<uint8_t>(entry.GetFlags() | HistoryEntry::FlagValueFormatted),
                                            entry.GetStateFlags());
            if (c.withValue) {
                entry.SetValue(static_cast<uint32_t>(-7));
            }
        }
        EXPECT_EQ(s.service->GetText(entry), c.expected) << c.text;
    }
    // An alarm without a linked tag has no value text.
    EXPECT_EQ(s.texts->GetValueText(Alarm::Event::Make(env.Alarm(1), s.now, Alarm::Event::Came)), "");
}

} // namespace

namespace {

TEST(AlarmHistory, AHugeCapacityFromADamagedHeaderSetsNothingAsideUpFront)
{
    Environment env(AlarmTest::Alarms(1));
    // Reserving room for 0xFFFFFFFF entries at once would take gigabytes, so the history has to
    // grow as entries arrive.
    Service s(env, 1, 0xFFFFFFFF);
    HistoryEntry system = HistoryEntry::FromSystemMessage(0, 3, s.now);
    system.SetPersistent();
    s.service->AppendEntry(system);
    EXPECT_EQ(s.service->GetCount(), 1u);
    EXPECT_FALSE(s.service->IsFull());
}

} // namespace

namespace {

// The user action log's side of the alarm lines: what the service hands it.
class RecordingAlarmLines : public UserLoggerAbs {
public:
    bool IsLoggingTagChanges() const override { return false; }
    void LogTagChange(DisplayableValue&, DisplayableValue&) override {}
    void LogStringTagChange(const StringTagValue&, const std::string&, const std::string&) override {}
    void LogAlarmEntry(const UserLogAlarmLine& line) override { lines.push_back(line); }
    void LogClearAllHistories() override { ++clears; }
    std::vector<UserLogAlarmLine> lines;
    int clears = 0;
};

} // namespace

TEST(AlarmService, EntriesOfLoggedAlarmsBecomeUserLogLinesWithTheirPathStateAndText)
{
    Environment env({AlarmOf(1, false)});
    Service s(env, 1, 100);
    s.service->SetTagPathNames([](const TagValue*) { return std::string("Plant/Tank level high"); });
    RecordingAlarmLines log;
    UserLoggerAbs::Install(&log);
    s.service->StartObserving();
    s.Set(env.Alarm(0), true);
    s.Set(env.Alarm(0), true); // no second entry, no second line
    s.Set(env.Alarm(0), false);
    s.service->ClearAllHistories();
    // Taken out before the first ASSERT, which can leave the test early; the installed pointer
    // would otherwise outlive the local log.
    UserLoggerAbs::Install(nullptr);

    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0].state, "1");
    EXPECT_EQ(log.lines[1].state, "0");
    for (const UserLogAlarmLine& line : log.lines) {
        EXPECT_TRUE(line.logged);
        EXPECT_FALSE(line.systemEntry);
        EXPECT_EQ(line.severity, 1);
        EXPECT_EQ(line.tagPathName, "Plant/Tank level high");
    }
    EXPECT_EQ(log.clears, 1);
}
