/*
 * Checks decimal digit counting and the 24-bit range test at the values where their results
 * change.
 */
#include "utility/NumberUtilities.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace KTN::Utility;

TEST(NumberUtilities, CountDecimalDigits) {
    struct Case {
        int32_t value;
        unsigned digits;
    };
    // The sign is not counted, so -1234 has 4 digits. INT32_MIN is the hard case: its magnitude,
    // 2147483648, does not fit an int32_t.
    const Case cases[] = {
        {0, 1},          {9, 1},         {-9, 1},        {10, 2},      {-1234, 4},
        {99999, 5},      {100000, 6},    {INT32_MAX, 10}, {INT32_MIN, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(CountDecimalDigits(c.value), c.digits);
    }
}

TEST(NumberUtilities, IsWithin24Bits) {
    EXPECT_TRUE(IsWithin24Bits(0));
    EXPECT_TRUE(IsWithin24Bits(0xFFFFFF));
    EXPECT_FALSE(IsWithin24Bits(0x01000000));
    EXPECT_FALSE(IsWithin24Bits(0xFFFFFFFF));
}
