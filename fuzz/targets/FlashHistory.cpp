// The persistent alarm history as a start finds it: four blocks of arbitrary bytes (sizes taken
// from the input, the rest of the input laid over them, erased bytes after it) loaded into
// entries, then one entry written and the blocks loaded again. The blocks live in memory, so
// that a run reads them without the device.

#include "alarms/FlashHistory.h"
#include "alarms/VrnFlash.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTarget.h"
#include "tags/BitTagValue.h"
#include "tags/StandAloneValues.h"
#include "tags/TagRegistry.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

// Also the id of the linked value, which sits directly after alarm tags 0 to 5.
constexpr uint32_t AlarmTags = 6;
constexpr uint32_t MaxBlockRecords = 256;

// Keeps block contents apart from the open flags: closing or resizing leaves the bytes alone, so a
// second load sees what a write left. Resize has to come before Open, since there are no flags
// until then. Zero means success in each call, any other number a refusal.
class MemoryBlocks final : public VrnFlash {
public:
    explicit MemoryBlocks(std::array<std::vector<uint8_t>, 4> blocks) : m_blocks(std::move(blocks)) {}

    uint32_t Resize(std::size_t count) override
    {
        m_open.assign(count, false);
        return 0;
    }
    // The four blocks are fixed at construction, so creating one is refused.
    uint32_t Create(const HwApi::Guid&, uint32_t, uint32_t, const std::u16string&, std::size_t) override { return 9; }
    uint32_t Open(const HwApi::Guid&, uint32_t kind, std::size_t index) override
    {
        // Resize may ask for more flags than there are blocks, hence both bounds. An open index is
        // therefore below 4, which lets the other calls index m_blocks after checking IsOpen
        // alone.
        if (kind != 0 || index >= m_open.size() || index >= m_blocks.size()) {
            return 11;
        }
        m_open[index] = true;
        return 0;
    }
    uint32_t GetSize(std::size_t index, uint32_t& size) override
    {
        if (!IsOpen(index)) {
            return InvalidArgument;
        }
        size = static_cast<uint32_t>(m_blocks[index].size());
        return 0;
    }
    uint32_t Read(std::size_t index, uint32_t offset, void* buffer, uint32_t length) override
    {
        if (!Fits(index, offset, length)) {
            return 1;
        }
        std::memcpy(buffer, m_blocks[index].data() + offset, length);
        return 0;
    }
    uint32_t Write(std::size_t index, uint32_t offset, const void* buffer, uint32_t length) override
    {
        if (!Fits(index, offset, length)) {
            return 1;
        }
        std::memcpy(m_blocks[index].data() + offset, buffer, length);
        return 0;
    }
    uint32_t Erase(std::size_t index) override
    {
        if (!IsOpen(index)) {
            return InvalidArgument;
        }
        // The block keeps its size; 0xFF is also what the target fills unused bytes with.
        std::fill(m_blocks[index].begin(), m_blocks[index].end(), 0xFF);
        return 0;
    }
    uint32_t Close(std::size_t index) override
    {
        if (!IsOpen(index)) {
            return InvalidArgument;
        }
        m_open[index] = false;
        return 0;
    }

private:
    bool IsOpen(std::size_t index) const { return index < m_open.size() && m_open[index]; }
    bool Fits(std::size_t index, uint32_t offset, uint32_t length) const
    {
        // Subtracting avoids a 32-bit wrap: with offset 8 and length 0xFFFFFFFF the sum would be 7
        // and pass, while 2048 - 8 = 2040 refuses it. The offset test must come first, or the
        // subtraction itself could wrap.
        return IsOpen(index) && offset <= m_blocks[index].size() && length <= m_blocks[index].size() - offset;
    }

    std::array<std::vector<uint8_t>, 4> m_blocks;
    std::vector<bool> m_open;
};

// Alarm tags 0-5 (every second one with a linked value) and the linked value, made once.
void MakeAlarmTags()
{
    // The static runs the lambda on the first input only; later inputs in the same process find
    // the same tags, so nothing here may depend on the input.
    static const bool made = [] {
        TagRegistry& tags = TagRegistry::Instance();
        tags.AppendBucket(0, AlarmTags + 1);
        // Set before the loop, because the odd tags look it up to link to it.
        tags.SetValue(AlarmTags, TagRegistry::ValueWord::Owned(MakeNumericValueS32(-3)));
        for (uint32_t i = 0; i < AlarmTags; ++i) {
            BitExtension extension;
            extension.flags = {1, 1, 1, 0};
            auto tag = std::make_unique<BitTagValue>(extension, static_cast<uint16_t>(i));
            if (i % 2 == 1) {
                tag->SetLinkedValue(tags.Find(AlarmTags));
            }
            tags.SetValue(i, TagRegistry::ValueWord::Owned(std::move(tag)));
        }
        return true;
    }();
    (void)made;
}

void CheckLoaded(const Alarm::FlashHistory& flash, const std::vector<Alarm::HistoryEntry>& entries)
{
    // An empty ring has no valid position, so the index is not compared when there are no records.
    Fuzz::Check(flash.GetWriteIndex() < flash.GetTotalRecords() || flash.GetTotalRecords() == 0,
                "the write position lies in the ring");
    for (const Alarm::HistoryEntry& entry : entries) {
        Fuzz::Check(entry.IsValid(), "only valid entries are loaded");
        Fuzz::Check(entry.GetRecordIndex() < flash.GetTotalRecords(), "a loaded entry has its record");
    }
}

} // namespace

HMI_FUZZ_TARGET(flash_history)
{
    // The order of reads is the input format: alarm count, four block sizes, then the contents.
    // Changing it gives stored inputs another meaning.
    Fuzz::Input input(data, size);
    MakeAlarmTags();
    // The bound lies above the number of alarm tags, so the count can also exceed the tags that
    // exist.
    const uint32_t alarmCount = input.Below(AlarmTags + 2);
    std::array<std::vector<uint8_t>, 4> blocks;
    for (std::vector<uint8_t>& block : blocks) {
        // Sizes are whole 8-byte records, up to 256 * 8 = 2048 bytes.
        block.assign(8 * input.Below(MaxBlockRecords + 1), 0xFF);
    }
    const std::vector<uint8_t> rest = input.Rest();
    std::size_t at = 0;
    for (std::vector<uint8_t>& block : blocks) {
        // With blocks of 16 and 24 bytes and 20 bytes left, the first takes 16 and the second 4,
        // keeping 0xFF in its other 20. Since at never passes rest.size(), the subtraction cannot
        // wrap.
        const std::size_t count = std::min(block.size(), rest.size() - at);
        std::copy_n(rest.begin() + static_cast<std::ptrdiff_t>(at), count, block.begin());
        at += count;
    }

    Alarm::FlashHistory flash(std::make_shared<MemoryBlocks>(std::move(blocks)), TagRegistry::Instance(), 0);
    flash.SetAlarmCount(alarmCount);
    std::vector<Alarm::HistoryEntry> entries;
    Fuzz::Check(flash.Load(entries), "loading never fails on its own");
    CheckLoaded(flash, entries);

    // One more entry, with a value, at the write position; every alarm counts as open.
    Alarm::HistoryMerge::CurrentIndex current(alarmCount, 0);
    // Tag 1 is odd and so has a linked value. The cast holds for ids 0 to 5 only; id 6 is a plain
    // number.
    auto* tag = static_cast<BitTagValue*>(TagRegistry::Instance().Find(1));
    Alarm::HistoryEntry entry =
        Alarm::HistoryEntry::FromAlarm(tag, 1000, Alarm::HistoryEntry::FlagPersistent, Alarm::HistoryEntry::StateCame);
    entry.SetValue(7);
    uint32_t index = 0;
    std::vector<Alarm::HistoryEntry> rebuilt;
    // Nothing is asserted about the write itself; the reload below checks the state it leaves in
    // the blocks.
    flash.Write(entry, entries, current, index, rebuilt);
    std::vector<Alarm::HistoryEntry> again;
    Fuzz::Check(flash.Load(again), "loading never fails on its own");
    CheckLoaded(flash, again);
    // Deleting comes last so that the second load still sees the written records.
    flash.DeleteAlarmRecords(current, {0x05});
    flash.DeleteSystemRecords();
}
