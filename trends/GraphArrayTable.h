#pragma once
// The project's table of tag arrays that array curves show: per array the id of its first
// element tag and its element count; the elements are the tags with the ids that follow.

#include <cstdint>
#include <vector>

class ProjectStream;

class GraphArrayTable {
public:
    struct Entry {
        std::uint32_t firstTagId = 0;
        std::uint16_t elementCount = 0;
    };
    static constexpr std::uint32_t RecordSize = 8;

    // count records of 8 bytes at the position; true at once for 0; false when the read fails.
    bool Read(ProjectStream& stream, std::uint32_t position, std::uint16_t count);

    // -1 (all ones) for an index out of range.
    std::uint32_t GetFirstTagId(std::uint32_t index) const;
    // 0 for an index out of range.
    std::uint16_t GetElementCount(std::uint32_t index) const;
    std::size_t Size() const { return m_entries.size(); }
    void Add(Entry entry) { m_entries.push_back(entry); }

private:
    std::vector<Entry> m_entries;
};
