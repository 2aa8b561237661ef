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

bool TextTable::Load(const std::string& path, unsigned kind, bool clearFirst, bool skipVersionCheck,
                     uint32_t& entryCount, uint32_t& lengthSum)
{
    XmlDocument document;
    if (!document.Load(path)) {
        SystemMessage::PostFileNotReadable(path, SystemMessage::Action::None);
        return false;
    }
    std::string keyboardPath;
    bool haveKeyboardPath = false;
    if (!skipVersionCheck) {
        uint16_t major = 0;
        uint16_t minor = 0;
        if (!document.ReadFileVersion(major, minor)) {
            return false;
        }
        if (kind == 0) {
            // A missing element leaves the default the reader sets ("de_CH").
            document.ReadSystemKeyboard(keyboardPath);
            haveKeyboardPath = true;
        }
    }

    auto& reader = document.Reader();
    std::lock_guard<std::mutex> guard(m_lock);
    if (haveKeyboardPath) {
        m_systemKeyboardPath = keyboardPath;
    }
    if (clearFirst) {
        m_texts.clear();
    }
    // A section that stops at an entry it cannot read keeps what was read before; the stop
    // itself is not counted, so a file without the section does not lower the average.
    uint32_t number = 0;
    std::string text;
    for (;;) {
        bool sectionEnded = false;
        if (!reader.ReadTypedValue(kind, number, text, sectionEnded) || sectionEnded) {
            break;
        }
        const auto [where, inserted] = m_texts.try_emplace(number, text);
        if (inserted) {
            ++entryCount;
            lengthSum += static_cast<uint32_t>(where->second.size());
        }
    }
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
    bool mainClears = true;
    if (!overridePath.empty()) {
        mainClears = !Load(overridePath, kind, true, true, entryCount, lengthSum);
    }
    const bool result = Load(mainPath, kind, mainClears, false, entryCount, lengthSum);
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
