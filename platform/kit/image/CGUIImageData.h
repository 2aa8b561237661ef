#pragma once
// One decoded picture of the resource manager: premultiplied ARGB pixels with a Cairo surface
// over them for blits.

#include "platform/kit/image/KitImageDecoder.h"

#include <cairo.h>
#include <cstddef>
#include <cstdint>

class CGUIImageData {
public:
    explicit CGUIImageData(KitDecodedImage image);
    ~CGUIImageData();
    CGUIImageData(const CGUIImageData&) = delete;
    CGUIImageData& operator=(const CGUIImageData&) = delete;

    int32_t GetWidth() const { return m_image.width; }
    int32_t GetHeight() const { return m_image.height; }
    size_t GetByteSize() const { return m_image.pixels.size() * sizeof(uint32_t); }
    cairo_surface_t* GetSurface() const { return m_surface; }
    // Unpremultiplied ARGB of one pixel (0 outside).
    uint32_t GetPixel(int32_t x, int32_t y) const;

private:
    KitDecodedImage m_image;
    cairo_surface_t* m_surface = nullptr;
};
