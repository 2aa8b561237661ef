/*
 * Reads a recipe's binary reference into element descriptions, builds one column per element from
 * them, and moves single rows between the columns, a UTF-16 table text and the tags. The order is
 * fixed: the reference is parsed first, BuildColumns then makes the columns, and the row methods
 * work on those. The columns hold one row at a time, so reading a row replaces what the previous
 * one left. RecipeTableFile keeps a table's text between uses and numbers its states; the table
 * compares that number to tell whether rows it kept from the text still hold. Saving writes a
 * whole new file and swaps it in for the old one.
 */
#include "recipes/RecipeText.h"
#include "recipes/RecipeTable.h"

#include "communication/CommunicationDirectory.h"
#include "tags/TagRegistry.h"
#include "tags/TagValue.h"
#include "utility/AtomicFile.h"
#include "utility/BinaryFileHeader.h"
#include "utility/CharsetConversion.h"
#include "utility/Exceptions.h"
#include "utility/FileUtf8.h"
#include "utility/Path.h"
#include "utility/SystemMessagePosters.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace Recipes {

namespace {

constexpr std::size_t kHeaderBlock = 32;
// Fixed part of a reference file: its last field is the 32-bit header length at offset 52, so the
// element records start at 56.
constexpr std::size_t kReferenceFixed = 56;

// Little-endian, low byte first: the bytes 34 12 (hex) give 0x1234. The casts through uint8_t keep
// a byte of 0x80 or more from being sign-extended. There is no bounds check, so callers test the
// size first.
std::uint16_t U16(const std::string& b, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) | (static_cast<std::uint8_t>(b[at + 1]) << 8));
}

std::uint32_t U32(const std::string& b, std::size_t at)
{
    return static_cast<std::uint32_t>(U16(b, at)) | (static_cast<std::uint32_t>(U16(b, at + 2)) << 16);
}

// Leaves the file open for the caller to close. On a read error the bytes got so far stay in the
// string, so the result must be checked before they are used.
bool ReadAllFrom(FILE* file, std::string& bytes)
{
    bytes.clear();
    // Sized by the file where it can be, so that a long table is read in one piece.
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        // ftell answers -1 on failure and 0 for an empty file; the reading loop works without the
        // reservation in both cases.
        if (size > 0) {
            bytes.reserve(static_cast<std::size_t>(size));
        }
        std::rewind(file);
    }
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.append(buffer, got);
    }
    // fread returns 0 at the end of the file and on an error alike; ferror tells them apart.
    return std::ferror(file) == 0;
}

bool ReadAllBytes(const std::string& path, std::string& bytes)
{
    FILE* file = KTN::Utility::OpenCFileUtf8(path, "rb");
    if (file == nullptr) {
        return false;
    }
    const bool read = ReadAllFrom(file, bytes);
    std::fclose(file);
    return read;
}


// Never a byte widened to a unit: an ill-formed part is written as U+FFFD.
std::u16string ToWide(const std::string& text)
{
    if (IsAscii(text)) {
        return std::u16string(text.begin(), text.end());
    }
    return KTN::Utility::Utf8ToWide(text);
}

std::string ToUtf8(std::u16string_view wide)
{
    bool ascii = true;
    for (const char16_t c : wide) {
        ascii = ascii && c < 0x80;
    }
    // Dropping the upper half of each unit is lossless only below 0x80, so a single other
    // character sends the whole text through the converter.
    if (ascii) {
        return std::string(wide.begin(), wide.end());
    }
    std::string text;
    // When the conversion fails, the ASCII part is still kept and each other unit becomes one '?',
    // so the caller gets a readable text instead of none.
    if (!KTN::Utility::ConvertUtf16LEToUtf8(wide, text)) {
        text.clear();
        for (const char16_t c : wide) {
            text += c < 0x80 ? static_cast<char>(c) : '?';
        }
    }
    return text;
}

// The text of a field without its padding blanks. Fields are read once per value and load, so
// plain ASCII (nearly every field) is copied straight into the caller's buffer.
void FieldOfLine(std::u16string_view raw, std::string& field)
{
    const std::size_t first = raw.find_first_not_of(u' ');
    if (first == std::u16string_view::npos) {
        field.clear();
        return;
    }
    // At least one character is no blank here, so the backward search finds one too. For "  12 "
    // first is 2 and the last is 3, which leaves 2 characters. Blanks inside the text stay.
    raw = raw.substr(first, raw.find_last_not_of(u' ') - first + 1);
    field.resize(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // The first unit outside ASCII discards what was copied so far and converts the whole
        // trimmed view, since one unit may then need several bytes.
        if (raw[i] >= 0x80) {
            field = ToUtf8(raw);
            return;
        }
        field[i] = static_cast<char>(raw[i]);
    }
}

bool IsFloatingTag(const TagValue& tag) { return tag.IsFloatingPoint(); }

} // namespace

RecipeTable::RecipeTable() = default;
RecipeTable::~RecipeTable() = default;

// The file's stem becomes the title of the name column, so renaming a reference file changes the
// header line built from it.
bool RecipeTable::ReadReference(const std::string& path, std::uint32_t kind)
{
    std::string bytes;
    if (!ReadAllBytes(path, bytes)) {
        SystemMessage::PostFileNotReadable(path, SystemMessage::Action::None);
        return false;
    }
    return ParseReference(bytes, KTN::Utility::GetFileStem(path), kind, true);
}

// Fills the members as it goes, so a false answer can leave some of them set, and the records of a
// cut file in m_elements. The columns are not touched; BuildColumns makes them afterwards.
bool RecipeTable::ParseReference(const std::string& bytes, const std::string& title, std::uint32_t kind,
                                 bool reportHeader)
{
    std::uint8_t header[kHeaderBlock] = {};
    // A file shorter than 32 bytes is padded with zeros, so the check can read a full block. It
    // also gets the real size and can judge by that.
    std::copy_n(bytes.data(), std::min(bytes.size(), kHeaderBlock), header);
    std::uint32_t version = 0;
    std::string detail;
    const std::uint32_t check = KTN::Utility::EvaluateBinaryFileHeader(header, bytes.size(), kind, version, detail);
    // A differing compiler version is reported for other kinds but passed over for kind 3, and it
    // does not stop the reading below. Other header faults are reported for every kind if the
    // caller asks for it, and end the reading.
    if (check != KTN::Utility::HeaderCheck::Valid && reportHeader && (check != KTN::Utility::HeaderCheck::CompilerVersion || kind != 3)) {
        // A damaged recipe file costs that recipe, not the runtime.
        SystemMessage::PostInvalidFileHeader(detail, SystemMessage::Action::None);
    }
    if (check != KTN::Utility::HeaderCheck::Valid && check != KTN::Utility::HeaderCheck::CompilerVersion) {
        return false;
    }
    if (bytes.size() < kReferenceFixed) {
        return false;
    }
    m_version = version;
    m_nameListEnd = U32(bytes, 8);
    m_entryCount = U16(bytes, 32);
    const std::uint16_t elementCount = U16(bytes, 38);
    const std::uint32_t nameList = U32(bytes, 40);
    // The file stores the length without the line end; the two units of CR LF are added here, as
    // for the header length below. A stored 40 becomes 42, and ReadLine compares a line's size
    // plus 2 with it.
    m_rowLength = U32(bytes, 44) + 2;
    m_nameWidth = U16(bytes, 48);
    m_headerLength = U32(bytes, 52) + 2;
    m_nameTitle = title;
    if (elementCount == 0) {
        return true;
    }
    std::size_t recordSize = 0;
    // An unknown version ends here, so the division below never has a zero divisor.
    switch (version) {
    case 5: recordSize = 12; break;
    case 6: recordSize = 22; break;
    case 7: recordSize = 24; break;
    default: return false;
    }
    // Bounds the count by the whole records the file has room for. With 200 bytes in version 7,
    // (200 - 56) / 24 gives 6 records, even if the file announces 10; the shortfall is answered
    // with false after the records are read.
    const std::size_t available = (bytes.size() - kReferenceFixed) / recordSize;
    m_elements.assign(std::min<std::size_t>(elementCount, available), RecipeElementInfo{});
    for (std::size_t i = 0; i < m_elements.size(); ++i) {
        const std::size_t at = kReferenceFixed + i * recordSize;
        RecipeElementInfo& element = m_elements[i];
        // Version 5 records have no key and carry the old type number, while later ones have a
        // 16-byte key and a new type number. TypesCompatible uses the key to know which type field
        // counts.
        if (version == 5) {
            element.tagId = U16(bytes, at);
            element.legacyType = static_cast<std::uint8_t>(bytes[at + 2]);
        } else {
            std::copy_n(bytes.data() + at, 16, element.key.begin());
            element.tagId = static_cast<std::int32_t>(U32(bytes, at + 16));
            element.type = static_cast<std::uint8_t>(bytes[at + 20]);
        }
    }
    if (m_elements.size() < elementCount || nameList > bytes.size()) {
        return false;
    }
    std::size_t at = nameList;
    for (RecipeElementInfo& element : m_elements) {
        // Names follow one another in element order without an index, so one unreadable name ends
        // the reading. In version 5 each ends with a NUL; later each starts with its length byte.
        if (version == 5) {
            const std::size_t end = bytes.find('\0', at);
            if (end == std::string::npos) {
                return false;
            }
            element.name = bytes.substr(at, end - at);
            at = end + 1;
        } else {
            if (at >= bytes.size()) {
                return false;
            }
            // Read unsigned, so lengths up to 255 work. With a length of 4 at offset 100, the name
            // is bytes 101 to 104 and the next one starts at 105.
            const std::size_t length = static_cast<std::uint8_t>(bytes[at]);
            if (at + 1 + length > bytes.size()) {
                return false;
            }
            element.name = bytes.substr(at + 1, length);
            at += 1 + length;
        }
    }
    return true;
}

// Besides the columns, it prepares what loads need repeatedly: the tag lists for each
// communication, the pairs of value and tag to write, and the place of each field in a row.
// Rebuilding destroys the old columns, so pointers to them, such as another table's match
// pointers, must be renewed.
void RecipeTable::BuildColumns(bool skipElementsWithoutTag)
{
    // Only the number of columns is compared. A set from which elements were skipped is smaller,
    // so the next call builds it anew and its values start afresh.
    if (m_columns.size() == m_elements.size() + 2) {
        return;
    }
    m_columns.clear();
    m_lists.clear();
    // The order is relied on elsewhere: column 0 carries the protection mark and column 1 the
    // name, and element columns start at 2.
    m_columns.push_back(std::make_unique<RecipeProtectionColumn>());
    m_columns.push_back(std::make_unique<RecipeNameColumn>(m_nameWidth, m_nameTitle));
    for (const RecipeElementInfo& element : m_elements) {
        if (skipElementsWithoutTag && element.tagId == -1) {
            continue;
        }
        TagValue* tag = element.tagId < 0 ? nullptr : TagRegistry::Instance().Find(static_cast<std::uint32_t>(element.tagId));
        // The column is created even without a tag, so that the element keeps its field in the row
        // and the fields behind it keep their offsets.
        if (tag == nullptr) {
            m_columns.push_back(std::make_unique<RecipeMissingTagColumn>(element));
            continue;
        }
        // Asked before IsNumeric, so a tag that answers yes to both gets the float column.
        if (IsFloatingTag(*tag)) {
            m_columns.push_back(std::make_unique<RecipeFloatColumn>(element, *tag));
        } else if (tag->IsNumeric()) {
            m_columns.push_back(std::make_unique<RecipeTagColumn>(element, *tag));
        } else {
            m_columns.push_back(std::make_unique<RecipeStringColumn>(element, *tag));
        }
        // These lists are what ReadTagsFromPlc requests. A tag with communication index 255 or
        // without data is left out, though its column exists and can be read from a row.
        if (tag->GetCommIndex() != 255 && tag->GetData() != nullptr) {
            m_lists[tag->GetCommIndex()].push_back(tag->GetData());
        }
    }
    // What a load writes, found once: the value copies of the columns with a tag; and the
    // widths every row is checked against.
    m_writtenValues.clear();
    m_writtenTags.clear();
    m_fieldWidths.clear();
    m_valueFields.clear();
    // Kept numbers are stored by position in m_valueFields, so they mean nothing once that list is
    // rebuilt.
    m_keptRows.clear();
    std::size_t offset = 0;
    for (const auto& column : m_columns) {
        const std::size_t width = column->GetFieldWidth();
        m_fieldWidths.push_back(width);
        // Both lists grow together: the value at index i belongs to the tag at index i, which
        // ColumnAssigner depends on.
        if (column->GetTagId() != -1 && column->GetTag() != nullptr && column->GetValue() != nullptr) {
            m_writtenValues.push_back(column->GetValue());
            m_writtenTags.push_back(column->GetTag());
        }
        // Columns with a value but no tag are included here, unlike in the write lists, because a
        // kept row must restore them too.
        if (column->GetValue() != nullptr) {
            m_valueFields.push_back(ValueField{column.get(), column->GetPlainNumber(), offset, width});
        }
        // One more for the TAB behind each field. Widths of 1, 20 and 8 put the fields at 0, 2 and
        // 23.
        offset += width + 1;
    }
}

bool RecipeTable::LoadFile(const std::string& path, std::u16string& text)
{
    std::string bytes;
    if (!ReadAllBytes(path, bytes)) {
        return false;
    }
    text = DecodeText(bytes);
    return true;
}

std::u16string RecipeTable::DecodeText(const std::string& bytes)
{
    std::size_t at = 0;
    // The mark is optional. Seven bytes that start with it give (7 - 2) / 2 = 2 units, and the
    // last byte is left over.
    if (bytes.size() >= 2 && static_cast<std::uint8_t>(bytes[0]) == 0xFF && static_cast<std::uint8_t>(bytes[1]) == 0xFE) {
        at = 2;
    }
    // Sized once: a table of a thousand wide rows holds millions of characters, and on a
    // little-endian machine the file's code units are the string's.
    std::u16string text((bytes.size() - at) / 2, u'\0');
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(text.data(), bytes.data() + at, 2 * text.size());
    } else {
        for (std::size_t i = 0; i < text.size(); ++i, at += 2) {
            text[i] = static_cast<char16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                            (static_cast<std::uint8_t>(bytes[at + 1]) << 8));
        }
    }
    return text;
}

// The text must come without a byte-order mark, as DecodeText returns it, because the mark is
// added here. Only a SystemError becomes false; another exception passes through.
bool RecipeTable::SaveFile(const std::string& path, const std::u16string& text)
{
    std::string bytes(2 + 2 * text.size(), '\0');
    bytes[0] = '\xFF';
    bytes[1] = '\xFE';
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(bytes.data() + 2, text.data(), 2 * text.size());
    } else {
        for (std::size_t i = 0; i < text.size(); ++i) {
            bytes[2 + 2 * i] = static_cast<char>(text[i] & 0xFF);
            bytes[3 + 2 * i] = static_cast<char>(text[i] >> 8);
        }
    }
    try {
        KTN::Utility::WriteDeviceFileAtomically(path, bytes);
    } catch (const KTN::Utility::SystemError&) {
        return false;
    }
    return true;
}

// A CR LF at the very end does not produce an empty last line, and an empty text gives no lines. A
// CR or LF on its own stays part of its line.
std::vector<std::u16string> RecipeTable::SplitLines(const std::u16string& text)
{
    std::vector<std::u16string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find(u"\r\n", at);
        if (end == std::u16string::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

bool RecipeTable::ParseLine(std::u16string_view line, std::size_t count, std::string* problem)
{
    // The count may exceed the columns, so kAllColumns simply means the whole row.
    const std::size_t columns = std::min(count, m_columns.size());
    std::size_t at = 0;
    std::string field;
    for (std::size_t c = 0; c < columns; ++c) {
        const std::size_t tab = line.find(u'\t', at);
        // Only the table's last column may lack its TAB, not the last one asked for. The columns
        // before the break keep the values just read, those behind it their old ones. This message
        // replaces an earlier one, while a bad field below reports only if nothing was noted
        // before.
        if (tab == std::u16string_view::npos && c + 1 < m_columns.size()) {
            if (problem != nullptr) {
                *problem = "it ends before column " + std::to_string(c + 1);
            }
            return false;
        }
        const std::size_t end = tab == std::u16string_view::npos ? line.size() : tab;
        RecipeColumn& column = *m_columns[c];
        FieldOfLine(line.substr(at, end - at), field);
        // A bad field resets its own column and the reading goes on, so one wrong value does not
        // cost the rest of the row. A column without a value is passed over silently.
        if (!column.ParseField(field) && column.GetValue() != nullptr) {
            column.ResetToDefault();
            if (problem != nullptr && problem->empty()) {
                *problem = "'" + field + "' is no value of " + column.GetTitle();
            }
        }
        // This can lie beyond the line only after the table's last column, where the loop ends, so
        // substr never starts behind the end.
        at = end + 1;
    }
    return true;
}

namespace {

// Line `index` of the text: [start, end), end at its CR LF or at the end of the text; false when
// the text has fewer lines. Rows are found by their lines, not by their offsets, so that one
// damaged row does not shift the rows behind it.
bool FindLine(const std::u16string& text, std::size_t index, std::size_t& start, std::size_t& end)
{
    start = 0;
    // Each call walks from the start of the text, so a later row costs more. ReadRowFrom avoids
    // this when rows are read in sequence.
    for (std::size_t i = 0; i < index; ++i) {
        const std::size_t next = text.find(u"\r\n", start);
        if (next == std::u16string::npos) {
            return false;
        }
        start = next + 2;
    }
    if (start >= text.size()) {
        return false;
    }
    end = text.find(u"\r\n", start);
    if (end == std::u16string::npos) {
        end = text.size();
    }
    return true;
}

} // namespace

bool RecipeTable::ReadRow(const std::u16string& text, std::int32_t row, std::size_t count, std::string* problem)
{
    std::size_t start = 0;
    std::size_t end = 0;
    if (row < 0 || m_rowLength < 2 || !FindLine(text, static_cast<std::size_t>(row) + 1, start, end)) {
        return false;
    }
    std::size_t next = 0;
    return ReadRowFrom(text, start, next, count, problem);
}

// With a header but no rows the answer is the text's size, which ReadRowFrom refuses, so a loop
// over the rows ends at once.
std::size_t RecipeTable::FirstRowStart(const std::u16string& text)
{
    const std::size_t header = text.find(u"\r\n");
    return header == std::u16string::npos ? std::u16string::npos : header + 2;
}

bool RecipeTable::ReadRowFrom(const std::u16string& text, std::size_t start, std::size_t& next, std::size_t count,
                              std::string* problem)
{
    if (m_rowLength < 2 || start >= text.size()) {
        return false;
    }
    std::size_t end = text.find(u"\r\n", start);
    // After the last line this is the text's size, so the following call returns false. When the
    // call itself fails, the caller's value is left unchanged.
    next = end == std::u16string::npos ? text.size() : end + 2;
    if (end == std::u16string::npos) {
        end = text.size();
    }
    return ReadLine(std::u16string_view(text).substr(start, end - start), count, problem);
}

bool RecipeTable::ReadRow(const RecipeTableFile& file, std::int32_t row, std::size_t count, std::string* problem)
{
    std::size_t start = 0;
    std::size_t end = 0;
    if (row < 0 || m_rowLength < 2 || !file.Line(static_cast<std::size_t>(row) + 1, start, end)) {
        return false;
    }
    const std::u16string_view line = std::u16string_view(file.Text()).substr(start, end - start);
    // Kept rows hold the whole row and were free of complaints, so they can serve only a request
    // for all columns. A problem text already filled by the caller goes the ordinary way too.
    const bool whole = count >= m_columns.size() && m_columns.size() >= 2 && (problem == nullptr || problem->empty());
    if (!whole) {
        return ReadLine(line, count, problem);
    }
    if (RestoreKeptRow(file, row, line)) {
        return true;
    }
    // ReadLine checks length and widths only when it is given a string. Passing one of our own
    // makes sure the row is judged before it is kept, even if the caller wants no message.
    std::string found;
    ReadLine(line, count, &found);
    if (found.empty()) {
        KeepRow(file, row);
    } else if (problem != nullptr) {
        *problem = std::move(found);
    }
    return true;
}

bool RecipeTable::RestoreKeptRow(const RecipeTableFile& file, std::int32_t row, std::u16string_view line)
{
    // Another generation means another text, so the rows kept from the old one are dropped
    // together.
    if (m_keptGeneration != file.Generation()) {
        m_keptRows.clear();
        m_keptGeneration = file.Generation();
        return false;
    }
    const auto kept = m_keptRows.find(row);
    if (kept == m_keptRows.end()) {
        return false;
    }
    SetProtected(kept->second.isProtected);
    SetEntryName(kept->second.name);
    std::string field;
    for (std::size_t i = 0; i < m_valueFields.size(); ++i) {
        const ValueField& value = m_valueFields[i];
        if (value.plain != nullptr) {
            // Sets the number directly, without parsing its field. This is where a repeated load
            // saves its time.
            value.plain->SetBits(kept->second.numbers[i]);
            continue;
        }
        // The row was sound when it was kept: its fields lie where the layout puts them.
        FieldOfLine(line.substr(value.offset, value.width), field);
        // Some columns may already be set by now; the false answer makes ReadRow read the whole
        // line again, which overwrites them.
        if (!value.column->ParseField(field)) {
            m_keptRows.erase(kept);
            return false;
        }
    }
    return true;
}

// Takes what the columns hold at this moment, so it must run directly after the row was read and
// before a value changes.
void RecipeTable::KeepRow(const RecipeTableFile& file, std::int32_t row)
{
    // A few dozen rows at most: loads go round a handful of entries, and a long table is not
    // kept twice in memory.
    constexpr std::size_t kKeptRows = 64;
    // A full store is emptied rather than thinned: the 65th different row drops the 64 before it
    // and is then the only one.
    if (m_keptGeneration != file.Generation() || m_keptRows.size() >= kKeptRows) {
        m_keptRows.clear();
        m_keptGeneration = file.Generation();
    }
    KeptRow kept;
    kept.isProtected = IsProtected();
    // Untrimmed, so that restoring gives the name column exactly what it held.
    kept.name = GetEntryName(false);
    kept.numbers.resize(m_valueFields.size());
    for (std::size_t i = 0; i < m_valueFields.size(); ++i) {
        // If one number cannot give its bits, the row is not kept at all and will be parsed from
        // the text each time.
        if (m_valueFields[i].plain != nullptr && !m_valueFields[i].plain->Bits(kept.numbers[i])) {
            return;
        }
    }
    m_keptRows[row] = std::move(kept);
}

bool RecipeTable::ReadLine(std::u16string_view line, std::size_t count, std::string* problem)
{
    // With no columns asked for, the call only tells whether the row exists.
    if (count == 0) {
        return true;
    }
    // A damaged row is still read as far as it goes, so that the operator sees and can save it.
    if (problem != nullptr && line.size() + 2 != m_rowLength) {
        *problem = line.size() + 2 < m_rowLength ? "it is cut" : "it is too long";
    }
    if (problem != nullptr && problem->empty() && !LineMatchesLayout(true, line)) {
        *problem = "its fields have wrong widths";
    }
    // The result is ignored on purpose: a row that ends early still counts as read, and the
    // problem text tells the difference. With a row length of 42, a line of 40 units is right and
    // one of 38 is cut.
    ParseLine(line, count, problem);
    return true;
}

// On false the line is only partly built and must not be used.
bool RecipeTable::BuildRowLine(std::u16string& line) const
{
    line.clear();
    std::string text;
    for (const auto& column : m_columns) {
        if (!column->FieldText(text)) {
            return false;
        }
        const std::u16string field = ToWide(text);
        const std::size_t width = column->GetFieldWidth();
        // Compared after widening, as widths count UTF-16 units and not UTF-8 bytes. A longer
        // value is refused rather than cut, because a shortened number would be a different
        // number.
        if (field.size() > width) {
            return false;
        }
        // With a width of 6, "12.5" becomes two blanks and the number if right-aligned, or the
        // number and two blanks if not. FieldOfLine removes either padding.
        if (column->RightAligned()) {
            line.append(width - field.size(), u' ');
            line += field;
        } else {
            line += field;
            line.append(width - field.size(), u' ');
        }
        line += u'\t';
    }
    line += u"\r\n";
    return true;
}

std::u16string RecipeTable::BuildHeaderLine() const
{
    std::u16string line;
    for (const auto& column : m_columns) {
        // A TAB or CR LF inside a title would end its field or the line too early. Titles are not
        // padded, so a header field is as wide as its title.
        line += ToWide(WithoutControlCharacters(column->GetTitle()));
        line += u'\t';
    }
    line += u"\r\n";
    return line;
}

bool RecipeTable::ReplaceRow(std::u16string& text, std::int32_t row) const
{
    std::u16string line;
    std::size_t start = 0;
    std::size_t end = 0;
    // The new line is built and measured before the text is touched, so a refused row leaves the
    // text as it was.
    if (row < 0 || !BuildRowLine(line) || line.size() != m_rowLength ||
        !FindLine(text, static_cast<std::size_t>(row) + 1, start, end)) {
        return false;
    }
    // The old line goes together with its CR LF, or up to the end of the text if it has none. A
    // damaged row of another length is thereby brought back to the proper length.
    text.replace(start, std::min(end + 2, text.size()) - start, line);
    return true;
}

bool RecipeTable::ReplaceRow(RecipeTableFile& file, std::int32_t row) const
{
    std::u16string line;
    // The conditions run from left to right, so the file's text changes only if the whole line
    // could be built at its full length.
    return row >= 0 && BuildRowLine(line) && line.size() == m_rowLength &&
           file.ReplaceLine(static_cast<std::size_t>(row) + 1, line);
}

// Every row gets the same content, namely what the columns hold now. With an entry count of 0 the
// file has just its header line.
bool RecipeTable::CreateFile(const std::string& path)
{
    BuildColumns(true);
    std::u16string text = BuildHeaderLine();
    std::u16string line;
    if (!BuildRowLine(line)) {
        return false;
    }
    for (std::uint16_t i = 0; i < m_entryCount; ++i) {
        text += line;
    }
    return SaveFile(path, text);
}

std::uint32_t RecipeTable::HeaderLength()
{
    // A length from the reference is used as it is. Without one it is computed once from the
    // titles, as 2 for CR LF plus each title and its TAB, and then remembered.
    if (m_headerLength == 0) {
        std::uint32_t length = 2;
        for (const auto& column : m_columns) {
            length += column->GetTitleWidth() + 1;
        }
        m_headerLength = length;
    }
    return m_headerLength;
}

// Lengths are in UTF-16 units and are doubled to bytes: a header of 30 units and 10 rows of 42
// give 60 + 840 = 900. The row is summed from the columns, not taken from the reference, and in 64
// bits because entries times width can grow large.
std::uint64_t RecipeTable::ExpectedFileSize()
{
    std::uint64_t row = 2;
    for (const auto& column : m_columns) {
        row += column->GetFieldWidth() + 1;
    }
    return 2ull * HeaderLength() + static_cast<std::uint64_t>(m_entryCount) * row * 2;
}

// Expects the line without its CR LF. Every TAB must stand exactly behind its field: widths 1 and
// 5 need TABs at 1 and 7 and a line of 8 units.
bool RecipeTable::LineMatchesLayout(bool isRow, std::u16string_view line) const
{
    std::size_t at = 0;
    // The widths prepared by BuildColumns spare a virtual call per column; if they do not fit the
    // columns, the loop below asks each column instead.
    if (isRow && m_fieldWidths.size() == m_columns.size()) {
        for (const std::size_t width : m_fieldWidths) {
            if (at + width >= line.size() || line[at + width] != u'\t') {
                return false;
            }
            at += width + 1;
        }
        // Anything behind the last TAB makes the line wrong.
        return at == line.size();
    }
    for (const auto& column : m_columns) {
        const std::size_t width = isRow ? column->GetFieldWidth() : column->GetTitleWidth();
        if (at + width >= line.size() || line[at + width] != u'\t') {
            return false;
        }
        at += width + 1;
    }
    return at == line.size();
}

// Before BuildColumns there is no name column, and the name is empty; SetEntryName and
// SetProtected do nothing in that state.
std::string RecipeTable::GetEntryName(bool trim) const
{
    if (m_columns.size() < 2) {
        return {};
    }
    const std::string name = m_columns[1]->GetName();
    return trim ? TrimBlanks(name) : name;
}

void RecipeTable::SetEntryName(const std::string& name)
{
    if (m_columns.size() >= 2) {
        m_columns[1]->SetName(name);
    }
}

bool RecipeTable::IsProtected() const
{
    return m_columns.size() >= 2 && m_columns[0]->IsProtected();
}

void RecipeTable::SetProtected(bool on)
{
    if (m_columns.size() >= 2) {
        m_columns[0]->SetProtected(on);
    }
}

void RecipeTable::LoadValuesFromTags()
{
    for (const auto& column : m_columns) {
        column->LoadFromTag();
    }
}

void RecipeTable::ResetValues()
{
    for (const auto& column : m_columns) {
        column->ResetToDefault();
    }
}

bool RecipeTable::AnyValueDiffers() const
{
    return std::any_of(m_columns.begin(), m_columns.end(), [](const auto& c) { return c->DiffersFromTag(); });
}

bool RecipeTable::ReadTagsFromPlc() const
{
    CommunicationDirectory& directory = CommunicationDirectory::Instance();
    bool read = true;
    for (const auto& [communication, list] : m_lists) {
        // A communication index outside the present directory is skipped and does not count as a
        // failure.
        if (communication < directory.GetCommunicationCount() && !list.empty()) {
            // The read stands before the &&, so one failed communication does not keep the others
            // from being read.
            read = directory.PriorityReadSync(communication, list) && read;
        }
    }
    return read;
}

namespace {

// Holds references to the table's two lists, which must have equal length and outlive it.
// WriteValuesToTags meets this by using it for a single call.
class ColumnAssigner final : public Tag::AssignerAbs {
public:
    ColumnAssigner(const std::vector<TagValue*>& values, const std::vector<TagValue*>& tags)
        : m_values(values), m_tags(tags)
    {
    }
    bool Assign() override
    {
        bool all = true;
        for (std::size_t i = 0; i < m_values.size(); ++i) {
            // As with the reads, the assignment comes first, so every value is tried even after
            // one has failed.
            all = m_values[i]->AssignTo(*m_tags[i]) && all;
        }
        return all;
    }
    std::vector<TagValue*> Targets() override { return m_tags; }

private:
    const std::vector<TagValue*>& m_values;
    const std::vector<TagValue*>& m_tags;
};

} // namespace

// The assignment is handed to the directory together with its targets instead of being done here,
// so that assigning and writing go through one call.
bool RecipeTable::WriteValuesToTags() const
{
    ColumnAssigner assigner(m_writtenValues, m_writtenTags);
    return CommunicationDirectory::Instance().AssignAndSyncWriteList(assigner);
}

// The first column with the key wins, and null means there is none. The column stays owned by this
// table and the pointer ends with the next rebuild.
RecipeColumn* RecipeTable::FindColumnByKey(const ElementKey& key) const
{
    for (const auto& column : m_columns) {
        if (column->HasKey(key)) {
            return column.get();
        }
    }
    return nullptr;
}

// Protection and name are copied by position, the values by key. Columns without a partner in the
// source keep what they hold, and this is not reported.
bool RecipeTable::CopyValuesByKey(const RecipeTable& source, bool rematch)
{
    SetProtected(source.IsProtected());
    SetEntryName(source.GetEntryName(false));
    for (std::size_t c = 2; c < m_columns.size(); ++c) {
        RecipeColumn& column = *m_columns[c];
        // The partners are remembered, so copying many rows searches for them once. Without
        // rematch they must still belong to living columns of the same source; pass true for the
        // first copy and after either table was rebuilt.
        if (rematch) {
            column.match = source.FindColumnByKey(column.GetKey());
        }
        if (column.match != nullptr) {
            column.CopyFrom(*column.match);
        }
    }
    return true;
}

// On success the element takes over the tag id and the key of this table's element with the same
// name. On failure it loses its tag id but keeps its key.
bool RecipeTable::MatchElementByName(RecipeElementInfo& element, const RecipeTable& other) const
{
    // Folds only A to Z; the bytes of other UTF-8 characters are compared as they are.
    const auto lower = [](std::string text) {
        for (char& c : text) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        return text;
    };
    for (const RecipeElementInfo& candidate : m_elements) {
        if (lower(candidate.name) != lower(element.name)) {
            continue;
        }
        // A key that already occurs in the other table is not given out again, as FindColumnByKey
        // would find just the first of two columns sharing it.
        const bool keyTaken = std::any_of(other.m_elements.begin(), other.m_elements.end(),
                                          [&](const RecipeElementInfo& e) { return e.key == candidate.key; });
        if (TypesCompatible(candidate, element) && !keyTaken) {
            element.tagId = candidate.tagId;
            element.key = candidate.key;
            return true;
        }
        // Only the first element with the name is considered, even if a later one of the same name
        // would fit.
        break;
    }
    element.tagId = -1;
    return false;
}

// The two arguments use different numberings, so their order matters: 4 as the first matches 3 or
// 52 as the second, but not 4. A first value in none of the sets matches nothing.
bool LegacyTypeMatches(std::uint8_t c, std::uint8_t v)
{
    const auto in = [](std::uint8_t x, std::initializer_list<int> set) {
        return std::find(set.begin(), set.end(), x) != set.end();
    };
    if (in(c, {0, 1, 50})) return in(v, {0, 50});
    if (in(c, {2, 3, 18, 51, 246})) return in(v, {2, 51});
    if (in(c, {4, 5, 19, 53, 247})) return in(v, {3, 52});
    if (in(c, {6, 7, 20, 248})) return in(v, {4, 53});
    if (in(c, {10, 57, 252})) return v == 7;
    if (in(c, {11, 253})) return v == 54;
    if (in(c, {12, 34, 58, 254})) return in(v, {5, 6, 10, 12, 13, 14});
    return false;
}

bool TypesCompatible(const RecipeElementInfo& a, const RecipeElementInfo& b)
{
    const ElementKey zero{};
    const bool aKey = a.key != zero;
    const bool bKey = b.key != zero;
    // Two elements with keys compare their new types, two without compare the old ones, where 255
    // fits nothing, not even itself. In a mixed pair the one with the key must come first in the
    // call: type 10 with old type 7 is compatible in either order of a and b.
    if (aKey && bKey) {
        return a.type == b.type;
    }
    if (!aKey && !bKey) {
        return a.legacyType == b.legacyType && a.legacyType != 255;
    }
    return aKey ? LegacyTypeMatches(a.type, b.legacyType) : LegacyTypeMatches(b.type, a.legacyType);
}

// ---------------------------------------------------------------- the file's text, kept

namespace {

std::int64_t Nanoseconds(const timespec& time)
{
    // Widened before the multiplication, so that seconds held in 32 bits cannot overflow.
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// How long after a change the times of a file may not yet move at a further change: a few ticks
// of the kernel's coarse clock, and two seconds on FAT media, which store times that coarsely.
std::int64_t UnsettledSpan(int fd)
{
    constexpr long kFat = 0x4d44;
    constexpr long kExFat = 0x2011BAB0;
    struct statfs system {};
    if (::fstatfs(fd, &system) == 0 && (static_cast<long>(system.f_type) == kFat || static_cast<long>(system.f_type) == kExFat)) {
        return 2'000'000'000;
    }
    // Also the answer when the file system cannot be determined.
    return 20'000'000;
}

} // namespace

// On failure the stamp is left unchanged.
bool RecipeTableFile::StampOf(const std::string& location, Stamp& stamp)
{
    struct stat status {};
    if (::stat(location.c_str(), &status) != 0) {
        return false;
    }
    stamp = Stamp{status.st_dev, status.st_ino, status.st_size, Nanoseconds(status.st_mtim), Nanoseconds(status.st_ctim)};
    return true;
}

const std::u16string* RecipeTableFile::Load(const std::string& path)
{
    // The place the path led to when the text was read: finding it again for every look costs
    // more than the look (a load's few microseconds).
    Stamp now;
    // Path and stamp must both agree; then neither the text nor the generation changes, and rows
    // kept from it stay usable.
    if (m_known && path == m_path && StampOf(m_location, now) && now == m_stamp) {
        return &m_text;
    }
    // Cleared before anything can fail, so that a failed load is tried again at the next use. The
    // old text stays in m_text, which is why callers must go by the returned null.
    m_known = false;
    try {
        m_location = KTN::Utility::DeviceFileLocation(path).string();
    } catch (const KTN::Utility::SystemError&) {
        // An empty location cannot be looked up, so the text is read and returned but not taken as
        // known.
        m_location.clear();
    }
    FILE* file = KTN::Utility::OpenCFileUtf8(path, "rb");
    if (file == nullptr) {
        return nullptr;
    }
    // The stamp of the file that is read, taken before reading it: a change while it is read
    // moves its times, so that the next use reads it again.
    struct stat status {};
    const bool stamped = ::fstat(fileno(file), &status) == 0;
    const std::int64_t span = stamped ? UnsettledSpan(fileno(file)) : 0;
    std::string bytes;
    const bool read = ReadAllFrom(file, bytes);
    std::fclose(file);
    if (!read) {
        return nullptr;
    }
    m_text = RecipeTable::DecodeText(bytes);
    IndexLines();
    // Reading again gives a new generation even if the content is the same, so the kept rows are
    // built up anew.
    TextChanged();
    m_path = path;
    if (stamped) {
        m_stamp = Stamp{status.st_dev, status.st_ino, status.st_size, Nanoseconds(status.st_mtim),
                        Nanoseconds(status.st_ctim)};
        timespec clock {};
        ::clock_gettime(CLOCK_REALTIME, &clock);
        // Every change sets the change time to the clock's tick, even one that sets the
        // modification time back (a copy that keeps it).
        Stamp there;
        // A file changed 5 ms ago is within the 20 ms span and will be read again next time. The
        // second test makes sure that the location leads to the very file that was opened, as
        // later looks check only the location.
        m_known = Nanoseconds(clock) - m_stamp.changed > span && StampOf(m_location, there) &&
                  there.device == m_stamp.device && there.inode == m_stamp.inode;
    }
    return &m_text;
}

void RecipeTableFile::IndexLines()
{
    m_lineStarts.assign(1, 0);
    const char16_t* text = m_text.data();
    const std::size_t size = m_text.size();
    // Written as at + 1 < size because size - 1 would wrap around for an empty text. A final CR LF
    // adds a start equal to the text's size, which Line rejects.
    for (std::size_t at = 0; at + 1 < size; ++at) {
        if (text[at] == u'\r' && text[at + 1] == u'\n') {
            m_lineStarts.push_back(at + 2);
            ++at;
        }
    }
}

bool RecipeTableFile::Line(std::size_t index, std::size_t& start, std::size_t& end) const
{
    if (index >= m_lineStarts.size() || m_lineStarts[index] >= m_text.size()) {
        return false;
    }
    start = m_lineStarts[index];
    end = index + 1 < m_lineStarts.size() ? m_lineStarts[index + 1] - 2 : m_text.size();
    return true;
}

bool RecipeTableFile::ReplaceLine(std::size_t index, std::u16string_view line)
{
    std::size_t start = 0;
    std::size_t end = 0;
    if (!Line(index, start, end)) {
        return false;
    }
    const std::size_t length = std::min(end + 2, m_text.size()) - start;
    m_text.replace(start, length, line);
    // A line of equal length moves no other line, so the index still holds and the scan of a long
    // text is spared.
    if (line.size() != length) {
        IndexLines();
    }
    TextChanged();
    return true;
}

void RecipeTableFile::TextChanged()
{
    // Counted over all files: a generation never names two texts, not even of two files.
    static std::atomic<std::uint64_t> generations{0};
    // Counting starts at 1, so the 0 that tables and files begin with never names a text that was
    // read.
    m_generation = ++generations;
}

// The text in memory is unchanged by a failure, but it no longer counts as known, so the next Load
// replaces it with what is in the file.
bool RecipeTableFile::Save(const std::string& path)
{
    m_known = false;
    try {
        const std::filesystem::path location = KTN::Utility::DeviceFileLocation(path);
        KTN::Utility::AtomicFileWriter writer(location);
        writer.Write("\xFF\xFE");
        if constexpr (std::endian::native == std::endian::little) {
            // The string's code units are the file's: written as they are, without a copy.
            writer.Write(std::string_view(reinterpret_cast<const char*>(m_text.data()), 2 * m_text.size()));
        } else {
            std::string bytes(2 * m_text.size(), '\0');
            for (std::size_t i = 0; i < m_text.size(); ++i) {
                bytes[2 * i] = static_cast<char>(m_text[i] & 0xFF);
                bytes[2 * i + 1] = static_cast<char>(m_text[i] >> 8);
            }
            writer.Write(bytes);
        }
        struct stat written {};
        // Looked up before the commit, while the temporary name still exists. Renaming keeps
        // device and inode, so they identify our file afterwards.
        const bool ours = ::stat(writer.TemporaryPath().c_str(), &written) == 0;
        writer.Commit();
        // The file renamed into place is ours (unless another writer came in between): its text
        // is the one kept.
        m_path = path;
        m_location = location.string();
        // The stamp is taken after the rename, since renaming can move the change time. If another
        // file is found there, the next Load reads it.
        m_known = ours && StampOf(m_location, m_stamp) && m_stamp.device == written.st_dev &&
                  m_stamp.inode == written.st_ino;
    } catch (const KTN::Utility::SystemError&) {
        return false;
    }
    return true;
}

} // namespace Recipes
