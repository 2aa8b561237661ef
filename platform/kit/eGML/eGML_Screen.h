#pragma once
// The screen of the graphics layer: the 32-bit back buffer the GUI is drawn into, its render
// state (the attributes primitives are drawn with), and the factory of primitives and bitmaps.
// Native colours are 0x00RRGGBB; callers may keep an ARGB alpha in the top byte for fills.

#include "platform/kit/CGUIRect.h"
#include "platform/kit/eGML/eGML_Bitmap.h"
#include "platform/kit/eGML/eGML_Primitive.h"

#include <cstdint>
#include <future>
#include <memory>

enum eGML_RenderState : uint32_t {
    eGML_RS_COLOR = 0,     // native colour
    eGML_RS_ALPHA = 2,     // alpha byte
    eGML_RS_BLENDING = 3,  // non-zero: blend with the alpha byte
    eGML_RS_LINEWIDTH = 4, // 16.16
};

enum eGML_ArcMode : uint32_t {
    eGML_ARC_OUTLINE = 0, // the arc's points
    eGML_ARC_SECTOR = 1,  // centre, then the arc's points
    eGML_ARC_CLOSED = 2,  // the whole ellipse
};

class eGML_Screen : public eGML_Bitmap {
public:
    eGML_Screen(int32_t width, int32_t height);
    // Over memory of PrepareBlack for the same size, opaque black already.
    eGML_Screen(int32_t width, int32_t height, PixelMemory prepared);
    // The memory of a screen of that size, every pixel opaque black and every page faulted in:
    // made on another thread while the start goes on, it spares the first frame faulting in and
    // zeroing fresh pages (on a virtual machine about a tenth of a start).
    static PixelMemory PrepareBlack(int32_t width, int32_t height);
    // PrepareBlack on a thread of its own; no future when no thread can be started.
    static std::future<PixelMemory> PrepareBlackAhead(int32_t width, int32_t height);

    uint32_t ColorToNative(uint8_t a, uint8_t r, uint8_t g, uint8_t b) const;
    uint32_t ToNativeColor(uint32_t argb) const { return argb & 0x00FFFFFFu; }

    void SetRenderState(uint32_t attribute, uint32_t value);
    uint32_t GetRenderState(uint32_t attribute) const;
    // The colour primitives are drawn with: native colour, alpha from its top byte when set,
    // else the alpha attribute while blending is on, else opaque. Premultiplied-free ARGB.
    uint32_t GetDrawColor() const;

    std::unique_ptr<eGML_Primitive> CreatePrimitive(uint32_t vertexCount);
    // Points of an ellipse arc inside rect (16.16): angles in 16.16 degrees, counter-clockwise
    // on screen from 3 o'clock (y grows downwards, so a point is (cx + rx cos a, cy - ry sin a)).
    std::unique_ptr<eGML_Primitive> CreateArcPrimitive(const CGUIRect& rect, uint32_t segments, int32_t startDegrees,
                                                       int32_t endDegrees, uint32_t mode);
    // A bitmap of the format over an external buffer, or with an own buffer when buffer is null.
    std::unique_ptr<eGML_Bitmap> CreateBitmap(uint16_t format, int32_t width, int32_t height, void* buffer = nullptr,
                                              int32_t pitch = 0);

private:
    uint32_t m_color = 0;
    uint32_t m_alpha = 255;
    uint32_t m_blending = 0;
    uint32_t m_lineWidth = 0x10000;
};
