// Redraw cost of the GUI kit on a busy 800 x 480 screen (texts, pictures with alpha, shapes),
// headless: a full-screen redraw, the redraw of one changed value (its dirty rectangle only), many
// values changed at once in cells scattered over the screen (one dirty rectangle each, as a PLC
// poll delivers them), and a plain memcpy of one frame for scale. The peer draws the same screen
// in one hand-written routine of plain Cairo calls (texts through cairo_show_glyphs with a cached
// scaled font): what drawing costs without the kit's objects and wrappers. Prints the times and
// the ratios; never fails.

#include "platform/display/HeadlessDisplay.h"
#include "platform/kit/CGUI.h"
#include "platform/kit/CGUIResourceFileHandler.h"
#include "platform/kit/CGUIResourceManager.h"
#include "platform/kit/CGUIText.h"
#include "platform/kit/FixedPoint.h"
#include "platform/kit/gfx/CFntWrapFreeTypeeGML.h"
#include "platform/kit/gfx/CGfxWrapeGMLwin.h"

#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 480;
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class Root : public CGUI {
public:
    Root() : CGUI(0, 0, Fixed16::FromPixels(kWidth), Fixed16::FromPixels(kHeight)) {}
    int32_t HandleUnknownMessage(const KitMsg&) override { return 0; }
    int32_t HandleUnusedEvent(const CGUIEvent&) override { return 0; }
    bool DoDraw() override {
        CGfxWrap* gfx = CGfxWrap::GetInstance();
        gfx->SetForegroundColor(0xFF1E2A38u);
        gfx->FilledRect(0, 0, Fixed16::FromPixels(kWidth), Fixed16::FromPixels(kHeight));
        return true;
    }
};

// A value cell: frame, background, centred text.
class Cell : public CGUIObject {
public:
    Cell(CGUICompositeObject* parent, const CGUIRect& rect, FontResource_t font, const std::string& text)
        : CGUIObject(parent, rect), m_text(this, ToEcString(text), 0, 0) {
        m_text.SetFont(font);
        m_text.SetTextWidth(Width);
        m_text.SetTextHeight(Height);
        m_text.SetAlignment(CGUIText::ALIGN_CENTER, CGUIText::ALIGN_CENTER);
        m_text.SetTextColors(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF808080u);
    }
    void SetText(const std::string& text) {
        m_text.SetTextString(ToEcString(text));
        Invalidate();
    }
    bool DoDraw() override {
        CGfxWrap* gfx = CGfxWrap::GetInstance();
        const CGUIRect r = GetAbsRect();
        gfx->SetForegroundColor(0xFF2F4F6Fu);
        gfx->FilledRect(r.x1, r.y1, r.x2, r.y2);
        gfx->SetForegroundColor(0xFF8FB0D0u);
        gfx->SetLineWidth(Fixed16::FromPixels(2));
        gfx->Rect(r.x1, r.y1, r.x2, r.y2);
        m_text.DoDraw();
        return true;
    }

private:
    CGUIText m_text;
};

class Picture : public CGUIObject {
public:
    Picture(CGUICompositeObject* parent, const CGUIRect& rect, ImageResource_t image)
        : CGUIObject(parent, rect), m_image(image) {}
    bool DoDraw() override {
        CGfxWrap::GetInstance()->BlitImgExt(m_image, GetAbsRect(), 230);
        return true;
    }

private:
    ImageResource_t m_image;
};

class Gauge : public CGUIObject {
public:
    Gauge(CGUICompositeObject* parent, const CGUIRect& rect) : CGUIObject(parent, rect) {}
    bool DoDraw() override {
        CGfxWrap* gfx = CGfxWrap::GetInstance();
        const CGUIRect r = GetAbsRect();
        gfx->SetForegroundColor(0xC0FFA500u);
        gfx->Ellipse(r.x1, r.y1, r.x2, r.y2, true);
        gfx->SetForegroundColor(0xFF000000u);
        gfx->SetLineWidth(Fixed16::FromPixels(3));
        gfx->Line(r.x1 + Width / 2, r.y1 + Height / 2, r.x2 - Width / 8, r.y1 + Height / 5);
        return true;
    }
};

std::vector<uint8_t> BadgePng() {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, 0.1, 0.6, 0.9, 0.8);
    cairo_arc(cr, 32, 32, 28, 0, 6.283);
    cairo_fill(cr);
    cairo_destroy(cr);
    std::vector<uint8_t> out;
    cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
            auto* bytes = static_cast<std::vector<uint8_t>*>(closure);
            bytes->insert(bytes->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &out);
    cairo_surface_destroy(surface);
    return out;
}

struct Scene {
    Scene() : display(kWidth, kHeight), gfx(&display) {
        gfx.CreateScreen(kWidth, kHeight);
        CFntWrapFreeTypeeGML::CreateInstance(gfx.GetScreen(), 0x20000, 10, 10)->SetMonochrome(false);
        CGUIResourceFileHandler::GetInstance().SetResourceData({{"badge.png", BadgePng()}});
        const FontResource_t font =
            CGUIResourceManager::GetInstance().RegisterFont(kFontPath, 16, 0);
        const ImageResource_t badge = CGUIResourceManager::GetInstance().RegisterImage("badge.png");
        CGUIResourceManager::GetInstance().RequestImageResource(badge);
        for (int row = 0; row < 8; ++row) {
            for (int col = 0; col < 6; ++col) {
                cells.push_back(new Cell(&root, CGUIRect::FromPixels(10 + col * 100, 10 + row * 58, 100 + col * 100, 60 + row * 58),
                                         font, "Tag " + std::to_string(row * 6 + col) + ": 12.5"));
            }
        }
        for (int i = 0; i < 12; ++i) {
            new Picture(&root, CGUIRect::FromPixels(620 + (i % 2) * 85, 10 + (i / 2) * 78, 684 + (i % 2) * 85, 74 + (i / 2) * 78), badge);
        }
        for (int i = 0; i < 6; ++i) {
            new Gauge(&root, CGUIRect::FromPixels(40 + i * 90, 400, 110 + i * 90, 470));
        }
        root.Invalidate();
        root.RunOnce();
    }
    ~Scene() {
        root.DeleteAllObjects();
        CFntWrapFreeTypeeGML::DeleteInstance();
    }

    KitDisplay::HeadlessDisplay display;
    CGfxWrapeGMLwin gfx;
    Root root;
    std::vector<Cell*> cells;
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

void FullRedraw(benchmark::State& state) {
    Scene& scene = TheScene();
    for (auto _ : state) {
        scene.root.Invalidate();
        scene.root.RunOnce();
    }
    state.counters["pixels/frame"] = static_cast<double>(kWidth * kHeight);
}
BENCHMARK(FullRedraw)->Unit(benchmark::kMicrosecond);

void SingleValueRedraw(benchmark::State& state) {
    Scene& scene = TheScene();
    int value = 0;
    for (auto _ : state) {
        scene.cells[7]->SetText("Tag 7: " + std::to_string(value++ % 1000));
        scene.root.RunOnce();
    }
    state.counters["pixels/frame"] = 90.0 * 50.0;
}
BENCHMARK(SingleValueRedraw)->Unit(benchmark::kMicrosecond);

// state.range(0) of the 48 cells change in one frame step; stepping by 7 (prime to 48) spreads
// them over every row and column, so no two dirty rectangles touch.
void ScatteredValueRedraw(benchmark::State& state) {
    Scene& scene = TheScene();
    const auto changed = static_cast<size_t>(state.range(0));
    int value = 0;
    for (auto _ : state) {
        ++value;
        for (size_t i = 0; i < changed; ++i) {
            const size_t cell = i * 7 % scene.cells.size();
            scene.cells[cell]->SetText("Tag " + std::to_string(cell) + ": " + std::to_string(value % 1000));
        }
        scene.root.RunOnce();
    }
    state.counters["pixels/frame"] = 90.0 * 50.0 * static_cast<double>(changed);
}
BENCHMARK(ScatteredValueRedraw)->Arg(12)->Arg(40)->Unit(benchmark::kMicrosecond);

// The peer: the scene's layout drawn straight on a Cairo image surface.
struct PeerScene {
    PeerScene() {
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
        cr = cairo_create(surface);
        FT_Init_FreeType(&library);
        FT_New_Face(library, kFontPath, 0, &face);
        cairo_font_face_t* fontFace = cairo_ft_font_face_create_for_ft_face(face, 0);
        cairo_matrix_t size;
        cairo_matrix_t identity;
        cairo_matrix_init_scale(&size, 16, 16);
        cairo_matrix_init_identity(&identity);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
        font = cairo_scaled_font_create(fontFace, &size, &identity, options);
        cairo_font_options_destroy(options);
        cairo_font_face_destroy(fontFace);
        const std::vector<uint8_t> png = BadgePng();
        struct Reader {
            const std::vector<uint8_t>* bytes;
            size_t at;
        } reader{&png, 0};
        badge = cairo_image_surface_create_from_png_stream(
            [](void* closure, unsigned char* data, unsigned int length) {
                auto* r = static_cast<Reader*>(closure);
                if (r->at + length > r->bytes->size()) {
                    return CAIRO_STATUS_READ_ERROR;
                }
                std::memcpy(data, r->bytes->data() + r->at, length);
                r->at += length;
                return CAIRO_STATUS_SUCCESS;
            },
            &reader);
        for (int i = 0; i < 48; ++i) {
            texts.push_back("Tag " + std::to_string(i) + ": 12.5");
        }
    }
    ~PeerScene() {
        cairo_surface_destroy(badge);
        cairo_scaled_font_destroy(font);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }

    void Fill(double x, double y, double w, double h, uint32_t argb) {
        Source(argb);
        cairo_rectangle(cr, x, y, w, h);
        cairo_fill(cr);
    }
    void Source(uint32_t argb) {
        cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                              (argb >> 24) / 255.0);
    }
    void Text(const std::string& text, double x, double y, double w, double h) {
        cairo_text_extents_t extents;
        cairo_scaled_font_text_extents(font, text.c_str(), &extents);
        cairo_font_extents_t metrics;
        cairo_scaled_font_extents(font, &metrics);
        const double left = std::round(x + (w - extents.x_advance) / 2);
        const double baseline = std::round(y + (h - metrics.ascent - metrics.descent) / 2 + metrics.ascent);
        cairo_glyph_t* glyphs = nullptr;
        int count = 0;
        cairo_scaled_font_text_to_glyphs(font, left, baseline, text.c_str(), static_cast<int>(text.size()), &glyphs,
                                         &count, nullptr, nullptr, nullptr);
        Source(0xFFFFFFFFu);
        cairo_set_scaled_font(cr, font);
        cairo_show_glyphs(cr, glyphs, count);
        cairo_glyph_free(glyphs);
    }

    void Draw() {
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        Fill(0, 0, kWidth, kHeight, 0xFF1E2A38u);
        for (int row = 0; row < 8; ++row) {
            for (int col = 0; col < 6; ++col) {
                const double x = 10 + col * 100;
                const double y = 10 + row * 58;
                cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
                Fill(x, y, 90, 50, 0xFF2F4F6Fu);
                cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
                Source(0xFF8FB0D0u);
                cairo_set_line_width(cr, 2);
                cairo_rectangle(cr, x + 1, y + 1, 88, 48);
                cairo_stroke(cr);
                Text(texts[static_cast<size_t>(row * 6 + col)], x, y, 90, 50);
            }
        }
        for (int i = 0; i < 12; ++i) {
            const double x = 620 + (i % 2) * 85;
            const double y = 10 + (i / 2) * 78;
            cairo_set_source_surface(cr, badge, x, y);
            cairo_rectangle(cr, x, y, 64, 64);
            cairo_clip(cr);
            cairo_paint_with_alpha(cr, 230 / 255.0);
            cairo_reset_clip(cr);
        }
        for (int i = 0; i < 6; ++i) {
            const double x = 40 + i * 90;
            Source(0xC0FFA500u);
            cairo_save(cr);
            cairo_translate(cr, x + 35, 435);
            cairo_scale(cr, 35, 35);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
            cairo_fill(cr);
            Source(0xFF000000u);
            cairo_set_line_width(cr, 3);
            cairo_move_to(cr, x + 35, 435);
            cairo_line_to(cr, x + 70 - 70 / 8.0, 400 + 70 / 5.0);
            cairo_stroke(cr);
        }
        cairo_surface_flush(surface);
    }

    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    cairo_scaled_font_t* font = nullptr;
    cairo_surface_t* badge = nullptr;
    std::vector<std::string> texts;
};

void PeerFullRedraw(benchmark::State& state) {
    PeerScene peer;
    for (auto _ : state) {
        peer.Draw();
        benchmark::DoNotOptimize(cairo_image_surface_get_data(peer.surface));
    }
}
BENCHMARK(PeerFullRedraw)->Unit(benchmark::kMicrosecond);

void MemcpyFrame(benchmark::State& state) {
    std::vector<uint32_t> from(kWidth * kHeight, 0xFF123456u);
    std::vector<uint32_t> to(kWidth * kHeight);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(MemcpyFrame)->Unit(benchmark::kMicrosecond);

// Keeps the per-iteration times to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.iterations > 0 && run.run_type == Run::RT_Iteration) {
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double full = reporter.times["FullRedraw"];
    const double single = reporter.times["SingleValueRedraw"];
    const double scattered = reporter.times["ScatteredValueRedraw/40"];
    const double copy = reporter.times["MemcpyFrame"];
    const double peer = reporter.times["PeerFullRedraw"];
    if (full > 0 && single > 0 && copy > 0) {
        std::printf("\nfull redraw / memcpy of a frame:      %8.1f\n", full / copy);
        std::printf("single value / memcpy of a frame:     %8.2f\n", single / copy);
        std::printf("full redraw / single value redraw:    %8.1f\n", full / single);
    }
    if (full > 0 && peer > 0) {
        std::printf("full redraw / plain Cairo peer:       %8.2f   (goal: at most 1.25)\n", full / peer);
    }
    if (single > 0 && copy > 0) {
        std::printf("single value / memcpy (goal <= 0.5):  %8.2f\n", single / copy);
    }
    if (full > 0 && scattered > 0) {
        std::printf("40 scattered values / full redraw:    %8.2f\n", scattered / full);
    }
    benchmark::Shutdown();
    return 0;
}
