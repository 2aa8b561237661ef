/*
 * Checks that default-constructed settings hold nothing and answer no serial override for the
 * interface indexes 0 to 7.
 */
#include "communication/CommIniSettings.h"

#include <gtest/gtest.h>

TEST(CommIniSettings, StartsEmptyAndAnswersNoOverride)
{
    const CommIniSettings settings;
    EXPECT_TRUE(settings.Settings().empty());
    EXPECT_TRUE(settings.FileName().empty());
    for (unsigned index = 0; index < 8; ++index) {
        EXPECT_FALSE(settings.FindSerialInterfaceOverride(static_cast<std::uint8_t>(index)).has_value()) << index;
    }
}
