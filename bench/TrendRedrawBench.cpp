// Redraw of a trend graph of 800 x 480 pixels with 4 curves of 10,000 samples each, all inside
// the time window, through the runtime's renderer on a headless display, against a peer that
// draws the same polylines, axes, grid and labels with plain Cairo calls on an image surface.
// Goal: the trend within 1.5 times the peer. "curve pixels" counts the plot pixels of the curves'
// colours (every second pixel) after the first frame, to show that the trend drew what the peer
// draws; without any, the comparison would be of an empty plot with a full one, and no ratio is
// printed. Prints the figures; never fails.

#include "objects/core/TagBinderAbs.h"
#include "bench/MedianReporter.h"
#include "tags/NumericValue.h"
#include "tags/TagRegistry.h"
#include "tests/platform/kit/KitTestSupport.h"
#include "tests/rendering/RenderingFixture.h"
#include "tools/projectwriter/GraphBlockRecords.h"
#include "trends/GraphBlockManager.h"
#include "trends/GraphBlockSettings.h"
#include "trends/TrendGraph.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 480;
constexpr int kCurves = 4;
constexpr std::uint32_t kSamples = 10000;
// 2026-01-01 in milliseconds since 1601.
constexpr double kFirstTime = 13410000000000.0;

class Settings final : public GraphBlockSettingsAbs {
public:
    bool GetGraphsRunning(std::uint16_t) const override { return false; }
    void SetGraphsRunning(std::uint16_t, bool) override {}
    bool GetCreateGraphBufferOnDemand(std::uint16_t) const override { return false; }
    std::string GetTagName(std::uint32_t) const override { return {}; }
};

class Binder final : public TagBinderAbs {
public:
    void AddTagObserver(TagValue*, UpdateObserver*) override {}
    void RemoveTagObserver(TagValue*, UpdateObserver*) override {}
};

double Wave(int curve, std::uint32_t i) { return 50.0 + 40.0 * std::sin(i * 0.01 * (curve + 1)) + curve * 3.0; }

std::vector<std::uint8_t> CurveBytes(std::uint32_t tag, std::uint32_t colour, bool right)
{
    std::vector<std::uint8_t> c(40, 0);
    c[0] = static_cast<std::uint8_t>(tag);
    c[8] = right ? 0x09 : 0x01;
    c[10] = 1;
    for (int b = 0; b < 4; ++b) {
        c[20 + b] = static_cast<std::uint8_t>(colour >> (8 * b));
    }
    return c;
}

struct Scene {
    Scene()
    {
        TagRegistry::DestroyInstance();
        TagRegistry::Instance().AppendBucket(1, kCurves);
        for (std::uint32_t i = 0; i < kCurves; ++i) {
            TagRegistry::Instance().SetValue(1 + i,
                                             TagRegistry::ValueWord::Owned(std::make_unique<NumericValue<double>>(0.0)));
        }
        manager.SetSettings(std::make_shared<Settings>());
        ProjectWriter::GraphBlockSpec spec;
        spec.id = 1;
        spec.samples = kSamples;
        spec.interval = 1;
        for (std::uint32_t i = 0; i < kCurves; ++i) {
            spec.tags.push_back({1 + i, 0});
        }
        const std::vector<std::uint8_t> bytes = spec.Bytes();
        GraphBlockRecord::Bytes record{};
        std::copy(bytes.begin(), bytes.begin() + GraphBlockRecord::Size, record.begin());
        const std::vector<std::uint8_t> tagBytes(bytes.begin() + GraphBlockRecord::Size, bytes.end());
        manager.CreateGraphBlock(GraphBlockRecord::Parse(record), GraphBlockRecord::ParseTags(tagBytes), 0);
        GraphBlock& block = *manager.GetBlock(0);
        for (const auto& sampler : block.LiveSamplers()) {
            sampler->AllocateStorage();
        }
        for (std::uint32_t slot = 0; slot < kSamples; ++slot) {
            block.SetTimeStamp(slot, static_cast<std::int64_t>(kFirstTime + slot * 1000.0));
            for (int c = 0; c < kCurves; ++c) {
                block.LiveSamplers()[static_cast<std::size_t>(c)]->SetValue(slot, Wave(c, slot));
            }
        }
        block.SetWriteIndex(kSamples);
        block.SetSampleCount(kSamples);

        std::array<std::uint8_t, 256> header{};
        header[0] = 1;
        header[4] = 0x08;
        header[8] = 0x03;
        // As the peer: a grey ground, both value axes and the time axis with line, ticks and
        // labels, the value axes showing their values (not a share of the tags' ranges, which
        // these tags do not have), grid lines on their ticks, no ruler.
        const std::uint16_t axisFlags[] = {0x0023, 0x0123, 0x0123};
        std::memcpy(&header[84], axisFlags, sizeof axisFlags);
        header[220] = 0x02;
        header[24] = header[25] = header[26] = 0xE6;
        header[27] = 0xFF;
        header[248] = 1;
        const std::uint32_t window = kSamples;
        for (int b = 0; b < 4; ++b) {
            header[12 + b] = static_cast<std::uint8_t>(window >> (8 * b));
        }
        // Both value axes 0 to 100, their ends doubles (flag bits 1 and 3; without them the bytes
        // are read as 64-bit integers).
        const double bounds[] = {0, 100, 0, 100};
        std::memcpy(&header[52], bounds, sizeof bounds);
        header[33] = header[34] = 0x0A;
        header[20] = header[21] = header[22] = header[23] = 0xFF;
        ObjectHeader object;
        object.right = kWidth;
        object.bottom = kHeight;
        const std::uint32_t colours[] = {0xFF1F5FBF, 0xFFD04020, 0xFF2E9E4A, 0xFF8040C0};
        std::vector<std::vector<std::uint8_t>> curves;
        for (std::uint32_t i = 0; i < kCurves; ++i) {
            curves.push_back(CurveBytes(1 + i, colours[i], i % 2 == 1));
        }
        graph = new TrendGraph(&world.root, &binder, object, header, curves, &manager);
        graph->OnActivating();
        world.root.Invalidate();
        world.root.RunOnce();
        // How much of the plot the curves cover, to see that the trend drew them: pixels of a
        // colour, where the ground, the grid and the labels are grey.
        const GraphRuler::Plot plot = graph->PlotRect();
        for (int y = (plot.top >> 16) + 1; y < plot.bottom >> 16; y += 2) {
            for (int x = (plot.left >> 16) + 1; x < plot.right >> 16; x += 2) {
                const std::uint32_t p = world.Pixel(x, y);
                const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
                coloured += std::max({r, g, b}) - std::min({r, g, b}) > 40 ? 1 : 0;
            }
        }
    }
    ~Scene() { graph->OnDeactivated(); }

    // The runtime's renderer on a headless display, and a kit root over it.
    struct World {
        World()
        {
            RenderingTest::ResetKit();
            module = std::make_unique<Rnd::ModuleVRN>(std::make_shared<RenderingTest::HeadlessDisplay>(kWidth, kHeight),
                                                      ControlDefaults(), false);
        }
        ~World() { root.DeleteAllObjects(); }
        std::uint32_t Pixel(int x, int y) { return Rnd::GetRendererModel()->GetScreenBitmap()->GetPixel(x, y); }
        std::unique_ptr<Rnd::ModuleVRN> module;
        KitTest::TestRoot root{kWidth, kHeight};
    } world;
    Binder binder;
    GraphBlockManager manager;
    TrendGraph* graph = nullptr;
    long coloured = 0;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void TrendFullRedraw(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (auto _ : state) {
        scene.world.root.Invalidate();
        scene.world.root.RunOnce();
    }
    state.counters["points"] = kCurves * kSamples;
    state.counters["curve pixels (sampled)"] = static_cast<double>(scene.coloured);
}
BENCHMARK(TrendFullRedraw)->Unit(benchmark::kMicrosecond);

// The peer: the same picture with plain Cairo calls.
void CairoPeerRedraw(benchmark::State& state)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    std::vector<double> values(static_cast<std::size_t>(kCurves) * kSamples);
    for (int c = 0; c < kCurves; ++c) {
        for (std::uint32_t i = 0; i < kSamples; ++i) {
            values[static_cast<std::size_t>(c) * kSamples + i] = Wave(c, i);
        }
    }
    const double left = 48, right = kWidth - 48, top = 6, bottom = kHeight - 20;
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11);
    for (auto _ : state) {
        cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_rectangle(cr, left, top, right - left, bottom - top);
        cairo_fill(cr);
        cairo_set_line_width(cr, 1);
        for (int tick = 0; tick <= 10; ++tick) {
            const double y = bottom - (bottom - top) * tick / 10.0;
            cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
            cairo_move_to(cr, left, y);
            cairo_line_to(cr, right, y);
            cairo_stroke(cr);
            const std::string label = std::to_string(tick * 10);
            cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
            cairo_move_to(cr, 10, y + 4);
            cairo_show_text(cr, label.c_str());
            cairo_move_to(cr, right + 6, y + 4);
            cairo_show_text(cr, label.c_str());
        }
        for (const char* time : {"00:00:00", "01:23:20", "02:46:40"}) {
            cairo_move_to(cr, left, bottom + 14);
            cairo_show_text(cr, time);
        }
        cairo_rectangle(cr, left, top, right - left, bottom - top);
        cairo_stroke(cr);
        cairo_save(cr);
        cairo_rectangle(cr, left, top, right - left, bottom - top);
        cairo_clip(cr);
        for (int c = 0; c < kCurves; ++c) {
            cairo_set_source_rgb(cr, 0.1 * c, 0.4, 0.8 - 0.1 * c);
            for (std::uint32_t i = 0; i < kSamples; ++i) {
                const double x = left + (right - left) * i / kSamples;
                const double y = bottom - (bottom - top) * values[static_cast<std::size_t>(c) * kSamples + i] / 100.0;
                if (i == 0) {
                    cairo_move_to(cr, x, y);
                } else {
                    cairo_line_to(cr, x, y);
                }
            }
            cairo_stroke(cr);
        }
        cairo_restore(cr);
        cairo_surface_flush(surface);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    state.counters["points"] = kCurves * kSamples;
}
BENCHMARK(CairoPeerRedraw)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    InitializeInterleaved(argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double trend = reporter.Median("TrendFullRedraw");
    const double peer = reporter.Median("CairoPeerRedraw");
    if (trend <= 0.0 || peer <= 0.0) {
        return 0;
    }
    if (TheScene().coloured == 0) {
        std::printf("\nthe trend drew no curve pixels: its figure is not compared with the peer's\n");
        return 0;
    }
    std::printf("\ncurve pixels (sampled): %ld\ntrend / Cairo peer: %6.2f (goal <= 1.5)\n", TheScene().coloured,
                trend / peer);
    return 0;
}
