/*
 * Pulls values out of a language file in one forward pass through an XmlPullParser, and remembers
 * between calls which sections it has entered and how far the font list has got. ReadFileVersion
 * belongs right after Load, because the stored version decides whether ReadSystemKeyboard looks
 * for its element and whether ReadFonts presets the size factor. A failing read stores its reason
 * through Fail and returns false. XmlDocument owns one reader and forwards to it, answering false
 * or an empty text while it has none.
 */
#include "utility/XmlConfigReader.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace KTN::Utility {

namespace {

// Indexed by the section kind that ReadTypedValue takes, so the order must match the kinds.
constexpr const char* SectionNames[XmlConfigReader::SectionCount] = {"standard", "error", "help", "system"};

// The names are not tied to a section: an h entry is accepted inside "error" as well.
bool IsEntryName(std::string_view name) {
    return name == "s" || name == "e" || name == "h" || name == "sys";
}

// 1.4 counts as old, 1.5 and 2.0 do not. A version that was not read is 0.0 and counts as old too.
bool IsOldFileWithoutKeyboard(uint16_t major, uint16_t minor) {
    return major < 2 && minor < 5;
}

bool IsOldFileWithoutSizeFactor(uint16_t major, uint16_t minor) {
    return major < 2 && minor == 0;
}

} // namespace

XmlConfigReader::XmlConfigReader() : m_sectionEntered{}, m_fontsEntered(0), m_majorVersion(0), m_minorVersion(0) {}

bool XmlConfigReader::Fail(std::string text) {
    m_error = std::move(text);
    return false;
}

bool XmlConfigReader::Load(const std::string& path) {
    Release();
    m_error.clear();
    m_parser = std::make_unique<XmlPullParser>();
    m_unreadable.clear();
    if (!m_parser->Load(path)) {
        // Copied here because Release frees the parser but leaves both error texts; the next Load
        // clears them.
        m_unreadable = m_parser->UnreadableFileText();
        return Fail(m_parser->ErrorText());
    }
    return true;
}

void XmlConfigReader::Release() {
    std::fill(std::begin(m_sectionEntered), std::end(m_sectionEntered), uint8_t{0});
    m_fontsEntered = 0;
    m_fontsEnded = false;
    m_majorVersion = 0;
    m_minorVersion = 0;
    m_parser.reset();
}

bool XmlConfigReader::SkipToElement(int nodeKind, const char* name) {
    if (!m_parser) {
        return Fail("no file loaded");
    }
    if (!m_parser->SkipTo(static_cast<XmlPullParser::NodeKind>(nodeKind), name)) {
        return Fail(std::string("element '") + name + "' not found");
    }
    return true;
}

bool XmlConfigReader::ReadFileVersion(uint16_t& major, uint16_t& minor) {
    if (!SkipToElement(XmlPullParser::Element, "fileversion")) {
        return false;
    }
    if (m_parser->AttributeCount() != 2) {
        return Fail("'fileversion' must have exactly the attributes 'major' and 'minor'");
    }
    // Names are checked by position: with "minor" written first, neither test matches and the
    // version stays 0.0, which the later reads treat as an old file.
    if (m_parser->AttributeName(0) == "major") {
        m_majorVersion = static_cast<uint16_t>(m_parser->AttributeInt(0));
    }
    if (m_parser->AttributeName(1) == "minor") {
        m_minorVersion = static_cast<uint16_t>(m_parser->AttributeInt(1));
    }
    major = m_majorVersion;
    minor = m_minorVersion;
    return true;
}

bool XmlConfigReader::ReadTypedValue(unsigned kind, uint32_t& number, std::string& text, bool& sectionEnded) {
    sectionEnded = true;
    if (kind >= SectionCount) {
        return Fail("unknown section kind " + std::to_string(kind));
    }
    // The kind only matters for entering; after that, entries come from wherever the parser
    // stands. Read a section up to sectionEnded before asking for another kind, and do not ask for
    // it again afterwards, since the flag stays set until the next Load or Release.
    if (!m_sectionEntered[kind]) {
        if (!SkipToElement(XmlPullParser::Element, SectionNames[kind])) {
            return false;
        }
        m_sectionEntered[kind] = 1;
        if (m_parser->IsEmptyElement()) {
            // "<standard/>": a section without entries, and without an end node to meet.
            return true;
        }
    }
    return ReadSectionEntry(number, text, sectionEnded);
}

// An entry takes three nodes: the element with its number, the character data, whose text the
// parser hands out as NodeName, and the end node. An s element with first attribute 7 around the
// data Yes gives number 7 and text Yes.
bool XmlConfigReader::ReadSectionEntry(uint32_t& number, std::string& text, bool& sectionEnded) {
    sectionEnded = true;
    if (!m_parser) {
        return Fail("no file loaded");
    }
    // Comments and declarations between the entries are not entries.
    bool more = m_parser->Read();
    while (more && (m_parser->Kind() == XmlPullParser::Comment || m_parser->Kind() == XmlPullParser::Unknown)) {
        more = m_parser->Read();
    }
    if (!more) {
        return Fail("file ends inside a section");
    }
    // A complete entry consumes its own end node, so one met here closes the section.
    if (m_parser->Kind() == XmlPullParser::ElementEnd) {
        return true;
    }
    sectionEnded = false;
    if (m_parser->Kind() != XmlPullParser::Element || !IsEntryName(m_parser->NodeName()) ||
        m_parser->AttributeCount() < 1) {
        sectionEnded = true;
        return Fail("'" + m_parser->NodeName() + "' is not a text entry");
    }
    const auto entryNumber = static_cast<uint32_t>(m_parser->AttributeInt(0));
    // The order matters: an empty element has no content, so Read must not move on to the node
    // behind it. The data has to be the very next node; a comment before it makes the entry fail.
    if (m_parser->IsEmptyElement() || !m_parser->Read() || m_parser->Kind() != XmlPullParser::CharacterData) {
        sectionEnded = true;
        return Fail("text entry " + std::to_string(entryNumber) + " has no character data section");
    }
    std::string entryText(m_parser->NodeName());
    if (!m_parser->Read() || m_parser->Kind() != XmlPullParser::ElementEnd) {
        sectionEnded = true;
        return Fail("text entry " + std::to_string(entryNumber) + " is not closed after its text");
    }
    // Outputs are set only now, so a malformed entry leaves the caller's number and text
    // untouched.
    number = entryNumber;
    text = std::move(entryText);
    return true;
}

bool XmlConfigReader::ReadSystemKeyboard(std::string& path) {
    // Set first, so path holds the default even when the element is missing or malformed.
    path = "de_CH";
    if (IsOldFileWithoutKeyboard(m_majorVersion, m_minorVersion)) {
        return true;
    }
    if (!SkipToElement(XmlPullParser::Element, "systemkeyboard")) {
        return false;
    }
    if (m_parser->AttributeCount() != 1 || m_parser->AttributeName(0) != "path") {
        return Fail("'systemkeyboard' must have exactly the attribute 'path'");
    }
    path = m_parser->AttributeValue(0);
    return true;
}

bool XmlConfigReader::ReadFonts(int32_t& id, std::string& fontName, std::string& fileName, int32_t& sizeFactor,
                                bool& regular, bool& bold, bool& italic) {
    // One bit for each required attribute, 127 together. A font without a size factor reaches 119
    // and fails, except in a file of version 1.0, where the preset 8 completes it.
    enum : unsigned { Id = 1, FontName = 2, FileName = 4, SizeFactor = 8, Regular = 16, Bold = 32, Italic = 64, All = 127 };
    unsigned found = 0;
    if (IsOldFileWithoutSizeFactor(m_majorVersion, m_minorVersion)) {
        sizeFactor = 100;
        found |= SizeFactor;
    }
    if (m_fontsEnded) {
        return Fail("end of the font list");
    }
    if (!m_fontsEntered) {
        if (!SkipToElement(XmlPullParser::Element, "fonts")) {
            return false;
        }
        m_fontsEntered = 1;
        // An empty list has no end node, so without this the loop would take the next element in
        // the file for a font.
        if (m_parser->IsEmptyElement()) {
            m_fontsEnded = true;
            return Fail("end of the font list");
        }
    }
    // The next font element. An end node closes the list, unless it closes a font written
    // with a separate end tag.
    for (;;) {
        if (!m_parser->Read()) {
            m_fontsEnded = true;
            return Fail("file ends inside the font list");
        }
        // Any element is taken as a font, whatever its name; its attributes decide.
        if (m_parser->Kind() == XmlPullParser::Element) {
            break;
        }
        if (m_parser->Kind() == XmlPullParser::ElementEnd && m_parser->NodeName() == "fonts") {
            m_fontsEnded = true;
            return Fail("end of the font list");
        }
    }
    const unsigned count = std::min(m_parser->AttributeCount(), 7u);
    for (unsigned i = 0; i < count; ++i) {
        const std::string name = m_parser->AttributeName(i);
        if (name == "id") {
            id = static_cast<int32_t>(m_parser->AttributeInt(i));
            found |= Id;
        } else if (name == "fontname") {
            fontName = m_parser->AttributeValue(i);
            found |= FontName;
        } else if (name == "filename") {
            fileName = m_parser->AttributeValue(i);
            found |= FileName;
        } else if (name == "fontsizefactor") {
            sizeFactor = static_cast<int32_t>(m_parser->AttributeInt(i));
            found |= SizeFactor;
        } else if (name == "regular") {
            regular = m_parser->AttributeInt(i) != 0;
            found |= Regular;
        } else if (name == "bold") {
            bold = m_parser->AttributeInt(i) != 0;
            found |= Bold;
        } else if (name == "italic") {
            italic = m_parser->AttributeInt(i) != 0;
            found |= Italic;
        }
    }
    // The outputs found so far are already written. The list stays open, so the next call goes on
    // with the element that follows; ErrorText tells this failure from the end of the list.
    if (found != All) {
        return Fail("font element '" + m_parser->NodeName() + "' lacks one of its attributes");
    }
    return true;
}

bool XmlConfigReader::ReadTextPrint(int32_t& fontId, int32_t& size, bool& bold, bool& italic) {
    if (!SkipToElement(XmlPullParser::Element, "textprint")) {
        return false;
    }
    for (unsigned i = 0; i < m_parser->AttributeCount(); ++i) {
        const std::string name = m_parser->AttributeName(i);
        if (name == "fontid") {
            fontId = static_cast<int32_t>(m_parser->AttributeInt(i));
        } else if (name == "size") {
            size = static_cast<int32_t>(m_parser->AttributeInt(i));
        } else if (name == "bold") {
            // Exactly 1 counts here, while ReadFonts takes any value but 0: a bold of 2 is true
            // there and false here.
            bold = m_parser->AttributeInt(i) == 1;
        } else if (name == "italic") {
            italic = m_parser->AttributeInt(i) == 1;
        }
    }
    return true;
}

void XmlDocument::Create() {
    m_reader = std::make_unique<XmlConfigReader>();
}

bool XmlDocument::Load(const std::string& path) {
    if (!m_reader) {
        Create();
    }
    return m_reader->Load(path);
}

// The reader takes its error texts with it, so fetch them before this call; ErrorText gives ""
// afterwards.
void XmlDocument::Release() {
    if (m_reader) {
        m_reader->Release();
    }
    m_reader.reset();
}

bool XmlDocument::ReadFileVersion(uint16_t& major, uint16_t& minor) {
    // Without a reader the outputs stay untouched, as in the forwarding reads below.
    return m_reader && m_reader->ReadFileVersion(major, minor);
}

bool XmlDocument::ReadTextPrint(int32_t& fontId, int32_t& size, bool& bold, bool& italic) {
    return m_reader && m_reader->ReadTextPrint(fontId, size, bold, italic);
}

bool XmlDocument::ReadSystemKeyboard(std::string& path) {
    return m_reader && m_reader->ReadSystemKeyboard(path);
}

bool XmlDocument::ReadFonts(int32_t& id, std::string& fontName, std::string& fileName, int32_t& sizeFactor,
                            bool& regular, bool& bold, bool& italic) {
    return m_reader && m_reader->ReadFonts(id, fontName, fileName, sizeFactor, regular, bold, italic);
}

std::string XmlDocument::ErrorText() const {
    return m_reader ? m_reader->ErrorText() : std::string();
}

std::string XmlDocument::UnreadableFileText() const {
    return m_reader ? m_reader->UnreadableFileText() : std::string();
}

} // namespace KTN::Utility
