// The style records of the screen file decoded by CompositeRecord: the 36-byte control style into
// the picture style, the 12-byte background and the 34-byte polygon record read from a stream,
// reserved bytes never read, and records cut short by the end of the file.

#include "tests/objects/pictures/PictureSupport.h"

#include "objects/pictures/PictureStyle.h"
#include "objects/reading/CompositeRecord.h"
#include "platform/os/DeviceConfig.h"
#include "shell/ProjectStream.h"
#include "tests/fixtures/TempDir.h"
#include "tools/projectwriter/ProjectFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using StyleBytes = std::vector<uint8_t>;

// A control style record with a distinct value in every field.
StyleBytes StyleRecordsControlBytes()
{
    // Bytes not set below stay zero: the high bytes of the images and margins, and the reserved
    // byte 21.
    StyleBytes b(ControlStyleRecord::kSize, 0);
    b[0] = 7;     // first image
    b[2] = 9;     // second image
    b[4] = 0x2A;  // style flags, low byte
    b[5] = 0x01;  // style flags, high byte
    b[6] = 2;     // scale mode
    b[7] = 0x09;  // alignment
    b[8] = 0x11, b[9] = 0x22, b[10] = 0x33, b[11] = 0x44;   // background R G B A
    b[12] = 0x55, b[13] = 0x66, b[14] = 0x77, b[15] = 0x88; // background of the off phase
    b[16] = 0x34, b[17] = 0x12;                             // kept word
    b[18] = 0x78, b[19] = 0x56;                             // kept word
    b[20] = 0x07;                                           // picture flags
    // The low byte comes first, as in the other fields of several bytes: 3 + 1 * 256 = 259.
    b[22] = 3, b[23] = 1;                                   // loop count 259
    b[24] = 0x04, b[25] = 0x03, b[26] = 0x02, b[27] = 0x01; // run tag
    b[28] = 10, b[30] = 20, b[32] = 30, b[34] = 40;         // top, right, bottom, left
    return b;
}

// Decodes the bytes into a fresh PictureStyle. The left margin comes out twice, in the style and
// as the return value of Apply; a caller that wants the second one passes left.
PictureStyle StyleRecordsApply(const StyleBytes& bytes, uint16_t* left = nullptr)
{
    uint8_t record[ControlStyleRecord::kSize] = {};
    // The array has room for kSize bytes, so callers must not pass more than that.
    std::copy(bytes.begin(), bytes.end(), record);
    PictureTest::TableImages images;
    PictureStyle style;
    const uint16_t margin = CompositeRecord::Apply(style, record, images);
    if (left != nullptr) {
        *left = margin;
    }
    return style;
}

TEST(StyleRecordsTest, ControlStyleDecodesEveryFieldInItsPlace)
{
    uint16_t left = 0;
    const PictureStyle style = StyleRecordsApply(StyleRecordsControlBytes(), &left);
    // 64-bit values let fields of different widths share one table. The off-phase background
    // 0x88556677 lies above INT32_MAX and still compares as a positive number.
    struct Field {
        const char* name;
        int64_t got;
        int64_t expected;
    };
    // Images are not kept by their project number: the table turns 7 into 107 and 9 into 109.
    // Colours change order, so the bytes 0x11, 0x22, 0x33, 0x44 for red, green, blue and alpha
    // become 0x44112233.
    const Field fields[] = {
        {"image (kit id of project image 7)", style.image, 107},
        {"second image", style.image2, 109},
        {"style flags", style.styleFlags, 0x012A},
        {"scale mode", style.scaleMode, 2},
        {"alignment", style.alignment, 0x09},
        {"background", style.background, 0x44112233},
        {"background off", style.backgroundOff, 0x88556677},
        {"kept word A", style.keptWordA, 0x1234},
        {"kept word B", style.keptWordB, 0x5678},
        {"picture flags", style.pictureFlags, 0x07},
        {"loop count", style.loopCount, 259},
        {"run tag", style.runTag, 0x01020304},
        {"top margin", style.marginTop, 10},
        {"right margin", style.marginRight, 20},
        {"bottom margin", style.marginBottom, 30},
        {"left margin", style.marginLeft, 40},
        {"answered left margin", left, 40},
    };
    for (const Field& field : fields) {
        EXPECT_EQ(field.got, field.expected) << field.name;
    }
}

TEST(StyleRecordsTest, ReservedBytesAreNeverRead)
{
    const PictureStyle plain = StyleRecordsApply(StyleRecordsControlBytes());
    StyleBytes reserved = StyleRecordsControlBytes();
    // The first style was decoded with 0 in this byte, so any use of it would make the two styles
    // differ.
    reserved[21] = 0xFF;
    const PictureStyle withReserved = StyleRecordsApply(reserved);
    EXPECT_TRUE(plain == withReserved) << "byte 21 of the control style is reserved";
}

class StyleRecordsStreamTest : public testing::Test {
protected:
    // Set on the one DeviceConfig instance of the process, and therefore taken back in the
    // destructor.
    StyleRecordsStreamTest() { Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path()); }
    ~StyleRecordsStreamTest() override { Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt); }

    // A stream over the bytes, at their start.
    ProjectStream& Stream(const StyleBytes& bytes)
    {
        // Each call adds one stream, so the current count gives every file a name of its own
        // within the test.
        const std::string path = (dir.Path() / ("records" + std::to_string(streams.size()) + ".bin")).string();
        ProjectWriter::WriteFileBytes(path, bytes);
        // Held by pointer so that references returned earlier stay valid when the vector grows.
        streams.push_back(std::make_unique<ProjectStream>());
        EXPECT_TRUE(streams.back()->Open(path));
        return *streams.back();
    }

    // Declared before the streams and so destroyed after them: no stream is still open on a file
    // when the directory goes.
    TestSupport::TempDir dir;
    std::vector<std::unique_ptr<ProjectStream>> streams;
};

TEST_F(StyleRecordsStreamTest, BackgroundTakesItsColoursAndOnlyBitZeroOfItsFlagByte)
{
    const struct {
        uint8_t flagByte;
        uint8_t reserved;
        bool blinks;
    } cases[] = {{0x01, 0x00, true}, {0xFE, 0xFF, false}, {0xFF, 0xAA, true}, {0x00, 0x00, false}};
    // Only the lowest bit counts: 0xFE has every other bit set and still means no blinking, while
    // 0xFF blinks. The reserved bytes vary as well and must not change the result.
    for (const auto& c : cases) {
        // Two colours of 4 bytes, the flag byte and 3 reserved bytes make 12. The 0xEE after them
        // is read separately to show where the record ended.
        StyleBytes bytes = {1, 2, 3, 4, 5, 6, 7, 8, c.flagByte, c.reserved, c.reserved, c.reserved, 0xEE};
        ProjectStream& in = Stream(bytes);
        FrameRecord background;
        ASSERT_TRUE(CompositeRecord::Read12(background, in));
        EXPECT_EQ(background.colour1, (Rgba{1, 2, 3, 4}));
        EXPECT_EQ(background.colour2, (Rgba{5, 6, 7, 8}));
        EXPECT_EQ(background.frameFlag, c.blinks) << int(c.flagByte);
        uint8_t next = 0;
        ASSERT_TRUE(in.Read(&next, 1));
        EXPECT_EQ(next, 0xEE) << "exactly 12 bytes are read";
    }
}

TEST_F(StyleRecordsStreamTest, PolygonRecordIsKeptAsItIsAndControlStyleIsReadWhole)
{
    // Filled with 0xA0 to 0xC1, so each byte of the polygon record differs from the others and a
    // shifted copy is noticed.
    StyleBytes bytes(34);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(0xA0 + i);
    }
    const StyleBytes control = StyleRecordsControlBytes();
    bytes.insert(bytes.end(), control.begin(), control.end());
    ProjectStream& in = Stream(bytes);
    PolygonRecordBytes polygon{};
    ASSERT_TRUE(CompositeRecord::Read34(polygon, in));
    EXPECT_TRUE(std::equal(polygon.begin(), polygon.end(), bytes.begin()));
    PictureTest::TableImages images;
    PictureStyle style;
    ASSERT_TRUE(CompositeRecord::ReadFromStream36(style, in, images));
    // The left margin is at offset 34 of the style, byte 68 of the stream. Had Read34 taken one
    // byte more or less, another value would be found here.
    EXPECT_EQ(style.marginLeft, 40u) << "the control style follows the polygon record exactly";
}

// Each stream is exactly one byte short, 35 of 36, 11 of 12 and 33 of 34, which is the closest a
// cut can come to a whole record.
TEST_F(StyleRecordsStreamTest, RecordsCutShortByTheFileEndAreNotRead)
{
    PictureTest::TableImages images;
    PictureStyle style;
    EXPECT_FALSE(CompositeRecord::ReadFromStream36(style, Stream(StyleBytes(35, 1)), images));
    FrameRecord background;
    EXPECT_FALSE(CompositeRecord::Read12(background, Stream(StyleBytes(11, 1))));
    PolygonRecordBytes polygon{};
    EXPECT_FALSE(CompositeRecord::Read34(polygon, Stream(StyleBytes(33, 1))));
}

} // namespace
