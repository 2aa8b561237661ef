/*
 * Turns XML text into a flat list of nodes and then hands them out one by one. Parse runs expat
 * over the whole text, and expat calls the handlers of a NodeCollector, which append to the
 * reader's m_nodes. Read then only moves m_next, and the accessors look at the node just before
 * it. Parse has to succeed before Read can deliver anything, and a new Parse discards the earlier
 * nodes.
 */
#include "utility/XmlNodeReader.h"

#include <expat.h>

#include <limits>
#include <memory>

namespace KTN::Utility {

namespace {

// XmlPullParser::Kind casts these numbers straight to its NodeKind, so both lists must change
// together; 0 stays free for a default Node, meaning none.
constexpr int KindElement = 1;
constexpr int KindElementEnd = 2;
constexpr int KindText = 3;
constexpr int KindComment = 4;
constexpr int KindCharacterData = 5;
constexpr int KindUnknown = 6;

struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};
using ParserPtr = std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserFree>;

bool IsOnlyWhite(const std::string& text) {
    return text.find_first_not_of(" \t\n\r") == std::string::npos;
}

// Collects expat's events as nodes. Character data arrives in pieces; the pieces of one text or
// one character data section are joined before its node is added.
class NodeCollector {
public:
    NodeCollector(XML_Parser parser, std::vector<XmlNodeReader::Node>& nodes) : m_parser(parser), m_nodes(nodes) {}

    // expat keeps this object's address, so the collector must stay in place until XML_Parse
    // returns.
    void Attach() {
        XML_SetUserData(m_parser, this);
        XML_SetElementHandler(m_parser, &NodeCollector::OnStart, &NodeCollector::OnEnd);
        XML_SetCharacterDataHandler(m_parser, &NodeCollector::OnCharacters);
        XML_SetCdataSectionHandler(m_parser, &NodeCollector::OnCdataStart, &NodeCollector::OnCdataEnd);
        XML_SetCommentHandler(m_parser, &NodeCollector::OnComment);
        XML_SetProcessingInstructionHandler(m_parser, &NodeCollector::OnInstruction);
        XML_SetXmlDeclHandler(m_parser, &NodeCollector::OnDeclaration);
        XML_SetStartDoctypeDeclHandler(m_parser, &NodeCollector::OnDoctype);
    }

private:
    static NodeCollector& Of(void* data) { return *static_cast<NodeCollector*>(data); }

    // Pending text is flushed first to keep document order: in "a<b/>" the text node must precede
    // the element.
    void Add(int kind, std::string name = std::string()) {
        FlushText();
        XmlNodeReader::Node node;
        node.kind = kind;
        node.name = std::move(name);
        m_nodes.push_back(std::move(node));
    }

    // Blanks around kept text survive: " a " is stored whole. The clear also drops text that was
    // only white and gives the moved-from string a known state.
    void FlushText() {
        if (!m_text.empty() && !IsOnlyWhite(m_text)) {
            XmlNodeReader::Node node;
            node.kind = KindText;
            node.name = std::move(m_text);
            m_nodes.push_back(std::move(node));
        }
        m_text.clear();
    }

    static void OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
        NodeCollector& self = Of(data);
        self.Add(KindElement, name);
        XmlNodeReader::AttributeList& list = self.m_nodes.back().attributes;
        for (const XML_Char** a = attributes; a[0] != nullptr; a += 2) {
            list.emplace_back(a[0], a[1]);
        }
    }

    // An end tag such as "</a>" has four bytes of its own, so "<a></a>" yields two nodes while
    // "<a/>" yields one marked empty.
    static void OnEnd(void* data, const XML_Char* name) {
        NodeCollector& self = Of(data);
        // expat gives the end of "<a/>" no bytes of its own: such an element has no end node.
        if (XML_GetCurrentByteCount(self.m_parser) == 0 && !self.m_nodes.empty() &&
            self.m_nodes.back().kind == KindElement && self.m_text.empty()) {
            self.m_nodes.back().empty = true;
            return;
        }
        self.Add(KindElementEnd, name);
    }

    static void OnCharacters(void* data, const XML_Char* text, int length) {
        NodeCollector& self = Of(data);
        (self.m_inCdata ? self.m_cdata : self.m_text).append(text, static_cast<std::size_t>(length));
    }

    // Text before the section becomes a node of its own here, so text, section and following text
    // give three nodes in that order.
    static void OnCdataStart(void* data) {
        NodeCollector& self = Of(data);
        self.FlushText();
        self.m_inCdata = true;
        self.m_cdata.clear();
    }

    // Unlike text, a section is added even when it is empty or only white.
    static void OnCdataEnd(void* data) {
        NodeCollector& self = Of(data);
        self.m_inCdata = false;
        self.Add(KindCharacterData, std::move(self.m_cdata));
        self.m_cdata.clear();
    }

    static void OnComment(void* data, const XML_Char* text) { Of(data).Add(KindComment, text); }

    static void OnInstruction(void* data, const XML_Char*, const XML_Char*) { Of(data).Add(KindUnknown); }

    static void OnDeclaration(void* data, const XML_Char*, const XML_Char*, int) { Of(data).Add(KindUnknown); }

    static void OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        Of(data).Add(KindUnknown);
    }

    XML_Parser m_parser;
    std::vector<XmlNodeReader::Node>& m_nodes;
    std::string m_text;
    std::string m_cdata;
    bool m_inCdata = false;
};

} // namespace

bool XmlNodeReader::Parse(std::string_view text, std::string& fault, unsigned long& faultLine) {
    m_nodes.clear();
    m_next = 0;
    fault.clear();
    faultLine = 0;
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        fault = "text too large";
        return false;
    }
    const ParserPtr parser(XML_ParserCreate(nullptr));
    if (!parser) {
        fault = "out of memory";
        return false;
    }
    NodeCollector collector(parser.get(), m_nodes);
    collector.Attach();
    // XML_TRUE marks this as the last piece, so a document that stops inside an element is an
    // error.
    if (XML_Parse(parser.get(), text.data(), static_cast<int>(text.size()), XML_TRUE) != XML_STATUS_OK) {
        faultLine = XML_GetCurrentLineNumber(parser.get());
        fault = XML_ErrorString(XML_GetErrorCode(parser.get()));
        m_nodes.clear();
        return false;
    }
    // No text can be left over: in well-formed XML it precedes some later tag or node, whose
    // handler flushes it.
    return true;
}

// m_next is one past the current node. With two nodes the third call returns false and leaves
// m_next at 2, so Current still gives the second.
bool XmlNodeReader::Read() {
    if (m_next >= m_nodes.size()) {
        return false;
    }
    ++m_next;
    return true;
}

const XmlNodeReader::Node& XmlNodeReader::Current() const {
    static const Node none;
    return m_next == 0 ? none : m_nodes[m_next - 1];
}

} // namespace KTN::Utility
