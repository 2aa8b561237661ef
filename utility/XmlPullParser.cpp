#include "utility/XmlPullParser.h"

#include "utility/CharsetConversion.h"

#include "utility/XmlNodeReader.h"

#include <algorithm>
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

// Takes off a byte order mark; UTF-16 text becomes UTF-8.
bool StartsWithUtf16Mark(const std::string& content) {
    return content.size() >= 2 && (content.compare(0, 2, "\xFF\xFE") == 0 || content.compare(0, 2, "\xFE\xFF") == 0);
}

bool ToUtf8(std::string& content, std::string& error) {
    if (content.size() >= 3 && content.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        content.erase(0, 3);
        // A second, UTF-16 mark after the UTF-8 one means a damaged file.
        if (StartsWithUtf16Mark(content)) {
            error = "not valid UTF-8 text (a UTF-16 byte-order mark follows the UTF-8 one)";
            return false;
        }
        return true;
    }
    const char* utf16 = nullptr;
    if (content.size() >= 2 && content.compare(0, 2, "\xFF\xFE") == 0) {
        utf16 = "UTF-16LE";
    } else if (content.size() >= 2 && content.compare(0, 2, "\xFE\xFF") == 0) {
        utf16 = "UTF-16BE";
    }
    if (utf16 == nullptr) {
        return true;
    }
    std::string utf8;
    if (!ConvertCharsetToCharset(utf16, std::string_view(content).substr(2), "UTF-8", utf8)) {
        error = std::string("not valid ") + utf16 + " text";
        return false;
    }
    content = std::move(utf8);
    return true;
}

// ---- references ----------------------------------------------------------------------------
// Every '&' is handed to the node reader as this byte, which XML does not allow in a document;
// references are resolved on the way out.

constexpr char AmpersandStandIn = '\x01';

void AppendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// The text of a reference ("amp", "#228", "#xE4") as UTF-8, or false when it is not one.
bool ResolveReference(std::string_view name, std::string& out) {
    static constexpr std::pair<std::string_view, char> Named[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& [entity, character] : Named) {
        if (name == entity) {
            out.push_back(character);
            return true;
        }
    }
    if (name.size() < 2 || name[0] != '#') {
        return false;
    }
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 8) {
        return false;
    }
    uint32_t code = 0;
    for (const char c : digits) {
        int digit = -1;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (hex && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (hex && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        }
        if (digit < 0) {
            return false;
        }
        code = code * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
    }
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return false;
    }
    AppendUtf8(out, code);
    return true;
}

// Restores the '&' characters and, where asked, resolves the references; anything that is not
// a reference stays as written.
std::string Decode(const char* raw, bool resolveReferences) {
    std::string out;
    if (raw == nullptr) {
        return out;
    }
    const std::string_view text(raw);
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != AmpersandStandIn) {
            out.push_back(text[i]);
            continue;
        }
        if (resolveReferences) {
            const std::size_t semicolon = text.find(';', i + 1);
            if (semicolon != std::string_view::npos &&
                ResolveReference(text.substr(i + 1, semicolon - i - 1), out)) {
                i = semicolon;
                continue;
            }
        }
        out.push_back('&');
    }
    return out;
}

// ---- checking the markup ------------------------------------------------------------------
// The rules follow the way the node reader walks a tag, a little stricter, so that every loop of the
// parser meets its end inside the text.

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

class MarkupChecker {
public:
    explicit MarkupChecker(std::string_view text) : m_text(text) {}

    std::string Check() {
        const std::size_t zero = m_text.find('\0');
        if (zero != std::string_view::npos) {
            return Fault(zero, "zero byte in the text");
        }
        const std::size_t standIn = m_text.find(AmpersandStandIn);
        if (standIn != std::string_view::npos) {
            return Fault(standIn, "control character 0x01 in the text");
        }
        std::size_t pos = m_text.find('<');
        while (pos != std::string_view::npos) {
            std::size_t next = 0;
            std::string fault = CheckConstruct(pos, next);
            if (!fault.empty()) {
                return fault;
            }
            pos = m_text.find('<', next);
        }
        return std::string();
    }

private:
    std::string Fault(std::size_t at, const std::string& what) const {
        std::size_t line = 1;
        for (std::size_t i = 0; i < at && i < m_text.size(); ++i) {
            if (m_text[i] == '\n') {
                ++line;
            }
        }
        return "line " + std::to_string(line) + ": " + what;
    }

    bool StartsWithAt(std::size_t pos, std::string_view prefix) const {
        return m_text.substr(pos, prefix.size()) == prefix;
    }

    // `lt` is the position of '<'; `next` receives the position behind the construct.
    std::string CheckConstruct(std::size_t lt, std::size_t& next) {
        const std::size_t p = lt + 1;
        if (p >= m_text.size()) {
            return Fault(lt, "'<' at the end of the text");
        }
        switch (m_text[p]) {
        case '/':
        case '?': {
            const std::size_t gt = m_text.find('>', p);
            if (gt == std::string_view::npos) {
                return Fault(lt, m_text[p] == '/' ? "end tag is not closed with '>'"
                                                  : "declaration is not closed with '>'");
            }
            next = gt + 1;
            return std::string();
        }
        case '!':
            return CheckExclamation(lt, next);
        default:
            return CheckElement(lt, next);
        }
    }

    std::string CheckExclamation(std::size_t lt, std::size_t& next) {
        if (lt + 2 < m_text.size() && m_text[lt + 2] == '[') {
            if (!StartsWithAt(lt, "<![CDATA[")) {
                return Fault(lt, "'<![' that does not start a character data section");
            }
            const std::size_t end = m_text.find("]]>", lt + 9);
            if (end == std::string_view::npos) {
                return Fault(lt, "character data section is not closed with ']]>'");
            }
            next = end + 3;
            return std::string();
        }
        // Comments and declarations end at the first '>' and must not hold a '<'.
        const std::size_t gt = m_text.find('>', lt + 2);
        if (gt == std::string_view::npos) {
            return Fault(lt, "comment is not closed with '>'");
        }
        if (m_text.substr(lt + 1, gt - lt - 1).find('<') != std::string_view::npos) {
            return Fault(lt, "'<' inside a comment");
        }
        if (gt + 1 - lt < 7) {
            return Fault(lt, "comment is too short");
        }
        next = gt + 1;
        return std::string();
    }

    std::string CheckElement(std::size_t lt, std::size_t& next) {
        std::size_t p = lt + 1;
        const std::size_t nameStart = p;
        while (p < m_text.size() && m_text[p] != '>' && !IsBlank(m_text[p])) {
            if (m_text[p] == '<' || m_text[p] == '"' || m_text[p] == '\'') {
                return Fault(lt, "invalid character in an element name");
            }
            ++p;
        }
        if (p == nameStart) {
            return Fault(lt, "element without a name");
        }
        while (p < m_text.size() && m_text[p] != '>') {
            if (IsBlank(m_text[p])) {
                ++p;
            } else if (m_text[p] == '/') {
                if (p + 1 >= m_text.size() || m_text[p + 1] != '>') {
                    return Fault(lt, "'/' inside a tag not followed by '>'");
                }
                ++p;
            } else {
                std::string fault = CheckAttribute(lt, p);
                if (!fault.empty()) {
                    return fault;
                }
            }
        }
        if (p >= m_text.size()) {
            return Fault(lt, "tag is not closed with '>'");
        }
        next = p + 1;
        return std::string();
    }

    // `p` is at the first character of an attribute name; it moves behind the value.
    std::string CheckAttribute(std::size_t lt, std::size_t& p) {
        while (p < m_text.size() && !IsBlank(m_text[p]) && m_text[p] != '=') {
            const char c = m_text[p];
            if (c == '>' || c == '<' || c == '/' || c == '"' || c == '\'') {
                return Fault(lt, "attribute without a value");
            }
            ++p;
        }
        while (p < m_text.size() && (IsBlank(m_text[p]) || m_text[p] == '=')) {
            ++p;
        }
        if (p >= m_text.size() || (m_text[p] != '"' && m_text[p] != '\'')) {
            return Fault(lt, "attribute value is not quoted");
        }
        const std::size_t close = m_text.find(m_text[p], p + 1);
        if (close == std::string_view::npos) {
            return Fault(lt, "attribute value is not closed");
        }
        p = close + 1;
        return std::string();
    }

    std::string_view m_text;
};

} // namespace

int64_t ParseXmlInteger(std::string_view text) {
    const std::string copy(text);
    return static_cast<int64_t>(std::strtoll(copy.c_str(), nullptr, 10));
}

XmlPullParser::XmlPullParser() = default;
XmlPullParser::~XmlPullParser() = default;

std::string XmlPullParser::CheckMarkup(std::string_view text) {
    return MarkupChecker(text).Check();
}

bool XmlPullParser::Load(const std::string& path) {
    m_reader.reset();
    m_firstNodePending = false;
    std::string content;
    if (!ReadWholeFile(path, content, m_error)) {
        return false;
    }
    return LoadText(content, path);
}

bool XmlPullParser::LoadText(std::string_view text, const std::string& name) {
    m_reader.reset();
    m_firstNodePending = false;
    m_error.clear();
    std::string content(text);
    std::string fault;
    if (!ToUtf8(content, fault)) {
        m_error = "'" + name + "': " + fault;
        return false;
    }
    fault = CheckMarkup(content);
    if (!fault.empty()) {
        m_error = "'" + name + "': " + fault;
        return false;
    }
    std::replace(content.begin(), content.end(), '&', AmpersandStandIn);
    m_reader = std::make_unique<XmlNodeReader>(std::move(content));
    if (!m_reader->Read()) {
        m_reader.reset();
        m_error = "'" + name + "': no XML content";
        return false;
    }
    m_firstNodePending = true;
    return true;
}

bool XmlPullParser::Read() {
    m_firstNodePending = false;
    return m_reader && m_reader->Read();
}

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

XmlPullParser::NodeKind XmlPullParser::Kind() const {
    return m_reader ? static_cast<NodeKind>(m_reader->Kind()) : None;
}

std::string XmlPullParser::NodeName() const {
    if (!m_reader) {
        return std::string();
    }
    return Decode(m_reader->Name().c_str(), Kind() == Text);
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
    return Decode(m_reader->Attributes()[index].first.c_str(), false);
}

std::string XmlPullParser::AttributeValue(unsigned index) const {
    if (index >= AttributeCount()) {
        return std::string();
    }
    return Decode(m_reader->Attributes()[index].second.c_str(), true);
}

int64_t XmlPullParser::AttributeInt(unsigned index) const {
    return ParseXmlInteger(AttributeValue(index));
}

} // namespace KTN::Utility
