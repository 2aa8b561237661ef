/*
 * Turns recipe data into bytes three ways: the project file's recipe section, a recipe's binary
 * reference file and its UTF-16LE text table. The last two are built from the same RecipeReference
 * and must agree, since the reference stores the row and header lengths that the table's columns
 * add up to. A change to the leading flag, a column or a TAB therefore needs the same change in
 * the length functions. Table fields pass through Padded, which throws on text wider than its
 * column instead of shifting the columns after it.
 */
#include "tools/projectwriter/RecipeFiles.h"

#include "tools/projectwriter/BinaryFileHeader.h"
#include "tools/projectwriter/ByteBuffer.h"

#include <stdexcept>

namespace ProjectWriter {

namespace {

// UTF-16 code units of a UTF-8 text (no validation: the writer's texts are its own).
std::uint32_t Units(const std::string& text)
{
    // A four-byte sequence encodes a code point above U+FFFF and needs a surrogate pair, so it
    // counts as 2 and shorter sequences as 1. The result must match what AppendUtf16 emits,
    // because column widths and stored lengths rest on it.
    std::uint32_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        units += length == 4 ? 2 : 1;
        i += length;
    }
    return units;
}

void AppendUtf16(std::vector<std::uint8_t>& out, const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::uint32_t code = lead;
        std::size_t length = 1;
        // The lead byte gives the sequence length and the top bits, and following bytes add six
        // bits each: C3 A9 gives 0x03, then 0x03 << 6 | 0x29 = 0xE9.
        if (lead >= 0xF0) {
            code = lead & 0x07u;
            length = 4;
        } else if (lead >= 0xE0) {
            code = lead & 0x0Fu;
            length = 3;
        } else if (lead >= 0xC0) {
            code = lead & 0x1Fu;
            length = 2;
        }
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
        }
        i += length;
        const auto put = [&out](std::uint32_t unit) {
            out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
            out.push_back(static_cast<std::uint8_t>(unit >> 8));
        };
        // U+1F600 less 0x10000 is 0xF600, which splits into D83D and DE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            put(0xD800 + (code >> 10));
            put(0xDC00 + (code & 0x3FF));
        } else {
            put(code);
        }
    }
}

std::string Padded(const std::string& text, std::uint32_t width, bool right)
{
    const std::uint32_t units = Units(text);
    // Checked before the subtraction below, which would wrap around for unsigned values.
    if (units > width) {
        throw std::invalid_argument("recipe field '" + text + "' is wider than " + std::to_string(width));
    }
    const std::string blanks(width - units, ' ');
    return right ? blanks + text : text + blanks;
}

} // namespace

// Codes without a case get width 1, and textLength counts for type 13 alone. BuildRecipeTable
// recognises the widths 14 and 25 to choose the zero text of a missing number, so changing either
// here means changing it there too.
std::uint32_t RecipeFieldWidth(int typeCode, std::uint32_t textLength)
{
    switch (typeCode) {
    case 2: return 1;
    case 3:
    case 7: return 4;
    case 4:
    case 8: return 6;
    case 5:
    case 9: return 11;
    case 6:
    case 10: return 21;
    case 11: return 14;
    case 12: return 25;
    case 13: return textLength;
    default: return 1;
    }
}

std::uint32_t RecipeRowLength(const RecipeReference& reference)
{
    // The 2 is the protection flag and its TAB, the 1 the TAB after the name. A name width of 16
    // with elements of width 6 and 21 gives 19 + 7 + 22 = 48 units.
    std::uint32_t length = 2 + reference.nameWidth + 1;
    for (const RecipeElement& element : reference.elements) {
        length += element.width + 1;
    }
    return length;
}

std::uint32_t RecipeHeaderLength(const RecipeReference& reference)
{
    // Names are not padded in the header line, so their real lengths count, in code units and not
    // bytes.
    std::uint32_t length = 2 + Units(reference.name) + 1;
    for (const RecipeElement& element : reference.elements) {
        length += Units(element.name) + 1;
    }
    return length;
}

std::vector<std::uint8_t> BuildRecipeReference(const RecipeReference& reference)
{
    const std::size_t recordSize = reference.version == 5 ? 12 : reference.version == 6 ? 22 : 24;
    ByteBuffer buffer(56);
    buffer.PutU16(32, reference.entryCount);
    buffer.PutU16(38, static_cast<std::uint16_t>(reference.elements.size()));
    buffer.PutU32(44, RecipeRowLength(reference));
    buffer.PutU16(48, reference.nameWidth);
    buffer.PutU32(52, RecipeHeaderLength(reference));
    for (const RecipeElement& element : reference.elements) {
        const std::size_t at = buffer.Size();
        // Writing the last byte first brings the record to its full size, so the next record or
        // the names start at the right place even where the fields end earlier.
        buffer.PutU8(at + recordSize - 1, 0);
        if (reference.version == 5) {
            buffer.PutU16(at, static_cast<std::uint16_t>(element.tagId));
            buffer.PutU8(at + 2, element.legacyType);
        } else {
            buffer.PutBytes(at, element.key.data(), element.key.size());
            buffer.PutU32(at + 16, static_cast<std::uint32_t>(element.tagId));
            buffer.PutU8(at + 20, element.type);
        }
    }
    // The names start where the records end: with three version 7 elements, at 56 + 3 * 24 = 128.
    buffer.PutU32(40, static_cast<std::uint32_t>(buffer.Size()));
    for (const RecipeElement& element : reference.elements) {
        if (reference.version == 5) {
            buffer.Append(element.name);
            buffer.AppendU8(0);
        } else {
            buffer.AppendU8(static_cast<std::uint8_t>(element.name.size()));
            buffer.Append(element.name);
        }
    }
    // Written last because its size field needs the finished length.
    BinaryFileHeader header = BinaryFileHeader::For(FileKind::RecipeTable);
    header.formatVersion = reference.version;
    const auto size = static_cast<std::uint32_t>(buffer.Size());
    PutBinaryFileHeader(buffer, header, reference.sizeOverride != 0 ? reference.sizeOverride : size);
    return buffer.Take();
}

std::vector<std::uint8_t> BuildRecipeTable(const RecipeReference& reference, const std::vector<RecipeRow>& rows)
{
    std::vector<std::uint8_t> out{0xFF, 0xFE};
    std::string header = "*\t" + reference.name + "\t";
    for (const RecipeElement& element : reference.elements) {
        header += element.name + "\t";
    }
    AppendUtf16(out, header + "\r\n");
    for (std::size_t i = 0; i < reference.entryCount; ++i) {
        // The entry count decides the number of rows: surplus rows are dropped, and missing ones
        // come out unprotected with a blank name.
        const RecipeRow row = i < rows.size() ? rows[i] : RecipeRow{};
        std::string line = std::string(row.isProtected ? "*" : " ") + "\t" + Padded(row.name, reference.nameWidth, false) + "\t";
        for (std::size_t e = 0; e < reference.elements.size(); ++e) {
            const RecipeElement& element = reference.elements[e];
            // A number the row does not give is 0, as the runtime writes a fresh entry.
            const std::string fallback = !element.rightAligned ? "" : element.width == 25 ? "0.00000000000000000e+000"
                                                                 : element.width == 14 ? "0.0000000e+00" : "0";
            // The fallback applies to positions past the end of the row's values. A value given as
            // an empty string is kept and padded to blanks, even for a number.
            const std::string value = e < row.values.size() ? row.values[e] : fallback;
            line += Padded(value, element.width, element.rightAligned) + "\t";
        }
        AppendUtf16(out, line + "\r\n");
    }
    return out;
}

void RecipeSection::Add(const RecipeDefinitionRecord& record)
{
    // Offsets are relative to this record, so it is built in a buffer of its own and then appended
    // to the section.
    ByteBuffer buffer(52);
    buffer.PutU16(0, record.number);
    buffer.PutU8(2, record.flags);
    buffer.PutU32(4, record.nameTextId);
    buffer.PutU32(8, static_cast<std::uint32_t>(record.entryNumberTag));
    buffer.PutU32(12, static_cast<std::uint32_t>(record.entryNameTag));
    for (std::size_t i = 0; i < record.keyboards.size(); ++i) {
        buffer.PutU16(18 + 2 * i, record.keyboards[i]);
    }
    buffer.PutU16(44, static_cast<std::uint16_t>(record.ranges.size()));
    buffer.PutU32(48, record.folderTextId);
    for (const RecipeEntryRangeRecord& range : record.ranges) {
        const std::size_t at = buffer.Size();
        buffer.PutU8(at + 19, 0);
        buffer.PutU16(at, static_cast<std::uint16_t>(range.first));
        buffer.PutU16(at + 2, static_cast<std::uint16_t>(range.last));
        buffer.PutU32(at + 4, static_cast<std::uint32_t>(range.protectTag));
        buffer.PutU8(at + 8, range.conditionValue ? 1 : 0);
        buffer.PutU32(at + 12, range.colour);
        buffer.PutU32(at + 16, static_cast<std::uint32_t>(range.unprotectTag));
    }
    const std::vector<std::uint8_t>& bytes = buffer.Bytes();
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    // Counts definitions, not ranges: a recipe with two ranges adds 52 + 2 * 20 = 92 bytes but one
    // to the count.
    ++m_count;
}

} // namespace ProjectWriter
