/*
 * Checks a pull parser on fixture files, on short texts in memory and on damaged copies of good
 * files. Load and LoadText refuse malformed input as a whole, with the line of the fault; after a
 * successful load the parser already stands on the first node. Read then steps node by node, and
 * SkipTo searches forward for a kind and name. The last tests feed truncated and randomly edited
 * text, where loading must either fail with a message or give nodes that can be read to an end.
 */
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

// Binary mode keeps the line ends as stored, so lengths count the bytes of the file. A file that
// cannot be opened gives an empty string.
std::string ReadFixture(const std::string& name) {
    std::ifstream in(XmlFixture(name), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Reads every node; the parser must stop by itself.
int CountNodes(XmlPullParser& parser) {
    // Starts at 1 because loading has already placed the parser on the first node, before any
    // Read.
    int nodes = 1;
    while (parser.Read()) {
        ++nodes;
    }
    return nodes;
}

} // namespace

// A file that is not well-formed is refused as a whole, with the line of the fault; nothing of it
// can be read.
TEST(XmlPullParser, MalformedFilesFailToLoadWithTheLineOfTheFault) {
    struct Case {
        const char* file;
        unsigned line;
    };
    const Case cases[] = {
        {"truncated_in_tag.xml", 3},
        {"truncated_in_end_tag.xml", 4},
        {"unclosed_cdata.xml", 4},
        {"unclosed_comment.xml", 2},
        {"unquoted_attribute.xml", 2},
        {"attribute_without_value.xml", 2},
        {"unclosed_attribute_value.xml", 3},
        {"element_without_name.xml", 3},
        {"stray_less_than.xml", 2},
        {"zero_byte.xml", 2},
        {"unclosed_declaration.xml", 2},
        {"short_declaration.xml", 2},
        {"odd_length_utf16.xml", 1},
        {"utf8_mark_then_utf16_mark.xml", 1},
        {"empty.xml", 1},
        {"no_markup.xml", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        XmlPullParser parser;
        const std::string path = XmlFixture(std::string("malformed/") + c.file);
        EXPECT_FALSE(parser.Load(path));
        const std::string place = "line " + std::to_string(c.line) + ": ";
        // rfind with position 0 tests for a prefix, here the quoted path followed by the line.
        EXPECT_EQ(parser.ErrorText().rfind("'" + path + "': " + place, 0), 0u) << parser.ErrorText();
        // The 4 stands for the two quotes, the colon and the space around the path; anything
        // longer means that a reason follows the line number.
        EXPECT_GT(parser.ErrorText().size(), path.size() + place.size() + 4);
        EXPECT_EQ(parser.UnreadableFileText().rfind(path + " (" + place, 0), 0u) << parser.UnreadableFileText();
        // After a refused load there is no node to read or find, not even those before the fault.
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
    // Only the path: a file that was never opened has no line to report.
    EXPECT_EQ(parser.UnreadableFileText(), missing);

    // A name that is not UTF-8 is refused, not opened under a shortened name.
    std::ofstream((dir / "lang").string()) << "<a/>";
    // C3 begins a two-byte character that never ends. The file without this byte exists, so
    // dropping it would make Load succeed.
    const std::string invalid = (dir / "lang").string() + "\xC3";
    EXPECT_FALSE(parser.Load(invalid));
    EXPECT_EQ(parser.ErrorText(), "'" + invalid + "': invalid file name");
}

TEST(XmlPullParser, ReadsNodesAttributesAndCharacterData) {
    XmlPullParser parser;
    // The attributes cover spaces around the equals sign, both kinds of quotes and references
    // inside a value.
    ASSERT_TRUE(parser.LoadText("<a x = '1' y=\"&lt;&amp;&quot;\"><b/><![CDATA[<raw> & ]]>text</a>", "mem"));
    EXPECT_EQ(parser.Kind(), XmlPullParser::Element);
    EXPECT_EQ(parser.NodeName(), "a");
    ASSERT_EQ(parser.AttributeCount(), 2u);
    EXPECT_EQ(parser.AttributeName(0), "x");
    EXPECT_EQ(parser.AttributeInt(0), 1);
    EXPECT_EQ(parser.AttributeValue(1), "<&\"");
    // An index past the last attribute gives an empty name.
    EXPECT_EQ(parser.AttributeName(2), "");
    ASSERT_TRUE(parser.Read());
    EXPECT_EQ(parser.NodeName(), "b");
    // A self-closing element has no end node, so the next Read goes straight to the character
    // data.
    EXPECT_TRUE(parser.IsEmptyElement());
    ASSERT_TRUE(parser.Read());
    EXPECT_EQ(parser.Kind(), XmlPullParser::CharacterData);
    // For character data and text, NodeName returns the content itself.
    EXPECT_EQ(parser.NodeName(), "<raw> & ");
    ASSERT_TRUE(parser.Read());
    EXPECT_EQ(parser.Kind(), XmlPullParser::Text);
    ASSERT_TRUE(parser.Read());
    EXPECT_EQ(parser.Kind(), XmlPullParser::ElementEnd);
    EXPECT_FALSE(parser.Read());
}

// Declarations and comments are nodes the readers step over; white space between tags is none;
// an element written with its own end tag is not empty and has an end node.
TEST(XmlPullParser, DeclarationsCommentsAndWhiteSpace) {
    XmlPullParser parser;
    ASSERT_TRUE(parser.LoadText("<?xml version=\"1.0\"?>\r\n<!-- note -->\n<a>\n  <b></b>\n</a>\n", "mem"));
    // The declaration comes back as Unknown with an empty name, and the line breaks and indents
    // between the tags produce no nodes.
    const std::pair<XmlPullParser::NodeKind, const char*> expected[] = {
        {XmlPullParser::Unknown, ""},    {XmlPullParser::Comment, " note "}, {XmlPullParser::Element, "a"},
        {XmlPullParser::Element, "b"},   {XmlPullParser::ElementEnd, "b"},  {XmlPullParser::ElementEnd, "a"},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        // The first node is current after LoadText; calling Read for it would skip the
        // declaration.
        if (i > 0) {
            ASSERT_TRUE(parser.Read());
        }
        EXPECT_EQ(parser.Kind(), expected[i].first);
        EXPECT_EQ(parser.NodeName(), expected[i].second);
        EXPECT_FALSE(parser.IsEmptyElement());
    }
    EXPECT_FALSE(parser.Read());
    // A Read that fails at the end leaves the last node current.
    EXPECT_EQ(parser.Kind(), XmlPullParser::ElementEnd);
}

TEST(XmlPullParser, ResolvesReferencesWithoutLosingCharacters) {
    struct Case {
        const char* value;
        const char* expected;
    };
    // A reference may stand at the very end of a value. Decimal 8364 is 0x20AC, the Euro sign,
    // which becomes the bytes E2 82 AC.
    const Case cases[] = {
        {"A&amp;B", "A&B"},
        {"x&amp;", "x&"},
        {"&lt;&gt;&quot;&apos;", "<>\"'"},
        {"&#65;&#x42;&#xe4;&#8364;", "AB\xC3\xA4\xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        XmlPullParser parser;
        // Puts the same value in an attribute, in text and in character data; the first two are
        // resolved, the third is not.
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
}

// Text that only a lenient reader took: a bare '&', an unknown or impossible reference, a control
// character. Each is refused with its line rather than read as something the file did not say.
TEST(XmlPullParser, InvalidReferencesAndCharactersAreRefused) {
    const char* const texts[] = {
        "<a>\n<b v=\"a&b\"/></a>",        "<a>\na&b</a>",         "<a>\n<b v=\"&unknown;\"/></a>",
        "<a>\n&#0;</a>",                   "<a>\n&#xD800;</a>",     "<a>\n&#1114112;</a>",
        "<a>\n<b v=\"&amp\"/></a>",       "<a>\n\x01</a>",         "<a>\n\xC3(</a>",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        XmlPullParser parser;
        EXPECT_FALSE(parser.LoadText(text, "mem"));
        EXPECT_EQ(parser.ErrorText().rfind("'mem': line 2: ", 0), 0u) << parser.ErrorText();
    }
}

TEST(XmlPullParser, FirstSearchAlsoLooksAtTheFirstNode) {
    XmlPullParser parser;
    ASSERT_TRUE(parser.LoadText("<fileversion major=\"1\" minor=\"2\"><data/><data/></fileversion>", "mem"));
    EXPECT_TRUE(parser.SkipTo(XmlPullParser::Element, "fileversion"));
    EXPECT_TRUE(parser.SkipTo(XmlPullParser::Element, "data"));
    // After a hit the next search begins behind the current node, so this finds the second element
    // and the call after it finds none.
    EXPECT_TRUE(parser.SkipTo(XmlPullParser::Element, "data"));
    EXPECT_FALSE(parser.SkipTo(XmlPullParser::Element, "data"));
}

TEST(XmlPullParser, Utf16FilesAreReadAsUtf8) {
    for (const char* file : {"language_utf16le.xml", "language_utf16be.xml"}) {
        SCOPED_TRACE(file);
        XmlPullParser parser;
        ASSERT_TRUE(parser.Load(XmlFixture(file)));
        // The content of a node serves as its name in a search, and it is given in UTF-8 for both
        // byte orders of the file.
        ASSERT_TRUE(parser.SkipTo(XmlPullParser::CharacterData, "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC"));
    }
}

TEST(XmlPullParser, EveryTruncationOfAGoodFileLoadsOrFailsCleanly) {
    const std::string good = ReadFixture("language_v2_5.xml");
    ASSERT_FALSE(good.empty());
    // The upper bound is included, so the run goes from the empty text to the whole file, and a
    // cut can fall inside a tag or a multi-byte character.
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
    // A fixed seed repeats the same edits on each run, so a failing round can be reproduced.
    std::mt19937 random(20240601);
    for (int round = 0; round < 3000; ++round) {
        std::string text = good;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = random() % text.size();
            switch (random() % 3) {
            case 0:
                // The array size counts the terminating zero; subtracting 1 keeps it out of the
                // choice.
                text[at] = alphabet[random() % (sizeof alphabet - 1)];
                break;
            case 1:
                // Removes 1 to 8 bytes; erase stops at the end of the text when fewer are left.
                text.erase(at, 1 + random() % 8);
                break;
            default:
                text.resize(at);
                break;
            }
            // A cut at position 0 empties the text, and the next edit would then compute a
            // remainder by zero.
            if (text.empty()) {
                break;
            }
        }
        XmlPullParser parser;
        if (parser.LoadText(text, "mutated")) {
            // The number of nodes does not matter, only that reading comes to an end.
            CountNodes(parser);
        } else {
            EXPECT_FALSE(parser.ErrorText().empty());
        }
    }
}

TEST(XmlPullParser, ParseXmlInteger) {
    EXPECT_EQ(ParseXmlInteger("42"), 42);
    // Leading spaces are skipped and parsing stops at the first character that is not a digit.
    EXPECT_EQ(ParseXmlInteger("  -7x"), -7);
    // Without digits the result is 0, which cannot be told from a written 0.
    EXPECT_EQ(ParseXmlInteger("x"), 0);
    EXPECT_EQ(ParseXmlInteger(""), 0);
    // This value does not fit a signed 32-bit integer, so the result type has to be wider.
    EXPECT_EQ(ParseXmlInteger("4294967295"), 4294967295LL);
}
