#include "platform/kit/image/KitImageDecoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace {

struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t offset;
};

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

} // namespace

namespace KitImageDecoder {

// The first frame, placed on the logical screen; pixels outside it are transparent.
KitDecodedImage DecodeGif(const uint8_t* data, size_t size) {
    MemoryReader reader{data, size, 0};
    int error = 0;
    GifCloser closer{DGifOpen(&reader, ReadFromMemory, &error)};
    if (closer.gif == nullptr) {
        throw KitImageError("GIF data cannot be read: " + GifError(error));
    }
    GifFileType* gif = closer.gif;
    if (DGifSlurp(gif) != GIF_OK) {
        throw KitImageError("GIF data is truncated or corrupt: " + GifError(gif->Error));
    }
    if (gif->ImageCount < 1 || gif->SavedImages == nullptr) {
        throw KitImageError("GIF data holds no picture");
    }
    const SavedImage& frame = gif->SavedImages[0];
    const GifImageDesc& desc = frame.ImageDesc;
    int64_t width = gif->SWidth > 0 ? gif->SWidth : desc.Left + desc.Width;
    int64_t height = gif->SHeight > 0 ? gif->SHeight : desc.Top + desc.Height;
    CheckDimensions("GIF", width, height);
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (map == nullptr || map->Colors == nullptr || map->ColorCount <= 0) {
        throw KitImageError("GIF picture has no colour table");
    }
    if (frame.RasterBits == nullptr) {
        throw KitImageError("GIF picture has no pixel data");
    }
    GraphicsControlBlock gcb;
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, 0, &gcb);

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
            const int64_t tx = static_cast<int64_t>(desc.Left) + x;
            if (tx < 0 || tx >= width) {
                continue;
            }
            const int index = frame.RasterBits[static_cast<size_t>(y) * desc.Width + x];
            if (index == gcb.TransparentColor || index >= map->ColorCount) {
                continue;
            }
            const GifColorType& c = map->Colors[index];
            out.pixels[static_cast<size_t>(ty) * static_cast<size_t>(width) + static_cast<size_t>(tx)] =
                0xFF000000u | (uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue;
        }
    }
    return out;
}

} // namespace KitImageDecoder
