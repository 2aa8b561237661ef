/*
 * Walks an XML key text file forward with a pull parser, handing out one element per call. Open
 * must succeed first: it checks the file version and only then stores the parser, whose presence
 * marks the reader as open. ReadData and ReadKeyEntry each skip to the next element of the wanted
 * name, so calls consume the file in document order. Failures go through Fail, which keeps the
 * message and returns false.
 */
#include "utility/KeyTextXmlReader.h"

#include <algorithm>
#include <string_view>

namespace KTN::Utility {

std::unique_ptr<KeyTextXmlReader> KeyTextXmlReader::Create() {
    return std::make_unique<KeyTextXmlReader>();
}

void KeyTextXmlReader::Release(std::unique_ptr<KeyTextXmlReader>& holder) {
    if (holder) {
        holder->Close();
    }
    holder.reset();
}

KeyTextXmlReader::~KeyTextXmlReader() = default;

bool KeyTextXmlReader::Fail(std::string text) {
    m_error = std::move(text);
    return false;
}

bool KeyTextXmlReader::Open(const std::string& path) {
    if (m_parser) {
        return Fail("a file is already open");
    }
    m_error.clear();
    // The plain path serves for failures after loading, such as a bad version; only a failed Load
    // replaces it with the parser's own text.
    m_unreadable = path;
    auto parser = std::make_unique<XmlPullParser>();
    if (!parser->Load(path)) {
        m_unreadable = parser->UnreadableFileText();
        return Fail(parser->ErrorText());
    }
    if (!parser->SkipTo(XmlPullParser::Element, "fileversion")) {
        return Fail("'" + path + "': element 'fileversion' not found");
    }
    int64_t major = 0;
    int64_t minor = 0;
    for (unsigned i = 0; i < parser->AttributeCount(); ++i) {
        if (parser->AttributeName(i) == "major") {
            major = parser->AttributeInt(i);
        } else if (parser->AttributeName(i) == "minor") {
            minor = parser->AttributeInt(i);
        }
    }
    // A missing attribute keeps its 0 and is rejected like a written 0: version 1.0 fails, 1.1
    // passes.
    if (major <= 0 || minor <= 0) {
        return Fail("'" + path + "': file version " + std::to_string(major) + "." + std::to_string(minor) +
                    " is not valid");
    }
    // Until here the parser is local, so an early return destroys it and the reader stays closed.
    m_parser = std::move(parser);
    return true;
}

void KeyTextXmlReader::Close() {
    m_parser.reset();
}

bool KeyTextXmlReader::ReadData(int32_t& id, std::string& text) {
    if (!m_parser) {
        return Fail("no file open");
    }
    if (!m_parser->SkipTo(XmlPullParser::Element, "data")) {
        // Running out of elements also gives false; only the error text tells it from a malformed
        // element.
        return Fail("no further 'data' element");
    }
    bool haveId = false;
    bool haveText = false;
    // Attributes after the second are not looked at, so an 'id' in third place counts as missing.
    const unsigned count = std::min(m_parser->AttributeCount(), 2u);
    for (unsigned i = 0; i < count; ++i) {
        if (m_parser->AttributeName(i) == "id") {
            id = static_cast<int32_t>(m_parser->AttributeInt(i));
            haveId = true;
        } else if (m_parser->AttributeName(i) == "text") {
            text = m_parser->AttributeValue(i);
            haveText = true;
        }
    }
    if (!haveId || !haveText) {
        return Fail("'data' element without 'id' and 'text'");
    }
    return true;
}

bool KeyTextXmlReader::ReadKeyEntry(const std::string& elementName, int32_t& id, std::string& k200,
                                    std::string& k201, std::string& k202, std::string& k203) {
    k200.clear();
    k201.clear();
    k202.clear();
    k203.clear();
    if (!m_parser) {
        return Fail("no file open");
    }
    if (!m_parser->SkipTo(XmlPullParser::Element, elementName)) {
        return Fail("no further '" + elementName + "' element");
    }
    std::string* const texts[] = {&k200, &k201, &k202, &k203};
    constexpr std::string_view textNames[] = {"K200", "K201", "K202", "K203"};
    // One bit per attribute: 'id' sets 1, K200 to K203 set 2, 4, 8 and 16, together 0x1F. Without
    // K202 the result is 0x17 and the call fails.
    unsigned found = 0;
    const unsigned count = std::min(m_parser->AttributeCount(), 5u);
    for (unsigned i = 0; i < count; ++i) {
        const std::string name = m_parser->AttributeName(i);
        if (name == "id") {
            id = static_cast<int32_t>(m_parser->AttributeInt(i));
            found |= 1u;
        }
        for (unsigned t = 0; t < 4; ++t) {
            if (name == textNames[t]) {
                *texts[t] = m_parser->AttributeValue(i);
                found |= 2u << t;
            }
        }
    }
    if (found != 0x1Fu) {
        return Fail("'" + elementName + "' element without 'id' and 'K200' to 'K203'");
    }
    return true;
}

} // namespace KTN::Utility
