/*
 * Checks how numeric error codes become text: known system codes, codes derived from errno, the
 * calling thread's last error, and hardware result codes with their fixed names. FormatSystemError
 * fills the string even when it returns false, so callers always have something to show. The
 * CharToUpper table is separate from this.
 */
#include "platform/os/LastError.h"
#include "utility/SystemErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(FormatSystemError, CodesWithoutATextFollowTheFallbacks) {
    std::string text;
    EXPECT_TRUE(FormatSystemError(14, text));
    EXPECT_EQ(text, "Not enough storage is available to complete this operation");
    // False marks a code without a text; the string then carries the number in hex, 123 being
    // 0x7b.
    EXPECT_FALSE(FormatSystemError(123, text));
    EXPECT_EQ(text, "Unknow error (0x7b)");
    EXPECT_FALSE(FormatSystemError(0xDEADBEEF, text));
    EXPECT_EQ(text, "Unknow error (0xdeadbeef)");
}

TEST(FormatSystemError, CodesThisPlatformSetsHaveTexts) {
    for (uint32_t code : {2u, 3u, 5u, 18u, 87u, 111u, 122u, 183u, 258u, 1410u, 10035u, 10056u, 12002u}) {
        std::string text;
        EXPECT_TRUE(FormatSystemError(code, text)) << code;
        EXPECT_FALSE(text.empty()) << code;
        EXPECT_EQ(text.find("Unknow"), std::string::npos) << code;
    }
}

TEST(FormatSystemError, ErrnoBasedCodesUseTheCLibraryText) {
    std::string text;
    // The C library describes EXDEV as a cross-device link, hence the word looked for.
    EXPECT_TRUE(FormatSystemError(Os::LastErrorFromErrno(EXDEV), text));
    EXPECT_NE(text.find("link"), std::string::npos) << text;
}

TEST(GetLastErrorText, TextOfTheCallingThreadsLastError) {
    Os::SetLastError(183);
    std::string expected;
    FormatSystemError(183, expected);
    // Formatting 183 in between must leave the thread's last error alone, or this would differ.
    EXPECT_EQ(GetLastErrorText(), expected);
    Os::SetLastError(123);
    EXPECT_EQ(GetLastErrorText(), "Unknow error (0x7b)");
}

TEST(SystemErrorText, HardwareResultNamesInUtf8) {
    EXPECT_EQ(SystemErrorText(0), "HWAPI_Success");
    EXPECT_EQ(SystemErrorText(4), "HWAPI_SystemCallFailed");
    EXPECT_EQ(SystemErrorText(99), "HWAPI_LastResultCode");
}

TEST(CharToUpper, GivesTheLowerMemberOfTheLatin1CasePair) {
    struct Case {
        uint32_t code;
        uint32_t expected;
    };
    // Letters with a pair lie 0x20 apart, as C4 and E4 do. D7 and F7 are signs between the
    // letters, and DF and FF have no partner in Latin-1, so they stay, as does 256 beyond the
    // range.
    const Case cases[] = {{'A', 'a'}, {'Z', 'z'}, {'a', 'a'}, {'0', '0'},   {0xC4, 0xE4}, {0xC0, 0xE0},
                          {0xDE, 0xFE}, {0xD7, 0xD7}, {0xDF, 0xDF}, {0xF7, 0xF7}, {0xFF, 0xFF}, {256, 256}};
    for (const Case& c : cases) {
        EXPECT_EQ(CharToUpper(c.code), c.expected) << c.code;
    }
}

} // namespace
