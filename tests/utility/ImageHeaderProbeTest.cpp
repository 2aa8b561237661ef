/*
 * Checks how kind, size and colour depth are taken from the leading bytes of BMP, PNG and JPEG
 * files. Builders assemble small headers in memory, the fixture writes them into a sandboxed
 * device, and a probe over the opened file returns the fields to compare. Content that is short,
 * damaged or of no known kind has to give a size of zero.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/fixtures/files/DeviceSandbox.h"
#include "utility/ImageHeaderProbe.h"

using namespace KTN::Utility;

namespace {

// Fills in only the signature, the width at offset 18, the height at 22 and the bits per pixel at
// 28; the rest stays zero. `size` must be at least 30, since the last write goes to offset 29.
std::string Bmp(int32_t width, int32_t height, uint16_t bits, size_t size = 58)
{
    std::string bytes(size, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            // Lowest byte first: 640 is 0x0280, so offset 18 gets 0x80 and offset 19 gets 0x02.
            bytes[at + i] = static_cast<char>(v >> (8 * i));
        }
    };
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    bytes[28] = static_cast<char>(bits & 0xFF);
    bytes[29] = static_cast<char>(bits >> 8);
    return bytes;
}

std::string Png(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType)
{
    // The explicit length keeps the zero bytes in the literal. Signature, chunk length and chunk
    // name take 16 bytes, so the width starts at 16, the height at 20, the depth at 24 and the
    // colour type at 25. PNG stores numbers highest byte first, hence the loop from 3 down.
    std::string bytes("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
    for (uint32_t v : {width, height}) {
        for (int i = 3; i >= 0; --i) {
            bytes.push_back(static_cast<char>(v >> (8 * i)));
        }
    }
    bytes.push_back(static_cast<char>(depth));
    bytes.push_back(static_cast<char>(colourType));
    bytes += std::string("\0\0\0\0\0\0\0", 7);
    return bytes;
}

// SOI, an APP0 segment of `app0Length` bytes, then a start-of-frame with the size.
std::string Jpeg(uint16_t width, uint16_t height, uint32_t app0Length = 16, uint8_t frameMarker = 0xC0)
{
    std::string bytes("\xFF\xD8", 2);
    bytes += "\xFF\xE0";
    bytes.push_back(static_cast<char>(app0Length >> 8));
    bytes.push_back(static_cast<char>(app0Length & 0xFF));
    // A segment's length counts its own two bytes, so 16 leaves 14 bytes of filler. `app0Length`
    // must be at least 2, or the unsigned subtraction wraps round.
    bytes += std::string(app0Length - 2, 'j');
    bytes += "\xFF\xC4";
    bytes += std::string("\x00\x04\x00\x00", 4); // a table segment first
    bytes.push_back(static_cast<char>(0xFF));
    bytes.push_back(static_cast<char>(frameMarker));
    // Segment length 17, then 8 bits per sample. The height comes before the width in a JPEG
    // frame.
    bytes += std::string("\x00\x11\x08", 3);
    bytes.push_back(static_cast<char>(height >> 8));
    bytes.push_back(static_cast<char>(height & 0xFF));
    bytes.push_back(static_cast<char>(width >> 8));
    bytes.push_back(static_cast<char>(width & 0xFF));
    bytes += std::string(20, '\0');
    return bytes;
}

struct Probed {
    int32_t kind;
    uint32_t width;
    uint32_t height;
    uint32_t depth;
};

class ImageProbeTest : public ::testing::Test {
protected:
    Probed Probe(const std::string& bytes)
    {
        // Each call puts new bytes under the same name, so one test can probe many images in turn.
        device.Put("\\img.bin", bytes);
        ImageFileProbe file("\\img.bin");
        ImageHeaderProbe probe(file);
        const uint32_t width = probe.GetWidth();
        const uint32_t height = probe.GetHeight();
        return {probe.Kind(), width, height, probe.ReadHeader()};
    }
    TestSupport::DeviceSandbox device;
};

} // namespace

TEST_F(ImageProbeTest, KindsSizesAndDepths)
{
    struct Case {
        const char* what;
        std::string bytes;
        int32_t kind;
        uint32_t width;
        uint32_t height;
        uint32_t depth;
    };
    // A negative BMP height comes back unchanged as unsigned: -16 is 4294967280. Depth is channels
    // times bits, 3 x 8 = 24 for RGB, with alpha left out; a palette image gives its index width.
    // A BMP one byte below 58 keeps its kind but loses size and depth, while a JPEG reports 24
    // even without a readable frame.
    const Case cases[] = {
        {"bmp", Bmp(640, 480, 24), ImageHeaderProbe::Bmp, 640, 480, 24},
        {"top-down bmp", Bmp(8, -16, 32), ImageHeaderProbe::Bmp, 8, static_cast<uint32_t>(-16), 32},
        {"bmp shorter than 58 bytes", Bmp(8, 8, 24, 57), ImageHeaderProbe::Bmp, 0, 0, 0},
        {"png rgb", Png(800, 600, 8, 2), ImageHeaderProbe::Png, 800, 600, 24},
        {"png rgba: alpha is no colour depth", Png(32, 16, 8, 6), ImageHeaderProbe::Png, 32, 16, 24},
        {"png grey 16", Png(1, 2, 16, 0), ImageHeaderProbe::Png, 1, 2, 16},
        {"png palette", Png(3, 4, 4, 3), ImageHeaderProbe::Png, 3, 4, 4},
        {"jpeg", Jpeg(1024, 768), ImageHeaderProbe::Jpeg, 1024, 768, 24},
        {"progressive jpeg", Jpeg(5, 7, 16, 0xC2), ImageHeaderProbe::Jpeg, 5, 7, 24},
        {"empty file", "", ImageHeaderProbe::Unknown, 0, 0, ImageHeaderProbe::UnknownDepth},
        {"text", "hello, world", ImageHeaderProbe::Unknown, 0, 0, ImageHeaderProbe::UnknownDepth},
        {"jpeg of ten bytes", std::string("\xFF\xD8\xFF\xC0\x00\x11\x08\x01\x01\x01", 10), ImageHeaderProbe::Jpeg,
         0, 0, 24},
    };
    for (const auto& c : cases) {
        Probed probed = Probe(c.bytes);
        EXPECT_EQ(probed.kind, c.kind) << c.what;
        EXPECT_EQ(probed.width, c.width) << c.what;
        EXPECT_EQ(probed.height, c.height) << c.what;
        EXPECT_EQ(probed.depth, c.depth) << c.what;
    }
}

TEST_F(ImageProbeTest, JpegFrameBeyondTheScannedBytesGivesNoSize)
{
    // The frame marker sits at 10 + `app0Length`, so at 60010 here and at 62010 below; the scan
    // ends between the two. The kind needs only the first bytes and is found in both.
    Probed near = Probe(Jpeg(100, 50, 60000));
    EXPECT_EQ(near.width, 100u);
    Probed far = Probe(Jpeg(100, 50, 62000));
    EXPECT_EQ(far.kind, ImageHeaderProbe::Jpeg);
    EXPECT_EQ(far.width, 0u);
    EXPECT_EQ(far.height, 0u);
}

TEST_F(ImageProbeTest, MalformedJpegSegmentsEndTheWalk)
{
    // Zero segment lengths and a stray fill of 0xFF must neither loop nor read outside the file.
    std::string bytes("\xFF\xD8\xFF\xE0\x00\x00\xFF\xFF\xFF\xFF\xFF\xE1\xFF\xFF", 14);
    bytes += std::string(30, '\xFF');
    Probed probed = Probe(bytes);
    EXPECT_EQ(probed.width, 0u);
}

TEST_F(ImageProbeTest, BitmapFolderOfTheProject)
{
    struct Project : ProjectImageFolderAbs {
        // Ends in a forward slash after backslashes, so the folder lookup has to accept both
        // separators in one path.
        std::string GetProjectDirectory() const override { return "\\Flash\\proj/"; }
        std::string GetImageFileName(uint32_t number) const override { return number == 7 ? "logo.png" : ""; }
    } project;
    device.Put("\\Flash\\proj\\appl\\bmp\\logo.png", Png(12, 34, 8, 2));
    auto known = ImageFileProbe::OpenInBitmapFolder(7, project);
    ImageHeaderProbe probe(*known);
    EXPECT_EQ(probe.GetWidth(), 12u);
    EXPECT_EQ(probe.GetHeight(), 34u);
    // Number 8 has an empty file name. A file object must come back even so, for it is
    // dereferenced on the next line.
    auto unknown = ImageFileProbe::OpenInBitmapFolder(8, project);
    ImageHeaderProbe none(*unknown);
    EXPECT_EQ(none.DetectKind(), ImageHeaderProbe::Unknown);
}
