#include "platform/kit/gfx/KitSolidMaskBlend.h"

#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Fills of more pixels (after the clip) are left to Cairo: about where its setup and its faster
// filling break even.
constexpr int64_t kLargestOwnFill = 16384;

struct PixmanUnref {
    void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};
using PixmanImage = std::unique_ptr<pixman_image_t, PixmanUnref>;

// The premultiplied pixel as pixman's colour of 16 bits a channel.
pixman_color_t ColourOf(uint32_t pixel) {
    const auto channel = [pixel](int shift) { return static_cast<uint16_t>(((pixel >> shift) & 0xFF) * 257); };
    return pixman_color_t{channel(16), channel(8), channel(0), channel(24)};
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
    // pixman reads a mask in whole words.
    const bool wordAligned = stride > 0 && stride % 4 == 0 && reinterpret_cast<uintptr_t>(mask) % 4 == 0;
    return mask != nullptr && wordAligned && Composite(cr, mask, width, height, stride, x, y, argb);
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
    return Blend(target, nullptr, 0, 0, 0, argb);
}

bool KitSolidMaskBlend::Blend(cairo_surface_t* target, const uint8_t* mask, int stride, int x, int y, uint32_t argb) {
    if (m_boxes.empty()) {
        return true;
    }
    const uint32_t source = PixelOf(argb);
    cairo_surface_flush(target);
    auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(target));
    if (data == nullptr) {
        return false;
    }
    const int targetStride = cairo_image_surface_get_stride(target);
    // The pixels themselves are pixman's work (Cairo's own compositor, with SIMD paths for x86 and
    // ARM alike); only Cairo's setup per call is left out. The images wrap the pixels and the
    // mask, nothing is copied.
    if (mask == nullptr && (source >> 24) == 0xFF) {
        // An opaque colour over whole coverage is the colour itself.
        for (const Box& box : m_boxes) {
            pixman_fill(data, targetStride / 4, 32, box.x1, box.y1, box.x2 - box.x1, box.y2 - box.y1, source);
        }
    } else {
        const PixmanImage pixels(
            pixman_image_create_bits_no_clear(PIXMAN_a8r8g8b8, m_surface.x2, m_surface.y2, data, targetStride));
        const pixman_color_t colour = ColourOf(source);
        const PixmanImage solid(pixman_image_create_solid_fill(&colour));
        PixmanImage cover;
        if (mask != nullptr) {
            int width = 0;
            int height = 0;
            for (const Box& box : m_boxes) {
                width = std::max(width, box.x2 - x);
                height = std::max(height, box.y2 - y);
            }
            cover.reset(pixman_image_create_bits_no_clear(PIXMAN_a8, width, height,
                                                          reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(mask)),
                                                          stride));
        }
        if (!pixels || !solid || (mask != nullptr && !cover)) {
            return false;
        }
        for (const Box& box : m_boxes) {
            pixman_image_composite32(PIXMAN_OP_OVER, solid.get(), cover.get(), pixels.get(), 0, 0, box.x1 - x,
                                     box.y1 - y, box.x1, box.y1, box.x2 - box.x1, box.y2 - box.y1);
        }
    }
    for (const Box& box : m_boxes) {
        cairo_surface_mark_dirty_rectangle(target, box.x1, box.y1, box.x2 - box.x1, box.y2 - box.y1);
    }
    return true;
}
