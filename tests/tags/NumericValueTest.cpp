/*
 * Drives numeric tag values through the common TagValue interface and checks both the answer of a
 * write and the number left behind. In the table test a row names a type, an initial number and
 * limits; the value is built from them, the row's lambda acts on it, and the stored text is
 * compared. A write thus ends in one of three ways: stored as given, adjusted to the type's range,
 * or refused with the old number kept. The single tests cover getters, texts, clones, assignment
 * between types and a limit that is read from another tag.
 */
#include "TagTestSupport.h"

#include "tags/ValueFormatting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>

namespace {

using TagTest::MakeNumeric;
using TagTest::SetLimits;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// One write on a prepared value. Increment and decrement rows return true from their lambda, so
// for them only the expected text carries information.
struct SetterCase {
    const char* name;
    int type;
    double initial;
    bool limitCheck;
    double minimum;
    double maximum;
    std::function<bool(TagValue&)> act;
    const char* expected; // FormatTagValueText of the stored value
    bool result;
};

// The full double range, for rows whose outcome must not depend on the limits.
const double Lo = -std::numeric_limits<double>::max();
const double Hi = std::numeric_limits<double>::max();

// Value type x setter x argument -> stored value and answer.
const SetterCase setterCases[] = {
    // Integer arguments saturate at the target's range.
    {"s16 from 70000", TagTypeInt16, 0, false, Lo, Hi, [](TagValue& v) { return v.SetFromInt32(70000); }, "32767", true},
    {"s16 from -70000", TagTypeInt16, 0, false, Lo, Hi, [](TagValue& v) { return v.SetFromInt32(-70000); }, "-32768", true},
    {"u32 from -5", TagTypeUInt32, 7, false, Lo, Hi, [](TagValue& v) { return v.SetFromInt32(-5); }, "0", true},
    {"u64 from -1", TagTypeUInt64, 7, false, Lo, Hi, [](TagValue& v) { return v.SetFromInt64(-1); }, "0", true},
    {"s64 from max u64", TagTypeInt64, 0, false, Lo, Hi,
     [](TagValue& v) { return v.SetFromUInt64(std::numeric_limits<std::uint64_t>::max()); }, "9223372036854775807", true},
    {"s8 from 200 u8", TagTypeInt8, 0, false, Lo, Hi, [](TagValue& v) { return v.SetFromUInt8(200); }, "127", true},
    {"u16 from -32768", TagTypeUInt16, 9, false, Lo, Hi, [](TagValue& v) { return v.SetFromInt16(-32768); }, "0", true},
    // Floating-point arguments: bounds saturate, the rest truncates toward zero.
    {"s16 from 2.9", TagTypeInt16, 0, false, Lo, Hi, [](TagValue& v) { return v.SetFromDouble(2.9); }, "2", true},
    {"s16 from -2.9", TagTypeInt16, 0, false, Lo, Hi, [](TagValue& v) { return v.SetFromDouble(-2.9); }, "-2", true},
    {"u8 from -0.5", TagTypeUInt8, 9, false, Lo, Hi, [](TagValue& v) { return v.SetFromDouble(-0.5); }, "0", true},
    {"u8 from 300.0", TagTypeUInt8, 0, false, Lo, Hi, [](TagValue& v) { return v.SetFromDouble(300.0); }, "255", true},
    {"s32 from 3e9f", TagTypeInt32, 0, false, Lo, Hi, [](TagValue& v) { return v.SetFromFloat(3e9f); }, "2147483647", true},
    {"u64 from 1e30", TagTypeUInt64, 0, false, Lo, Hi, [](TagValue& v) { return v.SetFromDouble(1e30); },
     "18446744073709551615", true},
    {"float from 1e300", TagTypeFloat, 0, false, Lo, Hi, [](TagValue& v) { return v.SetFromDouble(1e300); }, "inf", true},
    {"double from int64 min", TagTypeDouble, 0, false, Lo, Hi,
     [](TagValue& v) { return v.SetFromInt64(std::numeric_limits<std::int64_t>::min()); }, "-9.22337e+18", true},
    // NaN: never equal to the current value, passes the limit test; an integer target gets 0.
    {"double from NaN", TagTypeDouble, 1, true, 0, 10, [](TagValue& v) { return v.SetFromDouble(NaN); }, "nan", true},
    {"s16 from NaN", TagTypeInt16, 5, false, Lo, Hi, [](TagValue& v) { return v.SetFromDouble(NaN); }, "0", true},
    // Limit check: only minimum and maximum; an equal value is accepted even outside the limits.
    {"limit refuses 150", TagTypeInt16, 50, true, 0, 100, [](TagValue& v) { return v.SetFromInt16(150); }, "50", false},
    {"limit refuses -1", TagTypeInt16, 50, true, 0, 100, [](TagValue& v) { return v.SetFromInt32(-1); }, "50", false},
    {"limit accepts 100", TagTypeInt16, 50, true, 0, 100, [](TagValue& v) { return v.SetFromInt16(100); }, "100", true},
    {"limit after saturation", TagTypeUInt8, 5, true, 0, 200, [](TagValue& v) { return v.SetFromInt32(1000); }, "5", false},
    {"equal outside limits", TagTypeInt16, 150, true, 0, 100, [](TagValue& v) { return v.SetFromInt16(150); }, "150", true},
    {"limit check off", TagTypeInt16, 50, false, 0, 100, [](TagValue& v) { return v.SetFromInt16(150); }, "150", true},
    {"float limit", TagTypeFloat, 1, true, 0, 10, [](TagValue& v) { return v.SetFromDouble(10.5); }, "1", false},
    // SetFromBool and SetRawValue bypass the limit check.
    {"bool past limits", TagTypeInt16, 50, true, 60, 100, [](TagValue& v) { return v.SetFromBool(true); }, "1", true},
    {"raw past limits", TagTypeInt16, 50, true, 0, 100,
     [](TagValue& v) {
         // SetRawValue belongs to the typed base, not to TagValue. The cast to a reference throws
         // if the row's type is not Int16, so a mismatch cannot pass unnoticed.
         dynamic_cast<NumericValueBase<std::int16_t>&>(v).SetRawValue(150);
         return true;
     },
     "150", true},
    // Increment and decrement: the limit check is not consulted; wrap rules.
    {"inc wraps to minimum at type max", TagTypeInt16, 32760, false, -32768, 32767,
     [](TagValue& v) {
         // 32770 exceeds the maximum, which is also the type's maximum, so the value jumps to the
         // minimum. Plain 16-bit wrapping would give -32766 instead.
         v.IncrementBy(10, false);
         return true;
     },
     "-32768", true},
    {"inc stops at maximum", TagTypeInt16, 95, false, -32768, 100,
     [](TagValue& v) {
         // 105 would pass the maximum of 100. With the second argument true the step is dropped as
         // a whole: the value stays at 95 and is not moved up to 100.
         v.IncrementBy(10, true);
         return true;
     },
     "95", true},
    {"inc passes a lower maximum", TagTypeInt16, 95, true, -32768, 100,
     [](TagValue& v) {
         // Without the stop flag a maximum below the type's own does not hold the value back, even
         // with the limit check on.
         v.IncrementBy(10, false);
         return true;
     },
     "105", true},
    {"inc wraps within width", TagTypeUInt8, 250, false, 0, 251,
     [](TagValue& v) {
         // The maximum of 251 is not the type's maximum, so there is no jump to the minimum; the
         // sum wraps in 8 bits: 260 - 256 = 4.
         v.IncrementBy(10, false);
         return true;
     },
     "4", true},
    {"dec stops at minimum", TagTypeUInt8, 5, false, 0, 255,
     [](TagValue& v) {
         v.DecrementBy(10, true);
         return true;
     },
     "5", true},
    {"dec wraps", TagTypeUInt8, 5, false, 0, 255,
     [](TagValue& v) {
         v.DecrementBy(10, false);
         return true;
     },
     "251", true},
    {"dec wraps within width at type minimum", TagTypeInt16, -32768, false, -32768, 32767,
     [](TagValue& v) {
         // Going below the type's minimum wraps by width, which lands on the type's maximum.
         v.DecrementBy(1, false);
         return true;
     },
     "32767", true},
    {"u32 inc stops below a small maximum", TagTypeUInt32, 3, false, 0, 5,
     [](TagValue& v) {
         // 3 + 10 = 13 is above 5, so the value stays. A test against maximum minus step would
         // fail here, because 5 - 10 wraps to 4294967286 + 5 in unsigned arithmetic.
         v.IncrementBy(10, true);
         return true;
     },
     "3", true},
    {"s32 dec stops above a high minimum", TagTypeInt32, 2147483640, false, 2147483635, 2147483647,
     [](TagValue& v) {
         v.DecrementBy(10, true);
         return true;
     },
     "2147483640", true},
    {"float inc lost in rounding", TagTypeFloat, 3.0e38, false, Lo, Hi,
     [](TagValue& v) {
         // Neighbouring floats near 3e38 lie about 2e31 apart, so adding 1 gives the same number
         // again.
         v.IncrementBy(1, false);
         return true;
     },
     "3e+38", true},
    {"double dec", TagTypeDouble, 1.5, false, Lo, Hi,
     [](TagValue& v) {
         // The stop flag has no effect here, because -0.5 is still above the minimum.
         v.DecrementBy(2, true);
         return true;
     },
     "-0.5", true},
};

class NumericSetterTable : public ::testing::TestWithParam<SetterCase> {};

TEST_P(NumericSetterTable, StoresAndAnswers)
{
    const SetterCase& c = GetParam();
    auto value = MakeNumeric(c.type);
    ASSERT_TRUE(value);
    // The initial number goes in before the limits and the limit check are set. Rows that start
    // outside their limits, such as 150 with a maximum of 100, depend on this order.
    value->SetFromDouble(c.initial);
    SetLimits(*value, c.minimum, c.maximum);
    value->SetLimitCheck(c.limitCheck);

    EXPECT_EQ(c.act(*value), c.result);
    EXPECT_EQ(FormatTagValueText(*value), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, NumericSetterTable, ::testing::ValuesIn(setterCases),
                         [](const ::testing::TestParamInfo<SetterCase>& testCase) {
                             // The replaced names must stay unique for gtest: "s16 from 70000" and
                             // "s16 from -70000" differ by one underscore only.
                             std::string name = testCase.param.name;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) {
                                     ch = '_';
                                 }
                             }
                             return name;
                         });

// Reading through a narrower or unsigned getter clamps instead of cutting off bits: -5 reads as 0
// unsigned, and 300 reads as 127 or 255 rather than 44.
TEST(NumericValue, GettersSaturate)
{
    NumericValue<std::int32_t> value(-5);
    EXPECT_EQ(value.AsUInt32(), 0u);
    EXPECT_EQ(value.AsUInt64(), 0u);
    EXPECT_EQ(value.AsUInt8(), 0u);
    EXPECT_EQ(value.AsInt8(), -5);
    value.SetFromInt32(300);
    EXPECT_EQ(value.AsInt8(), 127);
    EXPECT_EQ(value.AsUInt8(), 255);

    // Negative zero compares equal to zero, so it must count as false although its sign bit is
    // set.
    NumericValue<float> zero(-0.0f);
    EXPECT_FALSE(zero.AsBool());
    NumericValue<double> big(1e20);
    EXPECT_EQ(big.AsInt64(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(big.AsFloat(), 1e20f);
}

TEST(NumericValue, TypeFactsAndDefaultLimits)
{
    NumericValue<std::uint16_t> u16(0);
    EXPECT_EQ(u16.GetTypeCode(), TagTypeUInt16);
    EXPECT_EQ(u16.GetSize(), 2u);
    EXPECT_FALSE(u16.IsSigned());
    EXPECT_EQ(u16.GetMaximum(), 65535);
    NumericValue<float> f(0);
    EXPECT_TRUE(f.IsSigned());
    EXPECT_TRUE(f.IsFloatingPoint());
    // The lowest float is the negated maximum; numeric_limits min would be the smallest positive
    // normal number.
    EXPECT_EQ(f.GetMinimum(), -std::numeric_limits<float>::max());
    EXPECT_EQ(TagValue::GetValueTypeOrDefault(nullptr), TagTypeInt8);
}

TEST(NumericValue, TextsAndStreamOutput)
{
    EXPECT_EQ(NumericValue<std::uint8_t>(7).ToString(), "7");
    EXPECT_EQ(NumericValue<std::int64_t>(std::numeric_limits<std::int64_t>::min()).ToString(), "-9223372036854775808");
    EXPECT_EQ(NumericValue<float>(1.5f).ToString(), "1.500000e+00");
    EXPECT_EQ(NumericValue<double>(1.5).ToString(), "1.5");

    std::ostringstream hex;
    // ffff shows that an 8-bit value is written as a 16-bit integer, since one byte would give ff.
    // The stream's own base setting is respected.
    hex << std::hex;
    NumericValue<std::int8_t>(-1).WriteTo(hex);
    EXPECT_EQ(hex.str(), "ffff");
    std::ostringstream dec;
    NumericValue<std::int8_t>(-1).WriteTo(dec);
    NumericValue<std::uint8_t>(65).WriteTo(dec); // a number, never the character 'A'
    EXPECT_EQ(dec.str(), "-165");
}

TEST(NumericValue, CloneIsALocalCopyWithoutLimitCheck)
{
    NumericValue<std::int16_t> value(3);
    value.SetLimitCheck(true);
    value.SetMaximum(10);
    value.SetFromInt16(8);
    auto clone = value.Clone();
    EXPECT_EQ(clone->AsInt16(), 8);
    EXPECT_FALSE(clone->IsLimitCheckOn());
    EXPECT_TRUE(clone->IsLocalCopy());
    EXPECT_EQ(clone->GetFlags(), 0x11);
    EXPECT_NE(clone->GetData(), value.GetData());
    EXPECT_TRUE(clone->SetFromInt16(20)); // not refused: its limit check is off
    EXPECT_EQ(value.AsInt16(), 8);
}

// The assignment goes through the target's setter, so the target's rules decide. 300.7 saturates
// to 255 at first; with a maximum of 100 and the check on it is refused, and the 1 written in
// between remains.
TEST(NumericValue, AssignToUsesTheTargetsSetter)
{
    NumericValue<double> source(300.7);
    NumericValue<std::uint8_t> target(0);
    EXPECT_TRUE(source.AssignTo(target));
    EXPECT_EQ(target.AsUInt8(), 255);
    target.SetLimitCheck(true);
    target.SetMaximum(100);
    target.SetFromInt8(1);
    EXPECT_FALSE(source.AssignTo(target));
    EXPECT_EQ(target.AsUInt8(), 1);
}

class LinkedLimits : public TagTest::RegistryTest {};

TEST_F(LinkedLimits, ALinkedMinimumIsReadAtEveryWrite)
{
    // Declared before value, so the tag behind the linked limit outlives the value that points to
    // it.
    auto bound = std::make_unique<NumericValue<std::int16_t>>(-10);
    NumericValue<std::int16_t>* boundTag = bound.get();
    NumericValue<std::int16_t> value(0);
    auto& limits = value.GetLimits();
    limits[NumericValueBase<std::int16_t>::SlotMinimum].isTag = true;
    limits[NumericValueBase<std::int16_t>::SlotMinimum].linked = boundTag;
    value.SetMaximum(100);
    value.SetLimitCheck(true);

    EXPECT_FALSE(value.SetFromInt16(-11));
    EXPECT_TRUE(value.SetFromInt16(-10));
    // Raising the linked tag to 0 is enough to change the limit; nothing is set on value itself.
    boundTag->SetFromInt16(0);
    // Moves the value away from -10 first. Writing the number already stored is accepted even
    // outside the limits, so the refusal below would not show otherwise.
    value.SetFromInt16(5);
    EXPECT_FALSE(value.SetFromInt16(-10));
    EXPECT_EQ(value.AsInt16(), 5);
}

} // namespace
