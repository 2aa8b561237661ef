// The text composite that bypasses Cairo must leave exactly the pixels Cairo's own mask composite
// leaves, on any background, for any colour and coverage, clipped or not; and it must decline
// whatever it does not handle, so that Cairo draws those.

#include "platform/kit/gfx/KitSolidMaskBlend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 48;
constexpr int kHeight = 24;

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

// A premultiplied background of every kind of pixel: clear, opaque and translucent.
Surface Background(std::mt19937& random) {
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight), cairo_surface_destroy);
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < kWidth; ++x) {
            const auto kind = static_cast<uint32_t>(random() % 3);
            const uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : random() % 256;
            const auto channel = [&] { return a == 0 ? 0u : static_cast<uint32_t>(random() % (a + 1)); };
            row[x] = (a << 24) | (channel() << 16) | (channel() << 8) | channel();
        }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

struct Mask {
    int width = 13;
    int height = 9;
    int stride = 16;
    std::vector<uint8_t> bytes;
};

Mask RandomMask(std::mt19937& random) {
    Mask mask;
    mask.bytes.resize(static_cast<size_t>(mask.stride * mask.height));
    for (uint8_t& b : mask.bytes) {
        const auto kind = static_cast<uint32_t>(random() % 3);
        b = static_cast<uint8_t>(kind == 0 ? 0 : kind == 1 ? 255 : random() % 256);
    }
    return mask;
}

void CairoMask(cairo_t* cr, const Mask& mask, int x, int y, uint32_t argb) {
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_A8, mask.width, mask.height), cairo_surface_destroy);
    ASSERT_EQ(cairo_image_surface_get_stride(surface.get()), mask.stride);
    cairo_surface_flush(surface.get());
    std::memcpy(cairo_image_surface_get_data(surface.get()), mask.bytes.data(), mask.bytes.size());
    cairo_surface_mark_dirty(surface.get());
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                          (argb >> 24) / 255.0);
    cairo_mask_surface(cr, surface.get(), x, y);
}

std::vector<uint8_t> Bytes(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const auto* data = cairo_image_surface_get_data(surface);
    return {data, data + cairo_image_surface_get_stride(surface) * kHeight};
}

Surface Copy(cairo_surface_t* from) {
    Surface copy(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight), cairo_surface_destroy);
    const std::vector<uint8_t> bytes = Bytes(from);
    cairo_surface_flush(copy.get());
    std::memcpy(cairo_image_surface_get_data(copy.get()), bytes.data(), bytes.size());
    cairo_surface_mark_dirty(copy.get());
    return copy;
}

struct Placement {
    int x, y;
    int clipX, clipY, clipW, clipH; // clipW 0: the whole surface
    bool secondArea = false;        // the clip's rectangle again, 3 pixels down and right
};

// The kit clips as here: rectangles of whole pixels, one per changed area, which may overlap.
void ClipToAreas(cairo_t* cr, int x, int y, int w, int h, bool secondArea) {
    cairo_rectangle(cr, x, y, w, h);
    if (secondArea) {
        cairo_rectangle(cr, x + 3, y + 3, w, h);
    }
    cairo_clip(cr);
}

TEST(SolidMaskBlendTest, LeavesTheSamePixelsAsCairosComposite) {
    std::mt19937 random(7);
    const uint32_t colours[] = {0xFFFFFFFFu, 0xFF000000u, 0xFF2F80C0u, 0x80FF4010u, 0x01FFFFFFu, 0xC0102030u};
    const Placement placements[] = {
        {5, 4, 0, 0, 0, 0},     // inside, unclipped
        {-6, -3, 0, 0, 0, 0},   // over the top left edge
        {40, 20, 0, 0, 0, 0},   // over the bottom right edge
        {10, 6, 12, 7, 5, 4},   // cut by a small clip
        {10, 6, 30, 0, 10, 10}, // clip beside it: nothing drawn
        {8, 5, 9, 4, 6, 5, true}, // cut by two overlapping areas: each pixel drawn once
    };
    KitSolidMaskBlend blend;
    for (const uint32_t colour : colours) {
        for (const Placement& p : placements) {
            SCOPED_TRACE(testing::Message() << std::hex << colour << std::dec << " at " << p.x << "," << p.y);
            const Mask mask = RandomMask(random);
            Surface expected = Background(random);
            Surface actual = Copy(expected.get());
            for (cairo_surface_t* surface : {expected.get(), actual.get()}) {
                Context cr(cairo_create(surface), cairo_destroy);
                const bool clipped = p.clipW > 0;
                ClipToAreas(cr.get(), clipped ? p.clipX : 0, clipped ? p.clipY : 0, clipped ? p.clipW : kWidth,
                            clipped ? p.clipH : kHeight, p.secondArea);
                if (surface == expected.get()) {
                    CairoMask(cr.get(), mask, p.x, p.y, colour);
                } else {
                    ASSERT_TRUE(blend.Draw(cr.get(), mask.bytes.data(), mask.width, mask.height, mask.stride, p.x,
                                           p.y, colour));
                }
            }
            EXPECT_EQ(Bytes(actual.get()), Bytes(expected.get()));
        }
    }
}

// A filled rectangle and a rectangle's outline (the kit's frame: its sides inside the rectangle)
// against Cairo's fill and stroke of the same, clipped as the kit clips.
TEST(SolidMaskBlendTest, RectanglesAndFramesLeaveTheSamePixelsAsCairo) {
    std::mt19937 random(11);
    struct Case {
        int x1, y1, x2, y2;
        int frame; // 0: filled
    };
    // The last fill is a screen's background under the clip of one changed area: large, but
    // only the clip's few pixels are drawn.
    const Case cases[] = {{3, 2, 30, 17, 0}, {-5, -4, 10, 9, 0}, {20, 5, 60, 30, 0},  {4, 3, 40, 20, 2},
                          {-3, 10, 20, 30, 1}, {10, 4, 17, 13, 3}, {-400, -300, 800, 600, 0}};
    KitSolidMaskBlend blend;
    for (const bool secondArea : {false, true}) {
        for (const uint32_t colour : {0xFF8FB0D0u, 0x80FF4010u, 0xFF000000u}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << std::hex << colour << std::dec << " " << c.x1 << "," << c.y1
                                                << " frame " << c.frame << (secondArea ? " two areas" : ""));
                Surface expected = Background(random);
                Surface actual = Copy(expected.get());
                for (cairo_surface_t* surface : {expected.get(), actual.get()}) {
                    Context cr(cairo_create(surface), cairo_destroy);
                    ClipToAreas(cr.get(), 2, 1, 36, 18, secondArea);
                    if (surface == actual.get()) {
                        ASSERT_TRUE(c.frame == 0 ? blend.FillRectangle(cr.get(), c.x1, c.y1, c.x2, c.y2, colour)
                                                 : blend.FillFrame(cr.get(), c.x1, c.y1, c.x2, c.y2, c.frame, colour));
                        continue;
                    }
                    cairo_set_source_rgba(cr.get(), ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                                          (colour & 0xFF) / 255.0, (colour >> 24) / 255.0);
                    if (c.frame == 0) {
                        cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_NONE);
                        cairo_rectangle(cr.get(), c.x1, c.y1, c.x2 - c.x1, c.y2 - c.y1);
                        cairo_fill(cr.get());
                    } else {
                        const double w = c.frame;
                        cairo_set_line_width(cr.get(), w);
                        cairo_set_line_join(cr.get(), CAIRO_LINE_JOIN_MITER);
                        cairo_rectangle(cr.get(), c.x1 + w / 2, c.y1 + w / 2, c.x2 - c.x1 - w, c.y2 - c.y1 - w);
                        cairo_stroke(cr.get());
                    }
                }
                EXPECT_EQ(Bytes(actual.get()), Bytes(expected.get()));
            }
        }
    }
}

// A screen draws its fields, frames and texts in turn, each in its own colour: a few colours
// again and again, then more colours than are kept, each still as Cairo makes it.
TEST(SolidMaskBlendTest, ColoursTakenInTurnKeepTheirOwnPixels) {
    const uint32_t colours[] = {0xFFFFFFFFu, 0xFF000000u, 0xFF2F80C0u, 0x80FF4010u, 0x01FFFFFFu, 0xC0102030u,
                                0xFF8FB0D0u, 0x40FFFF00u, 0xFF00FF00u, 0xFE123456u, 0x7F7F7F7Fu};
    std::vector<uint32_t> turns;
    for (int round = 0; round < 3; ++round) {
        turns.insert(turns.end(), {colours[round % 3], colours[3], colours[4], colours[1], colours[5]});
    }
    turns.insert(turns.end(), std::begin(colours), std::end(colours));
    turns.insert(turns.end(), {colours[10], colours[0], colours[9], colours[2]});
    std::mt19937 random(5);
    KitSolidMaskBlend blend;
    for (std::size_t turn = 0; turn < turns.size(); ++turn) {
        const uint32_t colour = turns[turn];
        SCOPED_TRACE(testing::Message() << std::hex << colour << std::dec << " turn " << turn);
        Surface expected = Background(random);
        Surface actual = Copy(expected.get());
        Context drawn(cairo_create(actual.get()), cairo_destroy);
        ASSERT_TRUE(blend.FillRectangle(drawn.get(), 3, 2, 30, 17, colour));
        Context cr(cairo_create(expected.get()), cairo_destroy);
        cairo_set_source_rgba(cr.get(), ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                              (colour & 0xFF) / 255.0, (colour >> 24) / 255.0);
        cairo_rectangle(cr.get(), 3, 2, 27, 15);
        cairo_fill(cr.get());
        EXPECT_EQ(Bytes(actual.get()), Bytes(expected.get()));
    }
}

TEST(SolidMaskBlendTest, DeclinesWhatCairoMustDraw) {
    const Mask mask{1, 1, 4, {255, 0, 0, 0}};
    KitSolidMaskBlend blend;
    const auto declines = [&](cairo_surface_t* surface, const std::function<void(cairo_t*)>& state) {
        Context cr(cairo_create(surface), cairo_destroy);
        cairo_rectangle(cr.get(), 0, 0, 8, 8);
        cairo_clip(cr.get());
        state(cr.get());
        return !blend.Draw(cr.get(), mask.bytes.data(), 1, 1, 4, 2, 2, 0xFF000000u);
    };
    Surface argb(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8), cairo_surface_destroy);
    Surface rgb(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 8, 8), cairo_surface_destroy);
    EXPECT_TRUE(declines(argb.get(), [](cairo_t* cr) { cairo_translate(cr, 0.5, 0); }));
    EXPECT_TRUE(declines(argb.get(), [](cairo_t* cr) { cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE); }));
    EXPECT_TRUE(declines(argb.get(), [](cairo_t* cr) {
        cairo_rectangle(cr, 0.5, 0, 4, 4);
        cairo_clip(cr);
    }));
    EXPECT_TRUE(declines(argb.get(), [](cairo_t* cr) { cairo_push_group(cr); }));
    EXPECT_TRUE(declines(rgb.get(), [](cairo_t*) {}));
    // A frame whose sides would meet is Cairo's, and so is a fill of more pixels than a value
    // cell under the clip.
    EXPECT_FALSE(blend.FillFrame(Context(cairo_create(argb.get()), cairo_destroy).get(), 0, 0, 4, 8, 2, 0xFF000000u));
    Surface large(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 400, 300), cairo_surface_destroy);
    Context whole(cairo_create(large.get()), cairo_destroy);
    cairo_rectangle(whole.get(), 0, 0, 400, 300);
    cairo_clip(whole.get());
    EXPECT_FALSE(blend.FillRectangle(whole.get(), 0, 0, 400, 300, 0xFF000000u));
    EXPECT_TRUE(blend.FillRectangle(whole.get(), 0, 0, 100, 50, 0xFF000000u));
    EXPECT_FALSE(declines(argb.get(), [](cairo_t*) {}));
    // A mask whose rows do not start on whole words is left to Cairo, untouched.
    const std::vector<uint8_t> odd(16, 255);
    Context cr(cairo_create(argb.get()), cairo_destroy);
    EXPECT_FALSE(blend.Draw(cr.get(), odd.data(), 3, 3, 3, 0, 0, 0xFF000000u));
    EXPECT_FALSE(blend.Draw(cr.get(), odd.data() + 1, 3, 3, 4, 0, 0, 0xFF000000u));
}

} // namespace
