#pragma once
// The recipes of a generated project: the recipe section of the project file (a 52-byte
// definition record per recipe, each followed by its 20-byte entry ranges), the binary reference
// file of a recipe ("appl/<name>.ref", versions 5 to 7) and its UTF-16LE table file
// ("<name>.tab", with a byte-order mark; fixed-width fields, each followed by a TAB, CR LF).

#include "tools/projectwriter/Section.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ProjectWriter {

struct RecipeElement {
    std::string name;
    std::int32_t tagId = -1;
    std::uint8_t type = 0;          // versions 6 and 7
    std::uint8_t legacyType = 0;    // version 5
    std::array<std::uint8_t, 16> key{};
    std::uint32_t width = 0;        // field width in UTF-16 code units
    bool rightAligned = true;       // numbers right, texts left
};

// Field width of a tag value in the table file: by the value type code (2 bool ... 12 double),
// or a text's maximum length (type 13).
std::uint32_t RecipeFieldWidth(int typeCode, std::uint32_t textLength = 0);

struct RecipeReference {
    std::string name;
    std::uint32_t version = 7;
    std::uint16_t entryCount = 0;
    std::uint16_t nameWidth = 16;
    std::vector<RecipeElement> elements;
    // The header's size field; 0: the file's real size.
    std::uint32_t sizeOverride = 0;
};
std::vector<std::uint8_t> BuildRecipeReference(const RecipeReference& reference);
// Row and header lengths as the reference file stores them (without the line end).
std::uint32_t RecipeRowLength(const RecipeReference& reference);
std::uint32_t RecipeHeaderLength(const RecipeReference& reference);

struct RecipeRow {
    bool isProtected = false;
    std::string name;
    std::vector<std::string> values; // one text per element; missing ones are 0 or blank
};
// The table: the header and entryCount rows (rows beyond `rows` are empty and unprotected).
std::vector<std::uint8_t> BuildRecipeTable(const RecipeReference& reference, const std::vector<RecipeRow>& rows);

struct RecipeEntryRangeRecord {
    std::int16_t first = 0;
    std::int16_t last = 0;
    std::int32_t protectTag = -1;
    bool conditionValue = false;
    std::uint32_t colour = 0;
    std::int32_t unprotectTag = -1;
};

struct RecipeDefinitionRecord {
    std::uint16_t number = 0;
    std::uint8_t flags = 0;          // bit 0 names required, bit 1 names unique
    std::uint32_t nameTextId = 0;    // in the tag name table
    std::int32_t entryNumberTag = -1;
    std::int32_t entryNameTag = -1;
    std::array<std::uint16_t, 12> keyboards{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                            0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    std::uint32_t folderTextId = 0;
    std::vector<RecipeEntryRangeRecord> ranges;
};

class RecipeSection : public Section {
public:
    void Add(const RecipeDefinitionRecord& record);
    uint32_t Count() const override { return m_count; }
    std::vector<uint8_t> Bytes(uint32_t) const override { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    uint32_t m_count = 0;
};

} // namespace ProjectWriter
