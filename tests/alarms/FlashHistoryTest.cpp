/*
 * Drives FlashHistory against a fake device whose block contents the tests can write and read
 * directly. By default four blocks form one ring of 8-byte records, and a record index counts
 * through all of them, so index 8192 is the first record of block 1. Tests lay out raw blocks,
 * open a history on them and call Load, which finds the entries and the write position, before
 * they write. Opening another history in the same environment stands for a restart. The last tests
 * kill a writing process and build the alarm service through its factory.
 */
#include "tests/alarms/AlarmTestSupport.h"

#include "alarms/AlarmExceptions.h"
#include "alarms/FlashHistory.h"
#include "alarms/VrnFlash.h"

#include <gtest/gtest.h>

namespace {

using Alarm::FlashHistory;
using Alarm::HistoryEntry;
using AlarmTest::Environment;
using AlarmTest::PutRecord;
using AlarmTest::Record;
using SystemMessage::Action;

constexpr uint8_t Persistent = HistoryEntry::FlagPersistent;
// SystemEntry below builds its entries with kind 0, and they are stored with exactly these flags.
constexpr uint8_t SystemError = 0x08 | Persistent; // system class 1
constexpr uint8_t Came = HistoryEntry::StateCame;
constexpr uint8_t Gone = HistoryEntry::StateGone | HistoryEntry::StateClosed;
constexpr uint32_t BlockRecords = 8192;

// Each call builds a new history over a new VrnFlash, so nothing but the stored blocks carries
// over from an earlier one. The alarm count is set before Load, which drops records whose alarm
// number does not exist.
std::unique_ptr<FlashHistory> Open(uint32_t alarmCount = 0)
{
    auto flash = std::make_unique<FlashHistory>(std::make_shared<VrnFlash>(), TagRegistry::Instance(), 0);
    flash->SetAlarmCount(alarmCount);
    return flash;
}

// Hides the output list that Write needs. The list starts empty on each call, so a caller that
// passes rebuilt can tell by its being non-empty that the write had to rebuild the entries.
bool WriteEntry(FlashHistory& flash, const HistoryEntry& entry, uint32_t& index,
                std::vector<HistoryEntry>* rebuilt = nullptr, const std::vector<HistoryEntry>& entries = {},
                const Alarm::HistoryMerge::CurrentIndex& current = {})
{
    std::vector<HistoryEntry> out;
    const bool written = flash.Write(entry, entries, current, index, out);
    if (rebuilt != nullptr) {
        *rebuilt = out;
    }
    return written;
}

// SetPersistent is essential here: Write stores nothing for an entry that is not persistent, yet
// still returns true.
HistoryEntry SystemEntry(uint16_t id, uint32_t time)
{
    HistoryEntry entry = HistoryEntry::FromSystemMessage(0, id, time);
    entry.SetPersistent();
    return entry;
}

// Erased memory reads as 0xFF, and a record of eight such bytes counts as free. 8192 records of 8
// bytes make the 65536 bytes of a block.
std::vector<uint8_t> ErasedBlock(uint32_t records = BlockRecords)
{
    return std::vector<uint8_t>(records * 8, 0xFF);
}

TEST(FlashHistory, FreshBlocksPutTheFirstRecordAtTheStartOfBlockZero)
{
    Environment env(AlarmTest::Alarms(0));
    auto flash = Open();
    EXPECT_EQ(flash->GetBlockCount(), 4u);
    EXPECT_EQ(flash->GetTotalRecords(), 32768u);
    std::vector<HistoryEntry> loaded;
    ASSERT_TRUE(flash->Load(loaded));
    EXPECT_TRUE(loaded.empty());
    EXPECT_EQ(flash->GetWriteIndex(), 0u);

    // Starts at 99 so that the 0 expected below must have been set by Write.
    uint32_t index = 99;
    ASSERT_TRUE(WriteEntry(*flash, SystemEntry(11, 5000), index));
    EXPECT_EQ(index, 0u);
    const std::vector<uint8_t> block = env.ReadBlock(0, 0);
    const auto expected = Record(11, SystemError, Came, 5000);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), block.begin()));
    // Byte 8 opens the second record, which must still be erased.
    EXPECT_EQ(block[8], 0xFF);
}

TEST(FlashHistory, NonPersistentEntriesAreNotStored)
{
    Environment env(AlarmTest::Alarms(0));
    auto flash = Open();
    std::vector<HistoryEntry> loaded;
    flash->Load(loaded);
    uint32_t index = 0;
    EXPECT_TRUE(WriteEntry(*flash, HistoryEntry::FromSystemMessage(0, 3, 10), index));
    // Being skipped is a success without a record: the index is set to NoRecord and the write
    // position does not move.
    EXPECT_EQ(index, HistoryEntry::NoRecord);
    EXPECT_EQ(flash->GetWriteIndex(), 0u);
}

TEST(FlashHistory, AValuePairMayStraddleTwoBlocksAndLoadsWhole)
{
    Environment env(AlarmTest::Alarms(1));
    env.Alarm(0).SetLinkedValue(&env.Extra(0, MakeNumericValueS32(0)));
    // Block 0 full but for its last record.
    std::vector<uint8_t> block = ErasedBlock();
    // The condition i + 1 < 8192 stops at record 8190, so 8191 records are filled and the next
    // write lands on index 8191, the last of block 0.
    for (uint32_t i = 0; i + 1 < BlockRecords; ++i) {
        PutRecord(block, i, Record(1, SystemError, Came, 100 + i));
    }
    env.WriteBlock(0, 0, block);
    auto flash = Open(1);
    std::vector<HistoryEntry> loaded;
    ASSERT_TRUE(flash->Load(loaded));
    ASSERT_EQ(loaded.size(), BlockRecords - 1);
    EXPECT_EQ(flash->GetWriteIndex(), BlockRecords - 1);

    HistoryEntry entry = HistoryEntry::FromAlarm(&env.Alarm(0), 90000, Persistent, Came);
    // An alarm with a linked value takes two records, its entry and then the value. Here the entry
    // gets index 8191 and the value index 8192, in the next block. 0xFFFFFFF6 is -10 as a signed
    // 32-bit number.
    entry.SetValue(0xFFFFFFF6u); // -10
    uint32_t index = 0;
    ASSERT_TRUE(WriteEntry(*flash, entry, index));
    EXPECT_EQ(index, BlockRecords - 1);
    EXPECT_EQ(env.ReadBlock(0, 1)[2], 0x80); // the value record opens block 1

    auto again = Open(1);
    std::vector<HistoryEntry> reloaded;
    ASSERT_TRUE(again->Load(reloaded));
    // The pair counts as one entry, so 8191 old entries plus this one give 8192, while the write
    // position has moved by two records to 8193.
    ASSERT_EQ(reloaded.size(), BlockRecords);
    EXPECT_EQ(reloaded.back().GetRecordIndex(), BlockRecords - 1);
    ASSERT_TRUE(reloaded.back().HasValue());
    EXPECT_EQ(reloaded.back().GetValue(), 0xFFFFFFF6u);
    EXPECT_EQ(again->GetWriteIndex(), BlockRecords + 1);
}

// A start reads the whole ring: one call per block, not one per record; a block the device
// cannot read is still reported as before.
TEST(FlashHistory, LoadReadsEachBlockInOneCall)
{
    Environment env(AlarmTest::Alarms(0));
    std::vector<uint8_t> block = ErasedBlock();
    for (uint32_t i = 0; i < 3; ++i) {
        PutRecord(block, i, Record(1, SystemError, Came, 100 + i));
    }
    env.WriteBlock(0, 2, block);
    auto flash = Open();
    // Counted from after the opening, so that only the reads made by Load enter the difference.
    const uint32_t before = HwApi::FakeDevice::CallCount(HwApi::Operation::ReadPersistentBlock);
    std::vector<HistoryEntry> loaded;
    ASSERT_TRUE(flash->Load(loaded));
    EXPECT_EQ(HwApi::FakeDevice::CallCount(HwApi::Operation::ReadPersistentBlock) - before, 4u);
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded.back().GetTime(), 102u);
    // Two blocks of 8192 records lie before block 2 and three records are used in it, so the next
    // free index is 16387.
    EXPECT_EQ(flash->GetWriteIndex(), 2 * BlockRecords + 3);

    HwApi::FakeDevice::SetFault(HwApi::Operation::ReadPersistentBlock, HwApi::Fault::Failed);
    std::vector<HistoryEntry> none;
    Open()->Load(none);
    EXPECT_TRUE(env.Log().Has("Failed to read from the history memory.", Action::Terminate));
}

TEST(FlashHistory, ARecordAfterALinkedAlarmIsSkippedOnlyWhenItIsItsValue)
{
    Environment env(AlarmTest::Alarms(1));
    env.Alarm(0).SetLinkedValue(&env.Extra(0, MakeNumericValueS32(0)));
    // The alarm's entry without its value record (cut, or stored without one), then a real entry.
    std::vector<uint8_t> block = ErasedBlock();
    PutRecord(block, 0, Record(0, Persistent, Came, 100));
    // A system entry directly behind an alarm with a linked value. Taking it for the value would
    // lose a real entry and give the alarm a false number.
    PutRecord(block, 1, Record(5, SystemError, Came, 101));
    PutRecord(block, 2, Record(0, Persistent, Gone | HistoryEntry::StateHasPredecessor, 102));
    env.WriteBlock(0, 0, block);
    auto flash = Open(1);
    std::vector<HistoryEntry> loaded;
    ASSERT_TRUE(flash->Load(loaded));
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_FALSE(loaded[0].HasValue());
    EXPECT_EQ(loaded[1].GetSystemNumber(), 5u);
    // The last one, right before the write position, is kept without a value.
    EXPECT_EQ(loaded[2].GetStateLetter(), '0');
}

TEST(FlashHistory, InvalidAndDeletedRecordsAreSkipped)
{
    Environment env(AlarmTest::Alarms(1));
    std::vector<uint8_t> block = ErasedBlock();
    // Each rejected record differs from a valid one in a single respect, so that each rule is
    // tested by itself. One alarm exists, so number 0 is valid and number 7 is not.
    const std::array<uint8_t, 8> records[] = {
        Record(0, Persistent, Came, 100),                          // kept
        Record(0, Persistent, 0, 101),                             // deleted
        Record(0, Persistent | 0x40, Came, 102),                   // flag bit 6
        Record(0, Persistent, 64, 103),                            // state too big
        Record(0, Persistent, Came | HistoryEntry::StateGone, 104), // came and gone
        Record(0, Persistent, Came | 0x0C, 105),                   // both acknowledgements
        Record(3, SystemError | HistoryEntry::FlagLogged, Came, 106), // system entry with the log bit
        Record(68, SystemError, Came, 107),                        // no such message
        Record(7, Persistent, Came, 108),                          // no such alarm
        Record(0, Persistent, Came, 0),                            // no time
        Record(12, SystemError, Came, 109),                        // kept
    };
    for (uint32_t i = 0; i < std::size(records); ++i) {
        PutRecord(block, i, records[i]);
    }
    env.WriteBlock(0, 0, block);
    auto flash = Open(1);
    std::vector<HistoryEntry> loaded;
    ASSERT_TRUE(flash->Load(loaded));
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].GetTime(), 100u);
    EXPECT_EQ(loaded[1].GetSystemNumber(), 12u);
    // Rejected records still occupy their places: the write position is 11, behind the last used
    // record, and not 2, the number of entries kept.
    EXPECT_EQ(flash->GetWriteIndex(), std::size(records));
}

TEST(FlashHistory, DeletedRecordsNeverComeBack)
{
    Environment env(AlarmTest::Alarms(0));
    auto flash = Open();
    std::vector<HistoryEntry> loaded;
    flash->Load(loaded);
    uint32_t first = 0;
    uint32_t second = 0;
    WriteEntry(*flash, SystemEntry(1, 10), first);
    WriteEntry(*flash, SystemEntry(2, 11), second);
    flash->MarkDeleted(first);
    // An entry that was never stored carries NoRecord, so deleting it has to be harmless; the
    // second record is still found below.
    flash->MarkDeleted(HistoryEntry::NoRecord);
    auto again = Open();
    std::vector<HistoryEntry> reloaded;
    ASSERT_TRUE(again->Load(reloaded));
    ASSERT_EQ(reloaded.size(), 1u);
    EXPECT_EQ(reloaded[0].GetSystemNumber(), 2u);
    // Deleting all system records takes the rest.
    again->DeleteSystemRecords();
    std::vector<HistoryEntry> none;
    Open()->Load(none);
    EXPECT_TRUE(none.empty());
}

TEST(FlashHistory, AMaskDeletesOnlyTheRecordsOfItsAlarms)
{
    Environment env(std::vector<AlarmTest::AlarmSetup>(12));
    auto flash = Open(12);
    std::vector<HistoryEntry> loaded;
    flash->Load(loaded);
    uint32_t index = 0;
    // Alarm n gets its Came record at index 2n and its Gone record at 2n + 1, so each of the
    // twelve alarms starts with two records.
    for (uint32_t alarm = 0; alarm < 12; ++alarm) {
        WriteEntry(*flash, HistoryEntry::FromAlarm(&env.Alarm(alarm), 100 + alarm, Persistent, Came), index);
        WriteEntry(*flash, HistoryEntry::FromAlarm(&env.Alarm(alarm), 200 + alarm, Persistent, Gone), index);
    }
    // An entry of -1 means that the alarm has no current entry.
    Alarm::HistoryMerge::CurrentIndex current(12, -1);
    current[9] = 7; // alarm 9 is still open: its newest record stays
    // Bit b of byte n stands for alarm 8n + b: 0x01 in byte 0 selects alarm 0, and 0x02 in byte 1
    // selects alarm 9. Alarms 1 and 8 would be hit if the two bytes were swapped or mixed, which
    // is why they are checked below.
    flash->DeleteAlarmRecords(current, {0x01, 0x02});
    std::vector<HistoryEntry> reloaded;
    Open(12)->Load(reloaded);
    std::vector<uint32_t> left(12, 0);
    for (const HistoryEntry& entry : reloaded) {
        ++left[entry.GetSystemNumber()];
    }
    EXPECT_EQ(left[0], 0u);
    EXPECT_EQ(left[9], 1u);
    for (uint32_t alarm : {1u, 2u, 8u, 10u, 11u}) {
        EXPECT_EQ(left[alarm], 2u) << alarm;
    }
}

TEST(FlashHistory, PassingTheLastRecordErasesBlockZeroAndRebuildsAroundAnOpenAlarm)
{
    Environment env(AlarmTest::Alarms(2));
    // Alarm 0 came in the oldest record of block 0; every other record but the very last holds
    // system messages; block 3 is the newest.
    for (std::size_t b = 0; b < 4; ++b) {
        std::vector<uint8_t> block = ErasedBlock();
        for (uint32_t i = 0; i < BlockRecords; ++i) {
            // Position in the whole ring: record 5 of block 2 is 2 * 8192 + 5 = 16389. The times
            // rise with it, which makes block 3 the newest, and 32767 is left erased as the one
            // free record.
            const uint32_t ring = static_cast<uint32_t>(b) * BlockRecords + i;
            if (ring == 0) {
                PutRecord(block, i, Record(0, Persistent, Came, 1000));
            } else if (ring < 32767) {
                PutRecord(block, i, Record(2, SystemError, Came, 1000 + ring));
            }
        }
        env.WriteBlock(0, b, block);
    }
    auto flash = Open(2);
    std::vector<HistoryEntry> entries;
    ASSERT_TRUE(flash->Load(entries));
    ASSERT_EQ(entries.size(), 32767u);
    EXPECT_EQ(flash->GetWriteIndex(), 32767u);
    // Alarm 0 is open with its entry at 0, matching the sequence number set on the next line;
    // alarm 1 has none.
    Alarm::HistoryMerge::CurrentIndex current = {0, -1};
    entries[0].SetSequenceNumber(0);

    uint32_t index = 0;
    std::vector<HistoryEntry> rebuilt;
    // This write takes the last free record. Nothing has to be erased yet, so the rebuilt list
    // stays empty.
    ASSERT_TRUE(WriteEntry(*flash, HistoryEntry::FromAlarm(&env.Alarm(1), 50000, Persistent, Came), index, &rebuilt,
                           entries, current));
    EXPECT_EQ(index, 32767u);
    EXPECT_TRUE(rebuilt.empty());
    // The next write passes the end of the ring and goes to index 0. Block 0 is erased first,
    // which removes 8192 records at once, among them the only record of the open alarm 0.
    ASSERT_TRUE(WriteEntry(*flash, SystemEntry(4, 50001), index, &rebuilt, entries, current));
    EXPECT_EQ(index, 0u);
    ASSERT_FALSE(rebuilt.empty());
    // The open alarm keeps its entry, now without a record; block 0 holds only the new record.
    EXPECT_EQ(rebuilt.front().GetSystemNumber(), 0u);
    EXPECT_FALSE(rebuilt.front().IsSystemEntry());
    EXPECT_EQ(rebuilt.front().GetRecordIndex(), HistoryEntry::NoRecord);
    const std::vector<uint8_t> block0 = env.ReadBlock(0, 0);
    EXPECT_EQ(block0[0], 4);
    // All bytes behind the first record are erased, so the open alarm was not written back into
    // the block.
    EXPECT_TRUE(std::all_of(block0.begin() + 8, block0.end(), [](uint8_t b) { return b == 0xFF; }));
}

TEST(FlashHistory, ARestartAtTheStartOfAnUnerasedBlockErasesItBeforeWriting)
{
    Environment env(AlarmTest::Alarms(0));
    // Block 0 is full and newest; block 1 still holds an older cycle.
    std::vector<uint8_t> block0 = ErasedBlock();
    std::vector<uint8_t> block1 = ErasedBlock();
    for (uint32_t i = 0; i < BlockRecords; ++i) {
        // Block 0 runs from time 5000 to 13191 and block 1 from 10 to 109. The later times mark
        // block 0 as the newest, so writing goes on at the start of block 1.
        PutRecord(block0, i, Record(1, SystemError, Came, 5000 + i));
    }
    for (uint32_t i = 0; i < 100; ++i) {
        PutRecord(block1, i, Record(2, SystemError, Came, 10 + i));
    }
    env.WriteBlock(0, 0, block0);
    env.WriteBlock(0, 1, block1);
    auto flash = Open();
    std::vector<HistoryEntry> loaded;
    ASSERT_TRUE(flash->Load(loaded));
    EXPECT_EQ(flash->GetWriteIndex(), BlockRecords);
    uint32_t index = 0;
    ASSERT_TRUE(WriteEntry(*flash, SystemEntry(3, 90000), index));
    EXPECT_EQ(index, BlockRecords);
    // The older cycle is gone: the next start finds the new record as the end of block 1.
    const std::vector<uint8_t> after = env.ReadBlock(0, 1);
    EXPECT_EQ(after[0], 3);
    // Were the block not erased first, the 99 older records behind the new one would still be
    // there and the end of the history could not be told from them.
    EXPECT_TRUE(std::all_of(after.begin() + 8, after.end(), [](uint8_t b) { return b == 0xFF; }));
    auto again = Open();
    std::vector<HistoryEntry> reloaded;
    ASSERT_TRUE(again->Load(reloaded));
    EXPECT_EQ(again->GetWriteIndex(), BlockRecords + 1);
    EXPECT_EQ(reloaded.back().GetSystemNumber(), 3u);
}

TEST(FlashHistory, OnlyKindTwoMemoryGivesTwoSmallBlocks)
{
    Environment env(AlarmTest::Alarms(0));
    HwApi::FakeDevice::SetMemoryTypeAvailable(0, false);
    auto flash = Open();
    EXPECT_EQ(flash->GetBlockCount(), 2u);
    // Two blocks of 4096 records each; at 8 bytes a record that is the 32768 bytes read back
    // below.
    EXPECT_EQ(flash->GetTotalRecords(), 8192u);
    uint32_t index = 0;
    std::vector<HistoryEntry> loaded;
    flash->Load(loaded);
    ASSERT_TRUE(WriteEntry(*flash, SystemEntry(1, 10), index));
    EXPECT_EQ(env.ReadBlock(2, 0).size(), 32768u);
    // No block of kind 0 may be made on the side.
    EXPECT_FALSE(std::filesystem::exists(env.BlockFile(0, 0)));
}

// Another runtime on the same device makes each block between this one's open and its create: the
// create then refuses the existing block, and the history takes the block the other made.
class BlockMadeMeanwhile : public VrnFlash {
public:
    // Makes the same block through a second VrnFlash first, so that the base call finds it in
    // place and is refused. The other object has to be resized to index + 1 before it can take a
    // block at that index. A return of 0 means the block was made.
    uint32_t Create(const HwApi::Guid& id, uint32_t kind, uint32_t size, const std::u16string& name,
                    std::size_t index) override
    {
        VrnFlash other;
        other.Resize(index + 1);
        EXPECT_EQ(other.Create(id, kind, size, name, index), 0u);
        ++made;
        return VrnFlash::Create(id, kind, size, name, index);
    }
    int made = 0;
};

TEST(FlashHistory, BlocksAnotherRuntimeMadeMeanwhileAreTaken)
{
    Environment env(AlarmTest::Alarms(0));
    auto blocks = std::make_shared<BlockMadeMeanwhile>();
    FlashHistory flash(blocks, TagRegistry::Instance(), 0);
    // One refused creation for each of the four blocks.
    EXPECT_EQ(blocks->made, 4);
    EXPECT_EQ(flash.GetBlockCount(), 4u);
    uint32_t index = 0;
    std::vector<HistoryEntry> loaded;
    flash.Load(loaded);
    ASSERT_TRUE(WriteEntry(flash, SystemEntry(1, 10), index));
    EXPECT_EQ(env.ReadBlock(0, 0).size(), 65536u);
}

TEST(FlashHistory, NoMemoryOfEitherKindIsNoHistory)
{
    Environment env(AlarmTest::Alarms(0));
    HwApi::FakeDevice::SetMemoryTypeAvailable(0, false);
    HwApi::FakeDevice::SetMemoryTypeAvailable(2, false);
    try {
        // The exception comes out of building the history, before any Load.
        Open();
        FAIL() << "blocks were opened";
    } catch (const Alarm::NoMemoryFound& error) {
        EXPECT_STREQ(error.what(), "NO HISTORY MEMORY FOUND");
    }
}

TEST(FlashHistory, DeviceFailuresAreReportedAsFatal)
{
    struct Case {
        HwApi::Operation operation;
        const char* text;
    };
    const Case cases[] = {
        {HwApi::Operation::ReadPersistentBlock, "Failed to read from the history memory."},
        {HwApi::Operation::WritePersistentBlock, "Failed to write to the history memory."},
        {HwApi::Operation::ErasePersistentBlock, "Failed to erase the history memory."},
    };
    for (const Case& c : cases) {
        Environment env(AlarmTest::Alarms(0));
        // Block 0 newest and full, so that the first write erases block 1.
        std::vector<uint8_t> block0 = ErasedBlock();
        // A single old record is enough to make block 1 need an erase. The write then reads,
        // erases and writes, so one call can run into each of the three faults.
        std::vector<uint8_t> block1 = ErasedBlock();
        for (uint32_t i = 0; i < BlockRecords; ++i) {
            PutRecord(block0, i, Record(1, SystemError, Came, 5000 + i));
        }
        PutRecord(block1, 0, Record(1, SystemError, Came, 10));
        env.WriteBlock(0, 0, block0);
        env.WriteBlock(0, 1, block1);
        auto flash = Open();
        std::vector<HistoryEntry> loaded;
        flash->Load(loaded);
        // Set only after Load, so that the loading succeeds and the failure falls into the write.
        HwApi::FakeDevice::SetFault(c.operation, HwApi::Fault::Failed);
        uint32_t index = 0;
        EXPECT_FALSE(WriteEntry(*flash, SystemEntry(3, 90000), index)) << c.text;
        EXPECT_TRUE(env.Log().Has(c.text, Action::Terminate)) << c.text;
        EXPECT_GE(env.FatalCount(), 1) << c.text;
    }
}

} // namespace

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(FlashHistory, EveryEntryWhoseWriteReturnedSurvivesAKill)
{
    Environment env(AlarmTest::Alarms(0));
    // The writer sends each time counter through this pipe. Both processes close the end they do
    // not use; if the parent kept its write end open, its reads after the kill would wait forever
    // instead of meeting the end of the pipe.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The writer: one system entry after the other, each reported once its write returned.
        ::close(pipeEnds[0]);
        // Opened after the fork, so the child has a history of its own and shares only the stored
        // blocks with the parent.
        auto flash = Open();
        std::vector<HistoryEntry> loaded;
        flash->Load(loaded);
        for (uint32_t time = 1;; ++time) {
            uint32_t index = 0;
            // The remainder keeps message numbers between 0 and 59, since an unknown number would
            // be dropped on loading. The child leaves through _exit, so it runs neither the
            // remaining tests nor the destructors of the environment it shares with the parent.
            if (!WriteEntry(*flash, SystemEntry(static_cast<uint16_t>(time % 60), 1000 + time), index)) {
                ::_exit(2);
            }
            if (::write(pipeEnds[1], &time, sizeof time) != sizeof time) {
                ::_exit(3);
            }
        }
    }
    ::close(pipeEnds[1]);
    uint32_t last = 0;
    uint32_t reported = 0;
    while (reported < 300 && ::read(pipeEnds[0], &last, sizeof last) == sizeof last) {
        ++reported;
    }
    ::kill(child, SIGKILL);
    // Writes that returned before the kill but were not read yet count too.
    while (::read(pipeEnds[0], &last, sizeof last) == sizeof last) {
        ++reported;
    }
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Proves that the child was ended by the signal and did not stop earlier with exit code 2 or
    // 3.
    ASSERT_TRUE(WIFSIGNALED(status));

    std::vector<HistoryEntry> loaded;
    Open()->Load(loaded);
    // There may be more entries than reports, because the kill can fall between a finished write
    // and its report.
    ASSERT_GE(loaded.size(), reported);
    for (uint32_t i = 0; i < reported; ++i) {
        // The counter starts at 1 and is stored as 1000 + time, so entry 0 has time 1001. Checking
        // each one shows that none is missing or out of order.
        EXPECT_EQ(loaded[i].GetTime(), 1001 + i);
    }
}

} // namespace

#include "alarms/AlarmFactoryVRN.h"
#include "factory/FactoryVRN.h"
#include "project/ProjectRoot.h"

namespace {

TEST(AlarmFactory, WithoutPersistentMemoryThereIsNoServiceAndTheRuntimeEnds)
{
    Environment env(AlarmTest::Alarms(0));
    HwApi::FakeDevice::SetMemoryTypeAvailable(0, false);
    HwApi::FakeDevice::SetMemoryTypeAvailable(2, false);
    uint32_t word = 0;
    // The factory turns the exception seen in the history test into a null service and a
    // terminating message with the same text.
    ProjectRoot root(false, false, false, false, Factory::VRN::Create(0), nullptr, nullptr, nullptr, &word);
    Alarm::FactoryVRN factory;
    EXPECT_EQ(factory.CreateService(root), nullptr);
    EXPECT_TRUE(env.Log().Has("NO HISTORY MEMORY FOUND", Action::Terminate));
    EXPECT_EQ(env.FatalCount(), 1);
    // Its adapters do nothing without a service.
    factory.GetSystemMessageRecords()->AppendSystemMessageEntry(1, 0, 10);
    // Runs calls that are still queued, so that one queued by the adapter would be carried out
    // inside this test.
    GuiCallQueue::Instance().RunAll();
}

TEST(AlarmFactory, TheServiceStartsWithTheStoredHistoryAndCanEraseIt)
{
    for (const bool erase : {false, true}) {
        Environment env(AlarmTest::Alarms(0));
        {
            // The inner scope ends this history before the service opens the same blocks, as a
            // restart would.
            auto flash = Open();
            std::vector<HistoryEntry> loaded;
            flash->Load(loaded);
            uint32_t index = 0;
            WriteEntry(*flash, SystemEntry(3, 77), index);
        }
        uint32_t word = 0;
        ProjectRoot root(false, false, false, false, Factory::VRN::Create(0), nullptr, nullptr, nullptr, &word);
        AlarmSettings settings;
        settings.eraseHistoryAtStart = erase ? 1 : 0;
        // The settings must be on the root before CreateService, where the stored history is
        // either loaded or erased.
        root.SetAlarmSettings(settings);
        Alarm::FactoryVRN factory;
        const std::shared_ptr<Alarm::ServiceAbs> service = factory.CreateService(root);
        ASSERT_NE(service, nullptr);
        EXPECT_EQ(service->GetCount(), erase ? 0u : 1u);
    }
}

} // namespace
