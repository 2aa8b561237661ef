/*
 * Makes an off-screen bitmap with a device context on it, and keeps the bitmap locked so that its
 * pixels stay reachable through one pointer. Create and CreatePrintBand choose the depth and size
 * and leave the building to Make, which drops the former surface first. Release takes it all down
 * and may be called on an empty object.
 */
#include "utility/MemoryDC.h"

#include "platform/hwservices/HwApi.h"
#include "platform/kit/eGML/eGML_Bitmap.h"

#include <algorithm>
#include <new>

namespace {

constexpr int32_t PrintBandPixels = 262144;

uint16_t FormatOf(uint16_t bitsPerPixel) {
    switch (bitsPerPixel) {
    case 16:
        return eGML_FORMAT_RGB565;
    case 24:
        return eGML_FORMAT_RGB24;
    default:
        return eGML_FORMAT_ARGB32;
    }
}

} // namespace

MemoryDC::~MemoryDC() {
    // Needed although the members free themselves: in reverse order of declaration the bitmap
    // would go before the context that points to it.
    Release();
}

uint16_t MemoryDC::ReferenceDepth(const KitDeviceContext* reference) {
    if (reference != nullptr && reference->GetTarget() != nullptr) {
        switch (reference->GetTarget()->GetFormat()) {
        case eGML_FORMAT_RGB565:
            return 16;
        case eGML_FORMAT_RGB24:
            return 24;
        default:
            return 32;
        }
    }
    uint16_t bits = 0;
    return HwApi::GetColorDepth(&bits) == HwApi::HWAPI_Success ? bits : 32;
}

bool MemoryDC::Make(int32_t width, int32_t height, uint16_t bitsPerPixel) {
    Release();
    if (width <= 0 || height <= 0) {
        return false;
    }
    auto bitmap = std::unique_ptr<eGML_Bitmap>(new (std::nothrow) eGML_Bitmap(width, height, FormatOf(bitsPerPixel)));
    if (!bitmap || !bitmap->IsValid()) {
        return false;
    }
    // The lock is held until Release, which unlocks only if this pointer is not null.
    m_pixels = bitmap->Lock();
    m_bitmap = std::move(bitmap);
    m_context = std::make_unique<KitDeviceContext>(m_bitmap.get());
    m_bitsPerPixel = bitsPerPixel;
    m_width = width;
    m_height = height;
    return true;
}

bool MemoryDC::Create(int32_t width, int32_t height, const KitDeviceContext* reference) {
    const uint16_t depth = ReferenceDepth(reference);
    return Make(width, height, depth == 16 || depth == 24 ? depth : 32);
}

bool MemoryDC::CreatePrintBand(int32_t width, int32_t heightLimit, const KitDeviceContext* reference) {
    if (width <= 0) {
        return false;
    }
    const uint16_t depth = ReferenceDepth(reference);
    // The check above keeps the divisor from being 0. A width of 640 allows 409 rows; one beyond
    // 262144 gives 0 rows, which Make refuses.
    const int32_t height = std::min(heightLimit, PrintBandPixels / width);
    return Make(width, height, depth == 16 || depth == 24 || depth == 32 ? depth : 24);
}

void MemoryDC::Release() {
    if (m_bitmap && m_pixels != nullptr) {
        m_bitmap->Unlock();
    }
    m_context.reset();
    m_bitmap.reset();
    m_pixels = nullptr;
    m_bitsPerPixel = 0;
    m_width = 0;
    m_height = 0;
}

int32_t MemoryDC::GetPitch() const {
    return m_bitmap ? m_bitmap->GetPitch() : 0;
}

uint32_t MemoryDC::GetRedMask() const {
    // No surface (depth 0) gives 0, as 24 bits do.
    return m_bitsPerPixel == 16 ? 0xF800 : m_bitsPerPixel == 32 ? 0x00FF0000 : 0;
}

uint32_t MemoryDC::GetGreenMask() const {
    return m_bitsPerPixel == 16 ? 0x07E0 : m_bitsPerPixel == 32 ? 0x0000FF00 : 0;
}

uint32_t MemoryDC::GetBlueMask() const {
    return m_bitsPerPixel == 16 ? 0x001F : m_bitsPerPixel == 32 ? 0x000000FF : 0;
}
