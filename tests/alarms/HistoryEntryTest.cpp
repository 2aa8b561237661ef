/*
 * Checks the rules of a history entry by itself, without a service or memory: how state bits
 * become a letter, which number and time make it valid, how system message kinds map to
 * severities, and when it accepts a record index.
 */
#include "project/AlarmHistoryEntry.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Alarm::HistoryEntry;

TEST(HistoryEntry, StateLettersFollowCameGoneAndAcknowledgement)
{
    struct Case {
        uint8_t state;
        char letter;
    };
    const Case cases[] = {
        {HistoryEntry::StateCame, '1'},
        {HistoryEntry::StateGone, '0'},
        {HistoryEntry::StateCame | HistoryEntry::StateAcknowledgedActive, 'X'},
        {HistoryEntry::StateGone | HistoryEntry::StateAcknowledgedGone, 'X'},
        // An acknowledgement bit of the other half does not count.
        {HistoryEntry::StateGone | HistoryEntry::StateAcknowledgedActive, '0'},
        {HistoryEntry::StateCame | HistoryEntry::StateAcknowledgedGone, '1'},
        {0, '?'},
    };
    for (const Case& c : cases) {
        const HistoryEntry entry = HistoryEntry::FromNumber(3, 100, 0, c.state);
        EXPECT_EQ(entry.GetStateLetter(), c.letter) << int(c.state);
        EXPECT_EQ(entry.GetStateText(), std::string(1, c.letter));
    }
}

TEST(HistoryEntry, ValidityNeedsANumberAndARealTime)
{
    struct Case {
        uint16_t number;
        uint32_t time;
        bool valid;
    };
    // 0xFFFF is the one number refused, so 0xFFFE is still valid. Times 0 and 0xFFFFFFFF both
    // count as no time.
    const Case cases[] = {{0, 1, true}, {0xFFFE, 5, true}, {0xFFFF, 5, false}, {1, 0, false}, {1, 0xFFFFFFFF, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(HistoryEntry::FromNumber(c.number, c.time, 0, HistoryEntry::StateCame).IsValid(), c.valid)
            << c.number << " " << c.time;
    }
}

TEST(HistoryEntry, SystemMessageKindsGiveTheirSeverity)
{
    for (uint32_t kind = 0; kind < 3; ++kind) {
        HistoryEntry entry = HistoryEntry::FromSystemMessage(kind, 11, 1000);
        EXPECT_TRUE(entry.IsSystemEntry());
        EXPECT_EQ(entry.GetSeverity(), kind);
        EXPECT_EQ(entry.GetNumber(), 11u);
        EXPECT_EQ(entry.GetStateLetter(), '1');
        EXPECT_FALSE(entry.IsPersistent());
        EXPECT_EQ(entry.GetRecordIndex(), HistoryEntry::NoRecord);
        // The order matters: a record index is kept only once the entry is persistent.
        entry.SetPersistent();
        entry.SetRecordIndex(7);
        EXPECT_EQ(entry.GetRecordIndex(), 7u);
    }
    try {
        // Kinds 0 to 2 exist, so 3 is the first one out of range and must throw instead of giving
        // an entry.
        HistoryEntry::FromSystemMessage(3, 11, 1000);
        FAIL() << "kind 3 was accepted";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Missing impl");
    }
}

TEST(HistoryEntry, RecordIndexOnlyForPersistentEntries)
{
    HistoryEntry entry = HistoryEntry::FromNumber(1, 5, 0, HistoryEntry::StateCame);
    // The flags are 0, so the entry is not persistent and the 12 is ignored without an error.
    entry.SetRecordIndex(12);
    EXPECT_EQ(entry.GetRecordIndex(), HistoryEntry::NoRecord);
}

} // namespace
