// A screen of 10 gauges and 10 bar graphs on the runtime's renderer on a headless display, with
// the built-in font the GUI runner registers (the gauges' scale labels and readouts are drawn with
// it), every value changing every frame: the frame's cost against one full redraw of that screen
// (goal: at most 1.3), and the heap allocations of one bar graph's drawing (goal: none). The text
// pixels of the gauges' readouts and scale labels are counted on the first frame; without them the
// frames lack their main cost, no ratio is printed and the program ends with 1.
// HMI_BENCH_FRAMES=<folder> writes the first frame and one with every value changed. The ratio is
// that of processor times.

#include "bench/MedianReporter.h"
#include "bench/RuntimeWorld.h"
#include "controls/gauges/BargraphFactory.h"
#include "controls/gauges/GaugeFactory.h"
#include "project/ControlDefaults.h"
#include "tags/DisplayableValue.h"
#include "tags/StandAloneValues.h"
#include "tags/TagRegistry.h"
#include "tests/objects/support/ObjectsTestSupport.h"
#include "tools/projectwriter/ControlRecords.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>

namespace {

std::atomic<long> g_allocations{0};
std::atomic<bool> g_counting{false};

} // namespace

// The replaced operators are kept out of line: where GCC inlines one into a caller that pairs it
// with the other, it takes the pair for mismatched (malloc with delete, new with free) and warns.
[[gnu::noinline]] void* operator new(std::size_t size)
{
    if (g_counting.load(std::memory_order_relaxed)) {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

namespace Controls = ProjectWriter::ControlRecords;

constexpr int kWidth = 800;
constexpr int kHeight = 480;
constexpr uint32_t kFirstGaugeTag = 1;
constexpr uint32_t kFirstBarTag = 11;

GaugeRecord BenchGaugeRecord(uint32_t tag)
{
    Controls::GaugeFields fields;
    fields.tagId = tag;
    fields.startAngle = 315;
    fields.sweep = 270;
    fields.scaleArcShown = true;
    fields.scaleArcWidth = 2;
    fields.rangeArcWidth = 5;
    fields.rangesOutside = true;
    fields.rangeArcShown = {true, true, true};
    fields.rangeArcColour = {0xFFF0A020, 0xFF2E9E4A, 0xFFD02020};
    fields.labelsShown = true;
    fields.ticks[0] = {true, 8, 2, 0xFF303030};
    fields.ticks[1] = {true, 4, 1, 0xFF606060};
    fields.readoutShown = true;
    fields.readoutPosition = 1;
    fields.hubDiameter = 10;
    fields.needleWidth = 6;
    fields.needleColour = 0xFFC03020;
    // The scale labels and the readout in a blue that nothing else on the screen has, to count
    // their pixels.
    fields.style1.colour2 = {30, 30, 220, 255};
    fields.style2.colour2 = {30, 30, 220, 255};
    Controls::GaugeScaleFields scale;
    scale.maximum = 100;
    scale.labelStep = 20;
    scale.tickSteps = {10, 5, 0};
    fields.scales = {scale};
    const auto written = Controls::Gauge({0, 0, 10, 10}, fields);
    const std::vector<uint8_t>& bytes = written.Body().Bytes();
    GaugeRecord record =
        GaugeRecord::Decode(1, std::vector<uint8_t>(bytes.begin(), bytes.begin() + GaugeRecord::kType1Size));
    std::array<uint8_t, GaugeRecord::kLabelSize> label{};
    std::copy_n(bytes.begin() + GaugeRecord::kType1Size, label.size(), label.begin());
    record.labels.push_back(label);
    return record;
}

BargraphRecord BenchBarRecord(uint32_t tag)
{
    BargraphRecord record;
    record.tagId = tag;
    record.scalePosition = 1;
    record.divisionCount = 10;
    record.lineColour = 0xFF202020;
    record.backgroundColour = 0xFFB4D2F0;
    record.colourAbove = 0xFFD02020;
    record.colourWithin = 0xFF2E9E4A;
    record.colourBelow = 0xFFF0A020;
    record.maximum.constant = 100;
    return record;
}

ObjectHeader BenchHeader(int16_t x, int16_t y, int16_t w, int16_t h)
{
    ObjectHeader header;
    header.left = x;
    header.top = y;
    header.right = static_cast<int16_t>(x + w);
    header.bottom = static_cast<int16_t>(y + h);
    header.frameStyle = 5;
    return header;
}

struct Scene {
    Scene()
    {
        TagRegistry::DestroyInstance();
        TagRegistry::Instance().AppendBucket(1, 20);
        for (uint32_t i = 0; i < 20; ++i) {
            auto value = MakeNumericValueS32(0);
            value->SetLowLimit(20);
            value->SetHighLimit(80);
            tags.push_back(value.get());
            TagRegistry::Instance().SetValue(1 + i, TagRegistry::ValueWord::Owned(std::move(value)));
        }
        for (int i = 0; i < 10; ++i) {
            const auto x = static_cast<int16_t>((i % 5) * 160);
            const auto y = static_cast<int16_t>((i / 5) * 240);
            auto gauge = GaugeFactory::Build(&world.root, &binder, GaugeServices{}, BenchHeader(x, y, 120, 120),
                                             BenchGaugeRecord(kFirstGaugeTag + static_cast<uint32_t>(i)));
            gauge.release(); // the root owns its children
            auto* ref = new DisplayableValue(kFirstBarTag + static_cast<uint32_t>(i), uint8_t{0}, nullptr,
                                             uint16_t{0}, uint8_t{4});
            auto bar = BargraphFactory::CreateForType(&world.root, &binder, BenchHeader(x + 120, y + 20, 36, 200), ref,
                                                      BenchBarRecord(kFirstBarTag + static_cast<uint32_t>(i)), style);
            bars.push_back(bar.release());
        }
        world.root.Invalidate();
        world.root.RunOnce();
        const BenchFrame frame = world.Frame();
        frame.SaveIfAsked("Gauge-first");
        textPixels = TextPixels(frame);
    }

    // The labels' and readouts' pixels: blue, where the bar graphs' light blue ground is far
    // greyer.
    static long TextPixels(const BenchFrame& frame)
    {
        return frame.Count(0, 0, frame.Width(), frame.Height(), [](std::uint32_t p) {
            const int r = static_cast<int>(p >> 16 & 0xFF), g = static_cast<int>(p >> 8 & 0xFF);
            const int b = static_cast<int>(p & 0xFF);
            return b > r + 80 && b > g + 80;
        });
    }

    void ChangeEveryValue()
    {
        ++step;
        for (std::size_t i = 0; i < tags.size(); ++i) {
            tags[i]->SetFromInt32(static_cast<int32_t>((step * 7 + i * 13) % 110));
        }
        ObjectsTest::RunGuiCalls();
    }

    RuntimeWorld world{kWidth, kHeight};
    ObjectsTest::DirectBinder binder;
    ControlDefaults style;
    std::vector<TagValue*> tags;
    std::vector<BargraphBase*> bars;
    std::size_t step = 0;
    long textPixels = 0;
    long changedTextPixels = 0;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// A frame of the scene without its texts lacks its main cost.
void CheckTexts(benchmark::State& state, const Scene& scene)
{
    if (scene.textPixels == 0) {
        FailCheck(state, "the gauges drew no texts");
    }
}

void FullRedraw(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (auto _ : state) {
        scene.world.root.Invalidate();
        scene.world.root.RunOnce();
    }
    CheckTexts(state, scene);
}
BENCHMARK(FullRedraw)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void EveryValueChanges(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (auto _ : state) {
        scene.ChangeEveryValue();
        scene.world.root.RunOnce();
    }
    const BenchFrame frame = scene.world.Frame();
    frame.SaveIfAsked("Gauge-changed");
    scene.changedTextPixels = Scene::TextPixels(frame);
    CheckTexts(state, scene);
}
BENCHMARK(EveryValueChanges)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BarGraphDraw(benchmark::State& state)
{
    Scene& scene = TheScene();
    BargraphBase& bar = *scene.bars.front();
    long allocations = 0;
    long draws = 0;
    for (auto _ : state) {
        g_allocations = 0;
        g_counting = true;
        bar.DoDraw();
        g_counting = false;
        allocations += g_allocations.load();
        ++draws;
    }
    state.counters["allocations/draw"] = draws > 0 ? static_cast<double>(allocations) / static_cast<double>(draws) : 0;
}
BENCHMARK(BarGraphDraw)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    InitializeInterleaved(argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double full = reporter.Median("FullRedraw");
    const double frame = reporter.Median("EveryValueChanges");
    std::printf("\ntext pixels (scale labels and readouts): first frame %ld, after the value changes %ld\n",
                TheScene().textPixels, TheScene().changedTextPixels);
    if (TheScene().textPixels == 0) {
        std::printf("the gauges drew no texts: the frames are not compared\n");
    } else if (full > 0 && frame > 0) {
        std::printf("frame with every value changed / full redraw (processor time): %6.2f (goal <= 1.3)\n",
                    frame / full);
    }
    const double allocations = reporter.Counter("BarGraphDraw", "allocations/draw", -1);
    if (allocations >= 0) {
        std::printf("allocations per bar graph draw: %6.2f (goal 0)\n", allocations);
    }
    return reporter.ReportFailures();
}
