#pragma once
// The node reader under XmlPullParser: walks text that XmlPullParser::CheckMarkup passed, node by
// node, the way the runtime's XML files were always read: a text of fewer than three characters
// that is only white space is no node; "<?…?>" and declarations are nodes of kind Unknown that
// keep the name and attributes of the node before; a comment ends at the '>' that balances its
// '<'; an element closed by "/>" has no end node. Names and values come as they stand in the text
// (references are resolved by the caller). Every step stops at the end of the text.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace KTN::Utility {

class XmlNodeReader {
public:
    explicit XmlNodeReader(std::string text) : m_text(std::move(text)) {}

    // Advances to the next node; false at the end (the last node's fields stay).
    bool Read();

    // XmlPullParser::NodeKind's numbers: none, element, element end, text, comment, character
    // data, unknown.
    int Kind() const { return m_kind; }
    const std::string& Name() const { return m_name; }
    bool IsEmptyElement() const { return m_empty; }
    const std::vector<std::pair<std::string, std::string>>& Attributes() const { return m_attributes; }

private:
    char At(std::size_t position) const { return position < m_text.size() ? m_text[position] : '\0'; }
    std::string Slice(std::size_t begin, std::size_t end) const;
    bool ParseCurrentNode();
    bool SetText(std::size_t begin, std::size_t end);
    void ParseOpeningElement();
    void ParseClosingElement();
    void IgnoreDefinition();
    bool ParseCharacterData();
    void ParseComment();

    std::string m_text;
    std::size_t m_position = 0;
    int m_kind = 0;
    std::string m_name;
    bool m_empty = false;
    std::vector<std::pair<std::string, std::string>> m_attributes;
};

} // namespace KTN::Utility
