// The kit's smoothed text against a plain FreeType and Cairo rendering of the same string, face and
// size: the same ink in the same place, with grey edges (anti-aliased), not jagged.

#include "platform/kit/gfx/KitFontEngine.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <vector>

namespace {

// The test depends on this installed font and is skipped where the file is absent.
constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kWidth = 220;
constexpr int kHeight = 40;
constexpr int kPixelSize = 16;
constexpr double kLeft = 4;
// The top of the text line, as the kit's Draw takes it; Cairo needs the baseline instead, which
// the test works out.
constexpr double kTop = 8;

// The bounds start inside out, so the first dark pixel sets all four through min and max. With no
// ink, left stays greater than right. The levels hold the distinct darkness values.
struct Ink {
    double total = 0;
    int left = kWidth;
    int right = -1;
    int top = kHeight;
    int bottom = -1;
    std::set<int> levels;
};

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// The surface frees itself through its deleter. The drawing context is destroyed here, which
// leaves the surface alive for the caller.
Surface WhiteSurface()
{
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight), &cairo_surface_destroy);
    cairo_t* cr = cairo_create(surface.get());
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    return surface;
}

// Black text on white: the darkness of a pixel is what the blue channel lost.
Ink InkOf(cairo_surface_t* surface)
{
    // Cairo may hold back drawing, so it must be flushed before the pixel memory is read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Rows are stepped by the stride, since Cairo may make them longer than four bytes per pixel.
    const int stride = cairo_image_surface_get_stride(surface);
    Ink ink;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const auto pixel = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
            const int dark = 255 - static_cast<int>(pixel & 0xFFu);
            // White pixels are skipped, or they would stretch the bounds to the full canvas and
            // add a level of their own.
            if (dark == 0) {
                continue;
            }
            ink.total += dark;
            ink.levels.insert(dark);
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

// Renders the comparison text without the kit and measures it with the same InkOf, so that both
// results can be compared directly.
Ink PeerInk(const char* text, double baseline)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, kFontFile, 0, &face) != 0) {
        ADD_FAILURE() << "FreeType cannot open " << kFontFile;
        return {};
    }
    Ink ink;
    {
        // The Cairo face only borrows the FreeType face. The FreeType face and library must
        // therefore outlast the drawing and are released by hand at the end, face first.
        cairo_font_face_t* fontFace = cairo_ft_font_face_create_for_ft_face(face, 0);
        Surface surface = WhiteSurface();
        cairo_t* cr = cairo_create(surface.get());
        cairo_set_font_face(cr, fontFace);
        cairo_set_font_size(cr, kPixelSize);
        cairo_font_options_t* options = cairo_font_options_create();
        // Grey smoothing is set explicitly: subpixel smoothing would colour the edges and falsify
        // a measure that reads blue alone.
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_set_font_options(cr, options);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, kLeft, baseline);
        cairo_show_text(cr, text);
        cairo_font_options_destroy(options);
        cairo_destroy(cr);
        ink = InkOf(surface.get());
        cairo_font_face_destroy(fontFace);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ink;
}

TEST(GlyphRenderingTest, SmoothedTextMatchesAPlainFreeTypeAndCairoRendering)
{
    if (!std::filesystem::exists(kFontFile)) {
        GTEST_SKIP() << kFontFile << " is not installed";
    }
    // Mapped, as the runtime's default font is.
    std::string reason;
    const auto data = ResourceBytes::MapFile(kFontFile, reason);
    ASSERT_NE(data, nullptr) << reason;
    KitFontEngine& engine = KitFontEngine::GetInstance();
    // The engine is shared by the whole process, so its mode is remembered and put back after
    // drawing.
    const bool wasMonochrome = engine.IsMonochrome();
    engine.SetMonochrome(false);
    KitFontEngine::Face* face = engine.GetFace("DejaVuSans", data, kPixelSize, false, false);
    ASSERT_NE(face, nullptr);

    Surface ours = WhiteSurface();
    cairo_t* cr = cairo_create(ours.get());
    engine.Draw(face, U"Tank level: Ag 42", cr, kLeft, kTop, 0xFF000000u);
    cairo_destroy(cr);
    const Ink kit = InkOf(ours.get());
    // The ascent is in 1/64 pixel. An ascent of 960, for example, is 15 pixels and puts the
    // baseline at 8 + 15 = 23, matching a line whose top is at 8.
    const Ink peer = PeerInk("Tank level: Ag 42", kTop + engine.GetMetrics(face).ascent / 64.0);
    // Put back before the checks, because a failing ASSERT_GT leaves the test at once.
    engine.SetMonochrome(wasMonochrome);

    // An empty comparison image would make the tolerance 0 and match an equally empty kit image,
    // so ink is required first.
    ASSERT_GT(peer.total, 0);
    // The amount of ink may differ by a tenth, for example 2000 in 20000, as the two renderings
    // need not shade edges alike. The bounds are stricter, at one pixel.
    EXPECT_LE(std::abs(kit.total - peer.total), 0.1 * peer.total) << kit.total << " against " << peer.total;
    EXPECT_LE(std::abs(kit.left - peer.left), 1);
    EXPECT_LE(std::abs(kit.right - peer.right), 1);
    EXPECT_LE(std::abs(kit.top - peer.top), 1);
    EXPECT_LE(std::abs(kit.bottom - peer.bottom), 1);
    // Jagged text has two levels (ink or none); smoothed edges carry many greys.
    EXPECT_GT(kit.levels.size(), 16u);
}

} // namespace
