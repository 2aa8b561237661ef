/*
 * Decodes the project's graph block records from raw bytes at fixed offsets. Values are put
 * together low byte first, so neither the byte order of the machine nor struct padding matters.
 * Defaults gives the bytes to read a record over, Parse turns them into fields, and ParseTags does
 * the same for the tag records.
 */
#include "trends/GraphBlockRecord.h"

namespace {

std::uint16_t U16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t U32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Uses the first 13 bytes of the trigger's 16; the caller has to pass a pointer with that many
// behind it.
GraphTriggerRecord Trigger(const std::uint8_t* p)
{
    GraphTriggerRecord trigger;
    trigger.tagId = U32(p);
    trigger.valueLow = U32(p + 4);
    trigger.valueHigh = U32(p + 8);
    trigger.mode = p[12];
    return trigger;
}

} // namespace

GraphBlockRecord::Bytes GraphBlockRecord::Defaults()
{
    Bytes bytes{};
    bytes[0] = bytes[1] = 0xFF;
    // The bytes set to 0xFF are the id, both trigger tag ids (NoTag), the four confirmations (-1)
    // and the three operands. All others stay 0.
    for (std::size_t trigger : {16u, 32u}) {
        for (std::size_t i = 0; i < 4; ++i) {
            bytes[trigger + i] = 0xFF;
        }
    }
    for (std::size_t i = 52; i < 60; ++i) {
        bytes[i] = 0xFF;
    }
    for (std::size_t i = 64; i < Size; ++i) {
        bytes[i] = 0xFF;
    }
    return bytes;
}

GraphBlockRecord GraphBlockRecord::Parse(const Bytes& b)
{
    GraphBlockRecord record;
    record.id = U16(&b[0]);
    record.tagCount = b[2];
    record.optionsA = b[3];
    record.samples = U32(&b[4]);
    for (std::size_t i = 0; i < record.interval.size(); ++i) {
        record.interval[i] = b[8 + i];
    }
    record.start = Trigger(&b[16]);
    record.stop = Trigger(&b[32]);
    record.stopDelay = U16(&b[48]);
    for (std::size_t i = 0; i < record.confirmations.size(); ++i) {
        // The cast restores the sign: the bytes FF FF read as 65535 and become -1.
        record.confirmations[i] = static_cast<std::int16_t>(U16(&b[52 + 2 * i]));
    }
    record.optionsB = b[60];
    record.archiveCount = U16(&b[62]);
    for (std::size_t i = 0; i < record.operands.size(); ++i) {
        record.operands[i] = U32(&b[64 + 4 * i]);
    }
    return record;
}

std::vector<GraphBlockTagRecord> GraphBlockRecord::ParseTags(const std::vector<std::uint8_t>& bytes)
{
    // The division drops an incomplete record at the end: 20 bytes give 2 tags.
    std::vector<GraphBlockTagRecord> tags(bytes.size() / TagRecordSize);
    for (std::size_t i = 0; i < tags.size(); ++i) {
        tags[i].tagId = U32(&bytes[i * TagRecordSize]);
        tags[i].nameKey = U32(&bytes[i * TagRecordSize + 4]);
    }
    return tags;
}
