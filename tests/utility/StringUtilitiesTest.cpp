/*
 * Pins down the string helpers on ordinary, missing and degenerate input, mostly with tables of
 * cases whose text is traced when one fails. Case mapping and comparison go by ASCII letters only,
 * so UTF-8 sequences pass through whole. Most helpers return a new string; EnsureFileExtension and
 * ReplacePlaceholder change their argument in place, so their loops work on a copy of the constant
 * case.
 */
#include "utility/StringUtilities.h"

#include <gtest/gtest.h>

#include <string>

using namespace KTN::Utility;

TEST(StringUtilities, CaseMappingTouchesOnlyAsciiLetters) {
    // The two bytes of the umlaut stay as they are; mapping them singly could break the sequence.
    EXPECT_EQ(StringToUpper("gr\xC3\xBCn-1z"), "GR\xC3\xBCN-1Z");
    EXPECT_EQ(StringToLower("GR\xC3\x9CN-1Z"), "gr\xC3\x9Cn-1z");
}

TEST(StringUtilities, ReplaceAllNeverRescansInsertedText) {
    struct Case {
        std::string text, oldText, newText;
        // Index where the search begins. With 2, the dot at index 1 of "a.b.c" stays and the one
        // at 3 goes, giving "a.bc". An empty search text changes nothing.
        std::size_t start;
        std::string expected;
    };
    const Case cases[] = {
        {"aaa", "a", "aa", 0, "aaaaaa"},
        {"a.b.c", ".", "\\", 0, "a\\b\\c"},
        {"a.b.c", ".", "", 2, "a.bc"},
        {"abcabc", "abc", "x", 0, "xx"},
        {"none", "z", "y", 0, "none"},
        {"keep", "", "x", 0, "keep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.oldText);
        EXPECT_EQ(StringReplaceAll(c.text, c.oldText, c.newText, c.start), c.expected);
    }
}

TEST(StringUtilities, RemoveControlCharactersKeepsLength) {
    // Each character is replaced by one space, so CR LF leaves two.
    EXPECT_EQ(RemoveControlCharacters("a\tb\r\nc"), "a b  c");
    EXPECT_EQ(RemoveControlCharacters("\b\f"), "  ");
    // Other control codes are kept.
    EXPECT_EQ(RemoveControlCharacters(std::string("\x01\x0B\x1B", 3)), std::string("\x01\x0B\x1B", 3));
}

TEST(StringUtilities, TrimSpacesTrimsOnlySpaces) {
    EXPECT_EQ(TrimSpaces("  a b  ", true, true), "a b");
    EXPECT_EQ(TrimSpaces("  a  ", true, false), "a  ");
    EXPECT_EQ(TrimSpaces("  a  ", false, true), "  a");
    EXPECT_EQ(TrimSpaces("\ta\t", true, true), "\ta\t");
    EXPECT_EQ(TrimSpaces("    ", true, true), "");
    EXPECT_EQ(TrimSpaces("    ", false, true), "");
}

TEST(StringUtilities, StringPartAroundChar) {
    struct Case {
        // True asks for the part behind the character, false for the part in front. The last
        // occurrence counts, a text without it comes back whole, and when nothing follows it the
        // character itself is returned.
        bool after;
        std::string text;
        char c;
        std::string expected;
    };
    const Case cases[] = {
        {true, "name.txt", '.', "txt"},
        {true, "name", '.', "name"},
        {true, "name.", '.', "."},
        {false, "name.tar.gz", '.', "name.tar"},
        {true, "/data/rec/a.csv", '/', "a.csv"},
        {false, "/data/rec/a.csv", '/', "/data/rec"},
        {false, "name", '.', "name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StringPartAroundChar(c.after, c.text, c.c), c.expected);
    }
    // The fourth argument picks the occurrence counted from the right: the second dot from the end
    // is the one after "a".
    EXPECT_EQ(StringPartAroundChar(true, "a.b.c", '.', 2), "b.c");
}

TEST(StringUtilities, TextAndIntBetweenChars) {
    EXPECT_EQ(TextBetweenChars("x( a b )y", '(', ')'), "a b");
    // Without a proper pair, or with the two in the wrong order, the text comes back whole and
    // untrimmed.
    EXPECT_EQ(TextBetweenChars("x( a b )y", '[', ']'), "x( a b )y");
    EXPECT_EQ(TextBetweenChars(")x(", '(', ')'), ")x(");
    EXPECT_EQ(ParseIntBetweenChars("Temp[42]", '[', ']'), 42);
    EXPECT_EQ(ParseIntBetweenChars("Temp[ -7]", '[', ']'), -7);
    // A missing bracket or a text that is no number gives 0, so 0 alone does not prove that a
    // number was there.
    EXPECT_EQ(ParseIntBetweenChars("Temp[42", '[', ']'), 0);
    EXPECT_EQ(ParseIntBetweenChars("Temp[x]", '[', ']'), 0);
    // Too large a number stops at the largest 32-bit int instead of wrapping around.
    EXPECT_EQ(ParseIntBetweenChars("Temp[99999999999]", '[', ']'), 2147483647);
}

TEST(StringUtilities, WithTrailingSlash) {
    EXPECT_EQ(WithTrailingSlash(""), "");
    EXPECT_EQ(WithTrailingSlash("data"), "data/");
    EXPECT_EQ(WithTrailingSlash("data/"), "data/");
    // A backslash at the end counts as a slash too.
    EXPECT_EQ(WithTrailingSlash("data\\"), "data\\");
}

TEST(StringUtilities, EnsureFileExtension) {
    struct Case {
        std::string path, extension;
        // 1 means the extension was added, 0 that the path stayed as it was, -1 that no name is
        // left. Dots, spaces and slashes at the end are dropped before adding; if nothing else
        // remains, the path is not touched. The extension is compared with case, so "REPORT.CSV"
        // gets a second one.
        int result;
        std::string expected;
    };
    const Case cases[] = {
        {"report", ".csv", 1, "report.csv"},
        {"report. ", ".csv", 1, "report.csv"},
        {"report.csv", ".csv", 0, "report.csv"},
        {"REPORT.CSV", ".csv", 1, "REPORT.CSV.csv"},
        {"report", "", 0, "report"},
        {"", ".csv", -1, ""},
        {"./\\ .", ".csv", -1, "./\\ ."},
        {"dir/report/", ".csv", 1, "dir/report.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string path = c.path;
        EXPECT_EQ(EnsureFileExtension(path, c.extension), c.result);
        EXPECT_EQ(path, c.expected);
    }
}

TEST(StringUtilities, ContainsIgnoreCase) {
    EXPECT_TRUE(ContainsIgnoreCase("Recipe.CSV", "csv"));
    EXPECT_TRUE(ContainsIgnoreCase("abc", ""));
    EXPECT_FALSE(ContainsIgnoreCase("abc", "abcd"));
    // Only ASCII folds: a capital umlaut does not match the small one.
    EXPECT_FALSE(ContainsIgnoreCase("\xC3\x84", "\xC3\xA4"));
}

TEST(StringUtilities, CharacterCountAndPasswordMask) {
    // Six bytes but five characters. The literal is split because "cd" would be taken as hex
    // digits of the escape.
    EXPECT_EQ(Utf8CharacterCount("ab\xC3\xA4" "cd"), 5u);
    EXPECT_EQ(MakePasswordMask("ab\xC3\xA4" "cd"), "*****");
    EXPECT_EQ(MakePasswordMask(""), "");
}

TEST(StringUtilities, ReplacePlaceholder) {
    struct Case {
        std::string message;
        std::string value;
        // Counts from 0, so 0 stands for %1 and 8 for %9. Only the first match is replaced, a
        // message without the placeholder gets the value at its end, and a value such as "%2" is
        // not expanded again.
        unsigned n;
        std::string expected;
    };
    const Case cases[] = {
        {"File %1 not readable", "a.txt", 0, "File a.txt not readable"},
        {"File not readable: ", "a.txt", 0, "File not readable: a.txt"},
        {"%1 and %1", "x", 0, "x and %1"},
        {"from %1 to %2", "B", 1, "from %1 to B"},
        {"no second", "B", 1, "no secondB"},
        {"%9!", "nine", 8, "nine!"},
        {"%1", "", 0, ""},
        {"100%1", "%2", 0, "100%2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::string message = c.message;
        EXPECT_TRUE(ReplacePlaceholder(message, c.value, c.n));
        EXPECT_EQ(message, c.expected);
    }
}
