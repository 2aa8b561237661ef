// Bool, bit, string and duration values: where they differ from the numeric values.

#include "tags/BitTagValue.h"
#include "tags/DurationTagValue.h"
#include "tags/NumericValue.h"
#include "tags/StringTagValue.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// A number is compared with zero and not converted to an integer first, which would turn 0.5 into
// 0. The answer is true even for an unchanged value with the limit check on, so it does not tell
// whether anything changed.
TEST(BoolValue, AnyNonZeroIsOneAndEverySetterAnswersTrue)
{
    NumericValue<bool> value(false);
    value.SetLimitCheck(true);
    EXPECT_TRUE(value.SetFromDouble(0.5));
    EXPECT_TRUE(value.AsBool());
    EXPECT_TRUE(value.SetFromDouble(0.5)); // unchanged, still true
    EXPECT_TRUE(value.SetFromInt32(0));
    EXPECT_FALSE(value.AsBool());
    EXPECT_TRUE(value.IsNumeric());
    EXPECT_EQ(value.GetTypeCode(), TagTypeBool);
    value.Invert();
    EXPECT_EQ(value.ToString(), "1");
    value.ResetToInitialValue();
    EXPECT_EQ(value.AsUInt32(), 0u);
    NumericValue<std::int16_t> target(7);
    EXPECT_TRUE(NumericValue<bool>(true).AssignTo(target));
    EXPECT_EQ(target.AsInt16(), 1);
}

TEST(BitValue, KeepsItsExtensionAndIsNotNumeric)
{
    BitExtension extension;
    extension.word1 = 11;
    extension.flags = {1, 0, 1, 1};
    BitTagValue bit(extension, 2);
    EXPECT_FALSE(bit.IsNumeric());
    EXPECT_TRUE(bit.IsBool());
    EXPECT_EQ(bit.GetTypeCode(), TagTypeBit);
    // Any non-zero argument sets the bit, so 8 is stored as 1 and not as its lowest bit, which is
    // 0.
    EXPECT_TRUE(bit.SetFromUInt64(8));
    EXPECT_EQ(bit.ToString(), "1");
    bit.ResetToInitialValue(); // does nothing
    EXPECT_TRUE(bit.AsBool());
    auto clone = bit.Clone();
    auto* copy = dynamic_cast<BitTagValue*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetExtension().word1, 11u);
    EXPECT_EQ(copy->GetBitOrdinal(), 2);
    EXPECT_TRUE(copy->AsBool());
    EXPECT_TRUE(copy->IsLocalCopy());
}

TEST(StringValue, TextsFitTheirEncodingAndNumbersAreRefused)
{
    StringTagValue text("start", DataModel::StrEncoding::Iso8859_1, 4, 8);
    EXPECT_EQ(text.GetTypeCode(), TagTypeString);
    EXPECT_EQ(text.GetSize(), 8u);
    EXPECT_EQ(text.CopyData().GetLayout(), 4);
    // Numbers are not turned into text: the setter answers false and the old text stays.
    EXPECT_FALSE(text.SetFromInt32(5));
    EXPECT_EQ(text.GetText(), "start");
    // False here means that the text is already the stored one; below, it means that the encoding
    // cannot hold a character. The answer alone does not tell the two apart.
    EXPECT_FALSE(text.SetText("start"));
    EXPECT_FALSE(text.SetText("\xE2\x82\xAC")); // no euro sign in ISO-8859-1
    EXPECT_EQ(text.GetText(), "start");
    // Longer text is accepted and cut to the size of 8: "a longer" is exactly eight characters.
    EXPECT_TRUE(text.SetText("a longer text"));
    EXPECT_EQ(text.GetText(), "a longer");
    EXPECT_EQ(text.GetEncoding(), DataModel::StrEncoding::Iso8859_1);

    StringTagValue target(20, DataModel::StrEncoding::Utf8);
    EXPECT_TRUE(text.AssignTo(target));
    EXPECT_EQ(target.ToString(), "a longer");
    // A reset empties the text but keeps the encoding.
    text.ResetToInitialValue();
    EXPECT_EQ(text.GetText(), "");
    EXPECT_EQ(text.CopyData().GetEncoding(), DataModel::StrEncoding::Iso8859_1);

    auto local = CreateLocalStringValue(255, DataModel::StrEncoding::Utf8);
    EXPECT_EQ(local->GetSize(), 255u);
    EXPECT_EQ(local->GetFlags() & 0x13, 0x03);
}

TEST(DurationValue, ACountOfMillisecondsWithLimits)
{
    DurationTagValue duration(0xABCD, 1500);
    EXPECT_EQ(duration.GetTypeCode(), TagTypeInt64);
    EXPECT_TRUE(duration.IsDuration());
    std::ostringstream out;
    duration.WriteTo(out);
    EXPECT_EQ(out.str(), "1500 ms");

    // The stored 1500 is already above this maximum. Limits are applied to writes, so the number
    // stays until the next accepted one.
    duration.SetMaximum(1000);
    duration.SetLimitCheck(true);
    EXPECT_FALSE(duration.SetFromInt32(1001));
    EXPECT_TRUE(duration.SetFromInt32(1000));
    EXPECT_FALSE(duration.SetFromUInt64(18446744073709551615ull)); // saturates to the 64-bit maximum: above 1000
    EXPECT_EQ(duration.AsInt64(), 1000);
    EXPECT_EQ(duration.GetTypedData()->Get().header, 0xABCDu); // other words kept
    EXPECT_TRUE(duration.SetFromBool(true));
    EXPECT_EQ(duration.AsInt64(), 1);

    NumericValue<std::int64_t> target(0);
    // The assignment is refused although the duration reports the type code of a 64-bit integer;
    // matching codes do not make the two interchangeable.
    EXPECT_FALSE(duration.AssignTo(target));
    // The value stays at 1, so a reset neither clears a duration nor restores the 1500 it was
    // built with.
    duration.ResetToInitialValue();
    EXPECT_EQ(duration.AsInt64(), 1);
    auto clone = duration.Clone();
    EXPECT_EQ(clone->AsInt64(), 1);
    EXPECT_FALSE(clone->IsLimitCheckOn());
    // The clone takes the number but not the maximum of 1000; its limit is back at the type's own.
    EXPECT_EQ(dynamic_cast<DurationTagValue&>(*clone).GetMaximum(), std::numeric_limits<std::int64_t>::max());
}

} // namespace
