/*
 * Turns graph block descriptions and graph array entries into the byte records of two project file
 * sections. A block becomes a fixed 80-byte record followed directly by its 8-byte tag records,
 * and the section joins the blocks in the order they were added. The free functions hand finished
 * sections to the project file, which asks for their bytes when it is built.
 */
#include "tools/projectwriter/GraphBlockRecords.h"

#include "tools/projectwriter/ByteBuffer.h"
#include "tools/projectwriter/ProjectFile.h"

#include <algorithm>

namespace ProjectWriter {

namespace {

// Writes 13 bytes from the given offset; the block record puts its two triggers 16 bytes apart, at
// 16 and 32.
void PutTrigger(ByteBuffer& b, std::size_t at, const GraphTriggerSpec& t)
{
    b.PutU32(at, t.tagId);
    b.PutU32(at + 4, t.valueLow);
    b.PutU32(at + 8, t.valueHigh);
    b.PutU8(at + 12, t.mode);
}

} // namespace

std::vector<uint8_t> GraphBlockSpec::Bytes() const
{
    constexpr std::size_t kRecord = 80;
    // Sized up front for the record and its tags: two tags give 80 + 16 = 96 bytes.
    ByteBuffer b(kRecord + 8 * tags.size());
    b.PutU16(0, id);
    b.PutU8(2, static_cast<uint8_t>(tags.size()));
    b.PutU8(3, optionsA);
    b.PutU32(4, samples);
    // The 64-bit interval is stored low half first.
    b.PutU32(8, static_cast<uint32_t>(interval));
    b.PutU32(12, static_cast<uint32_t>(interval >> 32));
    PutTrigger(b, 16, start);
    PutTrigger(b, 32, stop);
    b.PutU16(48, stopDelay);
    // The casts keep the bit pattern, so -1 is stored as 0xFFFF.
    b.PutU16(52, static_cast<uint16_t>(confirmSaveAs));
    b.PutU16(54, static_cast<uint16_t>(confirmLoad));
    b.PutU16(56, static_cast<uint16_t>(confirmDelete));
    b.PutU16(58, static_cast<uint16_t>(confirmSave));
    b.PutU8(60, optionsB);
    b.PutU16(62, archiveCount);
    for (std::size_t i = 0; i < operands.size(); ++i) {
        b.PutU32(64 + 4 * i, operands[i]);
    }
    b.PutU32(76, 0xFFFFFFFF);
    for (std::size_t i = 0; i < tags.size(); ++i) {
        // Tag 1 has its id at 80 + 8 = 88 and its name key at 92.
        b.PutU32(kRecord + 8 * i, tags[i].tagId);
        b.PutU32(kRecord + 8 * i + 4, tags[i].nameKey);
    }
    return b.Take();
}

std::vector<uint8_t> GraphBlockSection::Bytes(uint32_t) const
{
    // The position goes unused because the records hold no file positions.
    std::vector<uint8_t> bytes;
    for (const GraphBlockSpec& block : m_blocks) {
        const std::vector<uint8_t> record = block.Bytes();
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

void GraphArraySection::Add(uint32_t firstTagId, uint16_t elementCount)
{
    const std::size_t at = NewRecord();
    ByteBuffer record(8);
    record.PutU32(0, firstTagId);
    record.PutU16(4, elementCount);
    std::copy(record.Bytes().begin(), record.Bytes().end(), m_bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

void SetGraphBlocks(ProjectFile& file, std::shared_ptr<GraphBlockSection> blocks, uint32_t creationWord)
{
    file.SetSection(Slot::GraphBlockDefinitions, std::move(blocks));
    file.Set(Layout::GraphBlockCreationWord, creationWord);
}

void SetGraphArrays(ProjectFile& file, std::shared_ptr<GraphArraySection> arrays)
{
    file.SetSection(Slot::GraphBlockRecords, std::move(arrays));
}

void SetArchivingBlock(ProjectFile& file, uint16_t blockId, uint32_t tagId)
{
    auto blocks = std::make_shared<GraphBlockSection>();
    GraphBlockSpec block;
    block.id = blockId;
    block.samples = 60;
    block.optionsB = 0x01; // archiving, into the project's "data/"
    // The name key keeps its default of 0xFFFFFFFF.
    block.tags = {{tagId}};
    blocks->Add(block);
    SetGraphBlocks(file, blocks);
}

} // namespace ProjectWriter
