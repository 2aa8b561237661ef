#pragma once
// Our own BMP codec. Reads uncompressed Windows bitmaps of 1, 4, 8, 16, 24 and 32 bits per pixel
// (core, info and V4/V5 headers, bit-field masks, bottom-up and top-down rows); compressed (RLE)
// files are refused with a clear error. Writes 24- or 32-bit uncompressed files.

#include "platform/kit/image/KitImageDecoder.h"

#include <cstdint>
#include <vector>

namespace BmpCodec {

KitDecodedImage Decode(const uint8_t* data, size_t size);
// Bits per pixel of the file's header (0 when the data is no readable BMP header).
uint16_t ReadBitsPerPixel(const uint8_t* data, size_t size);
// A bottom-up BITMAPINFOHEADER file of 24 or 32 bits per pixel; alpha is kept at 32 bits.
std::vector<uint8_t> Encode(const KitDecodedImage& image, int bitsPerPixel);

} // namespace BmpCodec
