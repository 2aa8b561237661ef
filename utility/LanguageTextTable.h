#pragma once
// The texts of one section of the current language ("standard", "error" or "help"): a map from
// text id to UTF-8 text, refilled on every language switch while other threads read it. A load
// reads its files aside and puts the new texts in place at once, so a reader sees the old texts
// or the new ones, never a half-filled table; readers get copies, never references into it.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace KTN::Utility {

class TextTable {
public:
    TextTable();
    ~TextTable();
    TextTable(const TextTable&) = delete;
    TextTable& operator=(const TextTable&) = delete;

    // Loads one file's section of this kind (0 "standard", 1 "error", 2 "help"). An id already
    // present keeps its text. A file that cannot be read posts "Can't find or read from file"
    // and gives false; a file whose version cannot be read gives false and changes nothing.
    // Every inserted text adds 1 to entryCount and its length in bytes to lengthSum.
    bool Load(const std::string& path, unsigned kind, bool clearFirst, bool skipVersionCheck,
              uint32_t& entryCount, uint32_t& lengthSum);

    // The override file first (it clears the table when it loads), then the main file (which
    // clears the table only when the override did not load). The result is the main file's.
    // `average`, when given, receives the mean byte length of the texts inserted from both.
    bool LoadFiles(const std::string& mainPath, const std::string& overridePath, unsigned kind,
                   uint32_t* average = nullptr);

    void Clear();

    // The text of an id, or an empty text when the table has none.
    std::string GetText(uint32_t id) const;
    std::optional<std::string> FindText(uint32_t id) const;
    size_t Size() const;
    // Filled by a main file of kind 0 only.
    std::string SystemKeyboardPath() const;

private:
    using Texts = std::unordered_map<uint32_t, std::string>;

    // Reads the file's section into `texts` (ids already there keep their text); the system
    // keyboard path of a main file of kind 0 goes to `keyboardPath`.
    static bool Read(const std::string& path, unsigned kind, bool skipVersionCheck, Texts& texts,
                     std::optional<std::string>& keyboardPath, uint32_t& entryCount, uint32_t& lengthSum);
    void Publish(Texts texts, const std::optional<std::string>& keyboardPath);

    Texts m_texts;
    std::string m_systemKeyboardPath;
    mutable std::mutex m_lock;
};

} // namespace KTN::Utility
