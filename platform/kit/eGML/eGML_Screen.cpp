/*
 * Provides the black back buffer, keeps the render state and builds primitives and bitmaps. A
 * primitive gets a pointer to this screen and reads the state when it is drawn, so the screen must
 * outlive it, and a later state change also affects primitives created earlier. Arcs go through
 * CreatePrimitive, are written through Lock and end with Commit.
 */
#include "platform/kit/eGML/eGML_Screen.h"

#include "platform/kit/FixedPoint.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <utility>

eGML_Screen::eGML_Screen(int32_t width, int32_t height) : eGML_Bitmap(width, height, eGML_FORMAT_ARGB32) {}

eGML_Screen::eGML_Screen(int32_t width, int32_t height, PixelMemory prepared)
    : eGML_Bitmap(width, height, eGML_FORMAT_ARGB32, std::move(prepared)) {}

PixelMemory eGML_Screen::PrepareBlack(int32_t width, int32_t height) {
    const size_t bytes = BytesFor(width, height, eGML_FORMAT_ARGB32);
    PixelMemory memory(bytes);
    if (bytes != 0) {
        // The rows of a 32-bit bitmap have no padding: one run of whole pixels.
        std::fill_n(reinterpret_cast<uint32_t*>(memory.Data()), bytes / 4, 0xFF000000u);
    }
    return memory;
}

// The returned future waits for its thread when it is destroyed, so dropping it early blocks.
// After a failed thread start valid() is false and get() must not be called.
std::future<PixelMemory> eGML_Screen::PrepareBlackAhead(int32_t width, int32_t height) {
    try {
        return std::async(std::launch::async, PrepareBlack, width, height);
    } catch (const std::system_error&) {
        return {};
    }
}

// Alpha is dropped, which leaves the top byte 0 and lets GetDrawColor choose the alpha from the
// render state.
uint32_t eGML_Screen::ColorToNative(uint8_t /*a*/, uint8_t r, uint8_t g, uint8_t b) const {
    return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}

void eGML_Screen::SetRenderState(uint32_t attribute, uint32_t value) {
    switch (attribute) {
    case eGML_RS_COLOR:
        m_color = value;
        break;
    case eGML_RS_ALPHA:
        m_alpha = value & 0xFF;
        break;
    case eGML_RS_BLENDING:
        m_blending = value;
        break;
    case eGML_RS_LINEWIDTH:
        m_lineWidth = value;
        break;
    default:
        break;
    }
}

uint32_t eGML_Screen::GetRenderState(uint32_t attribute) const {
    switch (attribute) {
    case eGML_RS_COLOR:
        return m_color;
    case eGML_RS_ALPHA:
        return m_alpha;
    case eGML_RS_BLENDING:
        return m_blending;
    case eGML_RS_LINEWIDTH:
        return m_lineWidth;
    default:
        return 0;
    }
}

// For 0x00FF8000 and an alpha attribute of 0x80 the result is 0x80FF8000 with blending on and
// 0xFFFF8000 with it off; 0x40FF8000 comes back unchanged in both cases.
uint32_t eGML_Screen::GetDrawColor() const {
    uint32_t alpha = m_color >> 24;
    if (alpha == 0) {
        alpha = m_blending != 0 ? m_alpha : 255;
    }
    return (alpha << 24) | (m_color & 0x00FFFFFFu);
}

std::unique_ptr<eGML_Primitive> eGML_Screen::CreatePrimitive(uint32_t vertexCount) {
    if (vertexCount == 0 || vertexCount > 1u << 20) {
        return nullptr;
    }
    return std::make_unique<eGML_Primitive>(this, vertexCount);
}

std::unique_ptr<eGML_Primitive> eGML_Screen::CreateArcPrimitive(const CGUIRect& rect, uint32_t segments,
                                                                int32_t startDegrees, int32_t endDegrees, uint32_t mode) {
    // Zero segments would divide by zero in the angle step below.
    if (segments == 0 || segments > 0x7FFF || !rect.IsValid()) {
        return nullptr;
    }
    const double cx = Fixed16::ToDouble(rect.x1) + Fixed16::ToDouble(rect.GetWidth()) / 2.0;
    const double cy = Fixed16::ToDouble(rect.y1) + Fixed16::ToDouble(rect.GetHeight()) / 2.0;
    const double rx = Fixed16::ToDouble(rect.GetWidth()) / 2.0;
    const double ry = Fixed16::ToDouble(rect.GetHeight()) / 2.0;
    double start = Fixed16::ToDouble(startDegrees) * M_PI / 180.0;
    double end = Fixed16::ToDouble(endDegrees) * M_PI / 180.0;
    // An open arc needs both ends: 4 segments give 5 points. The closed ellipse takes 4, since a
    // fifth would repeat the first, and ignores endDegrees; the sector takes 6 with the centre in
    // front.
    uint32_t count = segments + 1;
    uint32_t first = 0;
    if (mode == eGML_ARC_CLOSED) {
        count = segments;
        end = start + 2.0 * M_PI;
    } else if (mode == eGML_ARC_SECTOR) {
        count = segments + 2;
        first = 1;
    }
    auto primitive = CreatePrimitive(count);
    if (!primitive) {
        return nullptr;
    }
    int32_t* points = primitive->Lock();
    if (first == 1) {
        points[0] = Fixed16::FromDouble(cx);
        points[1] = Fixed16::FromDouble(cy);
    }
    for (uint32_t i = 0; i + first < count; ++i) {
        // From 0 to 90 degrees in 4 segments, i = 2 lies at 45 degrees, and i = 4 lands on the end
        // angle.
        const double a = start + (end - start) * static_cast<double>(i) / static_cast<double>(segments);
        points[(i + first) * 2] = Fixed16::FromDouble(cx + rx * std::cos(a));
        points[(i + first) * 2 + 1] = Fixed16::FromDouble(cy - ry * std::sin(a));
    }
    primitive->Commit();
    return primitive;
}

std::unique_ptr<eGML_Bitmap> eGML_Screen::CreateBitmap(uint16_t format, int32_t width, int32_t height, void* buffer,
                                                       int32_t pitch) {
    // The pitch matters for an external buffer alone; it is ignored when the bitmap allocates its
    // own.
    std::unique_ptr<eGML_Bitmap> bitmap = buffer != nullptr
                                              ? std::make_unique<eGML_Bitmap>(width, height, format, buffer, pitch)
                                              : std::make_unique<eGML_Bitmap>(width, height, format);
    if (!bitmap->IsValid()) {
        return nullptr;
    }
    return bitmap;
}
