#pragma once
// An off-screen drawing surface with direct access to its pixels (screen shots and printing): a
// kit bitmap of the reference context's depth and a device context that draws on it. Rows are
// stored top-down; a pitch is the byte length of one row.
//
// Pixel layouts: 16 bits 5-6-5 (masks red 0xF800, green 0x07E0, blue 0x001F), 24 bits plain
// B, G, R bytes, 32 bits B, G, R, A bytes (masks red 0x00FF0000, green 0x0000FF00, blue
// 0x000000FF) - the layouts a BMP file of the same depth takes unchanged.

#include "platform/kit/gfx/KitDeviceContext.h"

#include <cstdint>
#include <memory>

class eGML_Bitmap;

class MemoryDC {
public:
    MemoryDC() = default;
    ~MemoryDC();
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;

    // A surface of the reference context's depth (its target bitmap's; without one the
    // display's); any depth but 16 and 24 gives 32 bits. False when it cannot be made.
    bool Create(int32_t width, int32_t height, const KitDeviceContext* reference);
    // As Create, at most 262144 pixels high x wide: the height is the smaller of the limit and
    // 262144 / width. Depths other than 16, 24 and 32 give 24 bits.
    bool CreatePrintBand(int32_t width, int32_t heightLimit, const KitDeviceContext* reference);
    void Release();

    KitDeviceContext* GetDC() const { return m_context.get(); }
    eGML_Bitmap* GetBitmap() const { return m_bitmap.get(); }
    uint8_t* GetPixels() const { return m_pixels; }
    int32_t GetPitch() const;
    uint16_t GetBitsPerPixel() const { return m_bitsPerPixel; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    // Bit fields (16 and 32 bits) or plain RGB (24 bits), and the masks of the bit fields.
    bool HasBitFields() const { return m_bitsPerPixel != 24 && m_bitsPerPixel != 0; }
    uint32_t GetRedMask() const;
    uint32_t GetGreenMask() const;
    uint32_t GetBlueMask() const;

    // The depth of a context's surface; the display's when it has none.
    static uint16_t ReferenceDepth(const KitDeviceContext* reference);

private:
    bool Make(int32_t width, int32_t height, uint16_t bitsPerPixel);

    std::unique_ptr<KitDeviceContext> m_context;
    std::unique_ptr<eGML_Bitmap> m_bitmap;
    uint8_t* m_pixels = nullptr;
    uint16_t m_bitsPerPixel = 0;
    int32_t m_height = 0;
    int32_t m_width = 0;
};
