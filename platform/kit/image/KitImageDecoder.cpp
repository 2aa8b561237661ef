/*
 * Picks the decoder for a block of image bytes and holds helpers the decoders share. Decode asks
 * Sniff for the kind and hands the same bytes on; a decoder's exception passes straight through to
 * the caller. CheckDimensions is meant to run before pixels are allocated, and PremultiplyAll
 * finishes pictures whose alpha is still separate.
 */
#include "platform/kit/image/KitImageDecoder.h"

#include "platform/kit/eGML/eGML_Bitmap.h"
#include "platform/kit/image/BmpCodec.h"

#include <cstring>

namespace KitImageDecoder {

Kind Sniff(const uint8_t* data, size_t size) {
    static const uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (data == nullptr) {
        return Kind::Unknown;
    }
    // Each test looks at size before the bytes, so short data falls through to Unknown rather than
    // being read past its end.
    if (size >= 8 && std::memcmp(data, png, 8) == 0) {
        return Kind::Png;
    }
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) {
        return Kind::Jpeg;
    }
    if (size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0)) {
        return Kind::Gif;
    }
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
        return Kind::Bmp;
    }
    return Kind::Unknown;
}

const char* KindName(Kind kind) {
    switch (kind) {
    case Kind::Png:
        return "PNG";
    case Kind::Jpeg:
        return "JPEG";
    case Kind::Gif:
        return "GIF";
    case Kind::Bmp:
        return "BMP";
    default:
        return "unknown";
    }
}

KitDecodedImage Decode(const uint8_t* data, size_t size) {
    switch (Sniff(data, size)) {
    case Kind::Png:
        return DecodePng(data, size);
    case Kind::Jpeg:
        return DecodeJpeg(data, size);
    case Kind::Gif:
        return DecodeGif(data, size);
    case Kind::Bmp:
        return BmpCodec::Decode(data, size);
    default:
        throw KitImageError(size == 0 ? "the image file is empty" : "the data is not a PNG, JPEG, GIF or BMP image");
    }
}

void CheckDimensions(const char* format, int64_t width, int64_t height) {
    if (width <= 0 || height <= 0) {
        throw KitImageError(std::string(format) + " image has no pixels (" + std::to_string(width) + " x " +
                            std::to_string(height) + ")");
    }
    // The sides are tested first, so the product stays small. 16384 x 2048 is exactly kMaxPixels
    // and passes; 16384 x 2049 fails.
    if (width > kMaxSide || height > kMaxSide || static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxPixels) {
        throw KitImageError(std::string(format) + " image is too large (" + std::to_string(width) + " x " +
                            std::to_string(height) + ")");
    }
}

// Works in place and must run once per picture: a second pass would darken half-transparent pixels
// again.
void PremultiplyAll(std::vector<uint32_t>& pixels) {
    for (uint32_t& p : pixels) {
        p = eGML_Pixel::Premultiply(p);
    }
}

} // namespace KitImageDecoder
