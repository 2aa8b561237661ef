/*
 * Exercises a word that either owns a constant or borrows a tag living elsewhere, and checks which
 * of the two it holds after setting, resetting and assigning. The raw number tells two empty
 * states apart: 0 after a reset or once the content has moved away, 1 for a borrowed null.
 * Constants come from setters or from two 32-bit operands whose reading depends on a reference
 * value. Tag ids are looked up in the registry, which has to be filled first, and the binding
 * checks refuse an unfit tag with an exception.
 */
#include "TagTestSupport.h"

#include "tags/ConstDynamic.h"
#include "tags/StringTagValue.h"
#include "utility/Exceptions.h"

#include <gtest/gtest.h>

#include <bit>

namespace {

class ConstDynamicTest : public TagTest::RegistryTest {};

TEST_F(ConstDynamicTest, ConstantsAreOwnedAndReplaced)
{
    ConstDynamic word;
    word.SetConstantFloat(1.5f);
    ASSERT_TRUE(word.IsOwned());
    word.SetConstantS16(300);
    EXPECT_EQ(word->GetTypeCode(), TagTypeInt16);
    EXPECT_EQ(word->AsInt16(), 300);
    EXPECT_TRUE(word->IsLocalCopy());
    EXPECT_TRUE(word->HasFlag(TagValue::FlagStandAlone));
    word.Reset();
    EXPECT_EQ(word.GetRaw(), 0u);
}

TEST_F(ConstDynamicTest, BorrowedValuesAreNeverDeleted)
{
    // This tag lives on the stack, so a delete by Reset(), by the assignment or at the end of the
    // inner scope would be an error.
    NumericValue<std::int32_t> tag(9);
    {
        ConstDynamic word = ConstDynamic::BorrowedFrom(&tag);
        EXPECT_TRUE(word.IsBorrowed());
        EXPECT_EQ(word.Get(), &tag);
        word.Reset();
        word = ConstDynamic::MakeBorrowed(&tag);
    }
    EXPECT_EQ(tag.AsInt32(), 9);
}

TEST_F(ConstDynamicTest, OperandsFollowTheReferenceValue)
{
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(2.5);
    const auto low = static_cast<std::uint32_t>(bits);
    const auto high = static_cast<std::uint32_t>(bits >> 32);
    NumericValue<float> floating(0);
    NumericValue<std::int16_t> signed16(0);

    ConstDynamic word;
    // A floating-point reference joins the two halves into the double 2.5. The integer reference
    // below reads the same 64 bits as a signed number, and without a reference they count as
    // unsigned.
    word.SetFromOperand(&floating, false, low, high);
    EXPECT_EQ(word->AsDouble(), 2.5);
    word.SetFromOperand(&signed16, false, low, high);
    EXPECT_EQ(word->GetTypeCode(), TagTypeInt64);
    EXPECT_EQ(word->AsInt64(), static_cast<std::int64_t>(bits));
    word.SetFromOperand(nullptr, false, 7, 0);
    EXPECT_EQ(word->GetTypeCode(), TagTypeUInt64);

    TagRegistry::Instance().AppendBucket(0x1000000, 1);
    TagRegistry::Instance().SetValue(0x1000000, TagRegistry::ValueWord::Owned(std::make_unique<NumericValue<bool>>(true)));
    word.SetFromOperand(nullptr, true, 0x1000000, 0);
    EXPECT_TRUE(word.IsBorrowed());
    EXPECT_EQ(word.Get(), TagRegistry::Instance().Find(0x1000000));
    word.SetFromOperand(nullptr, true, 42, 0); // no bucket: a borrowed nothing
    EXPECT_EQ(word.GetRaw(), 1u);
    EXPECT_FALSE(word.HasValue());
}

TEST_F(ConstDynamicTest, AssignMovesOwnedAndBorrowsTheRest)
{
    ConstDynamic owned;
    owned.SetConstantU8(3);
    ConstDynamic target;
    target.Assign(owned);
    EXPECT_TRUE(target.IsOwned());
    EXPECT_EQ(owned.GetRaw(), 0u);

    NumericValue<std::int8_t> tag(1);
    ConstDynamic borrowed = ConstDynamic::BorrowedFrom(&tag);
    ConstDynamic second;
    second.Assign(borrowed);
    EXPECT_TRUE(second.IsBorrowed());
    EXPECT_EQ(borrowed.GetRaw(), 0u);

    // An empty source ends as a borrowed null, not as the 0 that Reset() leaves.
    ConstDynamic empty;
    ConstDynamic third;
    third.Assign(empty);
    EXPECT_EQ(third.GetRaw(), 1u);

    // The word takes over the object and empties the holder, so just one owner is left to delete
    // it.
    std::unique_ptr<TagValue> holder = std::make_unique<NumericValue<double>>(4.0);
    third.MoveAssign(holder);
    EXPECT_FALSE(holder);
    EXPECT_TRUE(third.IsOwned());
}

TEST_F(ConstDynamicTest, BindingChecksRefuseUnfitTags)
{
    // Id 0 becomes a number and id 1 a text, so each serves as the wrong type for the other's
    // check; id 5 lies outside this bucket.
    TagRegistry::Instance().AppendBucket(0, 2);
    TagRegistry::Instance().SetValue(0, TagRegistry::ValueWord::Owned(std::make_unique<NumericValue<std::int16_t>>(1)));
    TagRegistry::Instance().SetValue(
        1, TagRegistry::ValueWord::Owned(std::make_unique<StringTagValue>(10, DataModel::StrEncoding::Utf8)));
    EXPECT_NE(ConstDynamic::BindNumericTag(0), nullptr);
    EXPECT_NE(ConstDynamic::BindStringTag(1), nullptr);
    const auto expectRefusal = [](auto bind, std::uint32_t id, const char* text) {
        try {
            bind(id);
            ADD_FAILURE() << "no exception for " << text;
        } catch (const Exception& error) {
            EXPECT_STREQ(error.what(), text);
        }
    };
    expectRefusal(ConstDynamic::BindStringTag, 0, "Invalid string tag ID");
    expectRefusal(ConstDynamic::BindNumericTag, 1, "Invalid tag");
    expectRefusal(ConstDynamic::BindTimeTag, 5, "Invalid time tag");
}

} // namespace
