/*
 * Loads an XML file into memory, has XmlNodeReader check it and offers its nodes through a
 * forward-only cursor. Load reads the bytes and passes them to LoadText, which installs m_reader
 * only after the parse succeeded and the first node was read. Until then, and after a failed load,
 * m_reader is null and the accessors answer with None, false, zero or an empty string.
 */
#include "utility/XmlPullParser.h"

#include "utility/CharsetConversion.h"
#include "utility/XmlNodeReader.h"

#include <utility>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace KTN::Utility {

namespace {

// ---- reading the file -------------------------------------------------------------------

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// fopen would stop at an embedded NUL and open a shorter name, so such a path is refused.
bool ReadWholeFile(const std::string& path, std::string& content, std::string& error) {
    // A path that is not valid UTF-8 is refused rather than opened under another name.
    if (path.empty() || !TryUtf8ToWide(path) || path.find('\0') != std::string::npos) {
        error = "'" + path + "': invalid file name";
        return false;
    }
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = "'" + path + "': cannot open file (" + std::strerror(errno) + ")";
        return false;
    }
    content.clear();
    char buffer[16384];
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
        if (got > 0) {
            // Checked before appending, so content never exceeds the limit; a file of exactly that
            // size passes.
            if (content.size() + got > XmlPullParser::MaxFileBytes) {
                error = "'" + path + "': file too large";
                return false;
            }
            content.append(buffer, got);
        }
        if (got < sizeof buffer) {
            break;
        }
    }
    if (std::ferror(file.get())) {
        error = "'" + path + "': read error";
        return false;
    }
    return true;
}

} // namespace

// strtoll needs a terminating NUL that a string_view need not have, hence the copy. "12px" gives
// 12 and "0x10" gives 0.
int64_t ParseXmlInteger(std::string_view text) {
    const std::string copy(text);
    return static_cast<int64_t>(std::strtoll(copy.c_str(), nullptr, 10));
}

// Defined here because the unique_ptr member needs the complete XmlNodeReader type to destroy it.
XmlPullParser::XmlPullParser() = default;
XmlPullParser::~XmlPullParser() = default;

bool XmlPullParser::Fail(const std::string& name, const std::string& fault, unsigned long line) {
    m_reader.reset();
    if (line == 0) {
        m_error = "'" + name + "': " + fault;
        m_unreadable = name;
    } else {
        m_error = "'" + name + "': line " + std::to_string(line) + ": " + fault;
        m_unreadable = name + " (line " + std::to_string(line) + ": " + fault + ")";
    }
    return false;
}

bool XmlPullParser::Load(const std::string& path) {
    m_reader.reset();
    m_firstNodePending = false;
    m_unreadable.clear();
    std::string content;
    if (!ReadWholeFile(path, content, m_error)) {
        m_unreadable = path;
        return false;
    }
    return LoadText(content, path);
}

bool XmlPullParser::LoadText(std::string_view text, const std::string& name) {
    m_reader.reset();
    m_firstNodePending = false;
    m_error.clear();
    m_unreadable.clear();
    auto reader = std::make_unique<XmlNodeReader>();
    std::string fault;
    unsigned long line = 0;
    if (!reader->Parse(text, fault, line)) {
        return Fail(name, fault, line);
    }
    if (!reader->Read()) {
        return Fail(name, "no XML content", 0);
    }
    m_reader = std::move(reader);
    // The first node is already current, so SkipTo must test it before advancing, or a search for
    // the root could miss it.
    m_firstNodePending = true;
    return true;
}

// Called right after a load, this moves to the second node; the first has to be looked at through
// Kind beforehand.
bool XmlPullParser::Read() {
    m_firstNodePending = false;
    return m_reader && m_reader->Read();
}

// Nesting is ignored, and a failed search through a loaded document leaves the reader on the last
// node, with no way back but loading again.
bool XmlPullParser::SkipTo(NodeKind kind, std::string_view name) {
    if (!m_reader) {
        return false;
    }
    if (m_firstNodePending) {
        m_firstNodePending = false;
        if (Kind() == kind && NodeName() == name) {
            return true;
        }
    }
    while (m_reader->Read()) {
        if (Kind() == kind && NodeName() == name) {
            return true;
        }
    }
    return false;
}

// After the last node this keeps that node's kind, so loops must end on Read's result, not on
// None.
XmlPullParser::NodeKind XmlPullParser::Kind() const {
    return m_reader ? static_cast<NodeKind>(m_reader->Kind()) : None;
}

std::string XmlPullParser::NodeName() const {
    return m_reader ? m_reader->Name() : std::string();
}

bool XmlPullParser::IsEmptyElement() const {
    return m_reader && m_reader->IsEmptyElement();
}

unsigned XmlPullParser::AttributeCount() const {
    return m_reader ? static_cast<unsigned>(m_reader->Attributes().size()) : 0;
}

std::string XmlPullParser::AttributeName(unsigned index) const {
    if (index >= AttributeCount()) {
        return std::string();
    }
    return m_reader->Attributes()[index].first;
}

std::string XmlPullParser::AttributeValue(unsigned index) const {
    if (index >= AttributeCount()) {
        return std::string();
    }
    return m_reader->Attributes()[index].second;
}

// An index out of range gives 0, the same as an attribute whose value is "0".
int64_t XmlPullParser::AttributeInt(unsigned index) const {
    return ParseXmlInteger(AttributeValue(index));
}

} // namespace KTN::Utility
