/*
 * Serialises the name table and the system message settings. The name table puts all its entries
 * first and the texts behind them, and its entries hold absolute file positions, so its bytes are
 * right only for the position passed in.
 */
#include "tools/projectwriter/NameTableSection.h"

#include "tools/projectwriter/ByteBuffer.h"

#include <algorithm>
#include <stdexcept>

namespace ProjectWriter {

void NameTableSection::Set(uint32_t id, std::string text)
{
    // The stored length includes the terminator, so the longest text has 65534 bytes.
    if (text.size() + 1 > 0xFFFF) {
        throw std::length_error("name-table text longer than its 16-bit length field");
    }
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [id](const auto& e) { return e.first == id; });
    if (it != m_entries.end()) {
        it->second = std::move(text);
    } else {
        m_entries.emplace_back(id, std::move(text));
    }
}

std::vector<uint8_t> NameTableSection::Bytes(uint32_t position) const
{
    ByteBuffer out;
    // Two counters move in step, one for the file and one for this buffer. At position 1000 with
    // two entries, the first text is at 1024 in the file and 24 here; if it is "ab", the next is
    // at 1027 and 27.
    uint32_t textPosition = position + kEntrySize * Count();
    std::size_t textOffset = kEntrySize * m_entries.size();
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const auto& [id, text] = m_entries[i];
        const std::size_t entry = i * kEntrySize;
        out.PutU32(entry, id);
        out.PutU32(entry + 4, textPosition);
        out.PutU16(entry + 8, static_cast<uint16_t>(text.size() + 1));
        out.PutU16(entry + 10, 0);
        out.PutBytes(textOffset, text.data(), text.size());
        out.PutU8(textOffset + text.size(), 0);
        textPosition += static_cast<uint32_t>(text.size() + 1);
        textOffset += text.size() + 1;
    }
    return out.Take();
}

std::vector<uint8_t> SystemMessageSettingsSection::Bytes(uint32_t) const
{
    ByteBuffer out;
    out.AppendU16(m_popupSeconds);
    out.AppendU16(0);
    for (const Record& r : m_records) {
        out.AppendU32(r.tagId);
        out.AppendU8(r.flags);
        out.AppendU8(r.historyClass);
        out.AppendU16(0);
    }
    return out.Take();
}

} // namespace ProjectWriter
