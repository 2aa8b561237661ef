/*
 * Checks the conversions between UTF-8, UTF-16 and the single-byte ISO 8859 sets against exact
 * bytes and units. One table drives both the round trips and the refusals of the ISO parts.
 * Together the tests fix one contract for the output argument: a successful conversion of
 * non-empty text replaces it, a failed one empties it, and empty input succeeds without touching
 * it. The Try forms report a failure as an empty optional, while Utf8ToWide puts replacement
 * characters into its result.
 */
#include "utility/CharsetConversion.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace KTN::Utility;

namespace {

using NarrowConverter = bool (*)(std::string_view, std::string&);

struct IsoCase {
    const char* part;
    NarrowConverter toIso;
    NarrowConverter fromIso;
    std::string utf8;
    std::string iso;
};

// A few characters that only their own part (or few parts) holds.
const IsoCase IsoCases[] = {
    {"ISO-8859-1", ConvertUtf8ToIso8859_1, ConvertIso8859_1ToUtf8, "äöüß", "\xE4\xF6\xFC\xDF"},
    {"ISO-8859-2", ConvertUtf8ToIso8859_2, ConvertIso8859_2ToUtf8, "ŁĄŽ", "\xA3\xA1\xAE"},
    {"ISO-8859-3", ConvertUtf8ToIso8859_3, ConvertIso8859_3ToUtf8, "ĦĜŭ", "\xA1\xD8\xFD"},
    {"ISO-8859-4", ConvertUtf8ToIso8859_4, ConvertIso8859_4ToUtf8, "ĀĒŖ", "\xC0\xAA\xA3"},
    {"ISO-8859-5", ConvertUtf8ToIso8859_5, ConvertIso8859_5ToUtf8, "Жя", "\xB6\xEF"},
    {"ISO-8859-7", ConvertUtf8ToIso8859_7, ConvertIso8859_7ToUtf8, "Ωα", "\xD9\xE1"},
    {"ISO-8859-9", ConvertUtf8ToIso8859_9, ConvertIso8859_9ToUtf8, "ğış", "\xF0\xFD\xFE"},
    {"ISO-8859-10", ConvertUtf8ToIso8859_10, ConvertIso8859_10ToUtf8, "ĸŊ", "\xFF\xAF"},
    {"ISO-8859-13", ConvertUtf8ToIso8859_13, ConvertIso8859_13ToUtf8, "ąš’", "\xE0\xF0\xFF"},
    {"ISO-8859-14", ConvertUtf8ToIso8859_14, ConvertIso8859_14ToUtf8, "Ŵẁḃ", "\xD0\xB8\xA2"},
    {"ISO-8859-15", ConvertUtf8ToIso8859_15, ConvertIso8859_15ToUtf8, "€Šœ", "\xA4\xA6\xBD"},
    {"ISO-8859-16", ConvertUtf8ToIso8859_16, ConvertIso8859_16ToUtf8, "ȘțĄ", "\xAA\xFE\xA1"},
};

} // namespace

TEST(CharsetConversion, EachIso8859PartRoundTripsItsOwnCharacters) {
    for (const IsoCase& c : IsoCases) {
        SCOPED_TRACE(c.part);
        std::string iso;
        // For ISO-8859-1 the input is a, four two-byte characters and z, so ten bytes become six.
        // ASSERT ends the test on failure because iso is the input of the way back.
        ASSERT_TRUE(c.toIso("a" + c.utf8 + "z", iso));
        EXPECT_EQ(iso, "a" + c.iso + "z");
        std::string back;
        ASSERT_TRUE(c.fromIso(iso, back));
        EXPECT_EQ(back, "a" + c.utf8 + "z");
    }
}

TEST(CharsetConversion, CharacterOutsideTheIsoPartFailsWithEmptyOutput) {
    for (const IsoCase& c : IsoCases) {
        SCOPED_TRACE(c.part);
        // The old content and the convertible ab before the Chinese character make two wrong
        // results visible: an output left alone and a partial ab.
        std::string iso = "old";
        EXPECT_FALSE(c.toIso("ab中", iso));
        EXPECT_EQ(iso, "");
    }
    std::string iso;
    EXPECT_FALSE(ConvertUtf8ToIso8859_1("€", iso));
    ASSERT_TRUE(ConvertUtf8ToIso8859_15("€", iso));
    EXPECT_EQ(iso, "\xA4");
}

TEST(CharsetConversion, EmptyInputSucceedsAndLeavesTheOutputAlone) {
    std::u16string wide = u"kept";
    EXPECT_TRUE(ConvertUtf8ToUtf16LE("", wide));
    EXPECT_EQ(wide, u"kept");
    std::string narrow = "kept";
    EXPECT_TRUE(ConvertUtf16LEToUtf8(u"", narrow));
    EXPECT_EQ(narrow, "kept");
    // Empty input succeeds even with an unknown charset name; UnknownCharsetNameFails shows that
    // such a name fails as soon as there is text.
    EXPECT_TRUE(ConvertCharsetToCharset("no-such-set", "", "UTF-8", narrow));
    EXPECT_EQ(narrow, "kept");
}

TEST(CharsetConversion, Utf8AndUtf16LittleEndian) {
    EXPECT_EQ(Utf8ToWide("\xE2\x82\xAC"), std::u16string(1, char16_t(0x20AC)));
    EXPECT_EQ(Utf8ToWide("A\xC3\xA4"), u"A\u00E4");
    // Outside the basic plane: a surrogate pair.
    EXPECT_EQ(Utf8ToWide("\xF0\x9F\x98\x80"), u"\U0001F600");
    // One character of each UTF-8 length: five units become 1 + 2 + 3 + 4 = 10 bytes, the
    // surrogate pair being one character.
    EXPECT_EQ(WideToUtf8(u"A\u00E4\u20AC\U0001F600"), "A\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80");
}

// Plain ASCII takes a path of its own: every one of its 128 units (NUL too) stays the same unit,
// the output is replaced, and one byte beyond ASCII at its end still goes the checked way.
TEST(CharsetConversion, AsciiKeepsEveryUnitAndReplacesTheOutput) {
    std::string ascii;
    std::u16string units;
    for (int c = 0; c < 0x80; ++c) {
        ascii.push_back(static_cast<char>(c));
        units.push_back(static_cast<char16_t>(c));
    }
    std::u16string wide = u"old";
    ASSERT_TRUE(ConvertUtf8ToUtf16LE(ascii, wide));
    EXPECT_EQ(wide, units);
    std::string narrow = "old";
    ASSERT_TRUE(ConvertUtf16LEToUtf8(units, narrow));
    EXPECT_EQ(narrow, ascii);
    EXPECT_EQ(Utf8ToWide(ascii + "\xC3\xA4"), units + u"\u00E4");
    EXPECT_FALSE(TryUtf8ToWide(ascii + "\xC3").has_value());
    EXPECT_EQ(WideToUtf8(units + u"\u20AC"), ascii + "\xE2\x82\xAC");
    EXPECT_FALSE(TryWideToUtf8(units + char16_t(0xD800)).has_value());
}

TEST(CharsetConversion, Utf16BigEndianHoldsByteSwappedUnits) {
    std::u16string wide;
    ASSERT_TRUE(ConvertUtf8ToUtf16BE("A\xE2\x82\xAC", wide));
    // The units are swapped as a little-endian machine reads them: A is 0x0041 and becomes 0x4100,
    // 0x20AC becomes 0xAC20. The extra parentheses keep the preprocessor from splitting the braced
    // list at its comma.
    EXPECT_EQ(wide, (std::u16string{char16_t(0x4100), char16_t(0xAC20)}));
    std::string back;
    ASSERT_TRUE(ConvertUtf16BEToUtf8(wide, back));
    EXPECT_EQ(back, "A\xE2\x82\xAC");
}

TEST(CharsetConversion, OutputLongerThanOneChunkIsComplete) {
    const std::string ascii(1500, 'x');
    const std::u16string wide = Utf8ToWide(ascii);
    EXPECT_EQ(wide, std::u16string(1500, u'x'));
    EXPECT_EQ(WideToUtf8(wide), ascii);

    std::string euros;
    for (int i = 0; i < 1001; ++i) {
        euros += "\xE2\x82\xAC";
    }
    std::string iso;
    ASSERT_TRUE(ConvertUtf8ToIso8859_15(euros, iso));
    EXPECT_EQ(iso, std::string(1001, '\xA4'));
}

TEST(CharsetConversion, InvalidInputFailsWithoutACutOffText) {
    // A valid prefix of several chunks in front of each fault: the old behaviour handed back
    // the converted chunks, which a file call would then have used as a shorter path.
    const std::string prefix(2600, 'p');
    // A shown text (Utf8ToWide) keeps its readable part with U+FFFD for each ill-formed part.
    struct Case {
        const char* what;
        std::string input;
        std::u16string shown;
    };
    // The number of U+FFFD follows the ill-formed parts, not the characters meant. E2 82 is a
    // correct beginning, so both bytes give one. ED allows only 80 to 9F as its second byte, so ED
    // A0 80 breaks at once and gives three; F4 90 80 80 gives four in the same way, and C0 can
    // never begin a character.
    const Case cases[] = {
        {"sequence cut at the end", "ab\xE2\x82", u"ab\uFFFD"},
        {"lone continuation byte", "a\x80z", u"a\uFFFDz"},
        {"lead byte without continuation", "\xC3\x41", u"\uFFFDA"},
        {"byte FF", "\xFF", u"\uFFFD"},
        {"over-long form", "\xC0\x80", u"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::u16string wide = u"old";
        EXPECT_FALSE(ConvertUtf8ToUtf16LE(prefix + c.input, wide));
        EXPECT_TRUE(wide.empty());
        EXPECT_FALSE(TryUtf8ToWide(c.input).has_value());
        EXPECT_FALSE(TryUtf8ToWide(prefix + c.input).has_value());
        EXPECT_EQ(Utf8ToWide(c.input), c.shown);
        // Copying the prefix byte by byte into units is correct only because it is ASCII.
        EXPECT_EQ(Utf8ToWide(prefix + c.input), std::u16string(prefix.begin(), prefix.end()) + c.shown);
    }
}

TEST(CharsetConversion, InvalidUtf16Fails) {
    // A high surrogate followed by an ordinary letter, and a low surrogate after 1200 good units:
    // an early and a late fault must both leave the output empty.
    const std::u16string loneHigh{u'a', char16_t(0xD800), u'b'};
    const std::u16string loneLowAtEnd = std::u16string(1200, u'a') + char16_t(0xDC00);
    for (const std::u16string& input : {loneHigh, loneLowAtEnd}) {
        std::string narrow = "old";
        EXPECT_FALSE(ConvertUtf16LEToUtf8(input, narrow));
        EXPECT_EQ(narrow, "");
        EXPECT_FALSE(TryWideToUtf8(input).has_value());
    }
}

TEST(CharsetConversion, CheckedFormsConvertValidText) {
    EXPECT_EQ(TryUtf8ToWide("/data/Rezept\xC3\xA4.csv"), std::u16string(u"/data/Rezept\u00E4.csv"));
    // Empty text gives an optional that holds an empty string, which a caller can tell from the
    // empty optional of a failure.
    EXPECT_EQ(TryUtf8ToWide(""), std::u16string());
    EXPECT_EQ(TryWideToUtf8(u"\u00E4"), std::string("\xC3\xA4"));
}

TEST(CharsetConversion, UnknownCharsetNameFails) {
    std::string out = "old";
    EXPECT_FALSE(ConvertCharsetToCharset("UTF-8", "abc", "NO-SUCH-CHARSET", out));
    EXPECT_EQ(out, "");
    std::u16string wide;
    // Above, the target name was unknown; here it is the source name, and below a null pointer
    // takes its place.
    EXPECT_FALSE(ConvertCharsetToWide("NO-SUCH-CHARSET", "abc", "UTF-16LE", wide));
    EXPECT_FALSE(ConvertCharsetToCharset(nullptr, "abc", "UTF-8", out));
}

TEST(CharsetConversion, StringEncodingsMapToTheirCharsets) {
    // The index is the encoding byte and does not follow the part number: parts 6, 8 and 11 have
    // no entry, so 8 stands for ISO-8859-7 and 14 for ISO-8859-16. The loop bound 15 has to match
    // the length of this table.
    const char* expected[] = {nullptr,       "UTF-16LE",    "UTF-16BE",    "ISO-8859-1",  "ISO-8859-2",
                              "ISO-8859-3",  "ISO-8859-4",  "ISO-8859-5",  "ISO-8859-7",  "ISO-8859-9",
                              "ISO-8859-10", "ISO-8859-13", "ISO-8859-14", "ISO-8859-15", "ISO-8859-16"};
    for (uint8_t e = 0; e < 15; ++e) {
        SCOPED_TRACE(int(e));
        if (expected[e] == nullptr) {
            EXPECT_EQ(CharsetOfStringEncoding(e), nullptr);
        } else {
            EXPECT_STREQ(CharsetOfStringEncoding(e), expected[e]);
        }
    }
    EXPECT_EQ(CharsetOfStringEncoding(15), nullptr);
    EXPECT_EQ(CharsetOfStringEncoding(255), nullptr);
}

TEST(CharsetConversion, ConcurrentConversionsDoNotInterfere) {
    std::vector<std::thread> threads;
    // Each thread writes only its own element, so no lock is needed, and the vector must not be
    // resized while they run.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &failures] {
            const std::string text = std::string(t * 300 + 1, 'a') + "\xC3\xA4";
            for (int i = 0; i < 200; ++i) {
                if (WideToUtf8(Utf8ToWide(text)) != text) {
                    ++failures[t];
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}
