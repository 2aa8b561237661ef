/*
 * Checks the decimal texts of integers at the edges of their types, and the writing of a number
 * into a given place of an existing string.
 */
#include "tags/IntegerText.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(IntegerText, DecimalTextsOfEveryWidth)
{
    EXPECT_EQ(Int32ToString(std::numeric_limits<std::int32_t>::min()), "-2147483648");
    EXPECT_EQ(Int32ToString(0), "0");
    EXPECT_EQ(Int32ToString(-5), "-5");
    EXPECT_EQ(Int32ToString(1234567), "1234567");
    EXPECT_EQ(UInt64ToString(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
    EXPECT_EQ(Int64ToString(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(Int16ToString(-32768), "-32768");
    EXPECT_EQ(UInt8ToString(255), "255");
    EXPECT_EQ(Int8ToString(-128), "-128");
    EXPECT_EQ(UInt16ToString(10), "10");
    EXPECT_EQ(UInt32ToString(4294967295u), "4294967295");
}

// Position and width select a right-aligned field whose unused places keep their old characters,
// zeros or blanks. Width 0 writes from the position onward, and a false last argument cuts off the
// rest.
TEST(IntegerText, FieldsKeepTheRestOfTheString)
{
    std::string field = "00000";
    AppendInt32Text(42, field, 0, 5, true);
    EXPECT_EQ(field, "00042");
    field = "00000";
    AppendInt32Text(42, field, 0, 0, true);
    EXPECT_EQ(field, "42000");
    field = "[    ]";
    AppendInt16Text(-7, field, 1, 4, true);
    EXPECT_EQ(field, "[  -7]");
    field = "longer text";
    AppendUInt8Text(9, field, 0, 0, false);
    EXPECT_EQ(field, "9");
}

} // namespace
