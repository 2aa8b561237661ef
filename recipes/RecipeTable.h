#pragma once
// The model of one recipe table: the elements its reference file describes, and one row of
// columns that binds each element to its tag and to its fixed-width field of the table file.
//
// The reference file (".ref", binary): the common 32-byte header (kind "RCPREF", versions 5 to
// 7), the entry count, element count, name-list offset, row length, name width and header length,
// the element records (12, 22 or 24 bytes by version) and the element names.
//
// The table file (".tab"): UTF-16LE with a byte-order mark; a header line of the column titles and
// one row per entry (so entry i lies at header length + i x row length, in UTF-16 code units),
// every field padded to its width and followed by a TAB, CR LF at the end of each line. Rows are
// found by their lines, so that a damaged row leaves the rows behind it readable.
// The file is never written in place: every change builds the whole file and renames it over the
// old one, so that a crash leaves either the old or the new file.

#include "recipes/RecipeColumns.h"

#include "platform/lq/DataList.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TagValue;

namespace Recipes {

class RecipeTableFile;

class RecipeTable {
public:
    static constexpr std::size_t kAllColumns = 0xFFFF;

    RecipeTable();
    ~RecipeTable();
    RecipeTable(const RecipeTable&) = delete;
    RecipeTable& operator=(const RecipeTable&) = delete;

    // Reads a reference file; kind 2 is the project's reference, 3 a stored copy. A file that
    // cannot be opened is reported (message 2), a bad header by the header check; other faults
    // answer false silently.
    bool ReadReference(const std::string& path, std::uint32_t kind);
    // The same on the file's bytes; `title` names the name column.
    bool ParseReference(const std::string& bytes, const std::string& title, std::uint32_t kind, bool reportHeader);
    // Once: the protection column, the name column, a column per element (with skip set,
    // elements without a tag get none).
    void BuildColumns(bool skipElementsWithoutTag);

    // --- the table file, whole ---
    // Its text after the byte-order mark; false when it cannot be read.
    static bool LoadFile(const std::string& path, std::u16string& text);
    // The text of the file's bytes (UTF-16LE; a byte-order mark is dropped, an odd last byte too).
    static std::u16string DecodeText(const std::string& bytes);
    // Writes it whole beside the old one and renames it over; false on failure.
    static bool SaveFile(const std::string& path, const std::u16string& text);
    // The lines of a text, without their CR LF (a last line without one is kept).
    static std::vector<std::u16string> SplitLines(const std::u16string& text);

    // Row `row` of the text into the first `count` columns. False when the row is absent or cut;
    // `problem` (may be null) learns what is wrong with a row that is still read (a field that
    // is no number, a wrong width).
    bool ReadRow(const std::u16string& text, std::int32_t row, std::size_t count, std::string* problem = nullptr);
    // The same for the row whose line starts at `start` (a line start of the text); `next`
    // learns where the following line starts, so that rows are read in one pass.
    bool ReadRowFrom(const std::u16string& text, std::size_t start, std::size_t& next, std::size_t count,
                     std::string* problem = nullptr);
    // The same on the kept text of a table file.
    bool ReadRow(const RecipeTableFile& file, std::int32_t row, std::size_t count, std::string* problem = nullptr);
    // Where the first row's line starts; npos without one.
    static std::size_t FirstRowStart(const std::u16string& text);
    // One line (without CR LF) into the first `count` columns.
    bool ParseLine(std::u16string_view line, std::size_t count, std::string* problem = nullptr);
    // The row line of the columns' contents with its CR LF; false when a value does not fit.
    bool BuildRowLine(std::u16string& line) const;
    std::u16string BuildHeaderLine() const;
    // Replaces row `row` of the text by the columns' contents; false when the text has no such
    // row or a value does not fit.
    bool ReplaceRow(std::u16string& text, std::int32_t row) const;
    bool ReplaceRow(RecipeTableFile& file, std::int32_t row) const;
    // The header and one row per entry with the columns' current contents.
    bool CreateFile(const std::string& path);

    std::uint32_t HeaderLength();
    std::uint32_t GetRowLength() const { return m_rowLength; }
    std::uint64_t ExpectedFileSize();
    bool LineMatchesLayout(bool isRow, std::u16string_view line) const;

    const std::vector<RecipeElementInfo>& GetElements() const { return m_elements; }
    std::vector<RecipeElementInfo>& GetElements() { return m_elements; }
    const RecipeElementInfo& GetElement(std::size_t i) const { return m_elements.at(i); }
    std::size_t GetColumnCount() const { return m_columns.size(); }
    RecipeColumn& GetColumn(std::size_t i) const { return *m_columns.at(i); }
    std::uint16_t GetEntryCount() const { return m_entryCount; }
    std::uint16_t GetNameWidth() const { return m_nameWidth; }
    std::uint32_t GetVersion() const { return m_version; }
    std::uint32_t GetNameListEnd() const { return m_nameListEnd; }
    const std::string& GetNameTitle() const { return m_nameTitle; }

    std::string GetEntryName(bool trim) const;
    void SetEntryName(const std::string& name);
    bool IsProtected() const;
    void SetProtected(bool on);
    void LoadValuesFromTags();
    void ResetValues();
    bool AnyValueDiffers() const;
    // A synchronous read of every communication's element tags; false when one failed.
    bool ReadTagsFromPlc() const;
    // Assigns every value to its tag and writes them to the PLCs; false when a write failed.
    bool WriteValuesToTags() const;

    RecipeColumn* FindColumnByKey(const ElementKey& key) const;
    bool CopyValuesByKey(const RecipeTable& source, bool rematch);
    bool MatchElementByName(RecipeElementInfo& element, const RecipeTable& other) const;

private:
    bool ReadLine(std::u16string_view line, std::size_t count, std::string* problem);
    // A sound row is kept as read, so that loading it again skips most of its text: its
    // protection mark, its name and the bits of its plain numbers; the other values (texts, bits,
    // durations) are read again from their fields, which lie where the layout puts them.
    struct KeptRow {
        bool isProtected = false;
        std::string name;
        std::vector<std::uint64_t> numbers; // by value column; unused for one read again
    };
    struct ValueField {
        RecipeColumn* column = nullptr;
        PlainNumberBits* plain = nullptr; // null: read from the field
        std::size_t offset = 0;
        std::size_t width = 0;
    };
    bool RestoreKeptRow(const RecipeTableFile& file, std::int32_t row, std::u16string_view line);
    void KeepRow(const RecipeTableFile& file, std::int32_t row);

    std::vector<RecipeElementInfo> m_elements;
    std::map<std::uint8_t, lq::Core::DataList> m_lists;
    std::vector<std::unique_ptr<RecipeColumn>> m_columns;
    std::vector<TagValue*> m_writtenValues;
    std::vector<TagValue*> m_writtenTags;
    std::vector<std::size_t> m_fieldWidths;
    std::vector<ValueField> m_valueFields;
    std::map<std::int32_t, KeptRow> m_keptRows;
    std::uint64_t m_keptGeneration = 0; // of the file text the kept rows were read from
    std::uint16_t m_entryCount = 0;
    std::uint32_t m_nameListEnd = 0;
    std::uint16_t m_nameWidth = 0;
    std::uint32_t m_rowLength = 0;
    std::uint32_t m_headerLength = 0;
    std::uint32_t m_version = 0;
    std::string m_nameTitle;
};

// The table file's text as last read or written, with where each of its lines starts. A load or a
// save reads the file again only when it is no longer the file read or written last: another
// file in its place, another size or another modification or change time. A file changed only
// moments before it was read could change again without its times moving (file systems stamp
// times by a coarse clock), so such a text is read again at the next use; the text of our own
// write is kept, as that file is our new one.
class RecipeTableFile {
public:
    // The file's text after its byte-order mark; null when the file cannot be read.
    const std::u16string* Load(const std::string& path);
    const std::u16string& Text() const { return m_text; }
    // The lines as the table finds its rows (see FindLine): false when the text has no line
    // `index`; `end` is where its CR LF (or the text) begins.
    bool Line(std::size_t index, std::size_t& start, std::size_t& end) const;
    // Replaces line `index` with its CR LF by `line` (a whole row line with its CR LF).
    bool ReplaceLine(std::size_t index, std::u16string_view line);
    // Writes the text whole beside the file and renames it over the file; false on failure,
    // after which the next use reads the file again.
    bool Save(const std::string& path);
    // The next use reads the file again.
    void Forget() { m_known = false; }
    // Changes with every change of the text (and differs between files), so that what was read
    // from the text can be known to be still the text's.
    std::uint64_t Generation() const { return m_generation; }

private:
    struct Stamp {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = -1;
        std::int64_t modified = 0; // nanoseconds
        std::int64_t changed = 0;  // nanoseconds
        bool operator==(const Stamp&) const = default;
    };
    static bool StampOf(const std::string& location, Stamp& stamp);
    void IndexLines();
    void TextChanged();

    std::string m_path;
    std::string m_location; // where m_path led when the file was read or written
    Stamp m_stamp;
    bool m_known = false;
    std::u16string m_text;
    std::vector<std::size_t> m_lineStarts;
    std::uint64_t m_generation = 0;
};

// Whether two element descriptions have compatible types (the conversion's rule).
bool TypesCompatible(const RecipeElementInfo& a, const RecipeElementInfo& b);
bool LegacyTypeMatches(std::uint8_t current, std::uint8_t legacy);

} // namespace Recipes
