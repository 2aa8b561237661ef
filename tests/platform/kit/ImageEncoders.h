/*
 * Produces pictures and encodes them to bytes in memory. MakeImage fills a KitDecodedImage with
 * premultiplied pixels, the form that EncodePng and EncodeJpeg take; EncodeGif works from palette
 * indices instead, so that a test controls which index is transparent. The library writers append
 * to, or are copied into, a byte vector that is returned by value, so callers have nothing to
 * release.
 */
#pragma once
// Encoders for test pictures, so that the decoder tests make their fixtures instead of keeping
// binaries: PNG through Cairo, JPEG through libjpeg, GIF through giflib, BMP through our codec.

#include "platform/kit/image/BmpCodec.h"
#include "platform/kit/image/KitImageDecoder.h"

#include <cairo.h>
#include <gif_lib.h>

#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <stdexcept>
#include <vector>

namespace KitTest {

using Bytes = std::vector<uint8_t>;

// A picture from a function of the position returning unpremultiplied ARGB.
template <typename Pixel>
KitDecodedImage MakeImage(int width, int height, Pixel pixel) {
    KitDecodedImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.pixels[static_cast<size_t>(y) * width + x] = pixel(x, y);
        }
    }
    // Done once after the fill, so the callback can return plain colours: 0x80FFFFFF is stored as
    // 0x80808080.
    KitImageDecoder::PremultiplyAll(image.pixels);
    return image;
}

inline Bytes EncodePng(const KitDecodedImage& image) {
    // Cairo wants a writable pointer and draws on the caller's memory without copying it, so this
    // vector must live until the surface is destroyed.
    std::vector<uint32_t> copy = image.pixels;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(copy.data()), CAIRO_FORMAT_ARGB32, image.width, image.height, image.width * 4);
    Bytes out;
    cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
            // Cairo delivers the file in pieces, so the callback appends.
            auto* bytes = static_cast<Bytes*>(closure);
            bytes->insert(bytes->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &out);
    cairo_surface_destroy(surface);
    return out;
}

inline Bytes EncodeJpeg(const KitDecodedImage& image, int quality = 95) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // errors through it.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the memory itself and leaves it to the caller, hence
    // the free at the end.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(image.width);
    cinfo.image_height = static_cast<JDIMENSION>(image.height);
    cinfo.input_components = 3;
    // Must be set before jpeg_set_defaults, which chooses its settings from the input colour
    // space.
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(image.width) * 3);
    // jpeg_write_scanlines advances next_scanline, so the loop needs no counter of its own.
    while (cinfo.next_scanline < cinfo.image_height) {
        for (int x = 0; x < image.width; ++x) {
            const uint32_t p = image.pixels[static_cast<size_t>(cinfo.next_scanline) * image.width + x];
            // Only the low byte survives the cast, so alpha is dropped: 0xFFC00000 gives 0xC0, 0,
            // 0. A half-transparent white pixel, stored premultiplied, becomes mid grey.
            row[x * 3] = static_cast<unsigned char>(p >> 16);
            row[x * 3 + 1] = static_cast<unsigned char>(p >> 8);
            row[x * 3 + 2] = static_cast<unsigned char>(p);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Buffer and size are final only after jpeg_finish_compress, so the copy comes after it and
    // before the free.
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// Palette picture: colours[index]; the index transparent (or -1) is written as transparent.
inline Bytes EncodeGif(int width, int height, const std::vector<uint32_t>& colours,
                       const std::vector<uint8_t>& indices, int transparent) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(
        &out,
        [](GifFileType* file, const GifByteType* data, int length) {
            // The first argument of EGifOpen comes back as UserData. Returning the full length
            // tells giflib that the write succeeded.
            auto* bytes = static_cast<Bytes*>(file->UserData);
            bytes->insert(bytes->end(), data, data + length);
            return length;
        },
        &error);
    if (gif == nullptr) {
        throw std::runtime_error("EGifOpen failed");
    }
    // A GIF colour map needs a power of two entries, so the palette has 256; those beyond the
    // given colours stay black, and alpha is ignored.
    std::vector<GifColorType> palette(256);
    for (size_t i = 0; i < colours.size() && i < 256; ++i) {
        palette[i] = {static_cast<GifByteType>(colours[i] >> 16), static_cast<GifByteType>(colours[i] >> 8),
                      static_cast<GifByteType>(colours[i])};
    }
    ColorMapObject* map = GifMakeMapObject(256, palette.data());
    // The control extension below needs the 89a format, and the version is written along with the
    // screen description, so it must be chosen first.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, width, height, 8, 0, map);
    GraphicsControlBlock gcb{};
    // giflib takes -1 as no transparent colour. The extension has to come before the image it
    // applies to.
    gcb.TransparentColor = transparent;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&gcb, extension);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension);
    EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
    std::vector<GifPixelType> line(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        // EGifPutLine takes a writable line, so the constant indices are copied row by row; they
        // must hold width * height entries.
        std::memcpy(line.data(), indices.data() + static_cast<size_t>(y) * width, static_cast<size_t>(width));
        EGifPutLine(gif, line.data(), width);
    }
    // Closing writes the trailer and frees the handle, so the bytes are complete only from here
    // on. The map is ours, since giflib kept its own copy.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

} // namespace KitTest
