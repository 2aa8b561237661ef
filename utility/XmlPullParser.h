#pragma once
// Forward-only XML pull parser for the runtime's small setting files, over expat (XmlNodeReader).
//
// The whole file is read and checked first; a file that is not well-formed XML fails to load with
// a text that names the line and the fault, and none of it is used. Files are taken in the
// encoding their byte order mark or declaration names (UTF-8, UTF-16, ISO-8859-1, US-ASCII),
// UTF-8 without either. Entity and character references in attribute values and text are
// resolved; character data sections come as written.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace KTN::Utility {

class XmlNodeReader;

class XmlPullParser {
public:
    // Node kinds as XmlNodeReader numbers them.
    enum NodeKind : int {
        None = 0,
        Element = 1,
        ElementEnd = 2,
        Text = 3,
        Comment = 4,
        CharacterData = 5,
        Unknown = 6,
    };

    // Files above this size are refused rather than handed to the parser.
    static constexpr std::size_t MaxFileBytes = 64u * 1024u * 1024u;

    XmlPullParser();
    ~XmlPullParser();
    XmlPullParser(const XmlPullParser&) = delete;
    XmlPullParser& operator=(const XmlPullParser&) = delete;

    // Reads and checks the file and reads its first node. False when the file cannot be read,
    // is malformed, or holds no node; ErrorText() then says why.
    bool Load(const std::string& path);
    // The same for text already in memory (the name appears in error texts).
    bool LoadText(std::string_view text, const std::string& name);

    // Advances to the next node; false at the end.
    bool Read();
    // Reads node after node until one has this kind and name (exact, case-sensitive).
    // The first search after loading looks at the first node as well.
    bool SkipTo(NodeKind kind, std::string_view name);

    NodeKind Kind() const;
    // The element name, or the text of a text, comment or character data node.
    std::string NodeName() const;
    bool IsEmptyElement() const;
    unsigned AttributeCount() const;
    // Empty for a position beyond the attributes.
    std::string AttributeName(unsigned index) const;
    std::string AttributeValue(unsigned index) const;
    // The value read as an integer: leading blanks, an optional sign, digits (0 when none).
    // Beyond 64 bits the value is clamped; callers narrow it to their field.
    int64_t AttributeInt(unsigned index) const;

    // Why the last Load failed (empty after a successful one).
    const std::string& ErrorText() const { return m_error; }
    // The file as the message that it cannot be read names it: its name, and for a malformed
    // file the line and the fault as well ("lang.xml (line 3: mismatched tag)").
    const std::string& UnreadableFileText() const { return m_unreadable; }

private:
    bool Fail(const std::string& name, const std::string& fault, unsigned long line);

    std::unique_ptr<XmlNodeReader> m_reader;
    bool m_firstNodePending = false;
    std::string m_error;
    std::string m_unreadable;
};

// An integer as the C library's parser reads it, clamped to 64 bits.
int64_t ParseXmlInteger(std::string_view text);

} // namespace KTN::Utility
