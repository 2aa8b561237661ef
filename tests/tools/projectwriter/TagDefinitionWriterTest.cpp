// Pins the tag definition records field by field: offsets, widths and byte order.

#include "tools/projectwriter/TagDefinitionWriter.h"

#include "tests/fixtures/LittleEndian.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace ProjectWriter;

// The value follows 20 common bytes, so a bool record takes 24. AddBool is expected to supply the
// zero at byte 4, which later tests show to differ by kind of record. The index 0xBEEF is stored
// low byte first, as EF BE.
TEST(TagDefinitionWriter, RecordFields)
{
    TagDefinitionRecord record;
    record.word0 = 0x01020304;
    record.attributes = 0x07;
    record.index = 0xBEEF;
    record.commRecordIndex = 5;
    record.elementIndex = 6;
    record.nameNode = 7;
    TagDefinitionWriter writer;
    writer.AddBool(true, record);
    const auto& b = writer.GetBytes();
    ASSERT_EQ(b.size(), 24u);
    EXPECT_EQ(U32(b, 0), 0x01020304u);
    EXPECT_EQ(b[4], 0x00);
    EXPECT_EQ(b[5], 0x07);
    EXPECT_EQ(b[6], 0xEF);
    EXPECT_EQ(b[7], 0xBE);
    EXPECT_EQ(U32(b, 8), 5u);
    EXPECT_EQ(U32(b, 12), 6u);
    EXPECT_EQ(U32(b, 16), 7u);
    EXPECT_EQ(U32(b, 20), 1u);
    EXPECT_EQ(writer.Count(), 1u);
    // The record holds no file positions, so the start passed in must not change the bytes.
    EXPECT_EQ(writer.Bytes(1000), b);
}

// After the 20 common bytes comes an extension of four bytes plus five slots: 4 + 5 * 4 = 24 for
// float and 4 + 5 * 8 = 44 for int64. The second record thus starts at 44 and its extension at 64.
// A limit taken from a tag stores the tag id in the slot where a constant would store its bits,
// and the flag byte tells the two apart.
TEST(TagDefinitionWriter, LimitsRecordsOfBothWidths)
{
    TagDefinitionWriter writer;
    NumericDefinition<float> narrow;
    narrow.initial = 1.5f;
    narrow.useDefaults = false;
    narrow.maximum = LimitSpec<float>::Tag(9);
    narrow.high = LimitSpec<float>::Constant(2.0f);
    narrow.low = LimitSpec<float>::Tag(8);
    narrow.minimum = LimitSpec<float>::Constant(-1.0f);
    writer.AddNumeric(narrow);
    NumericDefinition<std::int64_t> wide;
    wide.initial = -2;
    wide.minimum = LimitSpec<std::int64_t>::Tag(4);
    writer.AddNumeric(wide);

    const auto& b = writer.GetBytes();
    ASSERT_EQ(b.size(), 20u + 24u + 20u + 44u);
    EXPECT_EQ(b[4], 0x0A);
    const std::size_t f = 20;
    EXPECT_EQ(b[f], 0x10 | 0x04);
    // The float's bits are copied with memcpy because reading an integer through a float pointer
    // would be undefined behaviour.
    float value = 0;
    const std::uint32_t high = U32(b, f + 8);
    std::memcpy(&value, &high, 4);
    EXPECT_EQ(value, 2.0f);
    EXPECT_EQ(U32(b, f + 4), 9u);
    const std::uint32_t initial = U32(b, f + 12);
    std::memcpy(&value, &initial, 4);
    EXPECT_EQ(value, 1.5f);
    EXPECT_EQ(U32(b, f + 16), 8u);

    const std::size_t w = 64;
    EXPECT_EQ(b[44 + 4], 0x09);
    EXPECT_EQ(b[w], 0x01 | 0x02);
    EXPECT_EQ(U64(b, w + 20), static_cast<std::uint64_t>(-2));
    EXPECT_EQ(U64(b, w + 36), 4u);
}

// Records vary in length and are packed without gaps: bit 0 to 40, string to 68, system value to
// 92, duration to 116, local to 136. A new length in one moves the offsets of those after it.
TEST(TagDefinitionWriter, BitStringSystemAndLocalRecords)
{
    TagDefinitionWriter writer;
    BitDefinition bit;
    bit.word1 = 1;
    bit.word2 = 2;
    bit.word3 = 3;
    bit.linkedTagId = 44;
    bit.flags = 0xFF; // only the four low bits are kept
    bit.byte = 0x55;
    writer.AddBit(bit);
    StringDefinition text;
    text.encoding = 1;
    text.layoutSelector = 1;
    text.maxLength = 0x0102;
    text.textId = 77;
    writer.AddString(text);
    writer.AddSystemValue(0x23, 241).AddDuration().AddLocal(0x3E);

    const auto& b = writer.GetBytes();
    EXPECT_EQ(U32(b, 20 + 12), 44u);
    EXPECT_EQ(b[20 + 16], 0x0F);
    EXPECT_EQ(b[20 + 17], 0x55);
    const std::size_t s = 40 + 20;
    EXPECT_EQ(b[44], 0x0C);
    // Encoding and layoutSelector share this byte; both set to 1 give 0x05.
    EXPECT_EQ(b[s], 0x05);
    EXPECT_EQ(b[s + 2], 0x02);
    EXPECT_EQ(b[s + 3], 0x01);
    EXPECT_EQ(U32(b, s + 4), 77u);
    EXPECT_EQ(b[68 + 4], 0x23);
    EXPECT_EQ(U32(b, 68 + 20), 241u);
    EXPECT_EQ(b[92 + 4], 0x0D);
    EXPECT_EQ(U32(b, 92 + 20), 0u);
    EXPECT_EQ(b[116 + 4], 0x3E);
    EXPECT_EQ(b.size(), 136u);
    EXPECT_EQ(writer.GetCount(), 5u);
}

} // namespace

// The case with one flag shows that persistent is 0x04; with all four set, a swap of two bits
// would go unseen.
TEST(TagDefinitionWriter, AlarmDefinitionsFillTheBitExtension)
{
    struct Case {
        AlarmDefinition alarm;
        std::uint8_t flags;
    };
    AlarmDefinition all;
    all.textId = 210;
    all.number = 7;
    all.linkedTagId = 3;
    all.logged = all.acknowledgement = all.persistent = all.valueFormatted = true;
    all.severity = 2;
    AlarmDefinition persistentOnly;
    persistentOnly.persistent = true;
    const Case cases[] = {{all, 0x0F}, {persistentOnly, 0x04}, {AlarmDefinition{}, 0x00}};
    for (const Case& c : cases) {
        // A new writer per case keeps the record at offset 0, so its extension starts at 20.
        TagDefinitionWriter writer;
        writer.AddBit(c.alarm.ToBit());
        const auto& b = writer.GetBytes();
        EXPECT_EQ(U32(b, 20), c.alarm.textId);
        EXPECT_EQ(U32(b, 28), c.alarm.number);
        EXPECT_EQ(U32(b, 32), c.alarm.linkedTagId);
        EXPECT_EQ(b[36], c.flags);
        EXPECT_EQ(b[37], c.alarm.severity);
    }
}
