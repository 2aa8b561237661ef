/*
 * Turns GIF bytes in memory into one premultiplied ARGB picture. DecodeGif opens giflib on a
 * MemoryReader and loops over the records: extensions update the transparency it carries along,
 * the first image goes through ReadRaster and Compose, and later images are only stepped over. The
 * position in the stream is shared by all helpers, so each record must be consumed to its end
 * before the next is asked for.
 */
#include "platform/kit/image/KitImageDecoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace {

struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t offset;
};

// giflib calls this for more input and finds the reader through UserData. The count is cut to what
// is left, so offset never passes size: with 10 bytes, offset 8 and count 5 it copies 2 and
// returns 2, which giflib takes as a failed read.
int ReadFromMemory(GifFileType* gif, GifByteType* buffer, int count) {
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    if (count <= 0) {
        return 0;
    }
    const size_t left = reader->size - reader->offset;
    const size_t n = std::min(left, static_cast<size_t>(count));
    std::memcpy(buffer, reader->data + reader->offset, n);
    reader->offset += n;
    return static_cast<int>(n);
}

// Closes on scope exit, so the throws in DecodeGif's loop need no clean-up of their own; gif is
// null after a failed open.
struct GifCloser {
    GifFileType* gif;
    ~GifCloser() {
        if (gif != nullptr) {
            int ignored = 0;
            DGifCloseFile(gif, &ignored);
        }
    }
};

std::string GifError(int code) {
    const char* text = GifErrorString(code);
    return text ? text : "unknown error";
}

[[noreturn]] void FailCorrupt(const GifFileType* gif) {
    throw KitImageError("GIF data is truncated or corrupt: " + GifError(gif->Error));
}

// An extension block; a graphic control block sets the transparency of the frame after it.
void ReadExtension(GifFileType* gif, GraphicsControlBlock& gcb) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) != GIF_OK) {
        FailCorrupt(gif);
    }
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
        // Cleared first because DGifExtensionToGCB leaves its target alone when the block length
        // is wrong; an earlier block's colour would otherwise stay in force.
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifExtensionToGCB(block[0], block + 1, &gcb);
    }
    while (block != nullptr) {
        if (DGifGetExtensionNext(gif, &block) != GIF_OK) {
            FailCorrupt(gif);
        }
    }
}

// The pixel indices of the frame whose descriptor was just read, rows top to bottom.
std::vector<GifPixelType> ReadRaster(GifFileType* gif) {
    const GifImageDesc& desc = gif->Image;
    std::vector<GifPixelType> raster(static_cast<size_t>(desc.Width) * static_cast<size_t>(desc.Height));
    const auto readRow = [&](int y) {
        if (DGifGetLine(gif, raster.data() + static_cast<size_t>(y) * desc.Width, desc.Width) != GIF_OK) {
            FailCorrupt(gif);
        }
    };
    // Interlaced rows are stored in four passes. For height 10 they arrive as 0, 8, then 4, then
    // 2, 6, then 1, 3, 5, 7, 9, and each goes straight to its final place.
    if (desc.Interlace) {
        static constexpr int kStart[4] = {0, 4, 2, 1};
        static constexpr int kStep[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass) {
            for (int y = kStart[pass]; y < desc.Height; y += kStep[pass]) {
                readRow(y);
            }
        }
    } else {
        for (int y = 0; y < desc.Height; ++y) {
            readRow(y);
        }
    }
    return raster;
}

// Passes over the image data of a later frame without decoding it.
void SkipImageData(GifFileType* gif) {
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif, &codeSize, &block) != GIF_OK) {
        FailCorrupt(gif);
    }
    while (block != nullptr) {
        if (DGifGetCodeNext(gif, &block) != GIF_OK) {
            FailCorrupt(gif);
        }
    }
}

KitDecodedImage Compose(const GifFileType* gif, const GifImageDesc& desc, const ColorMapObject& map,
                        const std::vector<GifPixelType>& raster, int transparent) {
    // A logical screen without a size falls back to the frame's right and bottom edges: Left 3 and
    // Width 5 give 8. The 64-bit sum cannot overflow before CheckDimensions judges it.
    const int64_t width = gif->SWidth > 0 ? gif->SWidth : int64_t{desc.Left} + desc.Width;
    const int64_t height = gif->SHeight > 0 ? gif->SHeight : int64_t{desc.Top} + desc.Height;
    KitImageDecoder::CheckDimensions("GIF", width, height);
    KitDecodedImage out;
    out.width = static_cast<int32_t>(width);
    out.height = static_cast<int32_t>(height);
    out.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (int y = 0; y < desc.Height; ++y) {
        const int64_t ty = static_cast<int64_t>(desc.Top) + y;
        if (ty < 0 || ty >= height) {
            continue;
        }
        for (int x = 0; x < desc.Width; ++x) {
            // Columns beyond the screen are dropped: on a screen 10 wide, a frame at Left 8 with
            // Width 4 keeps x 0 and 1 and skips x 2 and 3.
            const int64_t tx = static_cast<int64_t>(desc.Left) + x;
            if (tx < 0 || tx >= width) {
                continue;
            }
            const int index = raster[static_cast<size_t>(y) * desc.Width + x];
            // Such pixels keep the 0 from assign, which is full transparency. NO_TRANSPARENT_COLOR
            // is -1 and matches no index; the ColorCount test keeps an index of 5 from reading
            // past a table of 4 colours.
            if (index == transparent || index >= map.ColorCount) {
                continue;
            }
            // Alpha is either 0 or 255 in this picture, so it counts as premultiplied without a
            // call to PremultiplyAll.
            const GifColorType& c = map.Colors[index];
            out.pixels[static_cast<size_t>(ty) * static_cast<size_t>(width) + static_cast<size_t>(tx)] =
                0xFF000000u | (uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue;
        }
    }
    return out;
}

} // namespace

namespace KitImageDecoder {

// The first frame, placed on the logical screen; pixels outside it are transparent. Frames are
// read record by record: a frame's size is checked before its pixels are read, and later
// frames are passed over without decoding, so a small file cannot make the decoder hold more
// than one picture within the size limits. The file must still be whole up to its trailer.
KitDecodedImage DecodeGif(const uint8_t* data, size_t size) {
    MemoryReader reader{data, size, 0};
    int error = 0;
    GifCloser closer{DGifOpen(&reader, ReadFromMemory, &error)};
    if (closer.gif == nullptr) {
        throw KitImageError("GIF data cannot be read: " + GifError(error));
    }
    GifFileType* gif = closer.gif;
    GraphicsControlBlock gcb{};
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    std::optional<KitDecodedImage> first;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) != GIF_OK) {
            FailCorrupt(gif);
        }
        if (type == TERMINATE_RECORD_TYPE) {
            break;
        }
        if (type == EXTENSION_RECORD_TYPE) {
            ReadExtension(gif, gcb);
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) {
            FailCorrupt(gif);
        }
        if (DGifGetImageDesc(gif) != GIF_OK) {
            FailCorrupt(gif);
        }
        if (first) {
            SkipImageData(gif);
            continue;
        }
        const GifImageDesc desc = gif->Image;
        // Must precede ReadRaster, which allocates Width times Height bytes from the file's own
        // figures.
        CheckDimensions("GIF", desc.Width, desc.Height);
        // A frame's own table wins over the shared one; giflib owns both, so they are used before
        // the next record is read.
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (map == nullptr || map->Colors == nullptr || map->ColorCount <= 0) {
            throw KitImageError("GIF picture has no colour table");
        }
        const std::vector<GifPixelType> raster = ReadRaster(gif);
        first = Compose(gif, desc, *map, raster, gcb.TransparentColor);
    }
    if (!first) {
        throw KitImageError("GIF data holds no picture");
    }
    return std::move(*first);
}

} // namespace KitImageDecoder
