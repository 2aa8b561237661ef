/*
 * Checks which pixel depth a MemoryDC surface takes and how large it may become. A reference
 * context passes on the depth of its bitmap; without one, the colour depth of the shared
 * FakeDevice decides. Print bands follow rules of their own, both for the depth and for a height
 * that is cut to a pixel limit.
 */
#include "platform/hwservices/FakeDevice.h"
#include "platform/kit/eGML/eGML_Bitmap.h"
#include "utility/MemoryDC.h"

#include <gtest/gtest.h>

namespace {

TEST(MemoryDC, NewSurfaceIsEmpty) {
    const MemoryDC surface;
    EXPECT_EQ(surface.GetDC(), nullptr);
    EXPECT_EQ(surface.GetPixels(), nullptr);
    EXPECT_EQ(surface.GetBitsPerPixel(), 0);
    EXPECT_EQ(surface.GetWidth(), 0);
}

TEST(MemoryDC, TakesTheDepthOfItsReference) {
    const struct {
        uint16_t format;
        // 24-bit pixels have no bit fields, so their red mask is 0; the 16-bit and 32-bit formats
        // report real masks.
        uint16_t bits;
        uint32_t red;
    } cases[] = {{eGML_FORMAT_RGB565, 16, 0xF800}, {eGML_FORMAT_RGB24, 24, 0}, {eGML_FORMAT_ARGB32, 32, 0x00FF0000}};
    for (const auto& c : cases) {
        eGML_Bitmap screen(8, 8, c.format);
        KitDeviceContext reference(&screen);
        MemoryDC surface;
        ASSERT_TRUE(surface.Create(100, 50, &reference));
        EXPECT_EQ(surface.GetBitsPerPixel(), c.bits);
        EXPECT_EQ(surface.GetRedMask(), c.red);
        EXPECT_EQ(surface.HasBitFields(), c.bits != 24);
        EXPECT_EQ(surface.GetWidth(), 100);
        EXPECT_EQ(surface.GetHeight(), 50);
        EXPECT_NE(surface.GetPixels(), nullptr);
        ASSERT_NE(surface.GetDC(), nullptr);
        EXPECT_EQ(surface.GetDC()->GetTarget(), surface.GetBitmap());
        surface.Release();
        EXPECT_EQ(surface.GetPixels(), nullptr);
    }
}

TEST(MemoryDC, WithoutAReferenceTheDisplayDecides) {
    // The fake device is shared by the whole process, so it is reset before and after to keep a
    // depth from leaking into other tests.
    HwApi::FakeDevice::Reset();
    HwApi::FakeDevice::SetColorDepth(16);
    MemoryDC surface;
    ASSERT_TRUE(surface.Create(10, 10, nullptr));
    EXPECT_EQ(surface.GetBitsPerPixel(), 16);
    EXPECT_EQ(surface.GetGreenMask(), 0x07E0u);
    EXPECT_EQ(surface.GetBlueMask(), 0x001Fu);
    // An 8-bit display is not copied: the surface gets 32 bits, and a print band gets 24.
    HwApi::FakeDevice::SetColorDepth(8);
    ASSERT_TRUE(surface.Create(10, 10, nullptr));
    EXPECT_EQ(surface.GetBitsPerPixel(), 32);
    ASSERT_TRUE(surface.CreatePrintBand(10, 10, nullptr));
    EXPECT_EQ(surface.GetBitsPerPixel(), 24);
    HwApi::FakeDevice::Reset();
}

TEST(MemoryDC, PrintBandsHoldAtMost262144Pixels) {
    eGML_Bitmap screen(8, 8);
    KitDeviceContext reference(&screen);
    MemoryDC band;
    // 262144 / 2048 = 128 rows, so the height is cut from 1000. At width 100 the 100000 pixels fit
    // and the height stays.
    ASSERT_TRUE(band.CreatePrintBand(2048, 1000, &reference));
    EXPECT_EQ(band.GetHeight(), 128);
    ASSERT_TRUE(band.CreatePrintBand(100, 1000, &reference));
    EXPECT_EQ(band.GetHeight(), 1000);
    EXPECT_FALSE(band.CreatePrintBand(0, 10, &reference));
    EXPECT_FALSE(band.Create(0, 10, &reference));
}

} // namespace
