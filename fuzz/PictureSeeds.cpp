/*
 * Builds a small set of well-formed pictures in memory and hands each one to the sink under a
 * fuzzer name and a file name. Most bytes come from the encoders, fed with two generated images,
 * one opaque and one translucent; two BMP files are spelled out byte by byte. Some of the same
 * vectors go out a second time for the probe fuzzer.
 */
#include "fuzz/PictureSeeds.h"

#include "tests/platform/kit/ImageEncoders.h"

namespace Fuzz {

using Bytes = std::vector<uint8_t>;

// The vectors live only until this function returns, so a sink that keeps the bytes for later has
// to copy them.
void WritePictureSeeds(const SeedSink& put)
{
    const KitDecodedImage small = KitTest::MakeImage(5, 3, [](int x, int y) {
        // The factors keep each channel within its byte: x * 40 reaches 160 at x = 4 and y * 80
        // reaches 160 at y = 2. A larger image would need smaller factors, or red would spill into
        // alpha.
        return 0xFF000000u | static_cast<uint32_t>(x * 40) << 16 | static_cast<uint32_t>(y * 80) << 8 | 0x20u;
    });
    const KitDecodedImage translucent = KitTest::MakeImage(4, 4, [](int x, int y) {
        // Alpha runs from 0 at the top left to (3 + 3) * 30 = 180, so no pixel is fully opaque.
        return static_cast<uint32_t>((x + y) * 30) << 24 | 0x00FF8040u;
    });
    const Bytes png = KitTest::EncodePng(small);
    const Bytes pngAlpha = KitTest::EncodePng(translucent);
    const Bytes jpeg = KitTest::EncodeJpeg(small);
    const Bytes jpegLow = KitTest::EncodeJpeg(translucent, 30);
    // Three colours are not a power of two, the size GIF colour tables come in.
    const Bytes gif = KitTest::EncodeGif(3, 2, {0xFF0000, 0x00FF00, 0x0000FF}, {0, 1, 2, 2, 1, 0}, 1);
    const Bytes gifOpaque = KitTest::EncodeGif(2, 2, {0xFFFFFF, 0x000000}, {0, 1, 1, 0}, -1);
    const Bytes bmp24 = BmpCodec::Encode(small, 24);
    const Bytes bmp32 = BmpCodec::Encode(translucent, 32);
    put("image_png", "small.png", png);
    put("image_png", "alpha.png", pngAlpha);
    put("image_jpeg", "small.jpg", jpeg);
    put("image_jpeg", "low.jpg", jpegLow);
    put("image_gif", "transparent.gif", gif);
    put("image_gif", "opaque.gif", gifOpaque);
    put("image_bmp", "rgb24.bmp", bmp24);
    put("image_bmp", "argb32.bmp", bmp32);
    // An 8-bit palette picture, bottom-up, 3 x 2 (rows padded to 4 bytes).
    Bytes bmp8 = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54 + 8, 0, 0, 0,                   // file header
                  40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 8, 0, 0, 0, 0, 0,          // info header
                  8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,
                  0, 0, 255, 0, 0, 255, 0, 0,                                          // palette
                  0, 1, 0, 0, 1, 0, 1, 0};                                             // pixels
    // 14 + 40 + 8 + 8 = 70 bytes, so the lowest byte of the little-endian size field is enough;
    // from 256 bytes on, the next one would have to be set too.
    bmp8[2] = static_cast<uint8_t>(bmp8.size());
    put("image_bmp", "palette8.bmp", bmp8);
    // A top-down 16-bit picture with 5-6-5 bit fields, 2 x 1.
    Bytes bmp16 = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 66, 0, 0, 0,
                   40, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 16, 0, 3, 0, 0, 0,
                   4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                   0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0,
                   0x1F, 0xF8, 0xE0, 0x07};
    // 70 bytes again: 14 + 40, three masks of 4, and two pixels of 2.
    bmp16[2] = static_cast<uint8_t>(bmp16.size());
    put("image_bmp", "bitfields16.bmp", bmp16);
    // The pairs refer to the vectors instead of copying them. The first names its type, from which
    // the bare braces after it are converted.
    for (const auto& [name, bytes] : {std::pair<const char*, const Bytes&>{"small.png", png}, {"small.jpg", jpeg},
                                      {"transparent.gif", gif}, {"rgb24.bmp", bmp24}, {"palette8.bmp", bmp8},
                                      {"bitfields16.bmp", bmp16}}) {
        put("image_probe", name, bytes);
    }
}

} // namespace Fuzz
