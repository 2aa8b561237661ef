// Screen texts with placeholders: how a text is split into literal and value parts, and the
// record parts and conversion tables the screen record readers share.

#include "project/ItemTextList.h"
#include "project/RecordParts.h"
#include "project/ScreenTypeTables.h"

#include <gtest/gtest.h>

namespace {

// Makes separate value objects with the ids 0xF000, 0xF001 and so on. They are held by shared
// pointers, so a test can check whether a list refers to the very same object.
std::vector<ItemTextList::Value> Definitions(std::size_t count)
{
    std::vector<ItemTextList::Value> values;
    for (std::size_t i = 0; i < count; ++i) {
        values.push_back(std::make_shared<DisplayableValue>(0xF000 + static_cast<uint32_t>(i), 0, nullptr, 0, 0));
    }
    return values;
}

// The parts as text: "L<literal>" or "V<index into the list's values>", joined by "|".
std::string Describe(const ItemTextList& list)
{
    // The number after V is a position in the list's own values, not the number written in the
    // placeholder. Any other kind of part shows up as E, and a literal index outside the list
    // throws from at().
    std::string out;
    for (const auto& part : list.Parts()) {
        if (!out.empty()) {
            out += "|";
        }
        if (const auto* literal = dynamic_cast<const LiteralTextPart*>(part.get())) {
            out += "L" + list.Literals().at(literal->Index());
        } else if (const auto* value = dynamic_cast<const ValueTextPart*>(part.get())) {
            out += "V" + std::to_string(value->Index());
        } else {
            out += "E";
        }
    }
    return out;
}

// definitions is the number of values offered to the parser, while values is the number the
// finished list must hold. They differ when a definition is unused.
struct ParseCase {
    const char* name;
    const char* text;
    std::size_t definitions;
    const char* parts;
    std::size_t values;
};

class PlaceholderParserTest : public testing::TestWithParam<ParseCase> {};

} // namespace

TEST_P(PlaceholderParserTest, SplitsTheText)
{
    const ParseCase& c = GetParam();
    const auto definitions = Definitions(c.definitions);
    const ItemTextList list = ParseTextWithPlaceholders(c.text, definitions);
    EXPECT_EQ(Describe(list), c.parts);
    EXPECT_EQ(list.Values().size(), c.values);
}

// A number with a definition becomes a value, one without becomes the literal N/A, and a body that
// is no number stays as written. In "a <%x b<%1>c" the second opening ends the first, so "<%x b"
// is literal, and definition 1 is the first one used and becomes V0. A value used twice is listed
// once. "<%>" leaves no part at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceholderParserTest,
    testing::Values(ParseCase{"WordValueWord", "Speed <%0> rpm", 1, "LSpeed |V0|L rpm", 1},
                    ParseCase{"SameValueTwice", "<%0><%0>", 1, "V0|V0", 1},
                    ParseCase{"UnclosedBeforeComplete", "a <%x b<%1>c", 2, "La |L<%x b|V0|Lc", 1},
                    ParseCase{"SecondDefinitionFirstInList", "<%1>/<%0>", 2, "V0|L/|V1", 2},
                    ParseCase{"IndexWithoutDefinition", "x<%7>y", 2, "Lx|LN/A|Ly", 0},
                    ParseCase{"NegativeIndex", "<%-1>", 2, "LN/A", 0},
                    ParseCase{"SignedZero", "<%+0>", 1, "V0", 1},
                    ParseCase{"HugeIndex", "<%99999999999999999999999>", 1, "LN/A", 0},
                    ParseCase{"LetterBody", "a<%b>c", 1, "La|L<%b>|Lc", 0},
                    ParseCase{"SignAlone", "<%->", 1, "L<%->", 0},
                    ParseCase{"EmptyPlaceholder", "<%>", 1, "", 0},
                    ParseCase{"CloseWithoutOpen", "a > b", 0, "La > b", 0},
                    ParseCase{"OpenAtTheEnd", "tail <%", 1, "Ltail |L<%", 0},
                    ParseCase{"EmptyText", "", 1, "", 0}),
    [](const testing::TestParamInfo<ParseCase>& param) { return std::string(param.param.name); });

// The parts and literals move to the target, leaving the source without any. The values are shared
// pointers that both lists keep, so the source still counts one.
TEST(ItemTextListTest, HandingOnMovesThePartsAndSharesTheValues)
{
    const auto definitions = Definitions(1);
    ItemTextList source = ParseTextWithPlaceholders("n=<%0>", definitions);
    ItemTextList target(std::move(source));
    EXPECT_EQ(Describe(target), "Ln=|V0");
    EXPECT_TRUE(source.Parts().empty());
    EXPECT_TRUE(source.Literals().empty());
    ASSERT_EQ(target.Values().size(), 1u);
    EXPECT_EQ(target.Values()[0], definitions[0]);
    EXPECT_EQ(source.Values().size(), 1u);
}

// A part holds just an index and looks its content up in the list passed to GetText. With a list
// too short for the index it must throw rather than read past the end.
TEST(ItemTextListTest, PartOutsideItsListRaisesOutOfRange)
{
    const ItemTextList empty;
    EXPECT_THROW(LiteralTextPart(0).GetText(empty), std::out_of_range);
    EXPECT_THROW(ValueTextPart(2).GetText(empty), std::out_of_range);
}

// Zero is a stored value like any other and not a sign for "use the default". Decoding 32 zero
// bytes must replace even the defaults that are not zero, such as the font size 12 and the grey of
// colour4.
TEST(RecordPartsTest, TextStyleOfZerosReplacesEveryDefault)
{
    const uint8_t zeros[32] = {};
    const TextStyleRecord style = TextStyleRecord::Decode(zeros);
    EXPECT_EQ(style.colour2, (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(style.colour3, (Rgba{0, 0, 0, 0}));
    // hasFont tells a decoded style from the defaults, not a usable font from an empty one: it is
    // true here although the font request is empty.
    EXPECT_TRUE(style.hasFont);
    EXPECT_EQ(style.font, (FontRequest{}));
    EXPECT_EQ(style.textByteB, 0);
    EXPECT_FALSE(TextStyleRecord::Defaults().hasFont);
    EXPECT_EQ(TextStyleRecord::Defaults().font.size, 12);
    EXPECT_EQ(TextStyleRecord::Defaults().colour4, (Rgba{192, 192, 192, 255}));
}

// Both styles store four 16-bit spacing words, and decoding swaps the middle two: stored 1, 2, 3,
// 4 becomes 1, 3, 2, 4. Four different numbers are needed to see this.
TEST(RecordPartsTest, StylesDecodeTheirFieldsAndReorderTheSpacingWords)
{
    uint8_t text[32] = {1, 2, 3, 4, 9, 0, 14, 0};
    text[22] = 0x08 | 0x10; // bold, italic
    for (uint8_t i = 0; i < 4; ++i) {
        text[24 + 2 * i] = static_cast<uint8_t>(i + 1); // words 1, 2, 3, 4 at 24, 26, 28, 30
    }
    const TextStyleRecord style = TextStyleRecord::Decode(text);
    EXPECT_EQ(style.colour1, (Rgba{1, 2, 3, 4}));
    EXPECT_EQ(style.font, (FontRequest{9, 14, true, true, false}));
    EXPECT_EQ(style.spacing, (std::array<uint32_t, 4>{1, 3, 2, 4}));

    // The images are little-endian words, so 0x34, 0x12 is 0x1234. The bytes not listed are zero,
    // which keeps the other fields out of the comparison.
    uint8_t control[36] = {0x34, 0x12, 7, 0, 1, 2, 3, 4};
    control[20] = 1;
    for (uint8_t i = 0; i < 4; ++i) {
        // The spacing words start at 28 here and at 24 in the text style, in both cases as the
        // last 8 bytes of the part.
        control[28 + 2 * i] = static_cast<uint8_t>(i + 1);
    }
    const ControlStyleRecord decoded = ControlStyleRecord::Decode(control);
    EXPECT_EQ(decoded.image1, 0x1234);
    EXPECT_EQ(decoded.image2, 7);
    EXPECT_EQ(decoded.styleBytes, (std::array<uint8_t, 4>{1, 2, 3, 4}));
    EXPECT_TRUE(decoded.imagePlayer);
    EXPECT_EQ(decoded.spacing, (std::array<uint32_t, 4>{1, 3, 2, 4}));

    // Two colours of 4 bytes come first, so the 0xFF at offset 8 is what sets the frame flag; the
    // last three bytes are zero.
    const uint8_t frame[12] = {1, 1, 1, 1, 2, 2, 2, 2, 0xFF};
    EXPECT_TRUE(FrameRecord::Decode(frame).frameFlag);
    EXPECT_EQ(FrameRecord::Decode(frame).colour2, (Rgba{2, 2, 2, 2}));
}

TEST(ScreenTypeTablesTest, ConversionTables)
{
    EXPECT_EQ(ProjectTypeToValueType(0), 2);
    EXPECT_EQ(ProjectTypeToValueType(4), 8);
    EXPECT_EQ(ProjectTypeToValueType(12), 13);
    EXPECT_EQ(ProjectTypeToValueType(255), 255);
    // An id that is already a system screen's is kept. For 100 the second argument counts: 3 leads
    // to 65200, while 5 comes back as 5.
    EXPECT_EQ(SystemScreenIdForType(65009, 3), 65009u);
    EXPECT_EQ(SystemScreenIdForType(100, 3), 65200u);
    EXPECT_EQ(SystemScreenIdForType(100, 5), 5u);
    EXPECT_TRUE(IsSystemScreenGroup1(65010));
    EXPECT_TRUE(IsSystemScreenGroup2(65012));
    EXPECT_FALSE(IsSystemScreenGroup3(65001));

    uint32_t id = 0;
    uint32_t mask = 0;
    // Each first index has 8 words of 32 bits. Bit 63 of index 7 lies in word 63 / 32 = 1 at bit
    // 31, so the id is the base plus 7 * 8 + 1 and the mask is 0x80000000.
    ASSERT_TRUE(InternalBitTagForIndex(7, 63, id, mask));
    EXPECT_EQ(id, 0x1000092u + 56 + 1);
    EXPECT_EQ(mask, 0x80000000u);
    ASSERT_TRUE(InternalBitTagForIndex(7, 255, id, mask));
    // Bit 255 is in word 7, the last one: 0x1000092 + 56 + 7 = 0x10000D1.
    EXPECT_EQ(id, 0x10000D1u);
    // Index 8 is out of range. The outputs are overwritten on failure too, so the id and mask of
    // the call before cannot be used by mistake.
    EXPECT_FALSE(InternalBitTagForIndex(8, 0, id, mask));
    EXPECT_EQ(id, 0xFFFFFFFFu);
    EXPECT_EQ(mask, 0u);
}
