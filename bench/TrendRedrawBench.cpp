// Redraw of a trend graph of 800 x 480 pixels with 4 curves of 10,000 samples each, all inside
// the time window, through the runtime's renderer on a headless display with the built-in font
// and pictures the GUI runner registers, against a peer that draws the same picture with plain
// Cairo calls on an image surface: the grey ground, the plot, grid lines, both value axes' labels,
// three time labels and the four curves, each curve first reduced to its pixel columns as the
// graph reduces it (the samples of one column become one vertical stroke from their lowest to
// their highest row, joined to the neighbouring columns). Goal: the trend within 1.5 times that
// peer. A second peer strokes every sample's segment (40,000 points), for scale.
// After the first frame each side's label pixels (dark pixels outside the plot and its ticks) and
// curve pixels (coloured pixels in the plot) are counted: a side without either drew less than
// the benchmark names: no ratio is printed and the program ends with 1. HMI_BENCH_FRAMES=<folder>
// writes the frames. Prints the figures.

#include "objects/core/TagBinderAbs.h"
#include "bench/BenchFrame.h"
#include "bench/MedianReporter.h"
#include "bench/RuntimeWorld.h"
#include "tags/NumericValue.h"
#include "tags/TagRegistry.h"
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
#include <ctime>
#include <map>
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
constexpr double kSecondsFrom1601To1970 = 11644473600.0;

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

// Curve pixels: coloured pixels inside the plot (the ground, the grid and the labels are grey).
// Label pixels: dark pixels more than a tick's length outside the plot (its frame and ticks are
// left out).
void CountPixels(const BenchFrame& frame, int left, int top, int right, int bottom, long& curves, long& labels)
{
    constexpr int kTickRoom = 10;
    curves = frame.Count(left + 1, top + 1, right - 1, bottom - 1,
                         [](std::uint32_t p) { return BenchFrame::Coloured(p); });
    const auto dark = [](std::uint32_t p) { return BenchFrame::Dark(p, 140); };
    labels = frame.Count(0, 0, left - kTickRoom, kHeight, dark) +
             frame.Count(right + kTickRoom, 0, kWidth, kHeight, dark) +
             frame.Count(left - kTickRoom, bottom + kTickRoom, right + kTickRoom, kHeight, dark);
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
        const GraphRuler::Plot plot = graph->PlotRect();
        left = plot.left >> 16;
        top = plot.top >> 16;
        right = plot.right >> 16;
        bottom = plot.bottom >> 16;
        const BenchFrame frame = world.Frame();
        CountPixels(frame, left, top, right, bottom, curvePixels, labelPixels);
        frame.SaveIfAsked("TrendRedraw-trend");
    }
    ~Scene() { graph->OnDeactivated(); }

    RuntimeWorld world{kWidth, kHeight};
    Binder binder;
    GraphBlockManager manager;
    TrendGraph* graph = nullptr;
    // The plot in whole pixels, and what the first frame showed.
    int left = 0, top = 0, right = 0, bottom = 0;
    long curvePixels = 0;
    long labelPixels = 0;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// A side's frame without curves or labels lacks what the benchmark names.
void CheckDrawn(benchmark::State& state, long curvePixels, long labelPixels)
{
    if (curvePixels == 0 || labelPixels == 0) {
        FailCheck(state, curvePixels == 0 ? "the first frame has no curve pixels" : "the first frame has no label pixels");
    }
}

void TrendFullRedraw(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (auto _ : state) {
        scene.world.root.Invalidate();
        scene.world.root.RunOnce();
    }
    state.counters["points"] = kCurves * kSamples;
    CheckDrawn(state, scene.curvePixels, scene.labelPixels);
}
BENCHMARK(TrendFullRedraw)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// The peer: the same picture with plain Cairo calls, in the trend's plot rectangle, its curves in
// the trend's colours.
struct Peer {
    explicit Peer(const Scene& scene)
        : left(scene.left), top(scene.top), right(scene.right), bottom(scene.bottom),
          surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight)), cr(cairo_create(surface)),
          values(static_cast<std::size_t>(kCurves) * kSamples)
    {
        for (int c = 0; c < kCurves; ++c) {
            for (std::uint32_t i = 0; i < kSamples; ++i) {
                values[static_cast<std::size_t>(c) * kSamples + i] = Wave(c, i);
            }
        }
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 14);
    }
    ~Peer()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    double X(std::uint32_t i) const { return left + (right - left) * (static_cast<double>(i) / kSamples); }
    double Y(int c, std::uint32_t i) const
    {
        return bottom - (bottom - top) * values[static_cast<std::size_t>(c) * kSamples + i] / 100.0;
    }

    // The graph's reduction: per pixel column a joint from the previous column's last point to
    // this column's first, and a vertical stroke over the column's rows; each segment stroked on
    // its own, as the graph draws its segments (one path of all a curve's segments takes Cairo two
    // to three times as long).
    void ReducedCurve(int c)
    {
        bool haveColumn = false;
        bool havePrevious = false;
        int column = 0;
        double x = 0, first = 0, last = 0, low = 0, high = 0, previousX = 0, previousY = 0;
        const auto flush = [&] {
            if (havePrevious) {
                cairo_move_to(cr, previousX, previousY);
                cairo_line_to(cr, x, first);
                cairo_stroke(cr);
            }
            if (low != high) {
                cairo_move_to(cr, x, low);
                cairo_line_to(cr, x, high);
                cairo_stroke(cr);
            }
            previousX = x;
            previousY = last;
            havePrevious = true;
        };
        for (std::uint32_t i = 0; i < kSamples; ++i) {
            const double px = X(i);
            const double py = Y(c, i);
            if (haveColumn && static_cast<int>(px) == column) {
                low = std::min(low, py);
                high = std::max(high, py);
                last = py;
                continue;
            }
            if (haveColumn) {
                flush();
            }
            haveColumn = true;
            column = static_cast<int>(px);
            x = px;
            first = last = low = high = py;
        }
        if (haveColumn) {
            flush();
        }
    }
    void FullCurve(int c)
    {
        for (std::uint32_t i = 0; i < kSamples; ++i) {
            if (i == 0) {
                cairo_move_to(cr, X(i), Y(c, i));
            } else {
                cairo_line_to(cr, X(i), Y(c, i));
            }
        }
    }

    void Draw(bool reduced)
    {
        cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_rectangle(cr, left, top, right - left, bottom - top);
        cairo_fill(cr);
        cairo_set_line_width(cr, 1);
        char text[16];
        for (int tick = 0; tick <= 10; ++tick) {
            const double y = bottom - (bottom - top) * tick / 10.0;
            cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
            cairo_move_to(cr, left, y + 0.5);
            cairo_line_to(cr, right, y + 0.5);
            cairo_stroke(cr);
            std::snprintf(text, sizeof text, "%d", tick * 10);
            cairo_text_extents_t extents;
            cairo_text_extents(cr, text, &extents);
            cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
            cairo_move_to(cr, left - 12 - extents.x_advance, y + 5);
            cairo_show_text(cr, text);
            cairo_move_to(cr, right + 12, y + 5);
            cairo_show_text(cr, text);
        }
        // The window's start, middle and end in local time, formatted each frame as the graph
        // formats them.
        for (int at = 0; at <= 2; ++at) {
            const auto seconds = static_cast<std::time_t>(kFirstTime / 1000.0 - kSecondsFrom1601To1970) +
                                 static_cast<std::time_t>(at * kSamples / 2);
            std::tm local{};
            localtime_r(&seconds, &local);
            std::strftime(text, sizeof text, "%H:%M:%S", &local);
            cairo_text_extents_t extents;
            cairo_text_extents(cr, text, &extents);
            const double x = left + (right - left) * at / 2.0 - extents.x_advance * at / 2.0;
            cairo_move_to(cr, x, bottom + 12 + extents.height);
            cairo_show_text(cr, text);
        }
        cairo_rectangle(cr, left + 0.5, top + 0.5, right - left - 1, bottom - top - 1);
        cairo_stroke(cr);
        cairo_save(cr);
        cairo_rectangle(cr, left, top, right - left, bottom - top);
        cairo_clip(cr);
        const std::uint32_t colours[] = {0x1F5FBF, 0xD04020, 0x2E9E4A, 0x8040C0};
        for (int c = 0; c < kCurves; ++c) {
            const std::uint32_t colour = colours[c];
            cairo_set_source_rgb(cr, (colour >> 16 & 0xFF) / 255.0, (colour >> 8 & 0xFF) / 255.0,
                                 (colour & 0xFF) / 255.0);
            if (reduced) {
                ReducedCurve(c);
            } else {
                FullCurve(c);
                cairo_stroke(cr);
            }
        }
        cairo_restore(cr);
        cairo_surface_flush(surface);
    }

    const double left, top, right, bottom;
    cairo_surface_t* surface;
    cairo_t* cr;
    std::vector<double> values;
};

// What each peer's first frame showed, "reduced" and "full".
struct PeerPixels {
    long curves = 0;
    long labels = 0;
};
std::map<std::string, PeerPixels> g_peerPixels;

void PeerRedraw(benchmark::State& state, bool reduced)
{
    const Scene& scene = TheScene();
    Peer peer(scene);
    const std::string name = reduced ? "reduced" : "full";
    if (g_peerPixels.count(name) == 0) {
        peer.Draw(reduced);
        const BenchFrame frame = BenchFrame::FromCairo(peer.surface);
        PeerPixels& pixels = g_peerPixels[name];
        CountPixels(frame, scene.left, scene.top, scene.right, scene.bottom, pixels.curves, pixels.labels);
        frame.SaveIfAsked(std::string("TrendRedraw-peer-").append(name));
    }
    for (auto _ : state) {
        peer.Draw(reduced);
    }
    state.counters["points"] = kCurves * kSamples;
    CheckDrawn(state, g_peerPixels[name].curves, g_peerPixels[name].labels);
}

void CairoPeerReducedRedraw(benchmark::State& state) { PeerRedraw(state, true); }
BENCHMARK(CairoPeerReducedRedraw)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void CairoPeerFullPolylineRedraw(benchmark::State& state) { PeerRedraw(state, false); }
BENCHMARK(CairoPeerFullPolylineRedraw)->Unit(benchmark::kMicrosecond)->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    InitializeInterleaved(argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double trend = reporter.Median("TrendFullRedraw");
    const double reduced = reporter.Median("CairoPeerReducedRedraw");
    const double full = reporter.Median("CairoPeerFullPolylineRedraw");
    const Scene& scene = TheScene();
    std::printf("\npixels of the first frame        curves   labels\n");
    std::printf("trend                          %8ld %8ld\n", scene.curvePixels, scene.labelPixels);
    bool drawn = scene.curvePixels > 0 && scene.labelPixels > 0;
    for (const auto& [name, pixels] : g_peerPixels) {
        std::printf("Cairo peer, %-19s%8ld %8ld\n", name.c_str(), pixels.curves, pixels.labels);
        drawn = drawn && pixels.curves > 0 && pixels.labels > 0;
    }
    if (!drawn) {
        std::printf("a side drew no curve or no label pixels: its time is not compared\n");
    } else {
        if (trend > 0.0 && reduced > 0.0) {
            std::printf("trend / Cairo peer of the same pixel-column segments: %6.2f (goal <= 1.5)\n",
                        trend / reduced);
        }
        if (trend > 0.0 && full > 0.0) {
            std::printf("trend / Cairo peer stroking every sample (for scale): %6.2f\n", trend / full);
        }
    }
    return reporter.ReportFailures(drawn);
}
