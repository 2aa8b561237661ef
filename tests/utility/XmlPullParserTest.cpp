#include "utility/XmlPullParser.h"

#include "tests/fixtures/TempDir.h"

#include "tests/fixtures/XmlFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>

using namespace KTN::Utility;

namespace {

std::string ReadFixture(const std::string& name) {
    std::ifstream in(XmlFixture(name), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Reads every node; the parser must stop by itself.
int CountNodes(XmlPullParser& parser) {
    int nodes = 1;
    while (parser.Read()) {
        ++nodes;
    }
    return nodes;
}

} // namespace

TEST(XmlPullParser, MalformedFilesFailToLoadWithTheLineOfTheFault) {
    struct Case {
        const char* file;
        const char* error;
    };
    const Case cases[] = {
        {"truncated_in_tag.xml", "line 3: tag is not closed with '>'"},
        {"truncated_in_end_tag.xml", "line 4: end tag is not closed with '>'"},
        {"unclosed_cdata.xml", "line 4: character data section is not closed with ']]>'"},
        {"unclosed_comment.xml", "line 2: '<' inside a comment"},
        {"unquoted_attribute.xml", "line 2: attribute value is not quoted"},
        {"attribute_without_value.xml", "line 2: attribute without a value"},
        {"unclosed_attribute_value.xml", "line 2: attribute value is not closed"},
        {"element_without_name.xml", "line 3: element without a name"},
        {"stray_less_than.xml", "line 2: element without a name"},
        {"zero_byte.xml", "line 2: zero byte in the text"},
        {"unclosed_declaration.xml", "line 2: declaration is not closed with '>'"},
        {"short_declaration.xml", "line 2: comment is too short"},
        {"odd_length_utf16.xml", "not valid UTF-16LE text"},
        {"utf8_mark_then_utf16_mark.xml", "not valid UTF-8 text (a UTF-16 byte-order mark follows the UTF-8 one)"},
        {"empty.xml", "no XML content"},
        {"no_markup.xml", "no XML content"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        XmlPullParser parser;
        const std::string path = XmlFixture(std::string("malformed/") + c.file);
        EXPECT_FALSE(parser.Load(path));
        EXPECT_EQ(parser.ErrorText(), "'" + path + "': " + c.error);
        EXPECT_FALSE(parser.Read());
        EXPECT_FALSE(parser.SkipTo(XmlPullParser::Element, "language"));
    }
}

TEST(XmlPullParser, MissingFileAndInvalidNameFail) {
    TestSupport::TempDir dir;
    XmlPullParser parser;
    const std::string missing = (dir / "missing.xml").string();
    EXPECT_FALSE(parser.Load(missing));
    EXPECT_EQ(parser.ErrorText(), "'" + missing + "': cannot open file (No such file or directory)");

    // A name that is not UTF-8 is refused, not opened under a shortened name.
    std::ofstream((dir / "lang").string()) << "<a/>";
    const std::string invalid = (dir / "lang").string() + "\xC3";
    EXPECT_FALSE(parser.Load(invalid));
    EXPECT_EQ(parser.ErrorText(), "'" + invalid + "': invalid file name");
}

TEST(XmlPullParser, ReadsNodesAttributesAndCharacterData) {
    XmlPullParser parser;
    ASSERT_TRUE(parser.LoadText("<a x = '1' y=\"&lt;&amp;&quot;\"><b/><![CDATA[<raw> & ]]>text</a>", "mem"));
    EXPECT_EQ(parser.Kind(), XmlPullParser::Element);
    EXPECT_EQ(parser.NodeName(), "a");
    ASSERT_EQ(parser.AttributeCount(), 2u);
    EXPECT_EQ(parser.AttributeName(0), "x");
    EXPECT_EQ(parser.AttributeInt(0), 1);
    EXPECT_EQ(parser.AttributeValue(1), "<&\"");
    EXPECT_EQ(parser.AttributeName(2), "");
    ASSERT_TRUE(parser.Read());
    EXPECT_EQ(parser.NodeName(), "b");
    EXPECT_TRUE(parser.IsEmptyElement());
    ASSERT_TRUE(parser.Read());
    EXPECT_EQ(parser.Kind(), XmlPullParser::CharacterData);
    EXPECT_EQ(parser.NodeName(), "<raw> & ");
    ASSERT_TRUE(parser.Read());
    EXPECT_EQ(parser.Kind(), XmlPullParser::Text);
    ASSERT_TRUE(parser.Read());
    EXPECT_EQ(parser.Kind(), XmlPullParser::ElementEnd);
    EXPECT_FALSE(parser.Read());
}

TEST(XmlPullParser, ResolvesReferencesWithoutLosingCharacters) {
    struct Case {
        const char* value;
        const char* expected;
    };
    const Case cases[] = {
        {"A&amp;B", "A&B"}, // irrXML alone gives "A&"
        {"x&amp;", "x&"},
        {"&lt;&gt;&quot;&apos;", "<>\"'"},
        {"&#65;&#x42;&#xe4;&#8364;", "AB\xC3\xA4\xE2\x82\xAC"},
        {"a&b", "a&b"},
        {"&unknown;", "&unknown;"},
        {"&#0;&#xD800;&#1114112;", "&#0;&#xD800;&#1114112;"},
        {"&amp", "&amp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        XmlPullParser parser;
        ASSERT_TRUE(parser.LoadText(std::string("<a v=\"") + c.value + "\">" + c.value + "<![CDATA[" + c.value +
                                        "]]></a>",
                                    "mem"));
        EXPECT_EQ(parser.AttributeValue(0), c.expected);
        ASSERT_TRUE(parser.Read());
        EXPECT_EQ(parser.Kind(), XmlPullParser::Text);
        EXPECT_EQ(parser.NodeName(), c.expected);
        ASSERT_TRUE(parser.Read());
        EXPECT_EQ(parser.Kind(), XmlPullParser::CharacterData);
        EXPECT_EQ(parser.NodeName(), c.value); // character data is taken as written
    }
    XmlPullParser parser;
    EXPECT_FALSE(parser.LoadText("<a>\n\x01</a>", "mem"));
    EXPECT_EQ(parser.ErrorText(), "'mem': line 2: control character 0x01 in the text");
}

TEST(XmlPullParser, FirstSearchAlsoLooksAtTheFirstNode) {
    XmlPullParser parser;
    ASSERT_TRUE(parser.LoadText("<fileversion major=\"1\" minor=\"2\"/><data/><data/>", "mem"));
    EXPECT_TRUE(parser.SkipTo(XmlPullParser::Element, "fileversion"));
    EXPECT_TRUE(parser.SkipTo(XmlPullParser::Element, "data"));
    EXPECT_TRUE(parser.SkipTo(XmlPullParser::Element, "data"));
    EXPECT_FALSE(parser.SkipTo(XmlPullParser::Element, "data"));
}

TEST(XmlPullParser, Utf16FilesAreReadAsUtf8) {
    for (const char* file : {"language_utf16le.xml", "language_utf16be.xml"}) {
        SCOPED_TRACE(file);
        XmlPullParser parser;
        ASSERT_TRUE(parser.Load(XmlFixture(file)));
        ASSERT_TRUE(parser.SkipTo(XmlPullParser::CharacterData, "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC"));
    }
}

TEST(XmlPullParser, EveryTruncationOfAGoodFileLoadsOrFailsCleanly) {
    const std::string good = ReadFixture("language_v2_5.xml");
    ASSERT_FALSE(good.empty());
    for (std::size_t length = 0; length <= good.size(); ++length) {
        XmlPullParser parser;
        if (parser.LoadText(good.substr(0, length), "cut")) {
            EXPECT_GT(CountNodes(parser), 0);
        } else {
            EXPECT_FALSE(parser.ErrorText().empty()) << length;
        }
    }
}

TEST(XmlPullParser, MutatedFilesLoadOrFailCleanly) {
    const std::string good = ReadFixture("language_v2_5.xml") + ReadFixture("syskeytext.xml");
    const char alphabet[] = "<>/!?[]=\"' \n-&aC";
    std::mt19937 random(20240601);
    for (int round = 0; round < 3000; ++round) {
        std::string text = good;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = random() % text.size();
            switch (random() % 3) {
            case 0:
                text[at] = alphabet[random() % (sizeof alphabet - 1)];
                break;
            case 1:
                text.erase(at, 1 + random() % 8);
                break;
            default:
                text.resize(at);
                break;
            }
            if (text.empty()) {
                break;
            }
        }
        XmlPullParser parser;
        if (parser.LoadText(text, "mutated")) {
            CountNodes(parser);
        } else {
            EXPECT_FALSE(parser.ErrorText().empty());
        }
    }
}

TEST(XmlPullParser, ParseXmlInteger) {
    EXPECT_EQ(ParseXmlInteger("42"), 42);
    EXPECT_EQ(ParseXmlInteger("  -7x"), -7);
    EXPECT_EQ(ParseXmlInteger("x"), 0);
    EXPECT_EQ(ParseXmlInteger(""), 0);
    EXPECT_EQ(ParseXmlInteger("4294967295"), 4294967295LL);
}
