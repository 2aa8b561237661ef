#pragma once
// The 68 message texts, built-in English until a language is loaded. Lives inside the
// dispatcher; its own lock is always taken after the dispatcher's observer lock, never before.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace SystemMessage {

class TextTable {
public:
    TextTable();

    // Restores the built-in English texts.
    void FillDefaults();

    // Copy of the current text; TableIndexOutOfRange beyond the table.
    std::string GetText(uint32_t id) const;
    uint32_t GetTextCount() const;

    // Replaces the text of one id; false and nothing changed when the id is not in the table.
    bool SetText(uint32_t id, std::string text);

    // Replaces the texts by those of a language (primary file, optional secondary file). Reads
    // outside the lock; applies all-or-nothing and posts what went wrong (messages 2, 3 and 7).
    void LoadTexts(const std::string& primaryPath, const std::string& secondaryPath);

    // Built-in English text of an id (empty for ids without a catalogue entry).
    static const std::string& BuiltInText(uint32_t id);

private:
    using Scratch = std::vector<std::string>;

    // true when the file was read to the end of its system section; counts the entries read.
    static bool ReadPrimaryFile(const std::string& path, Scratch& scratch, uint32_t& count);
    static void ReadSecondaryFile(const std::string& path, Scratch& scratch);

    std::vector<std::string> m_texts;
    mutable std::recursive_mutex m_lock;
};

} // namespace SystemMessage
