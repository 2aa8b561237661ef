/*
 * Checks UTF-8 helpers for counting, cutting, repairing and validating text, and with them number
 * formatting and the debug output sink. Most cases are tables of raw bytes, because the byte
 * lengths and the broken sequences are what matters. RepairUtf8 and ValidateUtf8 apply different
 * rules: the validator accepts some forms that the repair replaces. The debug output tests install
 * a sink that collects the pieces written.
 */
#include "utility/Utf8Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace KTN::Utility;

namespace {

// Two bytes for one character, and three for the Euro below, so that byte offsets and character
// counts differ.
const std::string AUmlaut = "\xC3\xA4";
const std::string Euro = "\xE2\x82\xAC";

} // namespace

TEST(Utf8Text, CountsCharactersByLeadBytes) {
    struct Case {
        std::string text;
        unsigned count;
    };
    // Some literals are split, as in "\x98\x80" "a", because a hex escape runs on over every
    // following hex digit and would swallow the letter.
    const Case cases[] = {
        {"", 0},
        {"a" + AUmlaut + "b", 3},
        {"\xE2", 1},
        {Euro + Euro, 2},
        {"\xF0\x9F\x98\x80" "a", 2},
        {"\x80\x80", 1}, // a stray continuation byte leads a two-byte sequence
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CountUtf8Characters(c.text), c.count);
        EXPECT_EQ(CountUtf8Characters(c.text.data(), c.text.size()), c.count);
        EXPECT_FALSE(Utf8HasMoreCharsThan(c.text.data(), c.text.size(), c.count));
        // The count is unsigned: 0 - 1 would wrap to the largest value. Together with the check
        // above, this pins the limit on both sides.
        if (c.count > 0) {
            EXPECT_TRUE(Utf8HasMoreCharsThan(c.text.data(), c.text.size(), c.count - 1));
        }
    }
}

TEST(Utf8Text, CharPointer) {
    const std::string text = "a" + AUmlaut + "b";
    EXPECT_EQ(Utf8CharPointer(text.data(), text.size(), 0), text.data());
    EXPECT_EQ(Utf8CharPointer(text.data(), text.size(), 1), text.data() + 1);
    // Character 2 begins after one byte for the letter and two for the umlaut, at offset 3.
    EXPECT_EQ(Utf8CharPointer(text.data(), text.size(), 2), text.data() + 3);
    // An index equal to the character count gives null, not a pointer to the end.
    EXPECT_EQ(Utf8CharPointer(text.data(), text.size(), 3), nullptr);
    EXPECT_EQ(Utf8CharPointer(text.data(), text.size(), 9), nullptr);
}

TEST(Utf8Text, Cutting) {
    const std::string three = "a" + AUmlaut + Euro;
    EXPECT_EQ(Utf8Left(three, 3), three);
    EXPECT_EQ(Utf8Left(three, 2), "a" + AUmlaut);
    EXPECT_EQ(Utf8Left(three, 0), "");
    EXPECT_EQ(Utf8Left("", 2), "");

    EXPECT_EQ(Utf8DropLastChar("a" + AUmlaut), "a");
    EXPECT_EQ(Utf8DropLastChar(AUmlaut), "");
    EXPECT_EQ(Utf8DropLastChar(""), "");

    // Cursor behind the umlaut of a-ä-€: the umlaut goes.
    EXPECT_EQ(Utf8DeleteCharBefore(three, 3), "a" + Euro);
    // The cursor is a byte offset: the 3 above is one byte for the letter plus two for the umlaut.
    EXPECT_EQ(Utf8DeleteCharBefore(three, 1), AUmlaut + Euro);
    EXPECT_EQ(Utf8DeleteCharBefore("abc", 2), "ac");
}

// Each maximal ill-formed part becomes one U+FFFD; well-formed text passes unchanged.
TEST(Utf8Text, RepairUtf8ReplacesEachIllFormedPart) {
    const std::string R = "\xEF\xBF\xBD";
    struct Case {
        const char* what;
        std::string input;
        std::string repaired;
    };
    // A valid but cut start such as E2 82 is one part and gives one replacement. In E0 80 AF the
    // 80 may not follow E0, so each of the three bytes is a part of its own.
    const Case cases[] = {
        {"well-formed", "K\xC3\xA4se \xE2\x82\xAC \xF0\x9F\x98\x80", "K\xC3\xA4se \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"empty", "", ""},
        {"lone continuation", "a\x80" "b", "a" + R + "b"},
        {"two lone continuations", "\x80\xBF", R + R},
        {"cut at the end", "ab\xE2\x82", "ab" + R},
        {"lead then ASCII", "\xC3" "A", R + "A"},
        {"over-long two bytes", "\xC0\xAF", R + R},
        {"over-long three bytes", "\xE0\x80\xAF", R + R + R},
        {"surrogate", "\xED\xA0\x80", R + R + R},
        {"above U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
        {"F5 and FF", "\xF5\xFF", R + R},
        {"four-byte cut twice", "\xF0\x9F\x98" "x", R + "x"},
        {"Latin-1 byte in a name", "Caf\xE9", "Caf" + R},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RepairUtf8(c.input), c.repaired);
        // This check is the weaker one, since ValidateUtf8 accepts over-long forms; the exact
        // comparison above covers those.
        EXPECT_TRUE(ValidateUtf8(RepairUtf8(c.input)));
    }
}

TEST(Utf8Text, CheckUtf8SequencesDropsOnlyAnIncompleteLastSequence) {
    EXPECT_EQ(CheckUtf8Sequences("ab\xC3"), "ab");
    // The lead byte goes together with the continuation byte that did arrive, so no partial
    // character is left.
    EXPECT_EQ(CheckUtf8Sequences("a\xE2\x82"), "a");
    EXPECT_EQ(CheckUtf8Sequences("a" + Euro), "a" + Euro);
    EXPECT_EQ(CheckUtf8Sequences(""), "");
    EXPECT_EQ(CheckUtf8Sequences("\xF0"), "");
}

TEST(Utf8Text, ValidateUtf8) {
    struct Case {
        std::string text;
        bool valid;
    };
    // ED 9F BF is U+D7FF and passes; ED A0 80 is U+D800, the first surrogate, and fails.
    const Case cases[] = {
        {"", true},
        {"plain", true},
        {Euro, true},
        {"\xF0\x9F\x98\x80", true},
        {"\xC0\x80", true},         // over-long forms are accepted
        {"\xF4\x90\x80\x80", true}, // above U+10FFFF is accepted
        {"\xED\x9F\xBF", true},     // just below the surrogates
        {"\xC3", false},
        {"\xC3\x41", false},
        {"\xA4", false},
        {"\xED\xA0\x80", false},
        {"\xF8\x88\x80\x80\x80", false},
        {"\xE2\x82", false},
    };
    for (const Case& c : cases) {
        // PrintToString escapes unprintable bytes, which keeps a failing ill-formed case readable.
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(ValidateUtf8(c.text), c.valid);
    }
}

TEST(Utf8Text, TrimSpacesInPlace) {
    std::string text = "  a b  ";
    TrimSpacesInPlace(text);
    EXPECT_EQ(text, "a b");
    // Tabs stay: only the space character is trimmed.
    text = "\ta\t";
    TrimSpacesInPlace(text);
    EXPECT_EQ(text, "\ta\t");
    text = "   ";
    TrimSpacesInPlace(text);
    EXPECT_EQ(text, "");
}

TEST(Utf8Text, NumberTexts) {
    EXPECT_EQ(FormatInt(0), "0");
    // Written as a subtraction because 2147483648 does not fit an int.
    EXPECT_EQ(FormatInt(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(FormatInt(1234567), "1234567");
    EXPECT_EQ(FormatUnsigned(4294967295u), "4294967295");
    EXPECT_EQ(FormatNumberStream(0xFFFFFFFFu, 0xFFFFFFFFu), "18446744073709551615");
    // The low word comes first: 0 + 1 * 4294967296.
    EXPECT_EQ(FormatNumberStream(0, 1), "4294967296");
    EXPECT_EQ(FormatNumberStream(5, 0), "5");
}

class DebugOutputTest : public testing::Test {
protected:
    void SetUp() override {
        // The sink captures this fixture, so TearDown has to remove it before the fixture is
        // destroyed. Each view is copied into a string of its own.
        SetDebugOutputSink([this](std::u16string_view piece) { pieces.emplace_back(piece); });
    }
    void TearDown() override { SetDebugOutputSink(nullptr); }

    std::vector<std::u16string> pieces;
};

TEST_F(DebugOutputTest, LongTextIsWrittenInPiecesOf4092Units) {
    WriteDebugOutput(std::string(10000, 'x'));
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].size(), 4092u);
    EXPECT_EQ(pieces[1].size(), 4092u);
    // The remainder: 10000 - 2 * 4092 = 1816.
    EXPECT_EQ(pieces[2].size(), 1816u);
}

TEST_F(DebugOutputTest, BytesAreWidenedAsSignedChars) {
    WriteDebugOutput("a" + AUmlaut);
    ASSERT_EQ(pieces.size(), 1u);
    // The bytes are not decoded: 0xC3 is negative as a signed char and is sign-extended to 0xFFC3,
    // so the umlaut becomes two units.
    EXPECT_EQ(pieces[0], (std::u16string{u'a', char16_t(0xFFC3), char16_t(0xFFA4)}));
}
