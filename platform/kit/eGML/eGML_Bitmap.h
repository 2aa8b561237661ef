#pragma once
// A pixel buffer of the graphics layer. 32-bit bitmaps (format 2) are Cairo ARGB32 image surfaces:
// premultiplied, native byte order (B, G, R, A bytes on little-endian machines), the row order a
// BMP writer expects. 24-bit (format 1) and 16-bit 5-6-5 (format 4) bitmaps exist for copies into
// caller buffers (screen shots). A bitmap owns its buffer or wraps an external one.
//
// Drawing on a 32-bit bitmap goes through its Cairo context, which carries the bitmap's clip
// rectangle and drawing origin.

#include "platform/kit/CGUIRect.h"
#include "platform/kit/eGML/PixelMemory.h"

#include <cairo.h>
#include <cstdint>
#include <vector>

enum eGML_BitmapFormat : uint16_t {
    eGML_FORMAT_RGB24 = 1,
    eGML_FORMAT_ARGB32 = 2,
    eGML_FORMAT_RGB565 = 4,
};

class eGML_Bitmap {
public:
    // An own, cleared (transparent black) buffer.
    eGML_Bitmap(int32_t width, int32_t height, uint16_t format = eGML_FORMAT_ARGB32);
    // Over memory prepared for it, with what it holds, when it has BytesFor bytes; else as above.
    eGML_Bitmap(int32_t width, int32_t height, uint16_t format, PixelMemory prepared);
    // Over an external buffer of height rows of pitch bytes; the caller keeps it alive.
    eGML_Bitmap(int32_t width, int32_t height, uint16_t format, void* buffer, int32_t pitch);
    // A target without pixels: everything drawn goes through the Cairo context to the surface
    // (a recording or vector surface), which the bitmap holds a reference of. Pixel access and
    // copies find no buffer and do nothing.
    eGML_Bitmap(int32_t width, int32_t height, cairo_surface_t* surface);
    virtual ~eGML_Bitmap();
    eGML_Bitmap(const eGML_Bitmap&) = delete;
    eGML_Bitmap& operator=(const eGML_Bitmap&) = delete;

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    uint16_t GetFormat() const { return m_format; }
    int32_t GetPitch() const { return m_pitch; }
    int32_t GetBytesPerPixel() const;
    // The bytes of an own buffer of that size and format (0 when it cannot be made).
    static size_t BytesFor(int32_t width, int32_t height, uint16_t format);
    bool IsValid() const { return m_buffer != nullptr; }

    // Direct pixel access; Unlock tells Cairo that the pixels changed.
    uint8_t* Lock();
    void Unlock();
    const uint8_t* GetBuffer() const { return m_buffer; }

    // The Cairo context of a 32-bit bitmap (null for the other formats), with clip and origin.
    cairo_t* GetContext();
    cairo_surface_t* GetSurface() const { return m_surface; }

    // Clip in 16.16 bitmap coordinates (before the origin), rounded outward to whole pixels; an
    // invalid rectangle clips everything away.
    void SetClip(const CGUIRect& clip);
    void ResetClip();
    const CGUIRect& GetClip() const { return m_clip; }
    bool HasClip() const { return m_hasClip; }
    // Rectangles (same coordinates as the clip) that everything drawn stays inside, on top of the
    // clip rectangle and whatever it is set to meanwhile: a redraw of scattered areas in one pass
    // touches each of their pixels once and nothing between them.
    void SetClipRegion(const std::vector<CGUIRect>& region);
    void ResetClipRegion();
    bool HasClipRegion() const { return m_hasRegion; }
    // Offset (16.16) added to everything drawn on this bitmap.
    void SetOrigin(int32_t dx, int32_t dy);
    int32_t GetOriginX() const { return m_originX; }
    int32_t GetOriginY() const { return m_originY; }

    // Copies w x h pixels from (sx, sy) to (dx, dy) of dst, converting formats; opacity 255 copies,
    // below 255 blends. Parts outside either bitmap are skipped. flags are accepted as given.
    bool CopyRect(eGML_Bitmap& dst, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy,
                  uint32_t flags, uint8_t opacity) const;
    // Copies w x h pixels from (sx, sy) turned clockwise by angle (16.16 radians) and scaled
    // (16.16), so that the turned box's top-left lands on (dx, dy). Angles within a small margin
    // of a quarter, half or three-quarter turn are exact pixel rotations.
    bool RotatedCopy(eGML_Bitmap& dst, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy,
                     int32_t angle, int32_t scaleX, int32_t scaleY, uint8_t opacity) const;

    // Unpremultiplied ARGB of one pixel (0 outside).
    uint32_t GetPixel(int32_t x, int32_t y) const;
    void SetPixel(int32_t x, int32_t y, uint32_t argb);
    // Fills the whole bitmap (ignoring the clip) with an unpremultiplied ARGB colour.
    void Clear(uint32_t argb);

private:
    void ApplyContextState();
    // Adds the clip's rectangles to the context's path; false when nothing is left to draw on.
    bool AddClipPath() const;

    int32_t m_width;
    int32_t m_height;
    uint16_t m_format;
    int32_t m_pitch = 0;
    uint8_t* m_buffer = nullptr;
    PixelMemory m_own;
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_context = nullptr;
    CGUIRect m_clip;
    bool m_hasClip = false;
    std::vector<CGUIRect> m_region;
    bool m_hasRegion = false;
    int32_t m_originX = 0;
    int32_t m_originY = 0;
};

// Pixel conversions shared by the copies and the image code.
namespace eGML_Pixel {
uint32_t Premultiply(uint32_t argb);
uint32_t Unpremultiply(uint32_t premultiplied);
uint16_t ToRGB565(uint32_t argb);
uint32_t FromRGB565(uint16_t pixel);
} // namespace eGML_Pixel
