#pragma once
// Captions and typed characters of the keyboard keys (function ids 0x400-0x4FF): printable keys
// show their own character, the control-character key the character of the typed code, every
// other key a text of the current language from "syskeytext.xml". The GUI runner keeps one and
// loads it again at every language switch; it is used on the GUI thread only, so it has no lock.

#include <cstdint>
#include <map>
#include <string>

class SysKeyText {
public:
    static constexpr int32_t ControlCharacterKey = 0x4AC;
    static constexpr int32_t FirstPrintableKey = 0x421;
    static constexpr int32_t LastPrintableKey = 0x47D;

    using KeyTextMap = std::map<int32_t, std::string>;
    using SectionMap = std::map<int32_t, std::map<int32_t, std::string>>;

    // Reads folder + "syskeytext.xml". False when the file cannot be read or has no valid
    // "fileversion": the texts of the previous load stay. A malformed entry ends the pass over
    // its element name; what was read before it stays.
    bool Load(const std::string& folder);

    std::string GetKeyText(int32_t keyId, uint32_t code) const;
    // For the keys without a character of their own this asks whether the code (not the key id)
    // has a text, which is what the keyboard button readers pass.
    bool HasKeyText(int32_t keyId, uint32_t code) const;

    // The first text of an id wins; "\n" (backslash, 'n') becomes a line break.
    void AddKeyText(int32_t keyId, std::string text);
    static void AddSectionEntry(SectionMap& section, int32_t id, std::string text200, std::string text201,
                                std::string text202, std::string text203);

    static std::string FilePath(const std::string& folder);

    const KeyTextMap& KeyTexts() const { return m_keyTexts; }
    const SectionMap& KeysP() const { return m_keysP; }
    const SectionMap& KeysF() const { return m_keysF; }

private:
    static bool IsPrintableKey(int32_t keyId) { return keyId >= FirstPrintableKey && keyId <= LastPrintableKey; }
    static bool ReadSection(const std::string& path, const std::string& elementName, SectionMap& section);

    KeyTextMap m_keyTexts;
    SectionMap m_keysP;
    SectionMap m_keysF;
};
