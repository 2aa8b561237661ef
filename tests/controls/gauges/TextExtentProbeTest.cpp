// Which texts the gauge's extent probe measures: a limit that is a tag stands for its type's
// extreme (a floating type's smallest positive normal number for its minimum, never a negative
// one), constants as they are, and nothing for a value without numbers.

#include "controls/gauges/TextExtentProbe.h"
#include "tags/StandAloneValues.h"
#include "tags/StringTagValue.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// Marks the maximum and minimum of a value as tags or constants.
template <class T>
void ProbeLimits(NumericValueBase<T>& value, bool maximumIsTag, T maximum, bool minimumIsTag, T minimum)
{
    // The reference matters: a copy would leave the limits of the value under test unchanged.
    auto& limits = value.GetLimits();
    limits[NumericValueBase<T>::SlotMaximum].isTag = maximumIsTag;
    limits[NumericValueBase<T>::SlotMaximum].constant = maximum;
    limits[NumericValueBase<T>::SlotMinimum].isTag = minimumIsTag;
    limits[NumericValueBase<T>::SlotMinimum].constant = minimum;
}

TEST(TextExtentProbeTest, RangeTakesConstantsAsTheyAreAndTheTypesExtremesForTags)
{
    const TextExtentProbe probe(0);
    using Texts = std::vector<std::string>;

    auto s8 = MakeNumericValueS8(0);
    // The maximum's constant 0 stands beside a set tag flag and must be ignored: the expected text
    // is 127, the largest int8_t. The minimum is a constant, so 5 appears as given.
    ProbeLimits<int8_t>(*s8, true, 0, false, 5);
    EXPECT_EQ(probe.RangeTexts(*s8), (Texts{"127", "5"}));
    ProbeLimits<int8_t>(*s8, true, 0, true, 0);
    EXPECT_EQ(probe.RangeTexts(*s8), (Texts{"127", "-128"}));

    auto s32 = MakeNumericValueS32(0);
    ProbeLimits<int32_t>(*s32, false, 100, true, 0);
    EXPECT_EQ(probe.RangeTexts(*s32), (Texts{"100", "-2147483648"}));

    auto u16 = MakeNumericValueU16(0);
    // Here the constant beside the tag flag is 7, not 0, so a probe that read the constant would
    // answer "7" instead of the type's minimum "0".
    ProbeLimits<uint16_t>(*u16, true, 0, true, 7);
    EXPECT_EQ(probe.RangeTexts(*u16), (Texts{"65535", "0"}));

    // The 64-bit extremes catch a detour through another number type: 18446744073709551615 does
    // not fit into int64_t, and a double cannot hold it exactly.
    auto u64 = MakeNumericValueU64(0);
    ProbeLimits<uint64_t>(*u64, true, 0, false, 3);
    EXPECT_EQ(probe.RangeTexts(*u64), (Texts{"18446744073709551615", "3"}));

    auto s64 = MakeNumericValueS64(0);
    ProbeLimits<int64_t>(*s64, true, 0, true, 0);
    EXPECT_EQ(probe.RangeTexts(*s64), (Texts{"9223372036854775807", "-9223372036854775808"}));
}

TEST(TextExtentProbeTest, FloatingTagLimitsGiveTheLargestAndTheSmallestPositiveNormalNumber)
{
    const TextExtentProbe probe(0);
    auto single = MakeNumericValueFloat(0.0f);
    ProbeLimits<float>(*single, true, 0.0f, true, 0.0f);
    const auto texts = probe.RangeTexts(*single);
    ASSERT_EQ(texts.size(), 2u);
    // The expected text comes from the probe's own formatting, so the test fixes which number is
    // measured and not how it is written.
    EXPECT_EQ(texts[0], probe.TextOf(3.40282347e38f));
    EXPECT_EQ(texts[1], probe.TextOf(1.17549435e-38f));
    // The type's lowest number, about -3.4e38, would begin with a minus sign.
    EXPECT_NE(texts[1].front(), '-');

    auto wide = MakeNumericValueDouble(0.0);
    // Only a tag limit avoids negative numbers: the constant -2.5 keeps its sign.
    ProbeLimits<double>(*wide, true, 0.0, false, -2.5);
    const auto wideTexts = probe.RangeTexts(*wide);
    ASSERT_EQ(wideTexts.size(), 2u);
    EXPECT_EQ(wideTexts[0], probe.TextOf(std::numeric_limits<double>::max()));
    EXPECT_EQ(wideTexts[1], probe.TextOf(-2.5));
}

TEST(TextExtentProbeTest, ValuesWithoutNumbersMeasureNothingAndDecimalsNeedAFormatEntry)
{
    // The null pointer leaves the probe without formats, so 5 comes out as plain "5" with no
    // decimals.
    const TextExtentProbe probe(0, 0, 2, nullptr, 4);
    StringTagValue text(8, DataModel::StrEncoding::Utf8);
    EXPECT_TRUE(probe.RangeTexts(text).empty());
    auto flag = MakeNumericValueBool(true);
    EXPECT_TRUE(probe.RangeTexts(*flag).empty());
    EXPECT_EQ(probe.TextOf(int32_t{5}), "5");
    // uint8_t is a character type to C++ streams, so this also checks that 200 is written as a
    // number.
    EXPECT_EQ(probe.TextOf(uint8_t{200}), "200");
}

} // namespace
