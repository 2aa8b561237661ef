/*
 * Decodes JPEG bytes into opaque ARGB pixels through libjpeg. DecodeJpeg owns the picture and the
 * error text and turns a false result into KitImageError; DecodeInto makes the libjpeg calls. A
 * fatal libjpeg error runs OnError, which jumps back into DecodeInto, while missing data only sets
 * a flag in OnMessage that is judged after the last row.
 */
#include "platform/kit/image/KitImageDecoder.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

namespace {

// base must stay the first member: libjpeg only knows cinfo->err, and the callbacks cast that
// pointer back to the whole struct.
struct JpegErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool truncated;
};

// libjpeg requires that error_exit does not return; the message is formatted before the jump,
// while cinfo is still intact.
void OnError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}

void OnMessage(j_common_ptr cinfo, int level) {
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    // Warnings about missing data would leave grey rows: a truncated picture is an error here.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF && !err->truncated) {
        err->truncated = true;
        (*cinfo->err->format_message)(cinfo, err->message);
    }
}

// C-style body: nothing with a destructor lives in this frame across setjmp.
bool DecodeInto(const uint8_t* data, size_t size, KitDecodedImage* out, std::string* error) {
    jpeg_decompress_struct cinfo;
    JpegErrorManager err;
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = OnError;
    err.base.emit_message = OnMessage;
    err.truncated = false;
    err.message[0] = '\0';
    // Set before the first libjpeg call that can fail, since OnError needs a valid target to jump
    // to.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        *error = std::string("JPEG data cannot be read: ") + err.message;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    // libjpeg turns YCCK into CMYK but neither into RGB, so these two are converted by hand below;
    // both output formats take 4 bytes per pixel.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    // CheckDimensions is not used here because its exception would skip jpeg_destroy_decompress.
    // The test stands before assign, so a huge size in the header allocates no picture.
    if (cinfo.output_width == 0 || cinfo.output_height == 0 || cinfo.output_width > KitImageDecoder::kMaxSide ||
        cinfo.output_height > KitImageDecoder::kMaxSide ||
        static_cast<uint64_t>(cinfo.output_width) * cinfo.output_height > KitImageDecoder::kMaxPixels) {
        std::snprintf(err.message, sizeof err.message, "unsupported size %u x %u", cinfo.output_width,
                      cinfo.output_height);
        jpeg_destroy_decompress(&cinfo);
        *error = std::string("JPEG image is too large or empty: ") + err.message;
        return false;
    }
    out->width = static_cast<int32_t>(cinfo.output_width);
    out->height = static_cast<int32_t>(cinfo.output_height);
    out->pixels.assign(static_cast<size_t>(out->width) * static_cast<size_t>(out->height), 0);
    while (cinfo.output_scanline < cinfo.output_height) {
        uint32_t* row = out->pixels.data() + static_cast<size_t>(cinfo.output_scanline) * out->width;
        JSAMPROW rows[1] = {reinterpret_cast<JSAMPROW>(row)};
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) {
            break;
        }
        if (cmyk) {
            // Adobe writes CMYK inverted: each byte is 255 - ink.
            auto* bytes = reinterpret_cast<uint8_t*>(row);
            for (int32_t x = 0; x < out->width; ++x) {
                // All four bytes are read before row[x] overwrites them, as both share the same
                // memory. With c 200 and k 100 the red byte is 200 * 100 / 255 = 78.
                const uint32_t c = bytes[x * 4];
                const uint32_t m = bytes[x * 4 + 1];
                const uint32_t y = bytes[x * 4 + 2];
                const uint32_t k = bytes[x * 4 + 3];
                row[x] = 0xFF000000u | ((c * k / 255) << 16) | ((m * k / 255) << 8) | (y * k / 255);
            }
        }
    }
    if (err.truncated || cinfo.output_scanline < cinfo.output_height) {
        jpeg_destroy_decompress(&cinfo);
        *error = std::string("JPEG data is truncated: ") + err.message;
        return false;
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

} // namespace

namespace KitImageDecoder {

KitDecodedImage DecodeJpeg(const uint8_t* data, size_t size) {
    KitDecodedImage out;
    std::string error;
    if (!DecodeInto(data, size, &out, &error)) {
        throw KitImageError(error);
    }
    return out; // JPEG pixels are opaque: premultiplied already
}

} // namespace KitImageDecoder
