#pragma once
// Reader of the language text files: the file version, the sections of numbered texts
// ("standard", "error", "help", "system"), the system keyboard, the fonts and the text-print
// settings. It builds no tree: each operation reads forward until it finds what it looks for,
// so callers read in file order (the version first). A section or the font list is entered
// once; later calls continue inside it.
//
// Failures are bool results; nothing is thrown or posted here. ErrorText() says what went
// wrong last, for the callers' messages and the log.

#include "utility/XmlPullParser.h"

#include <cstdint>
#include <memory>
#include <string>

namespace KTN::Utility {

class XmlConfigReader {
public:
    // Section kinds: 0 "standard", 1 "error", 2 "help", 3 "system".
    static constexpr unsigned SectionCount = 4;

    XmlConfigReader();

    // Opens the file and reads its first node; false when it cannot be read or parsed, or is
    // empty.
    bool Load(const std::string& path);
    // Forgets the flags, the version and the parser.
    void Release();

    // Reads node after node until one has this kind (XmlPullParser::NodeKind) and name.
    bool SkipToElement(int nodeKind, const char* name);

    // "fileversion" with exactly two attributes: "major" first, "minor" second. A version
    // whose attributes are named otherwise stays 0.
    bool ReadFileVersion(uint16_t& major, uint16_t& minor);

    // One entry of the section of this kind. At the end of the section: true with
    // sectionEnded. When the section is missing or an entry is malformed: false with
    // sectionEnded, so that the caller stops reading the section.
    bool ReadTypedValue(unsigned kind, uint32_t& number, std::string& text, bool& sectionEnded);
    // One entry of the section the parser is in (an element "s", "e", "h" or "sys" with the
    // number as its first attribute, holding one character data section).
    bool ReadSectionEntry(uint32_t& number, std::string& text, bool& sectionEnded);

    // "de_CH" unless the file (from version 2.x or x.5 on) names another.
    bool ReadSystemKeyboard(std::string& path);

    // The next font of the "fonts" list; false at its end or for a font element that lacks
    // one of the seven attributes (the size factor is preset to 100 in files of version 1.0).
    bool ReadFonts(int32_t& id, std::string& fontName, std::string& fileName, int32_t& sizeFactor, bool& regular,
                   bool& bold, bool& italic);

    // "textprint": sets only the outputs whose attributes are present; false when the element
    // is missing.
    bool ReadTextPrint(int32_t& fontId, int32_t& size, bool& bold, bool& italic);

    uint16_t MajorVersion() const { return m_majorVersion; }
    uint16_t MinorVersion() const { return m_minorVersion; }
    const std::string& ErrorText() const { return m_error; }
    // After a failed load: the file as the message that it cannot be read names it (for a
    // malformed file with the line and the fault).
    const std::string& UnreadableFileText() const { return m_unreadable; }

private:
    bool Fail(std::string text);

    uint8_t m_sectionEntered[SectionCount];
    uint8_t m_fontsEntered;
    uint16_t m_majorVersion;
    uint16_t m_minorVersion;
    std::unique_ptr<XmlPullParser> m_parser;
    bool m_fontsEnded = false;
    std::string m_error;
    std::string m_unreadable;
};

// The owning handle through which the text tables and the system-message catalogue use the
// reader. Move-only; releases its reader when destroyed.
class XmlDocument {
public:
    XmlDocument() = default;
    XmlDocument(XmlDocument&&) noexcept = default;
    XmlDocument& operator=(XmlDocument&&) noexcept = default;

    // A new, empty reader (replacing one held before).
    void Create();
    // Creates the reader if there is none yet and loads the file.
    bool Load(const std::string& path);
    // Releases and frees the reader.
    void Release();

    bool IsCreated() const { return m_reader != nullptr; }
    // The reader; Create or Load first.
    XmlConfigReader& Reader() { return *m_reader; }

    bool ReadFileVersion(uint16_t& major, uint16_t& minor);
    bool ReadTextPrint(int32_t& fontId, int32_t& size, bool& bold, bool& italic);
    bool ReadSystemKeyboard(std::string& path);
    bool ReadFonts(int32_t& id, std::string& fontName, std::string& fileName, int32_t& sizeFactor, bool& regular,
                   bool& bold, bool& italic);
    // Why the last operation failed ("" without a reader).
    std::string ErrorText() const;
    // After a failed load: the file as the message that it cannot be read names it.
    std::string UnreadableFileText() const;

private:
    std::unique_ptr<XmlConfigReader> m_reader;
};

} // namespace KTN::Utility
