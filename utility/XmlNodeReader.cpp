#include "utility/XmlNodeReader.h"

namespace KTN::Utility {

namespace {

constexpr int KindElement = 1;
constexpr int KindElementEnd = 2;
constexpr int KindText = 3;
constexpr int KindComment = 4;
constexpr int KindCharacterData = 5;
constexpr int KindUnknown = 6;

bool IsWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

std::string XmlNodeReader::Slice(std::size_t begin, std::size_t end) const
{
    if (begin >= end || begin >= m_text.size()) {
        return std::string();
    }
    return m_text.substr(begin, end - begin);
}

bool XmlNodeReader::Read()
{
    if (At(m_position) == '\0') {
        return false;
    }
    return ParseCurrentNode();
}

bool XmlNodeReader::ParseCurrentNode()
{
    const std::size_t start = m_position;
    while (At(m_position) != '<' && At(m_position) != '\0') {
        ++m_position;
    }
    if (At(m_position) == '\0') {
        return false;
    }
    if (m_position > start && SetText(start, m_position)) {
        return true;
    }
    ++m_position;
    switch (At(m_position)) {
    case '/':
        ParseClosingElement();
        break;
    case '?':
        IgnoreDefinition();
        break;
    case '!':
        if (!ParseCharacterData()) {
            ParseComment();
        }
        break;
    default:
        ParseOpeningElement();
        break;
    }
    return true;
}

bool XmlNodeReader::SetText(std::size_t begin, std::size_t end)
{
    std::size_t p = begin;
    while (p != end && IsWhite(m_text[p])) {
        ++p;
    }
    if (p == end) {
        return false;
    }
    m_name = Slice(begin, end);
    m_kind = KindText;
    return true;
}

void XmlNodeReader::ParseOpeningElement()
{
    m_kind = KindElement;
    m_empty = false;
    m_attributes.clear();
    const std::size_t nameBegin = m_position;
    while (At(m_position) != '>' && At(m_position) != '\0' && !IsWhite(At(m_position))) {
        ++m_position;
    }
    std::size_t nameEnd = m_position;
    while (At(m_position) != '>' && At(m_position) != '\0') {
        if (IsWhite(At(m_position))) {
            ++m_position;
            continue;
        }
        if (At(m_position) == '/') {
            ++m_position;
            m_empty = true;
            break;
        }
        const std::size_t attributeBegin = m_position;
        while (At(m_position) != '\0' && !IsWhite(At(m_position)) && At(m_position) != '=') {
            ++m_position;
        }
        const std::size_t attributeEnd = m_position;
        ++m_position;
        while (At(m_position) != '"' && At(m_position) != '\'' && At(m_position) != '\0') {
            ++m_position;
        }
        if (At(m_position) == '\0') {
            return;
        }
        const char quote = At(m_position++);
        const std::size_t valueBegin = m_position;
        while (At(m_position) != quote && At(m_position) != '\0') {
            ++m_position;
        }
        if (At(m_position) == '\0') {
            return;
        }
        m_attributes.emplace_back(Slice(attributeBegin, attributeEnd), Slice(valueBegin, m_position));
        ++m_position;
    }
    if (nameEnd > nameBegin && m_text[nameEnd - 1] == '/') {
        m_empty = true;
        --nameEnd;
    }
    m_name = Slice(nameBegin, nameEnd);
    ++m_position;
}

void XmlNodeReader::ParseClosingElement()
{
    m_kind = KindElementEnd;
    m_empty = false;
    m_attributes.clear();
    ++m_position;
    const std::size_t begin = m_position;
    while (At(m_position) != '>' && At(m_position) != '\0') {
        ++m_position;
    }
    m_name = Slice(begin, m_position);
    ++m_position;
}

void XmlNodeReader::IgnoreDefinition()
{
    m_kind = KindUnknown;
    while (At(m_position) != '>' && At(m_position) != '\0') {
        ++m_position;
    }
    ++m_position;
}

bool XmlNodeReader::ParseCharacterData()
{
    if (At(m_position + 1) != '[') {
        return false;
    }
    m_kind = KindCharacterData;
    // Behind "![CDATA[".
    for (int skipped = 0; skipped < 8 && At(m_position) != '\0'; ++skipped) {
        ++m_position;
    }
    if (At(m_position) == '\0') {
        return true;
    }
    const std::size_t begin = m_position;
    bool closed = false;
    std::size_t end = begin;
    while (At(m_position) != '\0' && !closed) {
        if (At(m_position) == '>' && m_position >= 2 && m_text[m_position - 1] == ']' &&
            m_text[m_position - 2] == ']') {
            end = m_position - 2;
            closed = true;
        }
        ++m_position;
    }
    m_name = closed ? Slice(begin, end) : std::string();
    return true;
}

void XmlNodeReader::ParseComment()
{
    m_kind = KindComment;
    ++m_position;
    const std::size_t begin = m_position;
    int open = 1;
    while (open > 0 && At(m_position) != '\0') {
        if (At(m_position) == '>') {
            --open;
        } else if (At(m_position) == '<') {
            ++open;
        }
        ++m_position;
    }
    // From behind "!--" to before "-->".
    m_name = m_position >= 3 ? Slice(begin + 2, m_position - 3) : std::string();
}

} // namespace KTN::Utility
