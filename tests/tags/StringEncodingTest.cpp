// Fitting texts to a string value's encoding and byte limit.

#include "tags/StringEncoding.h"

#include <gtest/gtest.h>

namespace {

using DataModel::String;
namespace Enc = DataModel::StrEncoding;

// When assigned is false, result holds the text that the target had before, since a refused text
// must leave it unchanged.
struct FitCase {
    const char* name;
    Enc::Type encoding;
    std::uint32_t maxBytes;
    std::string text;
    bool assigned;
    std::string result;
};

const std::string Euro = "\xE2\x82\xAC";          // U+20AC, three UTF-8 bytes, one UTF-16 unit
const std::string Clef = "\xF0\x9D\x84\x9E";      // U+1D11E, a surrogate pair in UTF-16
const std::string EAcute = "\xC3\xA9";            // U+00E9

// The limit counts encoded bytes, and only whole characters are kept. Nine bytes of UTF-16 hold
// four units, so "abcdefg" becomes "abcd". After "ab" a limit of 6 leaves two bytes, half of the
// pair for the clef, so it is dropped; a limit of 8 keeps it. A text that is too long is cut and
// still assigned, while a character the encoding lacks refuses the whole text.
const FitCase fitCases[] = {
    {"utf8 fits", Enc::Utf8, 10, "hello", true, "hello"},
    {"utf8 cut", Enc::Utf8, 255, std::string(300, 'a'), true, std::string(255, 'a')},
    {"utf8 cut drops half a character", Enc::Utf8, 255, std::string(254, 'a') + EAcute, true, std::string(254, 'a')},
    {"utf16le four characters in 9 bytes", Enc::Utf16LE, 9, "abcdefg", true, "abcd"},
    {"utf16be keeps whole characters", Enc::Utf16BE, 4, "a" + Euro + "b", true, "a" + Euro},
    {"utf16le never splits a pair", Enc::Utf16LE, 6, "ab" + Clef, true, "ab"},
    {"utf16be never splits a pair", Enc::Utf16BE, 6, "ab" + Clef, true, "ab"},
    {"utf16 whole pair fits", Enc::Utf16LE, 8, "ab" + Clef, true, "ab" + Clef},
    {"latin1 cut", Enc::Iso8859_1, 3, "a" + EAcute + "bc", true, "a" + EAcute + "b"},
    {"latin1 cannot encode euro", Enc::Iso8859_1, 20, "a" + Euro, false, "old"},
    {"latin9 has the euro", Enc::Iso8859_15, 20, "a" + Euro, true, "a" + Euro},
    {"empty text", Enc::Utf16LE, 4, "", true, ""},
};

class FitTable : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitTable, AssignsWhatFits)
{
    const FitCase& c = GetParam();
    String target(c.encoding, c.maxBytes, "old");
    EXPECT_EQ(DataModelString::AssignUtf8(target, c.text), c.assigned);
    EXPECT_EQ(target.GetUtf8(), c.result);
    EXPECT_EQ(target.GetEncoding(), c.encoding);
    EXPECT_EQ(target.GetMaxBytes(), c.maxBytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, FitTable, ::testing::ValuesIn(fitCases), [](const auto& testCase) {
    // Google Test accepts only letters, digits and underscores in these names, so "utf8 cut"
    // becomes "utf8_cut". The names must also stay distinct after the replacement.
    std::string name = testCase.param.name;
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) {
            ch = '_';
        }
    }
    return name;
});

TEST(EncodedTextLength, CountsUnitsOfTheEncoding)
{
    // Code 0 counts UTF-8 bytes (1 + 3), codes 1 and 2 count UTF-16 units (1 + 1 and 1 + 2), and
    // code 3 counts single bytes.
    EXPECT_EQ(EncodedTextLength("a" + Euro, 0), 4u);
    EXPECT_EQ(EncodedTextLength("a" + Euro, 1), 2u);
    EXPECT_EQ(EncodedTextLength("a" + Clef, 2), 3u);
    EXPECT_EQ(EncodedTextLength("a" + EAcute, 3), 2u);
    EXPECT_EQ(EncodedTextLength("a" + Euro, 3), 0u); // cannot be encoded
    // An unknown encoding code gives the largest value, which keeps it apart from the 0 for a text
    // that cannot be encoded.
    EXPECT_EQ(EncodedTextLength("a", 15), 0xFFFFFFFFu);
}

TEST(FormatDigitMask, FillsHashesFromTheRight)
{
    EXPECT_EQ(FormatDigitMask(7, "###"), "007");
    // Digits are placed from the right, and those without a hash are dropped: the leading 1 of
    // 12345 is lost.
    EXPECT_EQ(FormatDigitMask(12345, "##:##"), "23:45");
    EXPECT_EQ(FormatDigitMask(5, ""), "");
    // The length counts characters: three of them are four bytes here.
    EXPECT_EQ(Utf8LeftOfCString(("ab" + EAcute + "c").c_str(), 3), "ab" + EAcute);
}

} // namespace
