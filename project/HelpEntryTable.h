#pragma once
// The project's help entries: what a help screen shows for help entry n (a text, a picture
// with an optional marker, or a video). Positions and sizes are 16.16 fixed point.

#include <cstdint>
#include <string>
#include <vector>

class ProjectStream;

struct HelpEntry {
    uint32_t firstTextId = 0;
    uint32_t secondTextId = 0;
    uint16_t videoId = 0;
    uint16_t helpScreenId = 0;
    uint32_t pictureId = 0;
    int32_t referenceWidth = 0;
    int32_t referenceHeight = 0;
    uint32_t value = 0;
    uint32_t pictureColour = 0;
    uint8_t pictureMode = 0;
    uint8_t markerFlag = 0;
    uint8_t markerShape = 0;
    int32_t markerLineWidth = 0;
    uint32_t markerColour = 0;
    int32_t markerX = 0;
    int32_t markerY = 0;
    int32_t markerWidth = 0;
    int32_t markerHeight = 0;
};

class HelpEntryTable {
public:
    static constexpr uint32_t kRecordSize = 44;

    // The entry, or null when n is beyond the table.
    const HelpEntry* GetEntry(uint32_t n) const { return n < m_entries.size() ? &m_entries[n] : nullptr; }
    std::size_t Size() const { return m_entries.size(); }
    void Assign(std::vector<HelpEntry> entries) { m_entries = std::move(entries); }

    // One 44-byte record of the file.
    static HelpEntry Decode(const uint8_t* record);

private:
    std::vector<HelpEntry> m_entries;
};
