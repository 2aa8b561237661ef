#include "utility/LanguageTextTable.h"

#include "utility/SystemMessagePosters.h"
#include "utility/XmlConfigReader.h"

namespace KTN::Utility {

TextTable::TextTable()
{
    m_texts.max_load_factor(1.0f);
    m_texts.reserve(11);
}

TextTable::~TextTable()
{
    Clear();
}

bool TextTable::Read(const std::string& path, unsigned kind, bool skipVersionCheck, Texts& texts,
                     std::optional<std::string>& keyboardPath, uint32_t& entryCount, uint32_t& lengthSum)
{
    XmlDocument document;
    if (!document.Load(path)) {
        SystemMessage::PostFileNotReadable(document.UnreadableFileText(), SystemMessage::Action::None);
        return false;
    }
    if (!skipVersionCheck) {
        uint16_t major = 0;
        uint16_t minor = 0;
        if (!document.ReadFileVersion(major, minor)) {
            // Without its version the file is not one the runtime wrote texts for: said, rather
            // than shown as a screen of blank texts.
            SystemMessage::PostFileNotReadable(path, SystemMessage::Action::None);
            return false;
        }
        if (kind == 0) {
            // A missing element leaves the default the reader sets ("de_CH").
            std::string folder;
            document.ReadSystemKeyboard(folder);
            keyboardPath = std::move(folder);
        }
    }
    // A section that stops at an entry it cannot read keeps what was read before; the stop
    // itself is not counted, so a file without the section does not lower the average.
    auto& reader = document.Reader();
    uint32_t number = 0;
    std::string text;
    for (;;) {
        bool sectionEnded = false;
        if (!reader.ReadTypedValue(kind, number, text, sectionEnded) || sectionEnded) {
            break;
        }
        const auto [where, inserted] = texts.try_emplace(number, text);
        if (inserted) {
            ++entryCount;
            lengthSum += static_cast<uint32_t>(where->second.size());
        }
    }
    return true;
}

void TextTable::Publish(Texts texts, const std::optional<std::string>& keyboardPath)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_texts.swap(texts);
    if (keyboardPath) {
        m_systemKeyboardPath = *keyboardPath;
    }
}

bool TextTable::Load(const std::string& path, unsigned kind, bool clearFirst, bool skipVersionCheck,
                     uint32_t& entryCount, uint32_t& lengthSum)
{
    Texts texts;
    if (!clearFirst) {
        std::lock_guard<std::mutex> guard(m_lock);
        texts = m_texts;
    }
    std::optional<std::string> keyboardPath;
    if (!Read(path, kind, skipVersionCheck, texts, keyboardPath, entryCount, lengthSum)) {
        return false;
    }
    Publish(std::move(texts), keyboardPath);
    return true;
}

bool TextTable::LoadFiles(const std::string& mainPath, const std::string& overridePath, unsigned kind,
                          uint32_t* average)
{
    if (average != nullptr) {
        *average = 0;
    }
    uint32_t entryCount = 0;
    uint32_t lengthSum = 0;
    // Both files are read aside: the table changes once, from the old language's texts to the
    // new ones. The override's texts win on equal ids.
    Texts texts;
    std::optional<std::string> keyboardPath;
    const bool overrideRead =
        !overridePath.empty() && Read(overridePath, kind, true, texts, keyboardPath, entryCount, lengthSum);
    const bool result = Read(mainPath, kind, false, texts, keyboardPath, entryCount, lengthSum);
    if (result || overrideRead) {
        Publish(std::move(texts), keyboardPath);
    }
    if (average != nullptr && entryCount != 0) {
        *average = lengthSum / entryCount;
    }
    return result;
}

void TextTable::Clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_texts.clear();
}

std::string TextTable::GetText(uint32_t id) const
{
    return FindText(id).value_or(std::string());
}

std::optional<std::string> TextTable::FindText(uint32_t id) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_texts.find(id);
    if (found == m_texts.end()) {
        return std::nullopt;
    }
    return found->second;
}

size_t TextTable::Size() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_texts.size();
}

std::string TextTable::SystemKeyboardPath() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_systemKeyboardPath;
}

} // namespace KTN::Utility
