/*
 * Serialises tag definitions into one growing byte buffer, low byte first. Each Add method has
 * AppendRecord lay down the common record and raise the count, then appends the extra bytes of its
 * type, so the count and the buffer stay in step. Definitions follow one another without a length
 * field. The methods return the writer itself, so calls can be chained, and the order of the calls
 * is the order in the container.
 */
#include "tools/projectwriter/TagDefinitionWriter.h"

namespace ProjectWriter {

void TagDefinitionWriter::AppendU16(std::uint16_t value)
{
    m_bytes.push_back(static_cast<std::uint8_t>(value));
    m_bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Sends the low half first, so 0x11223344 goes out as 44 33 22 11.
void TagDefinitionWriter::AppendU32(std::uint32_t value)
{
    AppendU16(static_cast<std::uint16_t>(value));
    AppendU16(static_cast<std::uint16_t>(value >> 16));
}

void TagDefinitionWriter::AppendU64(std::uint64_t value)
{
    AppendU32(static_cast<std::uint32_t>(value));
    AppendU32(static_cast<std::uint32_t>(value >> 32));
}

// The field order gives 4 + 1 + 1 + 2 + 4 + 4 + 4 = 20 bytes, with the type at offset 4. The extra
// data must be appended right after this call, before the next record.
void TagDefinitionWriter::AppendRecord(std::uint8_t type, const TagDefinitionRecord& record)
{
    AppendU32(record.word0);
    AppendU8(type);
    AppendU8(record.attributes);
    AppendU16(record.index);
    AppendU32(record.commRecordIndex);
    AppendU32(record.elementIndex);
    AppendU32(record.nameNode);
    ++m_count;
}

TagDefinitionWriter& TagDefinitionWriter::AddBool(bool initial, const TagDefinitionRecord& record)
{
    AppendRecord(0x00, record);
    AppendU32(initial ? 1u : 0u);
    return *this;
}

// The extension is four words, two bytes and two bytes of padding, 20 bytes in all.
TagDefinitionWriter& TagDefinitionWriter::AddBit(const BitDefinition& bit, const TagDefinitionRecord& record)
{
    AppendRecord(0x01, record);
    AppendU32(bit.word1);
    AppendU32(bit.word2);
    AppendU32(bit.word3);
    AppendU32(bit.linkedTagId);
    // Bits 4 to 7 are dropped: 0x1F is written as 0x0F.
    AppendU8(bit.flags & 0x0F);
    AppendU8(bit.byte);
    AppendU16(0);
    return *this;
}

TagDefinitionWriter& TagDefinitionWriter::AddString(const StringDefinition& text, const TagDefinitionRecord& record)
{
    AppendRecord(text.local ? 0x3A : 0x0C, record);
    // The layout sits in bits 0-1 and the encoding in bits 2-5: layout 3 with encoding 2 gives 3 |
    // 8 = 0x0B.
    AppendU8(static_cast<std::uint8_t>((text.layoutSelector & 0x03) | ((text.encoding & 0x0F) << 2)));
    AppendU8(0);
    AppendU16(text.maxLength);
    AppendU32(text.textId);
    return *this;
}

TagDefinitionWriter& TagDefinitionWriter::AddDuration(const TagDefinitionRecord& record)
{
    AppendRecord(0x0D, record);
    AppendU32(0);
    return *this;
}

TagDefinitionWriter& TagDefinitionWriter::AddSystemValue(std::uint8_t type, std::uint8_t id, const TagDefinitionRecord& record)
{
    AppendRecord(type, record);
    // The one-byte id takes a full 32-bit word.
    AppendU32(id);
    return *this;
}

TagDefinitionWriter& TagDefinitionWriter::AddLocal(std::uint8_t type, const TagDefinitionRecord& record)
{
    AppendRecord(type, record);
    return *this;
}

TagDefinitionWriter& TagDefinitionWriter::AddRaw(std::uint8_t type, const std::vector<std::uint8_t>& extra,
                                                 const TagDefinitionRecord& record)
{
    AppendRecord(type, record);
    // The bytes go in unchecked, and whatever their length they count as part of one definition.
    m_bytes.insert(m_bytes.end(), extra.begin(), extra.end());
    return *this;
}

} // namespace ProjectWriter
