#pragma once
// The persistent part of the alarm history: a ring of 8-byte records over the persistent memory
// blocks "VRN_History" (four 64 KB blocks of memory kind 0, else two 32 KB blocks of kind 2).
// Each persistent entry is one main record, followed by a value record when it carries a value;
// when the ring wraps, the oldest block is erased before it is written again. Deleting marks a
// record's state byte 0. Loading reads the ring from its oldest block up to the write position.
//
// Record layout (little-endian): u16 number, u8 flags, u8 state, u32 time; a value record is
// 0xFFFF, 0x80, 0xFF, u32 value; an erased record reads all 0xFF.

#include "alarms/HistoryMerge.h"
#include "project/AlarmHistoryEntry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TagRegistry;
class VrnFlash;

namespace Alarm {

struct FlashRecord {
    static constexpr uint16_t ValueNumber = 0xFFFF;
    static constexpr uint8_t ValueFlags = 0x80;

    uint16_t number = 0xFFFF;
    uint8_t flags = 0xFF;
    uint8_t state = 0xFF;
    uint32_t time = 0xFFFFFFFF;

    static FlashRecord FromEntry(const HistoryEntry& entry);
    static FlashRecord ValueOf(uint32_t value) { return {ValueNumber, ValueFlags, 0xFF, value}; }
    static FlashRecord FromBytes(const std::array<uint8_t, 8>& bytes);
    std::array<uint8_t, 8> ToBytes() const;

    bool IsOccupied() const { return number != ValueNumber; }
    bool IsValueRecord() const { return number == ValueNumber && flags == ValueFlags; }
    bool IsFree() const { return !IsOccupied() && !IsValueRecord(); }
    bool IsErased() const { return number == 0xFFFF && flags == 0xFF && state == 0xFF && time == 0xFFFFFFFF; }
    bool IsSystem() const { return (flags & HistoryEntry::SystemClassMask) != 0; }
    // A main record that loading takes and deleting touches.
    bool IsValidMain(uint32_t systemTextCount) const;
};

class FlashHistory {
public:
    static constexpr std::size_t MaxBlocks = 4;

    // Opens the blocks; NoMemoryFound when neither memory kind offers them.
    FlashHistory(std::shared_ptr<VrnFlash> blocks, TagRegistry& tags, uint32_t firstAlarmTagId);
    virtual ~FlashHistory() = default;
    FlashHistory(const FlashHistory&) = delete;
    FlashHistory& operator=(const FlashHistory&) = delete;

    // Appends the entries of the ring, oldest first.
    virtual bool Load(std::vector<HistoryEntry>& out);
    // Stores a persistent entry (a non-persistent one is done at once). `rebuilt` comes back
    // non-empty when the block change displaced an open alarm's record: the history then takes
    // it in place of its entries.
    virtual bool Write(const HistoryEntry& entry, const std::vector<HistoryEntry>& entries,
                       const HistoryMerge::CurrentIndex& current, uint32_t& recordIndex,
                       std::vector<HistoryEntry>& rebuilt);
    virtual bool EraseAll();
    // `mask`: bit n of byte n / 8 selects alarm index n; empty selects every alarm. The newest
    // record of an alarm that is still open stays.
    virtual void DeleteAlarmRecords(const HistoryMerge::CurrentIndex& current, const std::vector<uint8_t>& mask);
    virtual void MarkDeleted(uint32_t ringIndex);
    virtual void DeleteSystemRecords();
    virtual void SetAlarmCount(uint32_t count) { m_alarmCount = count; }

    uint32_t GetTotalRecords() const { return m_total; }
    uint32_t GetWriteIndex() const { return m_writeIndex; }
    std::size_t GetBlockCount() const { return m_blocks.size(); }

private:
    struct BlockRange {
        uint32_t first = 0;
        uint32_t count = 0;
        uint32_t Last() const { return first + count - 1; }
        bool Holds(uint32_t index) const { return index >= first && index - first < count; }
    };
    struct BlockEnd {
        bool occupied = false;
        uint32_t end = 0;
        uint32_t time = 0;
        bool endsInValue = false;
    };

    bool OpenBlocks(uint32_t kind, std::size_t count, uint32_t size);
    std::size_t BlockOf(uint32_t index) const;
    uint32_t Next(uint32_t index) const { return index + 1 >= m_total ? 0 : index + 1; }
    uint32_t Previous(uint32_t index) const { return index == 0 ? m_total - 1 : index - 1; }
    void SetCurrentBlock();
    bool ReadRecord(uint32_t index, FlashRecord& record);
    // For Load: each block's records in memory, read in one call per block instead of one per
    // record (a full ring is 32,768 of them); a block that fails to read is left to ReadRecord.
    void ReadWholeBlocks();
    BlockEnd FindBlockEnd(std::size_t block);
    uint32_t FindWritePosition();
    uint32_t ReadEntry(uint32_t index, uint32_t textCount, std::vector<HistoryEntry>& out,
                       std::vector<std::size_t>& positions);
    bool WriteRecord(const FlashRecord& record, const std::vector<HistoryEntry>& entries,
                     const HistoryMerge::CurrentIndex& current, std::vector<HistoryEntry>& rebuilt);
    bool PrepareBlock(const std::vector<HistoryEntry>& entries, const HistoryMerge::CurrentIndex& current,
                      std::vector<HistoryEntry>& rebuilt);
    bool EraseBlock(std::size_t block);

    std::shared_ptr<VrnFlash> m_flash;
    TagRegistry& m_tags;
    std::vector<BlockRange> m_blocks;
    std::size_t m_current = 0;
    uint32_t m_total = 0;
    uint32_t m_ringStart = 0;
    uint32_t m_writeIndex = 0;
    uint32_t m_alarmCount = 0;
    uint32_t m_firstAlarmTagId = 0;
    // The main record of the pair being written: a rebuild between its two records leaves it out.
    uint32_t m_pendingMain = HistoryEntry::NoRecord;
    // While Load runs: the blocks' bytes (ReadWholeBlocks); empty otherwise.
    std::vector<std::vector<uint8_t>> m_wholeBlocks;
};

} // namespace Alarm
