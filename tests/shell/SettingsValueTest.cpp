// Numbers in the settings files read as a standard stream reads them: blanks around them and one
// sign allowed, nothing else left over, no wrap-round, and no minus sign for an unsigned setting.

#include "shell/SettingsValue.h"

#include <gtest/gtest.h>

namespace {

TEST(SettingsValueTest, WholeNumbersReadAsAStreamReadsThem) {
    struct Case {
        const char* text;
        std::optional<int64_t> asSigned;    // int16_t
        std::optional<int64_t> asUnsigned;  // uint8_t
    };
    const Case cases[] = {
        {"12", 12, 12},          {"  7\t\r\n", 7, 7},   {"+3", 3, 3},         {"-4", -4, std::nullopt},
        {"255", 255, 255},       {"256", 256, std::nullopt}, {"-32768", -32768, std::nullopt},
        {"32768", std::nullopt, std::nullopt},  {"", std::nullopt, std::nullopt},
        {"   ", std::nullopt, std::nullopt},   {"+", std::nullopt, std::nullopt},
        {"+-1", std::nullopt, std::nullopt},   {"1 2", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},  {"5a", std::nullopt, std::nullopt},
        {"- 5", std::nullopt, std::nullopt},   {"007", 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto s = Settings::ParseValue<int16_t>(c.text);
        const auto u = Settings::ParseValue<uint8_t>(c.text);
        EXPECT_EQ(s ? std::optional<int64_t>(*s) : std::nullopt, c.asSigned);
        EXPECT_EQ(u ? std::optional<int64_t>(*u) : std::nullopt, c.asUnsigned);
    }
}

TEST(SettingsValueTest, ListsAreReadWordByWordUpToTheFirstBadEntry) {
    EXPECT_EQ(Settings::ListWords("  a\tbb \n c  "), (std::vector<std::string>{"a", "bb", "c"}));
    EXPECT_TRUE(Settings::ListWords(" \t ").empty());
    EXPECT_EQ(Settings::ReadU16List("1 65535 65536 2"), (std::vector<uint16_t>{1, 65535}));
    EXPECT_EQ(Settings::ReadBitList("1 0 1 2 1"), (std::vector<uint16_t>{1, 0, 1}));
}

} // namespace
