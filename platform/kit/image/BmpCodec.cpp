/*
 * Converts between BMP bytes and KitDecodedImage. Decode checks the header, then gathers either
 * channel masks or a colour table, then proves that the pixel rows fit in the data, and only after
 * that unpacks them, so the row loops carry no bounds checks of their own. What it refuses leaves
 * through Fail as a KitImageError, while ReadBitsPerPixel reports an unreadable header as 0.
 * Encode goes the other way and undoes the premultiplication that Decode applies last. Nothing is
 * kept between calls.
 */
#include "platform/kit/image/BmpCodec.h"

#include "platform/kit/eGML/eGML_Bitmap.h"

#include <array>
#include <bit>
#include <cstring>

namespace {

// BMP numbers are little-endian and may sit at odd addresses, so they are put together byte by
// byte: 0x34, 0x12 gives 0x1234. The caller must have checked that the bytes exist.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
// Same four bytes read as signed, which is how a top-down height arrives: 0xFFFFFFFE becomes -2.
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

// One channel from a bit-field mask, scaled to 8 bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    // The mask 0x03E0 gives shift 5 and bits 5. A zero mask keeps bits at 0, which marks the
    // channel as absent, and it must skip this step because shifting by 32 is undefined.
    explicit Channel(uint32_t m = 0) : mask(m) {
        if (m != 0) {
            shift = std::countr_zero(m);
            bits = std::popcount(m >> shift);
        }
    }
    uint32_t Extract(uint32_t value) const {
        if (bits == 0) {
            return 0;
        }
        // Adding max / 2 rounds to nearest: a 5-bit 16 becomes (16 * 255 + 15) / 31 = 132, and 31
        // becomes exactly 255. The product needs 64 bits for wide masks, and a 32-bit mask needs
        // its own max since 1u << 32 is undefined.
        const uint32_t v = (value & mask) >> shift;
        const uint32_t max = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
        return static_cast<uint32_t>((static_cast<uint64_t>(v) * 255 + max / 2) / max);
    }
};

[[noreturn]] void Fail(const std::string& what) { throw KitImageError("BMP " + what); }

} // namespace

namespace BmpCodec {

// Asks for 30 bytes because the depth field of the longer headers ends there; the 12-byte header
// keeps its depth earlier, at byte 24. The value is returned as stored, without checking that
// Decode supports it.
uint16_t ReadBitsPerPixel(const uint8_t* data, size_t size) {
    if (data == nullptr || size < 30 || data[0] != 'B' || data[1] != 'M') {
        return 0;
    }
    const uint32_t headerSize = U32(data + 14);
    if (headerSize == 12) {
        return U16(data + 24);
    }
    return U16(data + 28);
}

KitDecodedImage Decode(const uint8_t* data, size_t size) {
    if (data == nullptr || size < 14 + 12 || data[0] != 'B' || data[1] != 'M') {
        Fail("data is truncated: no complete header");
    }
    const uint32_t pixelOffset = U32(data + 10);
    const uint32_t headerSize = U32(data + 14);
    if (headerSize != 12 && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
        headerSize != 124) {
        Fail("header of " + std::to_string(headerSize) + " bytes is not supported");
    }
    // From here on the fixed header fields can be read without further checks.
    if (14ull + headerSize > size) {
        Fail("data is truncated inside the header");
    }
    const uint8_t* info = data + 14;
    int64_t width = 0;
    int64_t height = 0;
    uint16_t bpp = 0;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    if (headerSize == 12) {
        width = U16(info + 4);
        height = static_cast<int16_t>(U16(info + 6));
        bpp = U16(info + 10);
    } else {
        width = I32(info + 4);
        height = I32(info + 8);
        bpp = U16(info + 14);
        compression = U32(info + 16);
        colorsUsed = U32(info + 32);
    }
    // The sign only tells the row order. It is removed in 64 bits, where even the lowest 32-bit
    // height can be negated, and before the dimensions are checked.
    const bool topDown = height < 0;
    if (topDown) {
        height = -height;
    }
    KitImageDecoder::CheckDimensions("BMP", width, height);
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
        Fail("depth of " + std::to_string(bpp) + " bits per pixel is not supported");
    }
    if (compression == 1 || compression == 2) {
        Fail("compression (RLE) is not supported");
    }
    if (compression != 0 && compression != 3 && compression != 6) {
        Fail("compression " + std::to_string(compression) + " is not supported");
    }

    // Colour masks for 16 and 32 bits.
    Channel red;
    Channel green;
    Channel blue;
    Channel alpha;
    if (bpp == 16 || bpp == 32) {
        if (compression == 3 || compression == 6) {
            // A 40-byte header is followed by its masks and the longer ones contain them, so both
            // cases come to byte 54. The 12-byte header does not get here, since its compression
            // stays 0.
            const size_t maskAt = headerSize >= 52 ? 14 + 40 : 14 + headerSize;
            const size_t maskCount = (compression == 6 || headerSize >= 56) ? 4 : 3;
            if (maskAt + maskCount * 4 > size) {
                Fail("data is truncated inside the colour masks");
            }
            red = Channel(U32(data + maskAt));
            green = Channel(U32(data + maskAt + 4));
            blue = Channel(U32(data + maskAt + 8));
            if (maskCount == 4) {
                alpha = Channel(U32(data + maskAt + 12));
            }
        } else if (bpp == 16) {
            // Without masks, 16 bits hold five bits per channel and the top bit is ignored.
            red = Channel(0x7C00);
            green = Channel(0x03E0);
            blue = Channel(0x001F);
        } else {
            // The alpha channel stays absent here, so the fourth byte is ignored and the pixels
            // come out opaque.
            red = Channel(0x00FF0000);
            green = Channel(0x0000FF00);
            blue = Channel(0x000000FF);
        }
    }

    // Palette for up to 8 bits.
    std::array<uint32_t, 256> palette{};
    if (bpp <= 8) {
        const uint32_t maxColors = 1u << bpp;
        // A count of 0 means the full table, and a larger one is cut to what the depth can index,
        // which also keeps the loop below inside the 256 entries.
        const uint32_t count = colorsUsed == 0 || colorsUsed > maxColors ? maxColors : colorsUsed;
        const size_t entry = headerSize == 12 ? 3 : 4;
        const size_t paletteAt = 14 + headerSize + (compression == 3 && headerSize == 40 ? 12 : 0);
        if (paletteAt + count * entry > size) {
            Fail("data is truncated inside the colour table");
        }
        // Entries are stored blue, green, red; a fourth byte is skipped. Slots past count stay 0,
        // so a pixel that uses such an index becomes transparent.
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* p = data + paletteAt + i * entry;
            palette[i] = 0xFF000000u | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
        }
    }

    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 3
    // + 1 words, so 16 bytes. The 64-bit type keeps the products in the next check from wrapping
    // at 32 bits.
    const uint64_t stride = ((static_cast<uint64_t>(width) * bpp + 31) / 32) * 4;
    if (pixelOffset >= size || pixelOffset + stride * static_cast<uint64_t>(height) > size) {
        Fail("data is truncated: the pixel rows are incomplete");
    }

    KitDecodedImage out;
    out.width = static_cast<int32_t>(width);
    out.height = static_cast<int32_t>(height);
    out.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    bool anyAlpha = false;
    for (int64_t row = 0; row < height; ++row) {
        const uint8_t* src = data + pixelOffset + stride * static_cast<uint64_t>(row);
        // Output rows run from the top. In a bottom-up file of height 3, file row 0 lands in y =
        // 2.
        const int64_t y = topDown ? row : height - 1 - row;
        uint32_t* dst = out.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int64_t x = 0; x < width; ++x) {
            uint32_t pixel = 0;
            switch (bpp) {
            case 1:
                // The leftmost pixel is the highest bit: x = 10 reads byte 1 and shifts by 7 - 2 =
                // 5.
                pixel = palette[(src[x >> 3] >> (7 - (x & 7))) & 1];
                break;
            case 4:
                // An even x takes the high half of the byte, an odd x the low half.
                pixel = palette[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF];
                break;
            case 8:
                pixel = palette[src[x]];
                break;
            case 16:
            case 32: {
                const uint32_t v = bpp == 16 ? U16(src + x * 2) : U32(src + x * 4);
                const uint32_t a = alpha.bits ? alpha.Extract(v) : 255;
                // Remembers whether the alpha mask ever yielded something other than 0, which
                // decides after the loop if the alpha is believed.
                anyAlpha = anyAlpha || (alpha.bits && a != 0);
                pixel = (a << 24) | (red.Extract(v) << 16) | (green.Extract(v) << 8) | blue.Extract(v);
                break;
            }
            case 24: {
                const uint8_t* p = src + x * 3;
                pixel = 0xFF000000u | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
                break;
            }
            default:
                break;
            }
            dst[x] = pixel;
        }
    }
    if (alpha.bits != 0 && !anyAlpha) {
        // An alpha mask over all-zero alpha is a plain opaque picture written by many tools.
        for (uint32_t& p : out.pixels) {
            p |= 0xFF000000u;
        }
    }
    // Has to follow the alpha repair above: premultiplying with alpha 0 first would have turned
    // the colours black for good.
    KitImageDecoder::PremultiplyAll(out.pixels);
    return out;
}

std::vector<uint8_t> Encode(const KitDecodedImage& image, int bitsPerPixel) {
    // Any request other than 32 is written as 24 bits, which drops the alpha.
    const int bpp = bitsPerPixel == 32 ? 32 : 24;
    const uint32_t stride = ((static_cast<uint32_t>(image.width) * bpp + 31) / 32) * 4;
    const uint32_t pixelBytes = stride * static_cast<uint32_t>(image.height);
    std::vector<uint8_t> out;
    out.reserve(54 + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    // The 54 bytes are the 14-byte file header and the 40-byte info header, so 54 is also the
    // offset of the pixels written below.
    Put32(out, 54 + pixelBytes);
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(image.width));
    // A positive height announces bottom-up rows, so the row loop must run from the last row to
    // the first.
    Put32(out, static_cast<uint32_t>(image.height));
    Put16(out, 1);
    Put16(out, static_cast<uint16_t>(bpp));
    Put32(out, 0);
    Put32(out, pixelBytes);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    for (int32_t row = image.height - 1; row >= 0; --row) {
        const size_t start = out.size();
        for (int32_t x = 0; x < image.width; ++x) {
            // The file holds straight colours, so the premultiplication is undone for each pixel
            // before its bytes go out as blue, green, red.
            const uint32_t p = eGML_Pixel::Unpremultiply(image.pixels[static_cast<size_t>(row) * image.width + x]);
            out.push_back(static_cast<uint8_t>(p));
            out.push_back(static_cast<uint8_t>(p >> 8));
            out.push_back(static_cast<uint8_t>(p >> 16));
            if (bpp == 32) {
                out.push_back(static_cast<uint8_t>(p >> 24));
            }
        }
        // Pads the row with zeros up to the stride: 3 pixels of 24 bits are 9 bytes and grow to
        // 12.
        out.resize(start + stride, 0);
    }
    return out;
}

} // namespace BmpCodec
