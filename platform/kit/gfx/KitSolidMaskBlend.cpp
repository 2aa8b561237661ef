#include "platform/kit/gfx/KitSolidMaskBlend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Two 8-bit channels at a time, in bits 0-7 and 16-23 of a word, as the compositor computes them.
constexpr uint32_t kPair = 0x00FF00FFu;

// Each channel times a / 255, rounded as the compositor rounds.
inline uint32_t MulPair(uint32_t x, uint32_t a) {
    const uint32_t t = (x & kPair) * a + 0x00800080u;
    return ((t + ((t >> 8) & kPair)) >> 8) & kPair;
}

// Each channel summed, held at 255.
inline uint32_t AddPair(uint32_t x, uint32_t y) {
    uint32_t t = x + y;
    t |= 0x10000100u - ((t >> 8) & kPair);
    return t & kPair;
}

inline uint32_t Mul(uint32_t pixel, uint32_t a) { return MulPair(pixel, a) | (MulPair(pixel >> 8, a) << 8); }

// The colour scaled by the coverage, then over the pixel.
inline uint32_t Over(uint32_t source, uint32_t coverage, uint32_t pixel) {
    const uint32_t s = Mul(source, coverage);
    const uint32_t d = Mul(pixel, 255 - (s >> 24));
    return AddPair(s & kPair, d & kPair) | (AddPair((s >> 8) & kPair, (d >> 8) & kPair) << 8);
}

// One row: coverage bytes over pixels. Four pixels at a time where SSE2 is there (every x86-64),
// with the same rounding, which is how the compositor itself computes it.
void BlendRow(uint32_t source, const uint8_t* cover, uint32_t* pixels, int count) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(0x0080);
    const __m128i scale = _mm_set1_epi16(0x0101);
    const __m128i full = _mm_set1_epi16(0x00FF);
    const __m128i colour = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(source)), zero);
    const auto mul = [&](__m128i x, __m128i a) {
        return _mm_mulhi_epu16(_mm_adds_epu16(_mm_mullo_epi16(x, a), half), scale);
    };
    const auto alphas = [](__m128i x) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xFF), 0xFF); };
    for (; i + 4 <= count; i += 4) {
        uint32_t four = 0;
        std::memcpy(&four, cover + i, sizeof four);
        if (four == 0) {
            continue;
        }
        __m128i c = _mm_cvtsi32_si128(static_cast<int>(four));
        c = _mm_unpacklo_epi8(c, c);
        c = _mm_unpacklo_epi16(c, c);
        const __m128i sLo = mul(colour, _mm_unpacklo_epi8(c, zero));
        const __m128i sHi = mul(colour, _mm_unpackhi_epi8(c, zero));
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
        const __m128i dLo = mul(_mm_unpacklo_epi8(dst, zero), _mm_xor_si128(alphas(sLo), full));
        const __m128i dHi = mul(_mm_unpackhi_epi8(dst, zero), _mm_xor_si128(alphas(sHi), full));
        const __m128i out = _mm_adds_epu8(_mm_packus_epi16(sLo, sHi), _mm_packus_epi16(dLo, dHi));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i), out);
    }
#endif
    for (; i < count; ++i) {
        if (cover[i] != 0) {
            pixels[i] = Over(source, cover[i], pixels[i]);
        }
    }
}

// Fills of more pixels (after the clip) are left to Cairo: about where its setup and its faster
// filling break even.
constexpr int64_t kLargestOwnFill = 16384;

// A row of one pixel value, sixteen bytes a store where SSE2 is there.
void FillRow(uint32_t pixel, uint32_t* pixels, int count) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(static_cast<int>(pixel));
    for (; i + 4 <= count; i += 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i), four);
    }
#endif
    for (; i < count; ++i) {
        pixels[i] = pixel;
    }
}

bool IsWhole(double v) { return std::nearbyint(v) == v; }

bool IsPlainTarget(cairo_t* cr, cairo_surface_t* target) {
    if (cairo_get_operator(cr) != CAIRO_OPERATOR_OVER || target != cairo_get_target(cr) ||
        cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32) {
        return false;
    }
    double dx = 0;
    double dy = 0;
    cairo_surface_get_device_offset(target, &dx, &dy);
    double sx = 1;
    double sy = 1;
    cairo_surface_get_device_scale(target, &sx, &sy);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    return dx == 0 && dy == 0 && sx == 1 && sy == 1 && m.xx == 1 && m.yy == 1 && m.xy == 0 && m.yx == 0 &&
           m.x0 == 0 && m.y0 == 0;
}

// The clip's rectangles in whole pixels (none when it hides everything); false when it is not
// such a set (parts of pixels, or a shape). The rectangles do not overlap: Cairo hands out the
// clip as a region.
bool ClipBoxes(cairo_t* cr, std::vector<KitSolidMaskBlend::Box>& boxes) {
    boxes.clear();
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
    bool plain = list->status == CAIRO_STATUS_SUCCESS;
    for (int i = 0; plain && i < list->num_rectangles; ++i) {
        const cairo_rectangle_t& r = list->rectangles[i];
        plain = IsWhole(r.x) && IsWhole(r.y) && IsWhole(r.width) && IsWhole(r.height);
        boxes.push_back({static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.x + r.width),
                         static_cast<int>(r.y + r.height)});
    }
    cairo_rectangle_list_destroy(list);
    return plain;
}

} // namespace

uint32_t KitSolidMaskBlend::PixelOf(uint32_t argb) {
    for (size_t i = 0; i < m_knownCount; ++i) {
        if (m_known[i].argb == argb) {
            return m_known[i].pixel;
        }
    }
    cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(probe);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                          (argb >> 24) / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(probe);
    uint32_t pixel = 0;
    if (cairo_surface_status(probe) == CAIRO_STATUS_SUCCESS) {
        std::memcpy(&pixel, cairo_image_surface_get_data(probe), sizeof pixel);
    }
    cairo_surface_destroy(probe);
    m_known[m_nextSlot] = KnownColour{argb, pixel};
    m_nextSlot = (m_nextSlot + 1) % m_known.size();
    m_knownCount = std::min(m_knownCount + 1, m_known.size());
    return pixel;
}

bool KitSolidMaskBlend::Draw(cairo_t* cr, const uint8_t* mask, int width, int height, int stride, int x, int y,
                             uint32_t argb) {
    return mask != nullptr && Composite(cr, mask, width, height, stride, x, y, argb);
}

bool KitSolidMaskBlend::FillRectangle(cairo_t* cr, int x1, int y1, int x2, int y2, uint32_t argb) {
    if (x2 <= x1 || y2 <= y1) {
        return true;
    }
    cairo_surface_t* target = nullptr;
    if (!Prepare(cr, target)) {
        return false;
    }
    Cut(x1, y1, x2, y2);
    // Cairo's own fill is faster per pixel; its setup only costs more on small areas. What counts
    // is what the clip leaves: a screen's background is redrawn under each changed value.
    int64_t pixels = 0;
    for (const Box& box : m_boxes) {
        pixels += int64_t{box.x2 - box.x1} * (box.y2 - box.y1);
    }
    return pixels <= kLargestOwnFill && Fill(target, argb);
}

bool KitSolidMaskBlend::FillFrame(cairo_t* cr, int x1, int y1, int x2, int y2, int width, uint32_t argb) {
    const int64_t w = width;
    if (w <= 0 || 2 * w >= int64_t{x2} - x1 || 2 * w >= int64_t{y2} - y1 ||
        std::max(int64_t{x2} - x1, int64_t{y2} - y1) * w > kLargestOwnFill) {
        return false;
    }
    cairo_surface_t* target = nullptr;
    if (!Prepare(cr, target)) {
        return false;
    }
    // Four sides under one clip, none larger than a small fill: once the target is taken, each
    // side is drawn.
    const Box sides[] = {{x1, y1, x2, y1 + width},
                         {x1, y2 - width, x2, y2},
                         {x1, y1 + width, x1 + width, y2 - width},
                         {x2 - width, y1 + width, x2, y2 - width}};
    for (const Box& side : sides) {
        Cut(side.x1, side.y1, side.x2, side.y2);
        if (!Fill(target, argb)) {
            return false;
        }
    }
    return true;
}

bool KitSolidMaskBlend::Composite(cairo_t* cr, const uint8_t* mask, int width, int height, int stride, int x, int y,
                                  uint32_t argb) {
    cairo_surface_t* target = nullptr;
    if (width <= 0 || height <= 0 || !Prepare(cr, target)) {
        return false;
    }
    Cut(x, y, int64_t{x} + width, int64_t{y} + height);
    return Blend(target, mask, stride, x, y, argb);
}

bool KitSolidMaskBlend::Prepare(cairo_t* cr, cairo_surface_t*& target) {
    target = cairo_get_group_target(cr);
    if (!IsPlainTarget(cr, target) || !ClipBoxes(cr, m_clip)) {
        return false;
    }
    m_surface = Box{0, 0, cairo_image_surface_get_width(target), cairo_image_surface_get_height(target)};
    return true;
}

void KitSolidMaskBlend::Cut(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    // In 64 bits: a line placed near the limits of the coordinates must not wrap round.
    const auto clamp = [](int64_t v, int lo, int hi) { return static_cast<int>(std::clamp<int64_t>(v, lo, hi)); };
    const int w = m_surface.x2;
    const int h = m_surface.y2;
    m_boxes.clear();
    for (const Box& clip : m_clip) {
        const Box box{clamp(std::max<int64_t>({x1, clip.x1, 0}), 0, w), clamp(std::max<int64_t>({y1, clip.y1, 0}), 0, h),
                      clamp(std::min<int64_t>({x2, clip.x2, w}), 0, w), clamp(std::min<int64_t>({y2, clip.y2, h}), 0, h)};
        if (!box.Empty()) {
            m_boxes.push_back(box);
        }
    }
}

bool KitSolidMaskBlend::Fill(cairo_surface_t* target, uint32_t argb) {
    // One row of whole coverage serves every row.
    for (const Box& box : m_boxes) {
        if (m_wholeCover.size() < static_cast<size_t>(box.x2 - box.x1)) {
            m_wholeCover.assign(static_cast<size_t>(box.x2 - box.x1), 255);
        }
    }
    return Blend(target, nullptr, 0, 0, 0, argb);
}

bool KitSolidMaskBlend::Blend(cairo_surface_t* target, const uint8_t* mask, int stride, int x, int y, uint32_t argb) {
    if (m_boxes.empty()) {
        return true;
    }
    const uint32_t source = PixelOf(argb);
    cairo_surface_flush(target);
    unsigned char* data = cairo_image_surface_get_data(target);
    if (data == nullptr) {
        return false;
    }
    const int targetStride = cairo_image_surface_get_stride(target);
    // An opaque colour over whole coverage is the colour itself.
    const bool plainFill = mask == nullptr && (source >> 24) == 0xFF;
    for (const Box& box : m_boxes) {
        for (int row = box.y1; row < box.y2; ++row) {
            auto* pixels = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(row) * targetStride) + box.x1;
            if (plainFill) {
                FillRow(source, pixels, box.x2 - box.x1);
            } else if (mask == nullptr) {
                BlendRow(source, m_wholeCover.data(), pixels, box.x2 - box.x1);
            } else {
                BlendRow(source, mask + static_cast<ptrdiff_t>(row - y) * stride + (box.x1 - x), pixels,
                         box.x2 - box.x1);
            }
        }
        cairo_surface_mark_dirty_rectangle(target, box.x1, box.y1, box.x2 - box.x1, box.y2 - box.y1);
    }
    return true;
}
