#pragma once
// The node reader under XmlPullParser. expat reads the whole text first and the nodes are kept
// in order, so a malformed file is refused before any of it is used, and the readers above walk
// the nodes forward: elements with their attributes in the order written, element ends, text
// (references resolved; text that is only white space is no node), comments, character data
// sections (as written) and nodes of kind Unknown for the XML declaration, the document type and
// processing instructions. An element closed by "/>" has no end node.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace KTN::Utility {

class XmlNodeReader {
public:
    using AttributeList = std::vector<std::pair<std::string, std::string>>;

    struct Node {
        int kind = 0;
        std::string name;
        bool empty = false;
        AttributeList attributes;
    };

    // Reads the text (its encoding as the byte order mark or declaration says, UTF-8 without
    // either). False when it is not well-formed XML: `fault` then says why and `faultLine`
    // where (counted from 1).
    bool Parse(std::string_view text, std::string& fault, unsigned long& faultLine);

    // Advances to the next node; false at the end (the last node's fields stay).
    bool Read();

    // XmlPullParser::NodeKind's numbers: none, element, element end, text, comment, character
    // data, unknown.
    int Kind() const { return Current().kind; }
    const std::string& Name() const { return Current().name; }
    bool IsEmptyElement() const { return Current().empty; }
    const AttributeList& Attributes() const { return Current().attributes; }

private:
    const Node& Current() const;

    std::vector<Node> m_nodes;
    std::size_t m_next = 0;
};

} // namespace KTN::Utility
