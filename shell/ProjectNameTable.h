#pragma once
// An id-to-text table of the project file (tag names, image file names, video names), filled
// from a name-table section: 12-byte entries (id, text position, length with terminator, two
// unused bytes) whose texts lie elsewhere in the file.

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

class ProjectStream;

class ProjectNameTable {
public:
    // The stored text, or a shared empty text when the id is absent.
    const std::string& Find(uint32_t id) const;
    // (pointer, length) of the text, or (null, 0).
    std::pair<const char*, std::size_t> GetText(uint32_t id) const;
    // Replaces the text of a present id; false when the id is absent.
    bool SetText(uint32_t id, const std::string& text);
    // Adds an entry; an id that is present keeps its text.
    void Insert(uint32_t id, const std::string& text);
    std::size_t Size() const { return m_texts.size(); }

private:
    std::unordered_map<uint32_t, std::string> m_texts;
};

// Reads `count` entries at `position` into the table. False when the entries, or the text of
// one of them, lie outside the file: a damaged table is refused rather than read as missing
// names. `problem` then says what does not fit; the entries before it stay in the table.
bool ReadRecordArray(ProjectNameTable& table, ProjectStream& stream, uint32_t position, uint32_t count,
                     std::string* problem = nullptr);
