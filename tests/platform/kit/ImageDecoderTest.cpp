/*
 * Feeds the image decoder pictures that the tests build in memory, and a folder of malformed
 * files, and compares what comes out pixel by pixel. The good pictures come from the encoders in
 * ImageEncoders.h or from MakeBmp, which lays a BMP out byte by byte so that a test can set header
 * fields freely. Decoded pixels are premultiplied, so single pixels are read back through At
 * before they are compared with plain ARGB values. Bad input has to end in a KitImageError, and
 * where the reason matters its text is searched too.
 */
#include "ImageEncoders.h"

#include "platform/kit/eGML/eGML_Bitmap.h"
#include "platform/kit/image/BmpCodec.h"
#include "platform/kit/image/KitImageDecoder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using KitTest::Bytes;

// Four quadrants: red, green, blue, half-transparent white.
uint32_t Quadrants(int x, int y) {
    // The border is fixed at 8 whatever the picture size: 16 x 16 gives four equal quarters, 24 x
    // 24 gives larger right and bottom parts, and 2 x 2 is red throughout.
    if (y < 8) {
        return x < 8 ? 0xFFFF0000u : 0xFF00FF00u;
    }
    return x < 8 ? 0xFF0000FFu : 0x80FFFFFFu;
}

// There is no range check here, so a test should assert the decoded size before it asks for a
// pixel.
uint32_t At(const KitDecodedImage& image, int x, int y) {
    return eGML_Pixel::Unpremultiply(image.pixels[static_cast<size_t>(y) * image.width + x]);
}

// Compares the four 8-bit channels one by one, alpha included, and the tolerance itself still
// passes: with 2, 0x80FDFFFF is near 0x80FFFFFF and 0x80FCFFFF is not.
bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) {
            return false;
        }
    }
    return true;
}

// Low byte first, as BMP stores its numbers. The buffer must already reach past the last byte
// written, because nothing grows here.
void Put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

// A BMP with a 40-byte header; masks (when given) follow the header.
Bytes MakeBmp(int32_t width, int32_t height, uint16_t bpp, uint32_t compression, const std::vector<uint32_t>& table,
              const Bytes& pixelRows) {
    // File header, info header, then four bytes per table entry. Two palette colours put the first
    // pixel byte at 14 + 40 + 8 = 62, which is also the offset written at byte 10.
    const size_t headerEnd = 14 + 40 + table.size() * 4;
    Bytes b(headerEnd + pixelRows.size(), 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<uint32_t>(b.size()));
    Put32(b, 10, static_cast<uint32_t>(headerEnd));
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<uint32_t>(width));
    // The cast keeps the bit pattern, so a height of -2 is stored as 0xFFFFFFFE and reads back as
    // negative, the mark of a top-down picture.
    Put32(b, 22, static_cast<uint32_t>(height));
    Put16(b, 26, 1);
    Put16(b, 28, bpp);
    Put32(b, 30, compression);
    // The colour count belongs to palette depths only; for deeper pictures it stays 0.
    Put32(b, 46, bpp <= 8 ? static_cast<uint32_t>(table.size()) : 0);
    for (size_t i = 0; i < table.size(); ++i) {
        Put32(b, 54 + i * 4, table[i]);
    }
    std::copy(pixelRows.begin(), pixelRows.end(), b.begin() + static_cast<ptrdiff_t>(headerEnd));
    return b;
}

TEST(ImageDecoderTest, PngKeepsItsAlpha) {
    const Bytes png = KitTest::EncodePng(KitTest::MakeImage(16, 16, Quadrants));
    ASSERT_EQ(KitImageDecoder::Sniff(png.data(), png.size()), KitImageDecoder::Kind::Png);
    const KitDecodedImage image = KitImageDecoder::Decode(png.data(), png.size());
    ASSERT_EQ(image.width, 16);
    ASSERT_EQ(image.height, 16);
    EXPECT_EQ(At(image, 2, 2), 0xFFFF0000u);
    EXPECT_EQ(At(image, 12, 2), 0xFF00FF00u);
    EXPECT_EQ(At(image, 2, 12), 0xFF0000FFu);
    // Half-transparent white goes through 8-bit premultiplied values and back, which may round,
    // hence the tolerance. The opaque quadrants lose nothing that way and are compared exactly.
    EXPECT_TRUE(Near(At(image, 12, 12), 0x80FFFFFFu, 2));
}

TEST(ImageDecoderTest, JpegDecodesWithinCompressionError) {
    // The colours meet at x = 16, and the samples at 4 and 28 lie well away from that edge, where
    // JPEG smears colours into each other.
    const Bytes jpeg = KitTest::EncodeJpeg(KitTest::MakeImage(32, 32, [](int x, int) {
        return x < 16 ? 0xFFC00000u : 0xFF0000C0u;
    }));
    const KitDecodedImage image = KitImageDecoder::Decode(jpeg.data(), jpeg.size());
    ASSERT_EQ(image.width, 32);
    EXPECT_TRUE(Near(At(image, 4, 4), 0xFFC00000u, 12));
    EXPECT_TRUE(Near(At(image, 28, 28), 0xFF0000C0u, 12));
}

TEST(ImageDecoderTest, GifTakesTheFirstFrameWithItsTransparentColour) {
    std::vector<uint8_t> indices(8 * 4, 1);
    // Pixel 0 gets black and pixel 5 gets index 2, the one declared transparent. Its magenta must
    // vanish altogether: the expected value is 0, not magenta with zero alpha.
    indices[0] = 0;
    indices[5] = 2;
    const Bytes gif = KitTest::EncodeGif(8, 4, {0xFF000000u, 0xFF00FF00u, 0xFFFF00FFu}, indices, 2);
    const KitDecodedImage image = KitImageDecoder::Decode(gif.data(), gif.size());
    ASSERT_EQ(image.width, 8);
    ASSERT_EQ(image.height, 4);
    EXPECT_EQ(At(image, 0, 0), 0xFF000000u);
    EXPECT_EQ(At(image, 1, 0), 0xFF00FF00u);
    EXPECT_EQ(At(image, 5, 0), 0u) << "transparent";
}

// A frame's size is checked before its pixels are read, and frames after the first are passed
// over undecoded: a small file that claims huge frames costs neither time nor memory.
TEST(ImageDecoderTest, GifFramesBeyondTheLimitsCostNothing) {
    // The logical screen is only 2 x 2, so the huge size can come only from the frame descriptor,
    // where 20000 is 0x4E20 with the low byte first.
    const Bytes header = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
    // Image descriptor 20000 x 20000 at 0,0, then LZW code size 2 and one data block.
    const Bytes hugeFrame = {0x2C, 0, 0, 0, 0, 0x20, 0x4E, 0x20, 0x4E, 0, 2, 1, 0x44, 0};
    Bytes first = header;
    first.insert(first.end(), hugeFrame.begin(), hugeFrame.end());
    // The trailer ends the file properly, so a missing end cannot be the reason for the refusal.
    first.push_back(0x3B);
    try {
        KitImageDecoder::Decode(first.data(), first.size());
        ADD_FAILURE() << "a 20000 x 20000 frame decoded";
    } catch (const KitImageError& error) {
        // Checking the text ties the failure to the size; the frame's scanty pixel data could
        // otherwise raise the same exception type.
        EXPECT_NE(std::string(error.what()).find("too large"), std::string::npos) << error.what();
    }

    std::vector<uint8_t> indices(2 * 2, 1);
    Bytes second = KitTest::EncodeGif(2, 2, {0xFF000000u, 0xFF00FF00u}, indices, -1);
    // Both edits below rely on the trailer being the last byte: the huge frame goes in just before
    // it, as a second frame, and pop_back later removes it.
    ASSERT_EQ(second.back(), 0x3B);
    second.insert(second.end() - 1, hugeFrame.begin(), hugeFrame.end());
    const KitDecodedImage image = KitImageDecoder::Decode(second.data(), second.size());
    ASSERT_EQ(image.width, 2);
    EXPECT_EQ(At(image, 1, 1), 0xFF00FF00u);

    // The first frame is still whole, yet without the trailer the decoder must refuse the file.
    second.pop_back();
    EXPECT_THROW(KitImageDecoder::Decode(second.data(), second.size()), KitImageError) << "no trailer";
}

TEST(ImageDecoderTest, BmpDepthsAndRowOrders) {
    // 24 bit through our encoder, bottom-up.
    const KitDecodedImage source = KitTest::MakeImage(5, 3, [](int x, int y) {
        // The largest channel values are 4 * 40 = 160 and 2 * 80 = 160, so nothing spills into a
        // neighbouring channel. Pixels are opaque, which lets the premultiplied vectors be
        // compared directly, even for 24 bit, which has no alpha.
        return 0xFF000000u | static_cast<uint32_t>(x * 40) << 16 | static_cast<uint32_t>(y * 80);
    });
    for (int bpp : {24, 32}) {
        const Bytes bmp = BmpCodec::Encode(source, bpp);
        const KitDecodedImage image = KitImageDecoder::Decode(bmp.data(), bmp.size());
        ASSERT_EQ(image.width, 5);
        ASSERT_EQ(image.height, 3);
        EXPECT_EQ(image.pixels, source.pixels) << bpp;
    }
    // 8-bit palette, top-down (negative height), rows padded to 4 bytes.
    const Bytes palette8 = MakeBmp(3, -2, 8, 0, {0x00FF0000u, 0x0000FF00u}, {0, 1, 0, 0, 1, 1, 0, 0});
    // Row 0 is stored as 0, 1, 0 and a padding byte, row 1 as 1, 1, 0 and padding. Entry 0 is red
    // and entry 1 green; their top byte is 0, but the pixels must come out opaque.
    KitDecodedImage image = KitImageDecoder::Decode(palette8.data(), palette8.size());
    EXPECT_EQ(At(image, 1, 0), 0xFF00FF00u);
    EXPECT_EQ(At(image, 0, 1), 0xFF00FF00u);
    EXPECT_EQ(At(image, 2, 1), 0xFFFF0000u);
    EXPECT_EQ(At(image, 0, 0), 0xFFFF0000u);
    // 1 bit, bottom-up.
    const Bytes mono = MakeBmp(9, 2, 1, 0, {0x00000000u, 0x00FFFFFFu}, {0x80, 0x80, 0, 0, 0x00, 0x80, 0, 0});
    // Nine pixels need two bytes, padded to four, with the leftmost pixel in the highest bit. The
    // first stored row, 0x80 0x80, sets pixels 0 and 8; the second, 0x00 0x80, sets pixel 8 only.
    image = KitImageDecoder::Decode(mono.data(), mono.size());
    EXPECT_EQ(At(image, 0, 1), 0xFFFFFFFFu) << "first stored row is the bottom row";
    EXPECT_EQ(At(image, 8, 1), 0xFFFFFFFFu);
    EXPECT_EQ(At(image, 0, 0), 0xFF000000u);
    EXPECT_EQ(At(image, 8, 0), 0xFFFFFFFFu);
    // 16 bit with 5-6-5 bit fields.
    Bytes rows565 = {0x00, 0xF8, 0xE0, 0x07};
    // MakeBmp gets no table, so the file ends at byte 54. Twelve bytes are added for the three
    // masks, and the pixel offset must then be moved to 54 + 12 = 66.
    Bytes bitfields = MakeBmp(2, 1, 16, 3, {}, {});
    bitfields.resize(bitfields.size() + 12, 0);
    Put32(bitfields, 54, 0xF800);
    Put32(bitfields, 58, 0x07E0);
    Put32(bitfields, 62, 0x001F);
    Put32(bitfields, 10, 66);
    bitfields.insert(bitfields.end(), rows565.begin(), rows565.end());
    image = KitImageDecoder::Decode(bitfields.data(), bitfields.size());
    // A full 5-bit or 6-bit channel, 31 or 63, has to be widened to 255.
    EXPECT_EQ(At(image, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(At(image, 1, 0), 0xFF00FF00u);
    EXPECT_EQ(BmpCodec::ReadBitsPerPixel(bitfields.data(), bitfields.size()), 16);
}

TEST(ImageDecoderTest, TheSignatureDecidesNotTheName) {
    const Bytes png = KitTest::EncodePng(KitTest::MakeImage(2, 2, Quadrants));
    EXPECT_EQ(KitImageDecoder::Sniff(png.data(), png.size()), KitImageDecoder::Kind::Png);
    const Bytes text = {'h', 'e', 'l', 'l', 'o'};
    EXPECT_THROW(KitImageDecoder::Decode(text.data(), text.size()), KitImageError);
    EXPECT_THROW(KitImageDecoder::Decode(nullptr, 0), KitImageError);
}

// Every truncation of every format fails with a clear error and reads nothing outside the data.
TEST(ImageDecoderTest, TruncatedPicturesFailClearly) {
    const KitDecodedImage picture = KitTest::MakeImage(24, 24, Quadrants);
    std::vector<uint8_t> indices(24 * 24, 1);
    const std::pair<const char*, Bytes> files[] = {
        {"PNG", KitTest::EncodePng(picture)},
        {"JPEG", KitTest::EncodeJpeg(picture)},
        {"GIF", KitTest::EncodeGif(24, 24, {0xFF000000u, 0xFFFFFFFFu}, indices, -1)},
        {"BMP", BmpCodec::Encode(picture, 24)},
    };
    for (const auto& [name, bytes] : files) {
        // The short cuts end inside the headers: 30 bytes is less than the 54 of a BMP's two
        // headers, and 3 is less than PNG's 8-byte signature. The cut is a copy of exactly that
        // length, so a read past it leaves the buffer.
        for (size_t keep : {bytes.size() / 2, bytes.size() * 3 / 4, size_t{30}, size_t{12}, size_t{3}}) {
            const Bytes cut(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(keep));
            try {
                KitImageDecoder::Decode(cut.data(), cut.size());
                ADD_FAILURE() << name << " cut to " << keep << " bytes decoded";
            } catch (const KitImageError& error) {
                EXPECT_FALSE(std::string(error.what()).empty());
            }
        }
    }
}

TEST(ImageDecoderTest, MalformedFixturesFailClearly) {
    const std::filesystem::path folder = std::filesystem::path(HMI_FIXTURES_DIR) / "images" / "malformed";
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses around the first argument keep this from being parsed as a
        // function declaration.
        const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_THROW(KitImageDecoder::Decode(bytes.data(), bytes.size()), KitImageError) << entry.path();
        ++count;
    }
    // An empty folder would run no check at all and still pass, so a minimum number of files is
    // required.
    EXPECT_GE(count, 5u);
}

TEST(ImageDecoderTest, RefusesCompressedAndOversizedBmps) {
    // The pixel bytes would suit an uncompressed 2 x 2 picture, two rows padded to four bytes, so
    // the compression field is what the decoder has to object to.
    Bytes rle = MakeBmp(2, 2, 8, 1, {0, 0}, {0, 0, 0, 0, 0, 0, 0, 0});
    try {
        KitImageDecoder::Decode(rle.data(), rle.size());
        ADD_FAILURE() << "RLE decoded";
    } catch (const KitImageError& error) {
        EXPECT_NE(std::string(error.what()).find("RLE"), std::string::npos) << error.what();
    }
    // Rows of 300000 bytes times 100000 rows make 30000000000 bytes, more than 32 bits can count,
    // and the file holds no pixel data.
    Bytes huge = MakeBmp(100000, 100000, 24, 0, {}, {});
    EXPECT_THROW(KitImageDecoder::Decode(huge.data(), huge.size()), KitImageError);
}

} // namespace
