/*
 * Loads the array table in one read and answers lookups by index, with fallback values for an
 * index out of range.
 */
#include "trends/GraphArrayTable.h"

#include "shell/ProjectStream.h"

bool GraphArrayTable::Read(ProjectStream& stream, std::uint32_t position, std::uint16_t count)
{
    // A count of 0 succeeds without touching the stream or the entries already held.
    if (count == 0) {
        return true;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * RecordSize);
    // The entries are replaced only after the whole block is read, so a failure leaves the earlier
    // table as it was.
    if (!stream.Seek(position) || !stream.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()))) {
        return false;
    }
    m_entries.assign(count, Entry{});
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = &bytes[i * RecordSize];
        // Both numbers are stored low byte first; bytes 6 and 7 of a record are not used.
        m_entries[i].firstTagId = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                  (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
        m_entries[i].elementCount = static_cast<std::uint16_t>(p[4] | (p[5] << 8));
    }
    return true;
}

std::uint32_t GraphArrayTable::GetFirstTagId(std::uint32_t index) const
{
    return index < m_entries.size() ? m_entries[index].firstTagId : 0xFFFFFFFFu;
}

std::uint16_t GraphArrayTable::GetElementCount(std::uint32_t index) const
{
    return index < m_entries.size() ? m_entries[index].elementCount : 0;
}
