/*
 * Keeps texts by id and fills the table from a section of the project file. The loader
 * bounds-checks the whole entry array, reads it in one piece, then follows each entry to its text
 * elsewhere in the stream. Entries go in one at a time, so a failure midway leaves a partly filled
 * table that the caller must judge by the result.
 */
#include "shell/ProjectNameTable.h"

#include "shell/ProjectStream.h"

#include <vector>

namespace {

uint32_t U32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

} // namespace

const std::string& ProjectNameTable::Find(uint32_t id) const
{
    // One static object backs every miss, so the returned reference stays valid after the call.
    static const std::string empty;
    const auto it = m_texts.find(id);
    return it == m_texts.end() ? empty : it->second;
}

std::pair<const char*, std::size_t> ProjectNameTable::GetText(uint32_t id) const
{
    const auto it = m_texts.find(id);
    if (it == m_texts.end()) {
        return {nullptr, 0};
    }
    // The pointer refers to the stored string itself: inserting other ids leaves it valid, but
    // SetText on this id may invalidate it.
    return {it->second.data(), it->second.size()};
}

bool ProjectNameTable::SetText(uint32_t id, const std::string& text)
{
    const auto it = m_texts.find(id);
    if (it == m_texts.end()) {
        return false;
    }
    it->second = text;
    return true;
}

void ProjectNameTable::Insert(uint32_t id, const std::string& text)
{
    // emplace does nothing for a present id, so of duplicate entries in a file the first wins.
    m_texts.emplace(id, text);
}

bool ReadRecordArray(ProjectNameTable& table, ProjectStream& stream, uint32_t position, uint32_t count,
                     std::string* problem)
{
    constexpr uint32_t kEntrySize = 12;
    const auto refuse = [&](const std::string& text) {
        if (problem) {
            *problem = text;
        }
        return false;
    };
    // An empty section succeeds without its position being looked at, and the problem text stays
    // untouched.
    if (count == 0) {
        return true;
    }
    // Checked before the buffer is allocated, so a damaged count cannot request memory far beyond
    // the size of the file.
    if (!stream.Contains(position, count, kEntrySize)) {
        return refuse("the file ends before the " + std::to_string(count) + (count == 1 ? " entry" : " entries") +
                      " the header counts (" +
                      std::to_string(uint64_t(count) * kEntrySize) + " bytes needed at position " +
                      std::to_string(position) + "; the file has " + std::to_string(stream.Size()) + " bytes)");
    }
    std::vector<uint8_t> entries(static_cast<std::size_t>(count) * kEntrySize);
    if (!stream.ReadAt(entries.data(), static_cast<uint32_t>(entries.size()), position)) {
        return refuse("its entries cannot be read at position " + std::to_string(position));
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = entries.data() + static_cast<std::size_t>(i) * kEntrySize;
        const uint32_t id = U32(entry);
        const uint32_t textPosition = U32(entry + 4);
        // The stored length includes the terminator: "Pump" is stored as 5 and 4 bytes are read.
        const uint16_t length = static_cast<uint16_t>(entry[8] | (entry[9] << 8));
        // A length of 0 lies outside the format; it is read as an empty text.
        const uint32_t textLength = length == 0 ? 0 : length - 1u;
        std::string text(textLength, '\0');
        // An empty text skips both checks, so its position may hold any value.
        if (textLength != 0 && (!stream.Contains(textPosition, textLength, 1) ||
                                !stream.ReadAt(text.data(), textLength, textPosition))) {
            return refuse("the text of entry " + std::to_string(i) + " (" + std::to_string(textLength) +
                          " bytes at position " + std::to_string(textPosition) + ") lies outside the file (" +
                          std::to_string(stream.Size()) + " bytes)");
        }
        table.Insert(id, text);
    }
    return true;
}
