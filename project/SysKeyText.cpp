/*
 * Loads key texts from one XML file into three maps and answers caption queries from them. Load
 * makes a separate pass over the file for the plain key texts and for each of the two sections,
 * with a fresh reader each time. Every stored text goes through the same line-break conversion.
 * Queries first handle the keys whose text follows from the key id or the typed code, and only
 * then look into the key-text map; the section maps are handed out whole.
 */
#include "project/SysKeyText.h"

#include "utility/KeyTextXmlReader.h"
#include "utility/SystemMessagePosters.h"

#include <filesystem>
#include <memory>
#include <utility>

using KTN::Utility::KeyTextXmlReader;

namespace {

std::string WithLineBreaks(std::string text)
{
    std::string::size_type at = 0;
    while ((at = text.find("\\n", at)) != std::string::npos) {
        text.replace(at, 2, "\n");
        // Steps past the line break just written, so the search goes on behind it.
        ++at;
    }
    return text;
}

// Releases the reader on every way out of a pass.
class OpenReader {
public:
    explicit OpenReader(const std::string& path) : m_reader(KeyTextXmlReader::Create())
    {
        m_open = m_reader->Open(path);
    }
    ~OpenReader() { KeyTextXmlReader::Release(m_reader); }
    OpenReader(const OpenReader&) = delete;
    OpenReader& operator=(const OpenReader&) = delete;

    bool IsOpen() const { return m_open; }
    KeyTextXmlReader& operator*() { return *m_reader; }

private:
    std::unique_ptr<KeyTextXmlReader> m_reader;
    bool m_open = false;
};

} // namespace

// An empty folder gives the bare file name, which is relative to the working directory.
std::string SysKeyText::FilePath(const std::string& folder)
{
    if (folder.empty() || folder.back() == '/') {
        return folder + "syskeytext.xml";
    }
    return folder + "/syskeytext.xml";
}

bool SysKeyText::Load(const std::string& folder)
{
    const std::string path = FilePath(folder);
    {
        // The inner block ends this reader's life before the section passes open the same file
        // again.
        OpenReader reader(path);
        if (!reader.IsOpen()) {
            // A key-text file that is there but cannot be read is said; without one the keys
            // keep their built-in texts.
            std::error_code error;
            // The error_code overload does not throw; if the check itself fails, the file counts
            // as absent and nothing is posted.
            if (std::filesystem::exists(path, error)) {
                SystemMessage::PostFileNotReadable((*reader).UnreadableFileText(), SystemMessage::Action::None);
            }
            return false;
        }
        // Cleared only once the new file is open, which is how a failed load keeps the previous
        // texts.
        m_keyTexts.clear();
        int32_t id = 0;
        std::string text;
        while ((*reader).ReadData(id, text)) {
            AddKeyText(id, text);
        }
    }
    // Entries already present win on insertion, so without clearing, the sections of the previous
    // language would stay.
    m_keysP.clear();
    m_keysF.clear();
    // The results are not looked at: a section whose pass cannot open the file stays empty, and
    // Load still returns true.
    ReadSection(path, "keysP", m_keysP);
    ReadSection(path, "keysF", m_keysF);
    return true;
}

bool SysKeyText::ReadSection(const std::string& path, const std::string& elementName, SectionMap& section)
{
    // Each section is read from the version element on, so the file is opened once per pass.
    OpenReader reader(path);
    if (!reader.IsOpen()) {
        return false;
    }
    int32_t id = 0;
    std::string k200;
    std::string k201;
    std::string k202;
    std::string k203;
    while ((*reader).ReadKeyEntry(elementName, id, k200, k201, k202, k203)) {
        AddSectionEntry(section, id, k200, k201, k202, k203);
    }
    return true;
}

void SysKeyText::AddKeyText(int32_t keyId, std::string text)
{
    m_keyTexts.try_emplace(keyId, WithLineBreaks(std::move(text)));
}

void SysKeyText::AddSectionEntry(SectionMap& section, int32_t id, std::string text200, std::string text201,
                                 std::string text202, std::string text203)
{
    if (section.count(id) != 0) {
        return;
    }
    // The inner keys 200 to 203 are fixed, so each section entry holds all four texts, even where
    // some are empty.
    section.emplace(id, std::map<int32_t, std::string>{{200, WithLineBreaks(std::move(text200))},
                                                       {201, WithLineBreaks(std::move(text201))},
                                                       {202, WithLineBreaks(std::move(text202))},
                                                       {203, WithLineBreaks(std::move(text203))}});
}

std::string SysKeyText::GetKeyText(int32_t keyId, uint32_t code) const
{
    if (keyId == ControlCharacterKey) {
        // A wider code gives its bytes, lowest first, up to the first zero byte.
        std::string text;
        // Code 0x4241 gives "AB"; code 0x410042 gives only "B", because its second byte is zero.
        // Code 0 gives an empty text.
        for (; code != 0; code >>= 8) {
            const auto byte = static_cast<char>(code & 0xFFU);
            if (byte == 0) {
                break;
            }
            text.push_back(byte);
        }
        return text;
    }
    if (IsPrintableKey(keyId)) {
        // The low byte of a printable key id is its character: 0x421 gives 0x21, '!', and 0x47D
        // gives 0x7D, '}'.
        return std::string(1, static_cast<char>(keyId & 0xFF));
    }
    const auto found = m_keyTexts.find(keyId);
    return found == m_keyTexts.end() ? std::string() : found->second;
}

bool SysKeyText::HasKeyText(int32_t keyId, uint32_t code) const
{
    if (keyId == ControlCharacterKey || IsPrintableKey(keyId)) {
        return true;
    }
    return m_keyTexts.count(static_cast<int32_t>(code)) != 0;
}
