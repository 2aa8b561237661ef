/*
 * Keeps persistent history entries in a ring of 8-byte records that runs across several memory
 * blocks. Write appends a main record and, for an entry with a value, a second record behind it;
 * PrepareBlock erases the next block once the current one is full. Load works out the write index
 * from the records themselves, then reads the ring from its oldest block up to that index. These
 * methods share m_writeIndex, m_current and m_ringStart, and SetCurrentBlock derives the last two
 * from the first.
 */
#include "alarms/FlashHistory.h"

#include "alarms/AlarmExceptions.h"
#include "alarms/VrnFlash.h"
#include "tags/BitTagValue.h"
#include "tags/TagRegistry.h"
#include "utility/SystemMessageDispatcher.h"
#include "utility/SystemMessagePosters.h"

#include <algorithm>
#include <stdexcept>

namespace Alarm {

namespace {

constexpr std::array<const char*, FlashHistory::MaxBlocks> BlockIds = {
    "{1867FBD0-4FA8-11D7-8B9E-00485412653F}", "{1867FBD1-4FA8-11D7-8B9E-00485412653F}",
    "{1867FBD2-4FA8-11D7-8B9E-00485412653F}", "{704EA549-B148-4A34-8BAD-43194A705C6C}"};
constexpr uint32_t RecordSize = 8;
constexpr uint8_t InvalidFlagBits = 0xC0;
constexpr uint8_t FirstInvalidState = 64;

HwApi::Guid BlockId(std::size_t index)
{
    return *HwApi::Guid::Parse(BlockIds[index]);
}

void PostMemoryFault(const char* text)
{
    SystemMessage::PostError(text, SystemMessage::Action::Terminate);
}

} // namespace

FlashRecord FlashRecord::FromEntry(const HistoryEntry& entry)
{
    return {entry.GetSystemNumber(), entry.GetFlags(), entry.GetStateFlags(), entry.GetTime()};
}

FlashRecord FlashRecord::FromBytes(const std::array<uint8_t, 8>& bytes)
{
    // Low byte first, the reverse of ToBytes: the bytes 34 12 give the number 0x1234. The top byte
    // of the time is made unsigned before the shift, since as an int it could reach the sign bit.
    FlashRecord record;
    record.number = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    record.flags = bytes[2];
    record.state = bytes[3];
    record.time = bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | (static_cast<uint32_t>(bytes[7]) << 24);
    return record;
}

std::array<uint8_t, 8> FlashRecord::ToBytes() const
{
    return {static_cast<uint8_t>(number), static_cast<uint8_t>(number >> 8), flags, state,
            static_cast<uint8_t>(time), static_cast<uint8_t>(time >> 8), static_cast<uint8_t>(time >> 16),
            static_cast<uint8_t>(time >> 24)};
}

// Decides whether a record may be read as the main record of an entry. A state of 0, which
// MarkDeleted writes, fails here and so takes the record out of the history.
bool FlashRecord::IsValidMain(uint32_t systemTextCount) const
{
    if (!IsOccupied() || state == 0 || (flags & InvalidFlagBits) != 0 || state >= FirstInvalidState) {
        return false;
    }
    constexpr uint8_t cameAndGone = HistoryEntry::StateCame | HistoryEntry::StateGone;
    constexpr uint8_t bothAcknowledged = HistoryEntry::StateAcknowledgedGone | HistoryEntry::StateAcknowledgedActive;
    if ((state & cameAndGone) == cameAndGone || (state & bothAcknowledged) == bothAcknowledged) {
        return false;
    }
    if (IsSystem()) {
        constexpr uint8_t alarmOnly = HistoryEntry::FlagLogged | HistoryEntry::FlagNeedsAcknowledgement;
        return (flags & alarmOnly) == 0 && number < systemTextCount;
    }
    return true;
}

FlashHistory::FlashHistory(std::shared_ptr<VrnFlash> blocks, TagRegistry& tags, uint32_t firstAlarmTagId)
    : m_flash(std::move(blocks)), m_tags(tags), m_firstAlarmTagId(firstAlarmTagId)
{
    // One memory kind for the whole ring: four blocks of kind 0, else two of kind 2.
    if (!OpenBlocks(0, 4, 65536) && !OpenBlocks(2, 2, 32768)) {
        m_flash->Resize(0);
        throw NoMemoryFound();
    }
    // The blocks share one index range, sized by what GetSize reports: with 65536 bytes each they
    // begin at records 0, 8192, 16384 and 24576. A block whose size cannot be read gets no
    // records.
    for (std::size_t i = 0; i < m_blocks.size(); ++i) {
        uint32_t size = 0;
        if (m_flash->GetSize(i, size) != 0) {
            size = 0;
        }
        m_blocks[i] = {m_total, size / RecordSize};
        m_total += size / RecordSize;
    }
    SetCurrentBlock();
}

// Gets all blocks of one kind or returns false. Resize(0) comes first so that the slots of an
// earlier attempt are not carried over.
bool FlashHistory::OpenBlocks(uint32_t kind, std::size_t count, uint32_t size)
{
    m_flash->Resize(0);
    m_flash->Resize(MaxBlocks);
    for (std::size_t i = 0; i < count; ++i) {
        const HwApi::Guid id = BlockId(i);
        const uint32_t opened = m_flash->Open(id, kind, i);
        if (opened == HwApi::HWAPI_Incompatible) {
            // A block that is a link or has a second name is neither written nor made anew.
            SystemMessage::PostError("The alarm history's memory block " + id.ToString() +
                                         " is a link or has a second name: it is not used",
                                     SystemMessage::Action::None);
            return false;
        }
        // A block that another runtime on the same device made between the open and the create is
        // taken as it is: the create refuses an existing block, and a start that met that moment
        // ended with no history at all.
        if (opened != 0 && m_flash->Create(id, kind, size, u"VRN_History", i) != 0 &&
            m_flash->Open(id, kind, i) != 0) {
            return false;
        }
    }
    m_flash->Resize(count);
    m_blocks.assign(count, BlockRange{});
    return true;
}

std::size_t FlashHistory::BlockOf(uint32_t index) const
{
    for (std::size_t i = 0; i < m_blocks.size(); ++i) {
        if (m_blocks[i].Holds(index)) {
            return i;
        }
    }
    return 0;
}

void FlashHistory::SetCurrentBlock()
{
    // The block after the current one is the next to be erased and so holds the oldest records:
    // with four blocks of 8192 and a write index of 9000, the current block is 1 and the ring
    // starts at 16384.
    m_current = BlockOf(m_writeIndex);
    m_ringStart = m_blocks[m_current + 1 < m_blocks.size() ? m_current + 1 : 0].first;
}

bool FlashHistory::ReadRecord(uint32_t index, FlashRecord& record)
{
    const std::size_t block = BlockOf(index);
    const uint32_t offset = (index - m_blocks[block].first) * RecordSize;
    std::array<uint8_t, 8> bytes{};
    // While Load runs, the blocks are in memory; one that could not be copied has an empty vector,
    // fails this test and is read record by record.
    if (block < m_wholeBlocks.size() && offset + RecordSize <= m_wholeBlocks[block].size()) {
        std::copy_n(m_wholeBlocks[block].begin() + offset, RecordSize, bytes.begin());
        record = FlashRecord::FromBytes(bytes);
        return true;
    }
    if (m_flash->Read(block, offset, bytes.data(), RecordSize) != 0) {
        PostMemoryFault("Failed to read from the history memory.");
        return false;
    }
    record = FlashRecord::FromBytes(bytes);
    return true;
}

// Finds the last record in use in a block and the newest time seen on the way. It relies on the
// block being filled from its start without gaps, as WriteRecord does.
FlashHistory::BlockEnd FlashHistory::FindBlockEnd(std::size_t block)
{
    const BlockRange range = m_blocks[block];
    BlockEnd result;
    FlashRecord record;
    if (range.count <= 1 || !ReadRecord(range.first, record) || record.IsFree()) {
        return result;
    }
    result.occupied = true;
    result.end = range.first;
    // Only an occupied record gives a time; a value record holds its value in that field, which
    // must not be taken for one.
    uint32_t time = record.IsOccupied() ? record.time : 0;
    uint32_t lastIndex = range.Last();
    FlashRecord last;
    // A full block may end in a value record, so the time comes from the main record before it;
    // the end stays the block's last record.
    if (ReadRecord(lastIndex, last) && last.IsValueRecord()) {
        --lastIndex;
        ReadRecord(lastIndex, last);
    }
    if (last.IsOccupied()) {
        result.end = range.Last();
        result.time = last.time;
        return result;
    }
    // The block fills from its start: the end is the last record in use before a free one.
    uint32_t low = range.first;
    uint32_t high = range.Last();
    // Halves the range until a used record is followed by a free one. With records 0 to 4 of 16 in
    // use it probes 7 (free), 3 (4 is used too), 5 (free) and 4, whose successor is free: the end
    // is 4.
    while (low <= high) {
        const uint32_t middle = low + (high - low) / 2;
        FlashRecord probe;
        if (!ReadRecord(middle, probe)) {
            break;
        }
        if (probe.IsFree()) {
            // At index 0 the subtraction below would wrap to 0xFFFFFFFF.
            if (middle == range.first) {
                break;
            }
            high = middle - 1;
            continue;
        }
        result.end = middle;
        if (probe.IsOccupied()) {
            time = std::max(time, probe.time);
        }
        FlashRecord next;
        if (middle == range.Last() || !ReadRecord(middle + 1, next) || next.IsFree()) {
            break;
        }
        if (next.IsOccupied()) {
            time = std::max(time, next.time);
        }
        low = middle + 1;
    }
    result.time = time;
    FlashRecord atEnd;
    result.endsInValue = ReadRecord(result.end, atEnd) && atEnd.IsValueRecord();
    return result;
}

uint32_t FlashHistory::FindWritePosition()
{
    bool found = false;
    uint32_t bestTime = 0;
    uint32_t position = 0;
    for (std::size_t i = 0; i < m_blocks.size(); ++i) {
        const BlockEnd end = FindBlockEnd(i);
        if (!end.occupied) {
            continue;
        }
        // The newest time wins. A block whose single used record is a value record has no time,
        // yet is the newest, as its main record ended the block before: with the main record at
        // 8191 and the value at 8192, writing goes on at 8193.
        if (!found || end.time > bestTime || (end.endsInValue && end.end == m_blocks[i].first)) {
            found = true;
            bestTime = end.time;
            position = end.end + 1;
        }
    }
    return position;
}

void FlashHistory::ReadWholeBlocks()
{
    m_wholeBlocks.assign(m_blocks.size(), {});
    for (std::size_t i = 0; i < m_blocks.size(); ++i) {
        std::vector<uint8_t>& bytes = m_wholeBlocks[i];
        bytes.resize(std::size_t(m_blocks[i].count) * RecordSize);
        if (bytes.empty() || m_flash->Read(i, 0, bytes.data(), static_cast<uint32_t>(bytes.size())) != 0) {
            bytes.clear();
        }
    }
}

bool FlashHistory::Load(std::vector<HistoryEntry>& out)
{
    if (m_total == 0) {
        return true;
    }
    // Nothing writes the blocks while the ring is read; the copies go when Load returns.
    struct WholeBlocks {
        std::vector<std::vector<uint8_t>>& blocks;
        ~WholeBlocks() { blocks.clear(); }
    } wholeBlocks{m_wholeBlocks};
    ReadWholeBlocks();
    m_writeIndex = FindWritePosition();
    if (m_writeIndex >= m_total) {
        m_writeIndex = 0;
    }
    // Has to follow the new write index and precede the loop, which starts at m_ringStart. The
    // current block is read last, and only up to the write index.
    SetCurrentBlock();
    std::vector<std::size_t> positions(m_alarmCount, SIZE_MAX);
    // Asked once: the dispatcher's lock taken for each of a full ring's records was most of a
    // start's history load.
    const uint32_t textCount = SystemMessage::Dispatcher::GetTextCount();
    uint32_t index = m_ringStart;
    // ReadEntry never steps past m_writeIndex, not even over a value record, or this test for
    // equality would miss it and go round again.
    while (index != m_writeIndex) {
        index = ReadEntry(index, textCount, out, positions);
    }
    const BlockRange& current = m_blocks[m_current];
    return m_flash->AfterLoad(static_cast<uint8_t>(m_current), (m_writeIndex - current.first) * RecordSize) == 0;
}

uint32_t FlashHistory::ReadEntry(uint32_t index, uint32_t textCount, std::vector<HistoryEntry>& out,
                                 std::vector<std::size_t>& positions)
{
    uint32_t next = Next(index);
    FlashRecord record;
    if (!ReadRecord(index, record) || !record.IsValidMain(textCount)) {
        return next;
    }
    HistoryEntry entry;
    if (record.IsSystem()) {
        entry = HistoryEntry::FromNumber(record.number, record.time, record.flags, record.state);
    } else {
        // Records hold the distance from the first alarm tag: number 3 with a first id of 500 is
        // tag 503. If that is no bit tag, the record is skipped.
        auto* tag = dynamic_cast<BitTagValue*>(m_tags.Find(m_firstAlarmTagId + record.number));
        if (tag == nullptr) {
            return next;
        }
        entry = HistoryEntry::FromAlarm(tag, record.time, record.flags, record.state);
        // Only a value record belongs to the entry: an entry stored without one (its linked tag
        // holds no number, or the pair was cut) keeps the record after it.
        FlashRecord value;
        if (tag->GetLinkedValue() != nullptr && next != m_writeIndex && ReadRecord(next, value) &&
            value.IsValueRecord()) {
            entry.SetValue(value.time);
            next = Next(next);
        }
    }
    if (!entry.IsValid()) {
        return next;
    }
    entry.SetRecordIndex(index);
    if (entry.IsSystemEntry()) {
        out.push_back(entry);
    } else if (entry.GetSystemNumber() < m_alarmCount) {
        // positions holds where each alarm's latest entry lies in out. The index is set before the
        // push, when out.size() is the place the entry will get.
        std::size_t& previous = positions[entry.GetSystemNumber()];
        if (previous != SIZE_MAX) {
            entry.InheritFrom(out[previous]);
        }
        previous = out.size();
        out.push_back(entry);
    }
    return next;
}

// Stores one entry and gives back the index of its main record. An entry that is not persistent
// succeeds with NoRecord. If an erase displaced open alarms, rebuilt receives the merged history;
// otherwise it stays empty.
bool FlashHistory::Write(const HistoryEntry& entry, const std::vector<HistoryEntry>& entries,
                         const HistoryMerge::CurrentIndex& current, uint32_t& recordIndex,
                         std::vector<HistoryEntry>& rebuilt)
{
    rebuilt.clear();
    recordIndex = HistoryEntry::NoRecord;
    if (!entry.IsPersistent() || m_total == 0) {
        return true;
    }
    m_pendingMain = HistoryEntry::NoRecord;
    if (!WriteRecord(FlashRecord::FromEntry(entry), entries, current, rebuilt)) {
        return false;
    }
    // The value record may itself cause an erase and a reload, which would find this main record
    // already in the ring; its index lets PrepareBlock leave it out.
    m_pendingMain = Previous(m_writeIndex);
    const bool withValue = entry.HasValue();
    const bool written = !withValue || WriteRecord(FlashRecord::ValueOf(entry.GetValue()), entries, current, rebuilt);
    recordIndex = m_pendingMain;
    m_pendingMain = HistoryEntry::NoRecord;
    return written;
}

bool FlashHistory::WriteRecord(const FlashRecord& record, const std::vector<HistoryEntry>& entries,
                               const HistoryMerge::CurrentIndex& current, std::vector<HistoryEntry>& rebuilt)
{
    if (!PrepareBlock(entries, current, rebuilt)) {
        return false;
    }
    const std::array<uint8_t, 8> bytes = record.ToBytes();
    const BlockRange& block = m_blocks[m_current];
    if (m_flash->Write(m_current, (m_writeIndex - block.first) * RecordSize, bytes.data(), RecordSize) != 0) {
        PostMemoryFault("Failed to write to the history memory.");
        return false;
    }
    ++m_writeIndex;
    return true;
}

bool FlashHistory::PrepareBlock(const std::vector<HistoryEntry>& entries, const HistoryMerge::CurrentIndex& current,
                                std::vector<HistoryEntry>& rebuilt)
{
    const BlockRange& range = m_blocks[m_current];
    std::size_t erase = 0;
    // Past the block's end the next block is erased, at its start the block itself unless it is
    // erased already, and in between nothing is done. With four blocks of 8192, index 32768 erases
    // block 0 and writing resumes at 0.
    if (m_writeIndex > range.Last()) {
        erase = m_current + 1 < m_blocks.size() ? m_current + 1 : 0;
    } else if (m_writeIndex == range.first) {
        // After a restart whose newest block was full the ring continues at the start of a block
        // that still holds the previous cycle: it is erased before its first record is written.
        FlashRecord first;
        if (!ReadRecord(m_writeIndex, first)) {
            return false;
        }
        if (first.IsErased()) {
            return true;
        }
        erase = m_current;
    } else {
        return true;
    }
    if (!EraseBlock(erase)) {
        return false;
    }
    const BlockRange erased = m_blocks[erase];
    // Load can bring back only what has a record, so open entries are collected when theirs was in
    // the erased block or they have none.
    std::vector<HistoryEntry> displaced = HistoryMerge::CollectOpenPersistent(
        entries, current, [&erased](uint32_t record) { return record == HistoryEntry::NoRecord || erased.Holds(record); });
    if (displaced.empty()) {
        if (m_writeIndex >= m_total) {
            m_writeIndex = 0;
        }
        SetCurrentBlock();
        return true;
    }
    // Open alarms whose record was erased keep their entry: the history is rebuilt around them.
    if (!rebuilt.empty()) {
        throw std::runtime_error("FlashHistory: block structure invalid");
    }
    const std::vector<HistoryEntry> kept =
        HistoryMerge::MergeDescending(HistoryMerge::CollectOpenVolatile(entries, current), displaced);
    std::vector<HistoryEntry> loaded;
    const uint32_t pending = m_pendingMain;
    Load(loaded);
    // Takes out the entry still being written. While its main record is not stored yet, pending is
    // NoRecord, which no loaded entry has.
    std::erase_if(loaded, [pending](const HistoryEntry& e) { return e.GetRecordIndex() == pending; });
    rebuilt = HistoryMerge::MergeByTime(kept, loaded);
    return true;
}

bool FlashHistory::EraseBlock(std::size_t block)
{
    const BlockRange range = m_blocks[block];
    FlashRecord first;
    FlashRecord last;
    // Only the two end records are looked at; if both are erased, the block is taken as empty and
    // left alone.
    if (range.count > 0 && ReadRecord(range.first, first) && ReadRecord(range.Last(), last) && first.IsErased() &&
        last.IsErased()) {
        return true;
    }
    if (m_flash->Erase(block) != 0) {
        PostMemoryFault("Failed to erase the history memory.");
        return false;
    }
    return true;
}

bool FlashHistory::EraseAll()
{
    for (std::size_t i = 0; i < m_blocks.size(); ++i) {
        if (!EraseBlock(i)) {
            return false;
        }
    }
    m_writeIndex = 0;
    m_current = 0;
    m_ringStart = 0;
    return true;
}

void FlashHistory::MarkDeleted(uint32_t ringIndex)
{
    if (ringIndex == HistoryEntry::NoRecord || ringIndex >= m_total) {
        return;
    }
    const std::size_t block = BlockOf(ringIndex);
    const uint8_t deleted = 0;
    // Byte 3 of a record is its state. For record 8195 in a block that starts at 8192 the offset
    // is 3 * 8 + 3 = 27; number, flags and time stay.
    if (m_flash->Write(block, (ringIndex - m_blocks[block].first) * RecordSize + 3, &deleted, 1) != 0) {
        PostMemoryFault("Failed to write to the history memory.");
    }
}

// Marks the alarm records that mask selects, an empty mask meaning all alarms. The walk goes from
// newest to oldest, so the first record met for an alarm is its newest, which is kept while the
// alarm is open.
void FlashHistory::DeleteAlarmRecords(const HistoryMerge::CurrentIndex& current, const std::vector<uint8_t>& mask)
{
    if (m_total == 0) {
        return;
    }
    const uint32_t textCount = SystemMessage::Dispatcher::GetTextCount();
    std::vector<bool> seen(m_alarmCount, false);
    uint32_t index = Previous(m_writeIndex);
    for (uint32_t steps = 0; steps < m_total; ++steps, index = Previous(index)) {
        FlashRecord record;
        if (!ReadRecord(index, record) || record.IsFree()) {
            break;
        }
        if (record.IsValidMain(textCount) && !record.IsSystem() && record.number < m_alarmCount) {
            const bool newest = !seen[record.number];
            seen[record.number] = true;
            const bool open = record.number < current.size() && current[record.number] != -1;
            // One bit per alarm: number 10 is bit 2 of byte 1. A number beyond the mask is not
            // selected.
            const bool selected = mask.empty() || (record.number < 8u * mask.size() &&
                                                   (mask[record.number / 8] & (1u << (record.number % 8))) != 0);
            if (!(newest && open) && selected) {
                MarkDeleted(index);
            }
        }
        if (index == m_ringStart) {
            break;
        }
    }
    m_flash->Flush();
}

void FlashHistory::DeleteSystemRecords()
{
    if (m_total == 0) {
        return;
    }
    const uint32_t textCount = SystemMessage::Dispatcher::GetTextCount();
    uint32_t index = Previous(m_writeIndex);
    for (uint32_t steps = 0; steps < m_total && index != m_ringStart; ++steps, index = Previous(index)) {
        FlashRecord record;
        if (!ReadRecord(index, record) || record.IsFree()) {
            break;
        }
        // System records have no open alarm to protect, so the newest one gets no exception here.
        if (record.IsSystem() && record.IsValidMain(textCount)) {
            MarkDeleted(index);
        }
    }
    m_flash->Flush();
}

} // namespace Alarm
