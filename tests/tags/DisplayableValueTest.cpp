// Value texts by number format kind in both directions, with display formats, password
// presentation and label layouts.

#include "TagTestSupport.h"

#include "tags/RunnerTextsAbs.h"
#include "tags/DisplayableValue.h"
#include "tags/DurationTagValue.h"
#include "tags/StringTagValue.h"
#include "tags/ValueFormatting.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

using TagTest::MakeNumeric;

// One row's display settings. The kind, decimals and raw flag go to the DisplayableValue under
// test; format is used only with withFormat set, otherwise the value gets a null table.
struct Presentation {
    std::uint8_t kind = 0;
    std::uint8_t decimals = 0;
    bool raw = false;
    bool withFormat = false;
    DisplayFormat format;
};

// Scaling 1 multiplies by numerator/denominator and then adds the offset: with 9, 5 and 32 a
// stored 100 shows as 100 * 9 / 5 + 32 = 212. Scaling 2 adds the offset first: with 1, 2 and 10 a
// stored 7 gives (7 + 10) / 2 = 8.5, shown rounded as 9. Scaling 0 leaves the number as stored, so
// only width, decimals and leading zeros act.
DisplayFormat Format(std::uint8_t scaling, std::uint32_t numerator, std::uint32_t denominator, std::int64_t offset,
                     std::uint8_t width = 0, std::uint8_t decimals = 0, bool leadingZeros = false)
{
    DisplayFormat f;
    f.scalingKind = scaling;
    f.numerator = numerator;
    f.denominator = denominator;
    f.offset = offset;
    f.minimumWidth = width;
    f.decimals = decimals;
    f.leadingZeros = leadingZeros ? 1 : 0;
    // The label test registers its unit text under this same number, so the two must change
    // together.
    f.unitTextId = 7;
    return f;
}

// A table with one selector (index 0) pointing at format id 0.
std::unique_ptr<DisplayFormatTable> TableWith(const DisplayFormat& format)
{
    auto table = std::make_unique<DisplayFormatTable>();
    table->selectors.push_back(std::make_unique<IndexCycler>(std::vector<std::uint16_t>{0}));
    table->formats.push_back(std::make_unique<DisplayFormat>(format));
    return table;
}

// A row is a round trip on one object: stored goes in, shown comes out, typed is parsed back and
// after is what the tag then holds. With a null typed text, accepted and after are not read.
struct TextCase {
    const char* name;
    int type;
    // A double serves all types, so an integer row needs a number that a double holds exactly.
    // 400000000000000000 lies above 2^53 but qualifies, being 2^19 * 5^17.
    double stored;
    Presentation presentation;
    const char* shown;   // GetText of the stored value
    const char* typed;   // text given to SetFromText (null: no parse step)
    // False does not imply that the tag kept its number. Letters or an empty entry leave the
    // stored 9 alone, while a lone minus on a double, or on an integer with a display format,
    // answers false and leaves 0.
    bool accepted;
    // Read from the tag without the presentation, so it is the unscaled number: typing 212 under
    // the 9/5 + 32 format leaves 100.
    const char* after;   // FormatTagValueText after the parse
};

// Presentation without a display format. In kind 8 an integer counts seconds, so 3725 = 1 * 3600 +
// 2 * 60 + 5 reads 01:02:05. With raw set the decimal digits fill the fields themselves, so 10205
// gives the same text and is parsed back to 10205. Kinds 9 and 10 count milliseconds, kind 11
// minutes.
Presentation Kind(std::uint8_t kind, std::uint8_t decimals = 0, bool raw = false)
{
    Presentation p;
    p.kind = kind;
    p.decimals = decimals;
    p.raw = raw;
    return p;
}

// The presentation's decimals stay 0 because these rows carry them in the format. Raw turns the
// scaling off in both directions: 100 shows as 100 instead of 212, and a typed 7 is stored as 7.
Presentation WithFormat(std::uint8_t kind, const DisplayFormat& format, bool raw = false)
{
    Presentation p;
    p.kind = kind;
    p.raw = raw;
    p.withFormat = true;
    p.format = format;
    return p;
}

// Parsing inverts the scaling and has to round: 1333333333333333333 * 3 / 10 is
// 399999999999999999.9, and only rounding brings back the stored 400000000000000000. An inverse
// outside the type's range is clamped, so 50 - 100 becomes 0 for a UInt16. A zero denominator
// shows the offset alone, and a zero numerator, which has no inverse, parses to 0. In BCD each
// hexadecimal digit is one decimal digit, so a typed 4321 is stored as 0x4321 = 17185.
const TextCase textCases[] = {
    // Decimal with the presentation's own decimals (kind 13); a typed point is aligned to them.
    {"k13 1234", TagTypeInt16, 1234, Kind(13, 2), "12.34", "12.34", true, "1234"},
    {"k13 5", TagTypeInt16, 5, Kind(13, 2), "0.05", "-0.05", true, "-5"},
    {"k13 -5", TagTypeInt16, -5, Kind(13, 2), "-0.05", "0.5", true, "50"},
    {"k13 fewer decimals typed", TagTypeInt16, 0, Kind(13, 2), "0.00", "12.3", true, "1230"},
    {"k13 trailing zeros", TagTypeInt16, 0, Kind(13, 2), "0.00", "12.300", true, "1230"},
    {"k13 too many decimals", TagTypeInt16, 7, Kind(13, 2), "0.07", "12.345", false, "7"},
    {"k13 no point keeps digits", TagTypeInt16, 0, Kind(13, 2), "0.00", "1234", true, "1234"},
    {"k13 float", TagTypeFloat, 3.14159, Kind(13, 2), "3.14", "2.5", true, "2.5"},
    // Hexadecimal, octal, binary, BCD.
    {"hex u8", TagTypeUInt8, 255, Kind(1), "FF", "a0", true, "160"},
    {"hex s16 negative", TagTypeInt16, -26, Kind(1), "-1A", "-1A", true, "-26"},
    {"octal u8", TagTypeUInt8, 255, Kind(2), "377", "17", true, "15"},
    {"octal u16 all digits", TagTypeUInt16, 65535, Kind(2), "177777", nullptr, false, nullptr},
    {"binary u8", TagTypeUInt8, 255, Kind(3), "11111111", "101", true, "5"},
    {"binary zero", TagTypeUInt8, 0, Kind(3), "0", "-", true, "0"},
    {"binary leading zeros", TagTypeUInt8, 5, WithFormat(3, Format(0, 1, 1, 0, 8, 0, true)), "00000101", "110", true, "6"},
    {"bcd u16", TagTypeUInt16, 0x1234, Kind(4), "1234", "4321", true, "17185"},
    // Time kinds on integers.
    {"m:ss 125", TagTypeInt32, 125, Kind(5), "2:05", "2:05", true, "125"},
    {"m:ss 5", TagTypeInt32, 5, Kind(5), "0:05", "1:00", true, "60"},
    {"m:ss negative", TagTypeInt32, -125, Kind(5), "-2:05", nullptr, false, nullptr},
    {"m:ss 3600", TagTypeInt32, 3600, Kind(5), "60:00", nullptr, false, nullptr},
    {"hh:mm:ss", TagTypeInt32, 3725, Kind(8), "01:02:05", "01:02:05", true, "3725"},
    {"hh:mm:ss grows", TagTypeUInt32, 360000, Kind(8), "100:00:00", nullptr, false, nullptr},
    {"hh:mm:ss negative", TagTypeInt32, -3725, Kind(8), "-01:02:05", "-01:02:05", true, "-3725"},
    {"hh:mm:ss raw", TagTypeInt32, 10205, Kind(8, 0, true), "01:02:05", "01:02:05", true, "10205"},
    {"ss.mmm", TagTypeInt32, 5, Kind(9), "00.005", "01.500", true, "1500"},
    {"mm:ss.mmm", TagTypeInt32, 61234, Kind(10), "01:01.234", "02:00.001", true, "120001"},
    {"hh:mm", TagTypeInt32, 90, Kind(11), "01:30", "02:15", true, "135"},
    {"mm:ss", TagTypeInt32, 125, Kind(12), "02:05", "00:59", true, "59"},
    // Floating-point values: kind 0 without a format shows no decimals; unsupported kinds.
    {"float kind 0", TagTypeFloat, 2.75, Kind(0), "3", "2.5", true, "2.5"},
    {"float kind 1", TagTypeDouble, 2.5, Kind(1), "0", nullptr, false, nullptr},
    {"float kind 6", TagTypeDouble, 2.5, Kind(6), "", nullptr, false, nullptr},
    {"double minus alone", TagTypeDouble, 2.5, Kind(0), "2", "-", false, "0"},
    // A text that holds no number of the kind is refused; a negative number for an unsigned value too.
    {"unsigned minus five", TagTypeUInt8, 9, Kind(0), "9", "-5", false, "9"},
    {"unsigned minus zero", TagTypeUInt8, 9, Kind(0), "9", "-0", true, "0"},
    {"empty entry", TagTypeUInt16, 9, Kind(0), "9", "", false, "9"},
    {"letters", TagTypeInt16, 9, Kind(0), "9", "abc", false, "9"},
    {"empty float entry", TagTypeFloat, 9, Kind(0), "9", "", false, "9"},
    {"beyond 64 bits", TagTypeUInt64, 9, Kind(0), "9", "99999999999999999999999", false, "9"},
    {"empty time entry", TagTypeInt32, 9, Kind(8), "00:00:09", "::", false, "9"},
    {"signed minus alone", TagTypeInt16, 9, Kind(0), "9", "-", true, "0"},
    // Display formats: scaling, offset, width, decimals.
    {"scaled offset after", TagTypeInt16, 100, WithFormat(0, Format(1, 9, 5, 32)), "212", "212", true, "100"},
    {"scaled offset before", TagTypeInt16, 7, WithFormat(0, Format(2, 1, 2, 10)), "9", nullptr, false, nullptr},
    {"denominator zero", TagTypeInt16, 1234, WithFormat(0, Format(1, 1, 0, 32)), "32", nullptr, false, nullptr},
    {"numerator zero parse", TagTypeInt16, 1, WithFormat(0, Format(1, 0, 1, 32)), "32", "50", true, "0"},
    {"raw skips scaling", TagTypeInt16, 100, WithFormat(0, Format(1, 9, 5, 32), true), "100", "7", true, "7"},
    {"format decimals", TagTypeInt16, 1234, WithFormat(0, Format(0, 1, 1, 0, 0, 2)), "12.34", "12.3", true, "1230"},
    {"leading zeros and point", TagTypeInt16, 12, WithFormat(0, Format(0, 1, 1, 0, 4, 1, true)), "001.2", nullptr, false, nullptr},
    {"unsigned below offset clamps", TagTypeUInt16, 200, WithFormat(0, Format(1, 1, 1, 100)), "300", "50", true, "0"},
    {"unsigned negative offset", TagTypeUInt16, 5, WithFormat(0, Format(1, 1, 1, -10)), "-5", "-3", true, "7"},
    {"64-bit scaling in 128 bits", TagTypeInt64, 400000000000000000.0, WithFormat(0, Format(1, 10, 3, 0)),
     "1333333333333333333", "1333333333333333333", true, "400000000000000000"},
    {"float scaled", TagTypeDouble, 100, WithFormat(0, Format(1, 9, 5, 32, 0, 1)), "212.0", "32", true, "0"},
    {"format minus alone", TagTypeInt16, 9, WithFormat(0, Format(0, 1, 1, 0)), "9", "-", false, "0"},
    {"format dot alone float", TagTypeFloat, 9, WithFormat(0, Format(0, 1, 1, 0)), "9", ".", false, "0"},
};

class DisplayTextTable : public ::testing::TestWithParam<TextCase> {};

// The display is checked first because the parse overwrites the stored number. Both go through the
// same object and so share kind, decimals, raw flag and format.
TEST_P(DisplayTextTable, FormatsAndParses)
{
    const TextCase& c = GetParam();
    auto owned = MakeNumeric(c.type);
    ASSERT_TRUE(owned);
    // Ownership moves into shown below; this plain pointer remains for reading the tag and is
    // valid while shown lives.
    TagValue* value = owned.get();
    if (c.type == TagTypeInt64) {
        value->SetFromInt64(static_cast<std::int64_t>(c.stored));
    } else {
        value->SetFromDouble(c.stored);
    }
    // Declared before shown so that it is destroyed after it: shown receives a bare pointer, which
    // does not keep the table alive.
    std::unique_ptr<DisplayFormatTable> table;
    if (c.presentation.withFormat) {
        table = TableWith(c.presentation.format);
    }
    DisplayableValue shown(std::move(owned), c.presentation.kind, table.get(), 0, 0);
    shown.SetDecimals(c.presentation.decimals);
    shown.SetRaw(c.presentation.raw);

    EXPECT_EQ(shown.GetText(), c.shown);
    if (c.typed != nullptr) {
        EXPECT_EQ(shown.SetFromText(c.typed), c.accepted);
        EXPECT_EQ(FormatTagValueText(*value), c.after);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DisplayTextTable, ::testing::ValuesIn(textCases),
                         [](const ::testing::TestParamInfo<TextCase>& testCase) {
                             // gtest allows only letters, digits and underscores in these names
                             // and requires them to be unique after the replacement. The rows "k13
                             // 5" and "k13 -5" stay apart by a single underscore: k13_5 and
                             // k13__5.
                             std::string name = testCase.param.name;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) {
                                     ch = '_';
                                 }
                             }
                             return name;
                         });

struct DurationCase {
    std::uint8_t kind;
    std::int64_t milliseconds;
    const char* shown;
    const char* typed;
    std::int64_t parsed;
};

// Kinds that count seconds or minutes on a plain integer work on milliseconds here: kind 11 shows
// 5400000, which is 90 minutes, as 01:30 and reads 02:00 back as 7200000. Kind 0 has no text for a
// duration and gives an empty one.
TEST(DisplayableValueDurations, MasksInBothDirections)
{
    const DurationCase cases[] = {
        {10, 61234, "01:01.234", "01:01.234", 61234},
        {11, 5400000, "01:30", "02:00", 7200000},
        {12, 125000, "02:05", "02:05", 125000},
        {8, 3725000, "01:02:05", "00:00:01", 1000},
        {9, 1500, "01.500", "00.250", 250},
    };
    for (const DurationCase& c : cases) {
        DisplayableValue shown(std::make_unique<DurationTagValue>(0, c.milliseconds), c.kind, nullptr, 0, 0);
        EXPECT_EQ(shown.GetText(), c.shown) << int(c.kind);
        EXPECT_TRUE(shown.SetFromText(c.typed));
        EXPECT_EQ(shown.GetValue()->AsInt64(), c.parsed) << int(c.kind);
    }
    DisplayableValue decimal(std::make_unique<DurationTagValue>(0, 5), 0, nullptr, 0, 0);
    EXPECT_EQ(decimal.GetText(), "");
}

TEST(DisplayableValuePassword, StarsPerCharacterOrFixedMaskUnlessRevealed)
{
    auto text = CreateLocalStringValue(64, DataModel::StrEncoding::Utf8);
    // The literal is split because c is a hexadecimal digit and would otherwise be read as part of
    // the \xA9 escape. C3 A9 is one character in UTF-8, so counting bytes would give seven stars.
    text->SetText("s\xC3\xA9" "cret"); // six characters, seven bytes
    DisplayableValue shown(std::move(text), true, 0);
    EXPECT_EQ(shown.GetText(), "******");
    EXPECT_EQ(shown.GetText(true), "s\xC3\xA9" "cret");
    // The second flag asks for a fixed mask: four stars, although the text has six characters.
    shown.SetPasswordMode(true, true);
    EXPECT_EQ(shown.GetText(), "****");
    DisplayableValue number(std::make_unique<NumericValue<std::int32_t>>(12345), true, 0);
    EXPECT_EQ(number.GetText(), "*****");
}

// No password flag is passed; the sensitive mark on the tag alone switches the masking on, for the
// labeled text as well. Passing true to GetText still reveals the text.
TEST(DisplayableValuePassword, ASecretTagIsMaskedInEveryFieldThatShowsIt)
{
    auto text = CreateLocalStringValue(64, DataModel::StrEncoding::Utf8);
    text->SetText("secret");
    text->SetSensitive(true);
    DisplayableValue shown(text.get(), 0, nullptr, 0, 0);
    EXPECT_TRUE(shown.IsPassword());
    EXPECT_EQ(shown.GetText(), "******");
    EXPECT_EQ(shown.GetLabeledText(), "******");
    EXPECT_EQ(shown.GetText(true), "secret");
}

// Kinds 1 and 8 mean hexadecimal and a time for an integer, but change neither text nor parse
// here. The string must keep the colon of 12:00 instead of being reduced to digits.
TEST(DisplayableValueKinds, BoolAndStringIgnoreTheKind)
{
    DisplayableValue flag(std::make_unique<NumericValue<bool>>(true), false, 1);
    EXPECT_EQ(flag.GetText(), "1");
    EXPECT_TRUE(flag.SetFromText("0"));
    EXPECT_FALSE(flag.SetFromText("yes"));
    EXPECT_EQ(flag.GetText(), "0");
    auto text = CreateLocalStringValue(10, DataModel::StrEncoding::Utf8);
    DisplayableValue shown(std::move(text), false, 8);
    EXPECT_TRUE(shown.SetFromText("12:00"));
    EXPECT_EQ(shown.GetText(), "12:00");
    DisplayableValue none(static_cast<TagValue*>(nullptr), 0, nullptr, 0, 0);
    EXPECT_EQ(none.GetText(), "");
    EXPECT_FALSE(none.SetFromText("1"));
}

// Registers itself through RunnerTextsSlot for its own lifetime, so it must exist while labels are
// built. The destructor has to take it out again, or the slot would be left with a pointer to a
// dead object.
class UnitTexts : public RunnerTextsAbs {
public:
    UnitTexts() { RunnerTextsSlot::Install(this); }
    ~UnitTexts() override { RunnerTextsSlot::Remove(this); }
    std::string GetText(std::int32_t number) const override
    {
        const auto found = texts.find(number);
        return found == texts.end() ? std::string() : found->second;
    }
    std::uint32_t GetImage(std::uint16_t, bool) override { return 0; }
    std::map<std::int32_t, std::string> texts;
};

// Layout 9 is not one of the layouts that place a unit and falls back to the number alone, as
// layout 0 does.
TEST(DisplayableValueLabels, LayoutsPlaceTheUnitText)
{
    UnitTexts units;
    units.texts[7] = "kg";
    auto table = TableWith(Format(0, 1, 1, 0));
    NumericValue<std::int16_t> value(12);
    const std::pair<std::uint8_t, const char*> layouts[] = {
        {0, "12"}, {1, "kg"}, {2, "kg\n12"}, {3, "12\nkg"}, {4, "12 kg"}, {5, "kg 12"}, {9, "12"},
    };
    for (const auto& [layout, expected] : layouts) {
        DisplayableValue shown(&value, 0, table.get(), 0, layout);
        EXPECT_EQ(shown.GetLabeledText(), expected) << int(layout);
    }
    EXPECT_EQ(DisplayableValue(&value, 0, table.get(), 0, 0).GetFormatText(), "kg");

    // An empty unit takes its separator with it: layout 4 then gives 12 without a trailing space.
    units.texts.clear();
    EXPECT_EQ(DisplayableValue(&value, 0, table.get(), 0, 4).GetLabeledText(), "12");
    EXPECT_EQ(DisplayableValue(&value, 0, nullptr, 0, 1).GetLabeledText(), "");
    EXPECT_EQ(DisplayableValue(&value, 0, nullptr, 0, 4).GetLabeledText(), "12");
}

// GetText makes the format current, and moving the selector makes it stale until the next GetText.
// This reports that a text is outdated although the tag's number is unchanged.
TEST(DisplayableValueFormats, SwitchingASelectorMakesTheFormatStale)
{
    auto table = TableWith(Format(0, 1, 1, 0));
    table->formats.push_back(std::make_unique<DisplayFormat>(Format(1, 10, 1, 0)));
    // Replaces the selector from TableWith, which knew id 0 alone, so that Next moves on to format
    // 1. That format multiplies by 10 and turns the stored 3 into 30.
    table->selectors[0] = std::make_unique<IndexCycler>(std::vector<std::uint16_t>{0, 1});
    NumericValue<std::int16_t> value(3);
    DisplayableValue shown(&value, 0, table.get(), 0, 0);
    EXPECT_TRUE(shown.IsFormatStale()); // nothing shown yet
    EXPECT_EQ(shown.GetText(), "3");
    EXPECT_FALSE(shown.IsFormatStale());
    table->selectors[0]->Next();
    EXPECT_TRUE(shown.IsFormatStale());
    EXPECT_EQ(shown.GetSelectedFormatId(), 1);
    EXPECT_EQ(shown.GetText(), "30");
    EXPECT_FALSE(shown.IsFormatStale());
    EXPECT_EQ(DisplayableValue(&value, 5, table.get(), 0, 0).GetFormatAttribute(), 2);
    EXPECT_EQ(DisplayableValue(&value, 0, table.get(), DisplayFormatTable::NoIndex, 0).GetSelectedFormatId(), 0xFFFF);
}

class DisplayableValueRegistry : public TagTest::RegistryTest {};

// A clone holds a local copy of the tag, so editing it leaves the registered value at 42 until
// AssignValueFrom writes the 7 back. An id without a value clones to null.
TEST_F(DisplayableValueRegistry, ByTagIdCloneAndAssign)
{
    TagRegistry::Instance().AppendBucket(0, 2);
    TagRegistry::Instance().SetValue(1, TagRegistry::ValueWord::Owned(std::make_unique<NumericValue<std::int16_t>>(42)));
    DisplayableValue byId(1u, 0, nullptr, 0, 0);
    EXPECT_EQ(byId.GetText(), "42");
    DisplayableValue unknown(9u, 0, nullptr, 0, 0);
    EXPECT_FALSE(unknown.HasValue());
    EXPECT_EQ(unknown.Clone(), nullptr);

    auto copy = byId.Clone();
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->GetValue()->IsLocalCopy());
    copy->SetFromText("7");
    EXPECT_EQ(byId.GetText(), "42");
    EXPECT_TRUE(byId.AssignValueFrom(*copy));
    EXPECT_EQ(byId.GetText(), "7");
}

TEST(ValueFormattingFunctions, BcdMasksAndGenericTexts)
{
    EXPECT_EQ(BcdToBinary(-0x12), -12);
    EXPECT_EQ(BinaryToBcd(-12), -0x12);
    EXPECT_EQ(BinaryToBcdUnsigned(1234), 0x1234u);
    EXPECT_EQ(BcdToBinaryUnsigned(0x1A), 20u); // a nibble above 9 counts with its value
    // The mask takes decimal digits, not seconds. It fills from the right and the leftmost field
    // takes whatever is left, so 1000000 splits into 100, 00 and 00. Missing digits become zeros,
    // as in 01:30 from 130.
    EXPECT_EQ(FormatMaskText("##:##:##", 1000000), "100:00:00");
    EXPECT_EQ(FormatMaskText("##:##", 130), "01:30");
    EXPECT_EQ(KeepDigitsAndSign("-1a:2.3"), "-123");
    EXPECT_TRUE(IsTimeMaskKind(8));
    EXPECT_FALSE(IsTimeMaskKind(13));

    // The preset text proves that kind 0 writes nothing at all, not even an empty string.
    std::string out = "kept";
    FormatDurationValue(out, 0, 1000);
    EXPECT_EQ(out, "kept");

    FormatRequest<double> floating;
    floating.leadingZeros = true;
    // The minimum width counts digits only: 314 is padded to 00314, and the point and the sign
    // come on top.
    floating.minimumWidth = 5;
    floating.decimals = 2;
    floating.value = -3.14159;
    FormatFloatingValue(out, floating);
    EXPECT_EQ(out, "-003.14");

    // One byte limits the text to two hexadecimal digits. 255 is FF, and one decimal puts the
    // point before the last digit; 0x1FF loses its leading 1 and gives the same text.
    FormatRequest<std::int64_t> hex;
    hex.kind = 1;
    hex.decimals = 1;
    hex.size = 1;
    hex.value = 255;
    FormatSignedValue(out, hex);
    EXPECT_EQ(out, "F.F");
    hex.value = 0x1FF; // digits beyond the size's limit are dropped from the front
    FormatSignedValue(out, hex);
    EXPECT_EQ(out, "F.F");

    NumericValue<std::uint32_t> u32(4);
    EXPECT_FALSE(SetTagValueFromText(u32, "-5"));
    EXPECT_FALSE(SetTagValueFromText(u32, "none"));
    EXPECT_EQ(u32.AsUInt32(), 4u);
    EXPECT_TRUE(SetTagValueFromText(u32, "17"));
    EXPECT_EQ(FormatTagValueText(u32), "17");
    NumericValue<float> f(0);
    EXPECT_FALSE(SetTagValueFromText(f, "-"));
    EXPECT_TRUE(SetTagValueFromText(f, "1.25"));
    EXPECT_EQ(FormatTagValueText(f), "1.25");
}

} // namespace
