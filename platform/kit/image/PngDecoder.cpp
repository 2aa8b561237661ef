/*
 * Decodes PNG bytes with libpng's two-step reader: the first step reads the header, the second
 * fills the pixels, and the size check and allocation sit between them.
 */
#include "platform/kit/image/KitImageDecoder.h"

#include <png.h>

namespace KitImageDecoder {

KitDecodedImage DecodePng(const uint8_t* data, size_t size) {
    // The simplified reader keeps libpng's error jumps inside libpng and reports by message.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, data, size) == 0) {
        const std::string message = image.message;
        png_image_free(&image);
        throw KitImageError("PNG data cannot be read: " + message);
    }
    // image is a plain C struct, so a throw from CheckDimensions has to free libpng's state by
    // hand.
    try {
        CheckDimensions("PNG", image.width, image.height);
    } catch (...) {
        png_image_free(&image);
        throw;
    }
    image.format = PNG_FORMAT_BGRA; // one 32-bit ARGB word per pixel on little-endian machines
    KitDecodedImage out;
    out.width = static_cast<int32_t>(image.width);
    out.height = static_cast<int32_t>(image.height);
    out.pixels.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
    // The stride is out.width * 4 bytes; after success libpng has released its state itself, so no
    // png_image_free follows.
    if (png_image_finish_read(&image, nullptr, out.pixels.data(), static_cast<png_int_32>(out.width * 4), nullptr) == 0) {
        const std::string message = image.message;
        png_image_free(&image);
        throw KitImageError("PNG data is truncated or corrupt: " + message);
    }
    PremultiplyAll(out.pixels);
    return out;
}

} // namespace KitImageDecoder
