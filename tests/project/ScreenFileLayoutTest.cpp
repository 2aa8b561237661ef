// The screen file's two fixed headers pinned field by field: the writer puts each field at the
// byte offset the format has, and the reader takes each one from there. Offsets are written out
// here on purpose: the layout table is what is under test.

#include "project/ScreenFileHeader.h"
#include "tools/projectwriter/ScreenFile.h"
#include "tools/projectwriter/ScreenRecords.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ProjectWriter;

namespace {

// Reads width bytes at offset as a little-endian unsigned number: the bytes 02 01 give 0x0102. The
// width must be at most 4, since the result has 32 bits. Negative fields are not sign-extended, so
// -2 stored in two bytes reads as 0xFFFE. An offset past the end throws from at() instead of
// reading foreign memory.
uint32_t At(const std::vector<uint8_t>& bytes, std::size_t offset, std::size_t width)
{
    uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        value |= static_cast<uint32_t>(bytes.at(offset + i)) << (8 * i);
    }
    return value;
}

// One expected field of the written bytes. The name serves just the failure message, which would
// otherwise not tell which row of the table was wrong.
struct Pinned {
    const char* field;
    std::size_t offset;
    std::size_t width;
    uint32_t value;
};

} // namespace

TEST(ScreenFileLayoutTest, ScreenHeaderIs88BytesWithEveryFieldInPlace)
{
    ScreenFile file;
    ScreenSettings& s = file.Settings();
    // The two bytes of such a value differ, and the values differ from field to field, so a
    // swapped byte order or two exchanged fields cannot pass unnoticed.
    s.screenSaverMinutes = 0x0102;
    s.touchLockMinutes = 0x0304;
    s.colour = {0x11, 0x22, 0x33, 0x44};
    s.screenFlag = true;
    // The negative x1 checks the sign on both sides: the bytes must be 0xFFFE, and the reader must
    // turn them back into -2.
    s.rect = {-2, 3, 0x0405, 0x0607};
    s.screenSaverScreenId = 0x0809;
    s.kind = 34;
    s.settingWordA = 0x0A0B;
    s.openScript = 0x0C0D;
    s.closeScript = 0x0E0F;
    s.settingWordD = 0x1011;
    file.AddTextList({0x01020304, {{1, 2, 3}}});
    file.Add(ScreenRecords::Line({}, {}));
    file.SetName("Name!");
    const std::vector<uint8_t> bytes = file.Build();

    // Behind the 88-byte header comes the text list, with 8 bytes for its id and value count and 8
    // for its single value, so the objects start at 104.
    const std::size_t objects = 88 + 8 + 8;
    // The line record takes 104 bytes of header and 28 of its own, so the name starts at 104 + 132
    // = 236. Its 5 characters bring the file size to 241.
    const std::size_t name = objects + 104 + 28;
    // The colour row reads four separate bytes as one number. R lies at the lowest address and is
    // therefore the lowest byte of 0x44332211.
    const Pinned fields[] = {
        {"screen-saver minutes", 32, 2, 0x0102}, {"touch-lock minutes", 34, 2, 0x0304},
        {"colour R G B A", 36, 4, 0x44332211},   {"screen flag byte", 40, 1, 1},
        {"x1", 44, 2, 0xFFFE},                   {"y1", 46, 2, 3},
        {"x2", 48, 2, 0x0405},                   {"y2", 50, 2, 0x0607},
        {"screen-saver screen", 52, 2, 0x0809},  {"kind", 54, 1, 34},
        {"setting word A", 58, 2, 0x0A0B},       {"open script", 60, 2, 0x0C0D},
        {"close script", 62, 2, 0x0E0F},         {"setting word D", 64, 2, 0x1011},
        {"text lists offset", 68, 4, 88},        {"text list count", 72, 2, 1},
        {"object count", 74, 2, 1},              {"objects offset", 76, 4, objects},
        {"name offset", 80, 4, name},            {"name length", 84, 2, 5},
        {"text id", 88, 4, 0x01020304},          {"value count", 92, 1, 1},
        {"value tag", 96, 4, 1},                 {"value format", 100, 2, 2},
        {"value layout", 102, 1, 3},             {"file size", 8, 4, name + 5},
    };
    for (const Pinned& f : fields) {
        EXPECT_EQ(At(bytes, f.offset, f.width), f.value) << f.field;
    }
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "OBJVP1");
    // Taking everything up to the end of the file also proves that no terminator or padding
    // follows the name.
    EXPECT_EQ(std::string(bytes.begin() + static_cast<long>(name), bytes.end()), "Name!");

    // The reader gets exactly the header's 88 bytes, so the decoded fields cannot depend on the
    // text list or the objects behind them.
    uint8_t raw[88];
    std::memcpy(raw, bytes.data(), sizeof raw);
    const ScreenFileHeader h = ScreenFileHeader::Decode(raw);
    EXPECT_EQ(h.screenSaverMinutes, 0x0102);
    EXPECT_EQ(h.touchLockMinutes, 0x0304);
    EXPECT_EQ(h.colour, (Rgba{0x11, 0x22, 0x33, 0x44}));
    EXPECT_TRUE(h.screenFlag);
    EXPECT_EQ(h.rect, (RecordRect{-2, 3, 0x0405, 0x0607}));
    // The fixed-point form has 16 fraction bits, so -2 becomes -131072.
    EXPECT_EQ(h.rect.FixedX1(), -2 * 65536);
    EXPECT_EQ(h.screenSaverScreenId, 0x0809);
    EXPECT_EQ(h.kind, 34);
    EXPECT_EQ(h.settingWordA, 0x0A0B);
    EXPECT_EQ(h.openScript, 0x0C0D);
    EXPECT_EQ(h.closeScript, 0x0E0F);
    EXPECT_EQ(h.settingWordD, 0x1011);
    EXPECT_EQ(h.textListsOffset, 88u);
    EXPECT_EQ(h.textListCount, 1);
    EXPECT_EQ(h.objectCount, 1);
    EXPECT_EQ(h.objectsOffset, objects);
    EXPECT_EQ(h.nameOffset, name);
    EXPECT_EQ(h.nameLength, 5);
}

// The header is filled by hand, written and then checked twice, first as bytes and then through
// the decoder. Writer and reader therefore cannot agree on a wrong offset without the table
// noticing.
TEST(ScreenFileLayoutTest, ObjectHeaderIs104BytesWithEveryFieldInPlace)
{
    ObjectRecord record = ScreenRecords::Raw(1004, {-1, 2, 300, 400}, {1, 2, 3}); // odd: padded
    ProjectWriter::ObjectHeader& h = record.Header();
    h.objectNumber = 0x01020304;
    h.frameStyle = 5;
    // 0xE0 sets the top three bits, which the decoder hands out as three separate flags further
    // down. In the same way the common flags value 3 sets two bits for CommonFlag and
    // TextItemFlag.
    h.objectFlags = 0xE0;
    h.itemKind = 6;
    h.commonFlags = 3;
    h.positionXTag = 0x11;
    h.positionYTag = 0x12;
    h.widthTag = 0x13;
    h.heightTag = 0x14;
    h.stateTags = {0x21, 0x22, 0x23, 0x24};
    h.itemTags = {0x31, 0x32, 0x33, 0x34};
    h.slotFlags = {0x40, 0x80, 0xC0, 0};
    h.stateValues = {-1, 2, 3, 4};
    h.stateBytes = {5, 6, 7, 8};
    h.stateTagCount = 4;
    h.itemTagCount = 3;
    ByteBuffer out;
    record.AppendTo(out);
    const std::vector<uint8_t>& bytes = out.Bytes();
    // 104 header bytes and 3 own bytes make 107, padded to 108 because the length is stored in
    // 16-bit words: 108 / 2 = 54. A wrong size ends the test here, before the offsets are looked
    // up.
    ASSERT_EQ(bytes.size(), 108u);

    // For the arrays, the first entry and a later one are pinned, which fixes both the start and
    // the spacing: state tags at 44 and 56 are three steps of 4 bytes apart.
    const Pinned fields[] = {
        {"length in words", 0, 4, 54},  {"object number", 8, 4, 0x01020304},
        {"type id", 12, 2, 1004},       {"x1", 14, 2, 0xFFFF},
        {"y1", 16, 2, 2},               {"x2", 18, 2, 300},
        {"y2", 20, 2, 400},             {"frame style", 22, 1, 5},
        {"object flags", 23, 1, 0xE0},  {"item kind", 24, 1, 6},
        {"common flags", 25, 1, 3},     {"x tag", 28, 4, 0x11},
        {"y tag", 32, 4, 0x12},         {"width tag", 36, 4, 0x13},
        {"height tag", 40, 4, 0x14},    {"state tag 0", 44, 4, 0x21},
        {"state tag 3", 56, 4, 0x24},   {"item tag 0", 60, 4, 0x31},
        {"item tag 3", 72, 4, 0x34},    {"slot flags 0", 76, 1, 0x40},
        {"slot flags 2", 78, 1, 0xC0},  {"state value 0", 80, 4, 0xFFFFFFFF},
        {"state value 3", 92, 4, 4},    {"state byte 0", 96, 1, 5},
        {"state byte 3", 99, 1, 8},     {"state tag count", 100, 1, 4},
        {"item tag count", 101, 1, 3},  {"own record", 104, 1, 1},
    };
    for (const Pinned& f : fields) {
        EXPECT_EQ(At(bytes, f.offset, f.width), f.value) << f.field;
    }

    uint8_t raw[104];
    std::memcpy(raw, bytes.data(), sizeof raw);
    const ObjectRecordHeader d = ObjectRecordHeader::Decode(raw);
    EXPECT_EQ(d.lengthWords, 54u);
    EXPECT_EQ(d.LengthBytes(), 108u);
    EXPECT_EQ(d.objectNumber, 0x01020304u);
    EXPECT_EQ(d.typeId, 1004);
    EXPECT_EQ(d.rect, (RecordRect{-1, 2, 300, 400}));
    EXPECT_EQ(d.frameStyle, 5);
    EXPECT_TRUE(d.KeepsExtraImage());
    EXPECT_TRUE(d.ClickableFlag());
    EXPECT_TRUE(d.PressAndRelease());
    EXPECT_EQ(d.itemKind, 6);
    EXPECT_TRUE(d.CommonFlag());
    EXPECT_TRUE(d.TextItemFlag());
    EXPECT_EQ(d.positionXTag, 0x11u);
    EXPECT_EQ(d.positionYTag, 0x12u);
    EXPECT_EQ(d.widthTag, 0x13u);
    EXPECT_EQ(d.heightTag, 0x14u);
    EXPECT_EQ(d.stateTags, (std::array<uint32_t, 4>{0x21, 0x22, 0x23, 0x24}));
    EXPECT_EQ(d.itemTags, (std::array<uint32_t, 4>{0x31, 0x32, 0x33, 0x34}));
    EXPECT_EQ(d.slotFlags, (std::array<uint8_t, 4>{0x40, 0x80, 0xC0, 0}));
    EXPECT_EQ(d.stateValues, (std::array<int32_t, 4>{-1, 2, 3, 4}));
    EXPECT_EQ(d.stateBytes, (std::array<uint8_t, 4>{5, 6, 7, 8}));
    EXPECT_EQ(d.stateTagCount, 4);
    EXPECT_EQ(d.itemTagCount, 3);
    // The item table is a pointer into the decoded header's raw bytes, beginning at offset 28
    // where the x tag lies.
    EXPECT_EQ(d.ItemTable(), d.raw.data() + 28);
}

// Children are written straight behind their parent, depth first, and a container's own record
// holds the number of its direct children. The count sits at a different offset for the two
// container types.
TEST(ScreenFileLayoutTest, ContainerRecordsCarryTheirChildCount)
{
    ObjectRecord composite = ScreenRecords::BackgroundComposite({}, 0x123456);
    composite.AddChild(ScreenRecords::Line({}, {}));
    ObjectRecord sub = ScreenRecords::SubScreen({}, {0xABCDEF, 3, 7, 8});
    sub.AddChild(ScreenRecords::Line({}, {}));
    sub.AddChild(ScreenRecords::Line({}, {}));
    composite.AddChild(std::move(sub));
    // The count includes the composite itself and goes through all levels: composite, line,
    // sub-screen and the sub-screen's two lines.
    EXPECT_EQ(composite.RecordCount(), 5u);

    ByteBuffer out;
    composite.AppendTo(out);
    const std::vector<uint8_t>& bytes = out.Bytes();
    EXPECT_EQ(At(bytes, 104, 4), 0x123456u);
    // The count is 2 and not 4, because the two lines inside the sub-screen belong to the
    // sub-screen's own count.
    EXPECT_EQ(At(bytes, 108, 2), 2u); // composite: children at offset 4 of its record
    const std::size_t sub0 = 112 + 132;
    EXPECT_EQ(At(bytes, sub0 + 12, 2), 1020u);
    EXPECT_EQ(At(bytes, sub0 + 104, 4), 0xABCDEFu);
    EXPECT_EQ(At(bytes, sub0 + 108, 2), 3u);
    EXPECT_EQ(At(bytes, sub0 + 110, 2), 2u); // sub-screen: children at offset 6
    EXPECT_EQ(At(bytes, sub0 + 112, 4), 7u);
    // The sub-screen has a 16-byte own record, hence 120 bytes, and its two lines close the file:
    // 112 + 132 + 120 + 264 = 628.
    EXPECT_EQ(bytes.size(), 112u + 132 + 120 + 2 * 132);
}
