#pragma once
// Image decoding for the kit: PNG (libpng), JPEG (libjpeg), GIF (giflib, first frame) and BMP
// (BmpCodec), chosen by the data's signature, never by a file name. The result is premultiplied
// ARGB, ready for Cairo. Broken data throws KitImageError with a text that says what is wrong;
// nothing is read outside the given bytes.

#include "platform/kit/CGUIException.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class KitImageError : public CGUIException {
public:
    explicit KitImageError(const std::string& text) : CGUIException(text) {}
};

struct KitDecodedImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels; // width x height, rows top to bottom, premultiplied ARGB
};

namespace KitImageDecoder {

enum class Kind { Unknown, Png, Jpeg, Gif, Bmp };

inline constexpr int32_t kMaxSide = 16384;
inline constexpr uint64_t kMaxPixels = 32ull << 20;

Kind Sniff(const uint8_t* data, size_t size);
const char* KindName(Kind kind);
KitDecodedImage Decode(const uint8_t* data, size_t size);

KitDecodedImage DecodePng(const uint8_t* data, size_t size);
KitDecodedImage DecodeJpeg(const uint8_t* data, size_t size);
KitDecodedImage DecodeGif(const uint8_t* data, size_t size);

// Throws KitImageError when the size is zero, negative or beyond the limits.
void CheckDimensions(const char* format, int64_t width, int64_t height);
void PremultiplyAll(std::vector<uint32_t>& pixels);

} // namespace KitImageDecoder
