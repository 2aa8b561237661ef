/*
 * Checks that bit n is bit n % 8 of byte n / 8, counted from the least significant, and that each
 * operation leaves the other bits alone.
 */
#include "utility/BitArray.h"

#include <gtest/gtest.h>

#include <array>

using namespace KTN::Utility;

TEST(BitArray, BitNLivesInByteNDiv8) {
    std::array<uint8_t, 3> bytes{};
    BitArraySet(bytes.data(), 9);
    EXPECT_EQ(bytes, (std::array<uint8_t, 3>{0x00, 0x02, 0x00}));
    EXPECT_TRUE(BitArrayTest(bytes.data(), 9));
    EXPECT_FALSE(BitArrayTest(bytes.data(), 8));
    EXPECT_FALSE(BitArrayTest(bytes.data(), 1));

    BitArraySet(bytes.data(), 0);
    BitArraySet(bytes.data(), 23);
    EXPECT_EQ(bytes, (std::array<uint8_t, 3>{0x01, 0x02, 0x80}));
}

TEST(BitArray, ClearAndToggleChangeOnlyTheirBit) {
    std::array<uint8_t, 2> bytes{0xFF, 0xFF};
    BitArrayClear(bytes.data(), 12);
    // 12 is bit 4 of byte 1: 0xFF without 0x10 is 0xEF, and clearing it again changes nothing.
    EXPECT_EQ(bytes, (std::array<uint8_t, 2>{0xFF, 0xEF}));
    BitArrayClear(bytes.data(), 12);
    EXPECT_EQ(bytes, (std::array<uint8_t, 2>{0xFF, 0xEF}));
    BitArrayToggle(bytes.data(), 12);
    BitArrayToggle(bytes.data(), 7);
    EXPECT_EQ(bytes, (std::array<uint8_t, 2>{0x7F, 0xFF}));
    EXPECT_FALSE(BitArrayTest(bytes.data(), 7));
}
