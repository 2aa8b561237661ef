#pragma once
// An id-to-text table of the project file (tag names, image names, video names): one 12-byte
// entry per text (id, position of the text, length with its terminator, two unused bytes),
// followed by the zero-terminated texts themselves.

#include "tools/projectwriter/Section.h"

#include <string>
#include <utility>
#include <vector>

namespace ProjectWriter {

class NameTableSection : public Section {
public:
    static constexpr uint32_t kEntrySize = 12;

    // Adds or replaces the text of an id; entries keep the order of their first addition.
    void Set(uint32_t id, std::string text);
    bool Empty() const { return m_entries.empty(); }

    uint32_t Count() const override { return static_cast<uint32_t>(m_entries.size()); }
    std::vector<uint8_t> Bytes(uint32_t position) const override;

private:
    std::vector<std::pair<uint32_t, std::string>> m_entries;
};

// A plain 8-bit text without terminator; the count field holds its length.
class TextSection : public Section {
public:
    explicit TextSection(std::string text) : m_text(std::move(text)) {}
    uint32_t Count() const override { return static_cast<uint32_t>(m_text.size()); }
    std::vector<uint8_t> Bytes(uint32_t) const override { return {m_text.begin(), m_text.end()}; }

private:
    std::string m_text;
};

// The per-message settings of the system messages: a 16-bit pop-up display time, a 16-bit word
// the runtime skips, then one 8-byte record per message id in id order.
class SystemMessageSettingsSection : public Section {
public:
    static constexpr uint32_t kNoTag = 0xFFFFFFFF;
    struct Record {
        uint32_t tagId = kNoTag;
        uint8_t flags = 0;          // bit 0 history, bit 1 tag value, bit 2 confirmation list
        uint8_t historyClass = 0;   // 2 error, 1 warning, else message
    };

    explicit SystemMessageSettingsSection(uint16_t popupSeconds = 5, std::size_t messageCount = 68)
        : m_popupSeconds(popupSeconds), m_records(messageCount) {}

    Record& At(std::size_t id) { return m_records.at(id); }
    uint32_t Count() const override { return static_cast<uint32_t>(m_records.size()); }
    std::vector<uint8_t> Bytes(uint32_t position) const override;

private:
    uint16_t m_popupSeconds;
    std::vector<Record> m_records;
};

} // namespace ProjectWriter
