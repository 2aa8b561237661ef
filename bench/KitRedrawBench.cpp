// Redraw cost of the GUI kit on a busy 800 x 480 screen (texts, pictures with alpha, shapes) of
// 10, 100 and 1000 objects, headless: a full-screen redraw, the redraw of one changed value (its dirty rectangle only), many
// values changed at once in cells scattered over the screen (one dirty rectangle each, as a PLC
// poll delivers them), and a plain memcpy of one frame for scale. The peer draws the same screen
// in one hand-written routine of plain Cairo calls (texts through cairo_show_glyphs with a cached
// scaled font): what drawing costs without the kit's objects and wrappers. The peer shows its
// frame nowhere, so the kit's frames are not copied to a window either (the headless display's
// copy into its own picture is left out). Each is run five times, its runs interleaved with the
// others'; the ratios are those of the medians. The scattered step changes 40 cells, or every
// cell where the screen has fewer (8 of the 10 objects' screen); the table says how many. The
// text pixels (white) of each side's first frame are counted, and HMI_BENCH_FRAMES=<folder>
// writes the frames; a side without text pixels drew less than the benchmark names: its ratios
// are not printed and the program ends with 1. Every round is checked, untimed, likewise: a full
// redraw (the kit's and the peer's) must have painted over marks left at points spread over the
// frame; a value change must have changed the pixels across its cell's text and left white text
// there; the frame copy must have copied the words marked in its target. The clock is paused
// once for each check (the marks for the next round are left in the same pause), and the one-value
// change, a few microseconds, is checked once a batch: a pause and resume of the clock costs
// about 1.5 us where the thread's clock is a system call, which would otherwise be timed with it.
// Prints the times and the ratios.

#include "bench/BenchFrame.h"
#include "bench/MedianReporter.h"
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

#include <algorithm>
#include <cmath>
#include <numeric>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 480;
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr size_t kScattered = 40;
constexpr int kSizes[] = {10, 100, 1000};

// Drawn frames stay in the kit's back buffer, as the peer's stay in its surface.
class UnshownDisplay : public KitDisplay::HeadlessDisplay {
public:
    using HeadlessDisplay::HeadlessDisplay;
    void Present(const KitFrame&, const KitPixelRect*, size_t) override {}
};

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
    bool IsOpaque() const override { return true; }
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

// The screen's layout at a size: `objects` objects in a grid at a value field's pitch, closer where
// they would not fit the screen, kinds mixed as on a plant's screen (of every 11: eight value
// cells, two pictures, one gauge). Kit and peer draw the
// same layout.
struct Item {
    enum Kind { CellKind, PictureKind, GaugeKind } kind;
    int x, y, w, h;
};

struct Layout {
    explicit Layout(int objects) {
        const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(objects * double(kWidth) / kHeight))));
        const int rows = (objects + columns - 1) / columns;
        // A value field's usual pitch (90 x 50 with its gaps), closer where the screen is full.
        const int cellW = std::min(100, kWidth / columns);
        const int cellH = std::min(58, kHeight / rows);
        // Texts fit their cells: 16 pixels on the small screens, smaller on the crowded ones, and
        // the value alone where its cell's number beside it would not fit (a digit is under 0.64
        // of the size wide, as ": "). A text wider than its cell would wrap in the kit and not in
        // the peer, and the two would no longer draw the same pixels.
        fontSize = std::clamp(cellH / 3, 8, 16);
        const int widestLabel = static_cast<int>(std::to_string(std::max(0, objects - 1)).size()) + 5;
        withIndex = widestLabel * fontSize * 64 <= (cellW - std::max(2, cellW / 10)) * 100;
        for (int i = 0; i < objects; ++i) {
            const int gapW = std::max(2, cellW / 10);
            const int gapH = std::max(2, cellH / 7);
            const int x = (i % columns) * cellW + gapW / 2;
            const int y = (i / columns) * cellH + gapH / 2;
            const int slot = i % 11;
            const Item::Kind kind = slot < 8 ? Item::CellKind : slot < 10 ? Item::PictureKind : Item::GaugeKind;
            items.push_back(Item{kind, x, y, cellW - gapW, cellH - gapH});
        }
    }
    int fontSize = 16;
    bool withIndex = true;
    std::vector<Item> items;
};

std::string CellText(const Layout& layout, size_t cell, int value) {
    const std::string shown = std::to_string(value % 1000);
    return layout.withIndex ? std::to_string(cell) + ": " + shown : shown;
}

struct Scene {
    explicit Scene(int objects) : layout(objects), display(kWidth, kHeight), gfx(&display) {
        gfx.CreateScreen(kWidth, kHeight);
        CFntWrapFreeTypeeGML::CreateInstance(gfx.GetScreen(), 0x20000, 10, 10)->SetMonochrome(false);
        CGUIResourceFileHandler::GetInstance().SetResourceData({{"badge.png", BadgePng()}});
        const FontResource_t font =
            CGUIResourceManager::GetInstance().RegisterFont(kFontPath, layout.fontSize, 0);
        const ImageResource_t badge = CGUIResourceManager::GetInstance().RegisterImage("badge.png");
        CGUIResourceManager::GetInstance().RequestImageResource(badge);
        for (const Item& item : layout.items) {
            const CGUIRect rect = CGUIRect::FromPixels(item.x, item.y, item.x + item.w, item.y + item.h);
            switch (item.kind) {
            case Item::CellKind:
                cells.push_back(new Cell(&root, rect, font, CellText(layout, cells.size(), 125)));
                cellItems.push_back(item);
                break;
            case Item::PictureKind:
                new Picture(&root, rect, badge);
                break;
            case Item::GaugeKind:
                new Gauge(&root, rect);
                break;
            }
        }
        root.Invalidate();
        root.RunOnce();
    }
    ~Scene() {
        root.DeleteAllObjects();
        CFntWrapFreeTypeeGML::DeleteInstance();
    }

    Layout layout;
    UnshownDisplay display;
    CGfxWrapeGMLwin gfx;
    Root root;
    std::vector<Cell*> cells;
    std::vector<Item> cellItems;
    // The value the next change shows, kept from run to run: a change never shows a cell's value
    // again.
    int value = 0;
};

// One scene at a time: the kit's root and font engine are the process's current ones. It goes
// before main returns, while the kit's resource manager it frees its fonts to still exists.
std::unique_ptr<Scene> theScene;

Scene& TheScene(int objects) {
    if (!theScene || static_cast<int>(theScene->layout.items.size()) != objects) {
        theScene.reset();
        theScene = std::make_unique<Scene>(objects);
    }
    return *theScene;
}

// White pixels, the cells' texts, of each side's first frame, by side and size.
std::map<std::pair<bool, int>, long> g_textPixels;

// A colour nothing on either side's screen has: a mark a redraw must paint over.
constexpr uint32_t kMark = 0xFFFF00FFu;

// Points on a grid over the whole frame, 20 x 12 of them.
std::vector<std::pair<int, int>> MarkPoints() {
    std::vector<std::pair<int, int>> points;
    for (int y = kHeight / 24; y < kHeight; y += kHeight / 12) {
        for (int x = kWidth / 40; x < kWidth; x += kWidth / 20) {
            points.emplace_back(x, y);
        }
    }
    return points;
}

// The marks, through a frame's pixel reader and writer; the check says how many were left.
template <class Write>
void Mark(const std::vector<std::pair<int, int>>& points, Write write) {
    for (const auto& [x, y] : points) {
        write(x, y, kMark);
    }
}
template <class Read>
size_t MarksLeft(const std::vector<std::pair<int, int>>& points, Read read) {
    return static_cast<size_t>(std::count_if(points.begin(), points.end(), [&](const auto& point) {
        return (read(point.first, point.second) | 0xFF000000u) == kMark;
    }));
}

void CheckMarks(benchmark::State& state, size_t left, size_t of) {
    if (left != 0) {
        FailCheck(state, "a redraw left " + std::to_string(left) + " of " + std::to_string(of) +
                             " marks on the frame unpainted");
    }
}

// What a cell shows across its text: the pixels of its middle half of rows, hashed, and the white
// ones among them counted.
struct CellPixels {
    uint64_t hash = 1469598103934665603ull;
    long white = 0;
    bool operator==(const CellPixels&) const = default;
};

CellPixels ReadCell(const eGML_Screen& screen, const Item& item) {
    CellPixels read;
    for (int y = item.y + item.h / 4; y < item.y + item.h - item.h / 4; ++y) {
        for (int x = item.x; x < item.x + item.w; ++x) {
            const uint32_t p = screen.GetPixel(x, y);
            read.hash = (read.hash ^ p) * 1099511628211ull;
            read.white += (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 200 && (p & 0xFF) > 200 ? 1 : 0;
        }
    }
    return read;
}

// A changed cell must show other pixels than before, with its text in white.
void CheckCell(benchmark::State& state, const CellPixels& before, const CellPixels& after, size_t cell) {
    if (after == before || after.white == 0) {
        FailCheck(state, "cell " + std::to_string(cell) +
                             (after.white == 0 ? " shows no text after its change" : " shows its old value"));
    }
}

// A side's frame without texts lacks its main cost.
void CheckTexts(benchmark::State& state, bool kit) {
    if (g_textPixels[{kit, static_cast<int>(state.range(0))}] == 0) {
        FailCheck(state, kit ? "the kit drew no texts" : "the peer drew no texts");
    }
}

long TextPixels(const BenchFrame& frame) {
    return frame.Count(0, 0, frame.Width(), frame.Height(), [](uint32_t p) {
        return (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 200 && (p & 0xFF) > 200;
    });
}

void FullRedraw(benchmark::State& state) {
    Scene& scene = TheScene(static_cast<int>(state.range(0)));
    if (g_textPixels.count({true, static_cast<int>(state.range(0))}) == 0) {
        scene.root.Invalidate();
        scene.root.RunOnce();
        eGML_Screen* screen = scene.gfx.GetScreen();
        const BenchFrame frame(kWidth, kHeight, [screen](int x, int y) { return screen->GetPixel(x, y); });
        frame.SaveIfAsked(std::string("KitRedraw-").append(std::to_string(state.range(0))).append("-kit"));
        g_textPixels[{true, static_cast<int>(state.range(0))}] = TextPixels(frame);
    }
    eGML_Screen* screen = scene.gfx.GetScreen();
    const std::vector<std::pair<int, int>> points = MarkPoints();
    const auto mark = [&] { Mark(points, [screen](int x, int y, uint32_t c) { screen->SetPixel(x, y, c); }); };
    mark();
    for (auto _ : state) {
        scene.root.Invalidate();
        scene.root.RunOnce();
        Untimed(state, [&] {
            CheckMarks(state, MarksLeft(points, [screen](int x, int y) { return screen->GetPixel(x, y); }),
                       points.size());
            mark();
        });
    }
    state.counters["pixels/frame"] = static_cast<double>(kWidth * kHeight);
    CheckTexts(state, true);
}

// The cells a round of a batch changes, one each, spread over the screen from its middle on.
constexpr size_t kBatch = 16;

std::vector<size_t> BatchCells(size_t count) {
    size_t step = 7;
    while (std::gcd(step, count) != 1) {
        ++step;
    }
    std::vector<size_t> cells;
    for (size_t i = 0; i < std::min(kBatch, count); ++i) {
        cells.push_back((count / 2 + i * step) % count);
    }
    return cells;
}

// Each round changes one value, in the next cell of a batch (8 at 10 objects, 16 on the others);
// after the batch's last round the batch's cells are checked at once, the clock paused once, and
// the cells of a last batch cut short after the loop. A round that did not redraw its cell leaves
// it as the batch found it.
void SingleValueRedraw(benchmark::State& state) {
    Scene& scene = TheScene(static_cast<int>(state.range(0)));
    const std::vector<size_t> cells = BatchCells(scene.cells.size());
    const eGML_Screen& screen = *scene.gfx.GetScreen();
    std::vector<CellPixels> shown;
    for (const size_t cell : cells) {
        shown.push_back(ReadCell(screen, scene.cellItems[cell]));
    }
    const auto check = [&](size_t changed) {
        for (size_t i = 0; i < changed; ++i) {
            const CellPixels now = ReadCell(screen, scene.cellItems[cells[i]]);
            CheckCell(state, shown[i], now, cells[i]);
            shown[i] = now;
        }
    };
    size_t next = 0;
    for (auto _ : state) {
        const size_t cell = cells[next];
        scene.cells[cell]->SetText(CellText(scene.layout, cell, ++scene.value));
        scene.root.RunOnce();
        if (++next == cells.size()) {
            Untimed(state, [&] { check(next); });
            next = 0;
        }
    }
    check(next);
    state.counters["batch"] = static_cast<double>(cells.size());
}

// Up to 40 of the cells change in one frame step; stepping by a number prime to the cell count
// spreads them over the screen, so that few dirty rectangles touch.
void ScatteredValueRedraw(benchmark::State& state) {
    Scene& scene = TheScene(static_cast<int>(state.range(0)));
    const size_t count = scene.cells.size();
    const size_t changed = std::min<size_t>(kScattered, count);
    size_t step = 7;
    while (std::gcd(step, count) != 1) {
        ++step;
    }
    const eGML_Screen& screen = *scene.gfx.GetScreen();
    std::vector<CellPixels> shown;
    for (size_t i = 0; i < changed; ++i) {
        shown.push_back(ReadCell(screen, scene.cellItems[i * step % count]));
    }
    for (auto _ : state) {
        const int value = ++scene.value;
        for (size_t i = 0; i < changed; ++i) {
            const size_t cell = i * step % count;
            scene.cells[cell]->SetText(CellText(scene.layout, cell, value));
        }
        scene.root.RunOnce();
        Untimed(state, [&] {
            for (size_t i = 0; i < changed; ++i) {
                const size_t cell = i * step % count;
                const CellPixels now = ReadCell(screen, scene.cellItems[cell]);
                CheckCell(state, shown[i], now, cell);
                shown[i] = now;
            }
        });
    }
    state.counters["changed"] = static_cast<double>(changed);
}

// One FreeType library for every peer: Cairo may still hold a face of it when a peer ends.
FT_Library Library() {
    static const FT_Library library = [] {
        FT_Library made = nullptr;
        FT_Init_FreeType(&made);
        return made;
    }();
    return library;
}

// The peer: the scene's layout drawn straight on a Cairo image surface.
struct PeerScene {
    explicit PeerScene(int objects) : layout(objects) {
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
        cr = cairo_create(surface);
        FT_Face face = nullptr;
        FT_New_Face(Library(), kFontPath, 0, &face);
        cairo_font_face_t* fontFace = cairo_ft_font_face_create_for_ft_face(face, 0);
        // Cairo keeps font faces in its caches after the last reference: the FreeType face goes
        // only when Cairo lets the font face go (done here, the next peer read freed memory).
        static const cairo_user_data_key_t kFaceKey{};
        cairo_font_face_set_user_data(fontFace, &kFaceKey, face,
                                      [](void* data) { FT_Done_Face(static_cast<FT_Face>(data)); });
        cairo_matrix_t size;
        cairo_matrix_t identity;
        cairo_matrix_init_scale(&size, layout.fontSize, layout.fontSize);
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
        for (const Item& item : layout.items) {
            if (item.kind == Item::CellKind) {
                texts.push_back(CellText(layout, texts.size(), 125));
            }
        }
    }
    ~PeerScene() {
        cairo_surface_destroy(badge);
        cairo_scaled_font_destroy(font);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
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
        size_t cell = 0;
        for (const Item& item : layout.items) {
            const double x = item.x;
            const double y = item.y;
            const double w = item.w;
            const double h = item.h;
            switch (item.kind) {
            case Item::CellKind:
                cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
                Fill(x, y, w, h, 0xFF2F4F6Fu);
                cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
                Source(0xFF8FB0D0u);
                cairo_set_line_width(cr, 2);
                cairo_rectangle(cr, x + 1, y + 1, w - 2, h - 2);
                cairo_stroke(cr);
                Text(texts[cell++], x, y, w, h);
                break;
            case Item::PictureKind:
                cairo_save(cr);
                cairo_rectangle(cr, x, y, w, h);
                cairo_clip(cr);
                cairo_translate(cr, x, y);
                cairo_scale(cr, w / 64.0, h / 64.0);
                cairo_set_source_surface(cr, badge, 0, 0);
                cairo_paint_with_alpha(cr, 230 / 255.0);
                cairo_restore(cr);
                break;
            case Item::GaugeKind:
                Source(0xC0FFA500u);
                cairo_save(cr);
                cairo_translate(cr, x + w / 2, y + h / 2);
                cairo_scale(cr, w / 2, h / 2);
                cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
                cairo_restore(cr);
                cairo_fill(cr);
                Source(0xFF000000u);
                cairo_set_line_width(cr, 3);
                cairo_move_to(cr, x + w / 2, y + h / 2);
                cairo_line_to(cr, x + w - w / 8.0, y + h / 5.0);
                cairo_stroke(cr);
                break;
            }
        }
        cairo_surface_flush(surface);
    }

    Layout layout;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    cairo_scaled_font_t* font = nullptr;
    cairo_surface_t* badge = nullptr;
    std::vector<std::string> texts;
};

void PeerFullRedraw(benchmark::State& state) {
    PeerScene peer(static_cast<int>(state.range(0)));
    if (g_textPixels.count({false, static_cast<int>(state.range(0))}) == 0) {
        peer.Draw();
        const BenchFrame frame = BenchFrame::FromCairo(peer.surface);
        frame.SaveIfAsked(std::string("KitRedraw-").append(std::to_string(state.range(0))).append("-peer"));
        g_textPixels[{false, static_cast<int>(state.range(0))}] = TextPixels(frame);
    }
    const std::vector<std::pair<int, int>> points = MarkPoints();
    unsigned char* data = cairo_image_surface_get_data(peer.surface);
    const int stride = cairo_image_surface_get_stride(peer.surface);
    const auto pixel = [data, stride](int x, int y) -> uint32_t& {
        return reinterpret_cast<uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride)[x];
    };
    const auto mark = [&] {
        cairo_surface_flush(peer.surface);
        Mark(points, [&pixel](int x, int y, uint32_t c) { pixel(x, y) = c; });
        cairo_surface_mark_dirty(peer.surface);
    };
    mark();
    for (auto _ : state) {
        peer.Draw();
        benchmark::DoNotOptimize(data);
        Untimed(state, [&] {
            CheckMarks(state, MarksLeft(points, [&pixel](int x, int y) { return pixel(x, y); }), points.size());
            mark();
        });
    }
    CheckTexts(state, false);
}

void MemcpyFrame(benchmark::State& state) {
    std::vector<uint32_t> from(kWidth * kHeight, 0xFF123456u);
    std::vector<uint32_t> to(kWidth * kHeight);
    // Words over the whole frame, one a page, marked before each copy.
    constexpr size_t kEvery = 1024;
    const auto mark = [&] {
        for (size_t at = 0; at < to.size(); at += kEvery) {
            to[at] = kMark;
        }
    };
    mark();
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        Untimed(state, [&] {
            for (size_t at = 0; at < to.size(); at += kEvery) {
                if (to[at] != from[at]) {
                    FailCheck(state, "the copy left word " + std::to_string(at) + " of the frame as it was");
                    break;
                }
            }
            mark();
        });
    }
}

constexpr int kRepetitions = 5;

} // namespace

int main(int argc, char** argv) {
    InitializeInterleaved(argc, argv);
    for (const int size : kSizes) {
        using Function = void (*)(benchmark::State&);
        const std::pair<const char*, Function> benches[] = {{"FullRedraw", FullRedraw},
                                                            {"SingleValueRedraw", SingleValueRedraw},
                                                            {"ScatteredValueRedraw", ScatteredValueRedraw},
                                                            {"PeerFullRedraw", PeerFullRedraw}};
        for (const auto& [name, function] : benches) {
            benchmark::RegisterBenchmark(name, function)
                ->Arg(size)
                ->Unit(benchmark::kMicrosecond)
                ->Repetitions(kRepetitions);
        }
    }
    benchmark::RegisterBenchmark("MemcpyFrame", MemcpyFrame)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(kRepetitions);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double copy = reporter.Median("MemcpyFrame");
    std::printf("\n%-44s %8s %8s %8s   goal\n", "objects on the screen", "10", "100", "1000");
    const auto row = [&](const char* what, const char* goal, auto ratio) {
        std::printf("%-44s", what);
        for (const int size : kSizes) {
            const double value = ratio(std::string("/").append(std::to_string(size)));
            if (value > 0) {
                std::printf(value >= 8 && value == std::floor(value) ? " %8.0f" : " %8.2f", value);
            } else {
                std::printf(" %8s", "-");
            }
        }
        std::printf("   %s\n", goal);
    };
    const auto divide = [](double a, double b) { return a > 0 && b > 0 ? a / b : 0.0; };
    const auto pixels = [](bool kit, const std::string& at) {
        const auto found = g_textPixels.find({kit, std::stoi(at.substr(1))});
        return found != g_textPixels.end() ? found->second : 0L;
    };
    row("text pixels of the first frame, kit", "", [&](const std::string& at) { return double(pixels(true, at)); });
    row("text pixels of the first frame, peer", "", [&](const std::string& at) { return double(pixels(false, at)); });
    // A side that drew no text is not compared.
    const auto drawn = [&](const std::string& at) { return pixels(true, at) > 0 && pixels(false, at) > 0; };
    row("full redraw / plain Cairo peer", "<= 1.1", [&](const std::string& at) {
        return drawn(at) ? divide(reporter.Median("FullRedraw" + at), reporter.Median("PeerFullRedraw" + at)) : 0.0;
    });
    row("one value change / memcpy of a frame", "<= 0.2",
        [&](const std::string& at) { return divide(reporter.Median("SingleValueRedraw" + at), copy); });
    row("cells changed in the scattered step", "", [&](const std::string& at) {
        const Layout layout(std::stoi(at.substr(1)));
        const auto cells = std::count_if(layout.items.begin(), layout.items.end(),
                                         [](const Item& item) { return item.kind == Item::CellKind; });
        return double(std::min<long>(static_cast<long>(kScattered), static_cast<long>(cells)));
    });
    row("scattered values (those cells) / full redraw", "<= 0.6 at 40", [&](const std::string& at) {
        return divide(reporter.Median("ScatteredValueRedraw" + at), reporter.Median("FullRedraw" + at));
    });
    row("full redraw / memcpy of a frame", "", [&](const std::string& at) {
        return divide(reporter.Median("FullRedraw" + at), copy);
    });
    theScene.reset();
    benchmark::Shutdown();
    return reporter.ReportFailures();
}
