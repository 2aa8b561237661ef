// List box and alarm list cost, headless on the runtime's renderer with the built-in font the GUI
// runner registers, the rows' texts black on white: one drag-scroll frame (a drag step and the
// redraw of the list) of a 10,000-item list against one full redraw of the screen that holds it,
// and against the same frame of a 100-item list (the frame should not grow with the items);
// filling a list box with 10,000 items against formatting their texts alone; and filling the alarm
// list's history view with 10,000 entries against a plain loop that picks the same entries and
// appends them to a vector. Prints the times and the ratios of their processor times (goals:
// frame / full redraw <= 1.5, 10,000 / 100 items <= 1.1, filling / its peer <= 1.5).
// The frames are checked, untimed, for what a full list draws: text on every row of the list
// (dark pixels on the rows' white, apart from the list's lines, in every band of a row's height),
// on both sides of each ratio (a drag frame's first and last frame, a full redraw's first frame);
// an empty list draws only its lines and fails. Without its rows' texts a frame lacks its main
// cost: no ratio is printed for it and the program ends with 1. Every fill is read back, untimed,
// after its round (the list box holds its 10,000 items with their texts; the history view every
// entry of the history, which changes before each round so that a round that left the last
// round's entries is seen, from the oldest to the newest with an alarm's text; each peer the same),
// so that a round that skipped its work fails its benchmark. HMI_BENCH_FRAMES=<folder> writes the
// first frames.

#include "bench/MedianReporter.h"
#include "bench/RuntimeWorld.h"
#include "controls/lists/AlarmList.h"
#include "controls/lists/ListBox.h"
#include "controls/lists/ListBoxList.h"
#include "controls/lists/ListPainting.h"
#include "platform/kit/CGUICompositeObject.h"
#include "project/AlarmServiceAbs.h"
#include "project/ControlDefaults.h"
#include "rendering/ModuleVRN.h"
#include "shell/WindowWin.h"
#include "tests/fixtures/HeadlessWindow.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int32_t kPx = 0x10000;

// A filled cell of the screen around the list.
class Cell final : public CGUIObject {
public:
    Cell(CGUICompositeObject* parent, const CGUIRect& rect) : CGUIObject(parent, rect) {}
    bool DoDraw() override
    {
        const CGUIRect r = GetAbsRect();
        ListPainting::Fill(r, 0xFF2F4F6Fu);
        return true;
    }
};

void DrawTree(CGUIObject& object)
{
    if (object.Invisible) {
        return;
    }
    object.DoDraw();
    if (object.IsCompositeObject()) {
        auto& composite = static_cast<CGUICompositeObject&>(object);
        for (CGUIObject* child : composite.GetChildren()) {
            DrawTree(*child);
        }
        composite.DoPostDraw();
    }
}

constexpr int kRowHeight = 24;

// What is wrong with a list's frame, if anything: a full list draws text on its rows. The dark
// pixels of the list's area are counted in bands of a row's height, leaving out its lines (pixel
// columns or rows dark over most of the list: frame, column lines, row lines); every band but one
// must hold some (a row's text is less than a row high, so a band of a row's height meets a row's
// text wherever the rows stand after a drag; the list box's first item, 0, shows an empty text).
// An empty list draws its lines only.
std::string RowsWithoutText(const BenchFrame& frame, const CGUIRect& rect)
{
    const int left = rect.x1 / kPx;
    const int top = rect.y1 / kPx;
    const int right = std::min(rect.x2 / kPx, frame.Width());
    const int bottom = std::min(rect.y2 / kPx, frame.Height());
    const auto dark = [&frame](int x, int y) { return BenchFrame::Dark(frame.Pixel(x, y), 100); };
    std::vector<bool> lineColumn(static_cast<size_t>(right - left));
    std::vector<bool> lineRow(static_cast<size_t>(bottom - top));
    for (int x = left; x < right; ++x) {
        int count = 0;
        for (int y = top; y < bottom; ++y) {
            count += dark(x, y) ? 1 : 0;
        }
        lineColumn[static_cast<size_t>(x - left)] = count * 10 > (bottom - top) * 8;
    }
    for (int y = top; y < bottom; ++y) {
        int count = 0;
        for (int x = left; x < right; ++x) {
            count += dark(x, y) ? 1 : 0;
        }
        lineRow[static_cast<size_t>(y - top)] = count * 10 > (right - left) * 8;
    }
    // The shortest row text ("3") has a few tens of dark pixels, half of it where a band cuts it.
    constexpr int kTextPixels = 6;
    int empty = 0;
    int first = -1;
    const int bands = (bottom - top) / kRowHeight;
    for (int band = 0; band < bands; ++band) {
        int count = 0;
        for (int y = top + band * kRowHeight; y < top + (band + 1) * kRowHeight; ++y) {
            for (int x = left; x < right; ++x) {
                const bool line = lineRow[static_cast<size_t>(y - top)] || lineColumn[static_cast<size_t>(x - left)];
                count += !line && dark(x, y) ? 1 : 0;
            }
        }
        if (count < kTextPixels) {
            first = first < 0 ? band : first;
            ++empty;
        }
    }
    if (empty <= 1) {
        return {};
    }
    return std::to_string(empty) + " of its " + std::to_string(bands) + " rows show no text (the first: row " +
           std::to_string(first + 1) + ")";
}

// The list's frame as the renderer holds it, drawn over black (the list paints its own ground).
BenchFrame ListFrame(CGUIObject& drawn)
{
    ListPainting::Fill(CGUIRect(0, 0, 800 * kPx, 480 * kPx), 0xFF000000u);
    DrawTree(drawn);
    return RuntimeWorld::RendererFrame(800, 480);
}

// Drag steps over the list, turning where it ends so that every frame moves the content (a
// short list and a long one alike), each followed by the list's redraw. The frame before the
// first step and the last one are checked for their rows' texts, untimed (outside the loop).
void DragFrames(benchmark::State& state, CGUIObject& list, const ListBoxCore& core, const std::string& name)
{
    const int32_t y = list.GetAbsRect().y1 + 200 * kPx;
    list.OnButtonDown(50 * kPx, y);
    list.DoDrag(0, -30 * kPx, 50 * kPx, y - 30 * kPx);
    if (const std::string fault = RowsWithoutText(ListFrame(list), list.GetAbsRect()); !fault.empty()) {
        FailCheck(state, "the " + name + "'s first drag frame: " + fault);
    }
    int32_t step = -3 * kPx;
    for (auto _ : state) {
        const int before = core.TotalOffset();
        list.DoDrag(0, step, 50 * kPx, y);
        if (core.TotalOffset() == before) {
            step = -step;
            list.DoDrag(0, step, 50 * kPx, y);
        }
        DrawTree(list);
    }
    if (const std::string fault = RowsWithoutText(RuntimeWorld::RendererFrame(800, 480), list.GetAbsRect());
        !fault.empty()) {
        FailCheck(state, "the " + name + "'s last drag frame: " + fault);
    }
}

const CGUIRect kListRect(10 * kPx, 10 * kPx, 250 * kPx, 470 * kPx);
const CGUIRect kAlarmListRect(10 * kPx, 10 * kPx, 500 * kPx, 470 * kPx);

struct Scene {
    explicit Scene(int items)
    {
        ListBoxRecord record;
        record.flags = 0x02; // values: no project texts needed
        record.rowHeight = 24;
        record.background = {255, 255, 255, 255};
        record.pairA.text.colour2 = {0, 0, 0, 255};
        record.pairA.text.colour3 = {255, 255, 255, 255};
        box = new ListBox(&root, nullptr, kListRect, 1, ControlDefaults{}, record);
        for (int i = 0; i < items; ++i) {
            box->ReadItems(i * 1.5);
        }
        box->FinishRead();
        for (int k = 0; k < 40; ++k) {
            new Cell(&root, CGUIRect::FromSize((270 + (k % 5) * 105) * kPx, (10 + (k / 5) * 57) * kPx, 100 * kPx,
                                               52 * kPx));
        }
    }
    ~Scene() { delete box; }

    CGUICompositeObject root{nullptr, 0, 0, 800 * kPx, 480 * kPx};
    ListBox* box = nullptr;
};

// The renderer, then the built-in resources, as the runtime makes them.
struct Renderer {
    Rnd::ModuleVRN module{std::make_shared<TestSupport::HeadlessWindow>(800, 480), ControlDefaults(), false};
    Rnd::DefaultResources defaults;
};

void EnsureRenderer()
{
    static Renderer renderer;
}

// By list, "list box" or "alarm list": the dark pixels of its full redraw's first frame.
std::map<std::string, long> g_textPixels;

// A full redraw's first frame must show the list's rows' texts (else the redraw lacks its main
// cost); its dark pixels are kept for the report, and the frame written when asked.
void CheckFirstFrame(benchmark::State& state, CGUIObject& screen, const CGUIRect& list, const std::string& name,
                     const char* file)
{
    const BenchFrame frame = ListFrame(screen);
    if (g_textPixels.count(name) == 0) {
        frame.SaveIfAsked(file);
    }
    g_textPixels[name] = frame.Count(list.x1 / kPx, list.y1 / kPx, list.x2 / kPx, list.y2 / kPx,
                                     [](std::uint32_t p) { return BenchFrame::Dark(p, 100); });
    if (const std::string fault = RowsWithoutText(frame, list); !fault.empty()) {
        FailCheck(state, "the " + name + "'s full redraw: " + fault);
    }
}

void DragFrame(benchmark::State& state)
{
    EnsureRenderer();
    Scene scene(static_cast<int>(state.range(0)));
    ListBoxList& list = scene.box->List();
    DragFrames(state, list, *list.Core(), "list box");
}
BENCHMARK(DragFrame)->Arg(100)->Arg(10000);

void FullRedraw(benchmark::State& state)
{
    EnsureRenderer();
    Scene scene(10000);
    CheckFirstFrame(state, scene.root, kListRect, "list box", "ListScroll-listbox");
    for (auto _ : state) {
        DrawTree(scene.root);
    }
}
BENCHMARK(FullRedraw);

// The list box a fill made holds the 10,000 items, their texts as the peer formats them.
void CheckFilledBox(benchmark::State& state, const Scene& scene)
{
    const ListBoxList& list = scene.box->List();
    if (list.Count() != 10000) {
        FailCheck(state, "the list box holds " + std::to_string(list.Count()) + " items, not 10000");
    } else if (list.ItemText(1) != "1.5" || list.ItemText(9999) != "14998.5") {
        FailCheck(state, "the list box's items read \"" + list.ItemText(1) + "\", \"" + list.ItemText(9999) +
                             "\", not \"1.5\", \"14998.5\"");
    }
}

void FillItems(benchmark::State& state)
{
    EnsureRenderer();
    // Each fill is read back, untimed, and stays until the next one replaces it (the earlier
    // ones go within the timed part, as a scene of their own would).
    std::unique_ptr<Scene> last;
    for (auto _ : state) {
        auto scene = std::make_unique<Scene>(10000);
        benchmark::DoNotOptimize(scene->box);
        Untimed(state, [&] { CheckFilledBox(state, *scene); });
        last = std::move(scene);
    }
}
BENCHMARK(FillItems);

void FormatTexts(benchmark::State& state)
{
    std::vector<std::string> last;
    for (auto _ : state) {
        std::vector<std::string> texts;
        for (int i = 0; i < 10000; ++i) {
            std::ostringstream text;
            text << i * 1.5;
            texts.push_back(text.str());
        }
        benchmark::DoNotOptimize(texts);
        last.swap(texts);
        Untimed(state, [&] {
            if (last.size() != 10000 || last[1] != "1.5" || last[9999] != "14998.5") {
                FailCheck(state, "the texts were not formatted");
            }
        });
    }
}
BENCHMARK(FormatTexts);

// The history of 10,000 alarm entries, all shown in the alarm history view.
class BenchAlarmService final : public Alarm::ServiceNull {
public:
    explicit BenchAlarmService(int entries)
    {
        for (int i = 0; i < entries; ++i) {
            history.push_back(Alarm::HistoryEntry::FromNumber(static_cast<uint16_t>(i % 500), 1000u + i,
                                                              Alarm::HistoryEntry::FlagPersistent,
                                                              Alarm::HistoryEntry::StateCame));
        }
    }
    const Alarm::HistoryEntry* Begin() const override { return history.data(); }
    const Alarm::HistoryEntry* End() const override { return history.data() + history.size(); }
    std::string GetText(const Alarm::HistoryEntry& entry) override { return "Alarm " + std::to_string(entry.GetNumber()); }
    // A new newest entry, one second after the last newest, in place of it: the history a round
    // reads differs from the last round's.
    void RenewNewest()
    {
        const Alarm::HistoryEntry& newest = history.back();
        history.back() = Alarm::HistoryEntry::FromNumber(static_cast<uint16_t>(newest.GetNumber()), newest.GetTime() + 1,
                                                         Alarm::HistoryEntry::FlagPersistent,
                                                         Alarm::HistoryEntry::StateCame);
    }
    std::vector<Alarm::HistoryEntry> history;
};

class BenchAlarmContext final : public AlarmListContextAbs {
public:
    explicit BenchAlarmContext(BenchAlarmService& service) : m_service(service) {}
    Alarm::ServiceAbs* Service() override { return &m_service; }
    TagValue* PriorityOrderState() override { return nullptr; }
    TagValue* HistoryShownState() override { return nullptr; }
    TagValue* SystemHistoryShownState() override { return nullptr; }
    TagValue* AutoScrollOffState() override { return nullptr; }
    TagValue* FilterActiveState() override { return nullptr; }
    void StorePriorityOrder(bool) override {}
    uint32_t HistoryCapacity() const override { return 10000; }
    uint32_t AlarmCount() const override { return 500; }
    std::string NameText(uint32_t) const override { return "DD.MM hh:mm:ss"; }
    uint16_t HelpIdOf(const Alarm::HistoryEntry&) const override { return kNoHelp; }
    uint16_t GoneAlarmHelp() const override { return 0; }
    bool TextOffsetReversed() const override { return false; }
    KTN::Utility::DateTime Now() const override { return KTN::Utility::DateTime::ConstructFromSeconds(0); }
    void ShowHelp(uint16_t, const Alarm::HistoryEntry&) override {}
    void ShowScreenFor(uint16_t, const Alarm::HistoryEntry&) override {}

private:
    BenchAlarmService& m_service;
};

struct AlarmScene {
    explicit AlarmScene(int entries) : service(entries)
    {
        AlarmListRecord record;
        record.options = 0xCF; // every column, drag scrolling, all alarms
        record.linesPerRow = 1;
        // Rows of the list box's height.
        record.rowLineHeight = 24;
        record.numberMask = "###";
        record.background = {255, 255, 255, 255};
        for (TextStyleRecord& style : record.styles) {
            style.colour2 = {0, 0, 0, 255};
            style.colour3 = {255, 255, 255, 255};
        }
        record.columnOrder = {0, 1, 2, 3};
        list = new AlarmList(&root, nullptr, kAlarmListRect, 1, ControlDefaults{}, record,
                             std::make_unique<BenchAlarmContext>(service));
        list->ShowHistory(false, 1);
        for (int k = 0; k < 15; ++k) {
            new Cell(&root, CGUIRect::FromSize((520 + (k % 3) * 90) * kPx, (10 + (k / 3) * 90) * kPx, 85 * kPx,
                                               85 * kPx));
        }
    }
    ~AlarmScene() { delete list; }

    BenchAlarmService service;
    CGUICompositeObject root{nullptr, 0, 0, 800 * kPx, 480 * kPx};
    AlarmList* list = nullptr;
};

void AlarmDragFrame(benchmark::State& state)
{
    EnsureRenderer();
    AlarmScene scene(static_cast<int>(state.range(0)));
    DragFrames(state, *scene.list, scene.list->Core(), "alarm list");
}
BENCHMARK(AlarmDragFrame)->Arg(100)->Arg(10000);

void AlarmFullRedraw(benchmark::State& state)
{
    EnsureRenderer();
    AlarmScene scene(10000);
    CheckFirstFrame(state, scene.root, kAlarmListRect, "alarm list", "ListScroll-alarmlist");
    for (auto _ : state) {
        DrawTree(scene.root);
    }
}
BENCHMARK(AlarmFullRedraw);

// The history view shows every entry of the history, oldest and newest (as the history holds them
// now) at its ends, and a row's text is its alarm's.
void CheckFilledAlarmList(benchmark::State& state, const AlarmList& list, const BenchAlarmService& service)
{
    if (list.EntryCount() != 10000) {
        FailCheck(state, "the alarm list holds " + std::to_string(list.EntryCount()) + " entries, not 10000");
        return;
    }
    const Alarm::HistoryEntry* first = list.EntryAtRow(0);
    const Alarm::HistoryEntry* last = list.EntryAtRow(9999);
    const std::uint32_t oldest = service.history.front().GetTime();
    const std::uint32_t newest = service.history.back().GetTime();
    const std::uint32_t firstTime = first->GetTime();
    const std::uint32_t lastTime = last->GetTime();
    if (std::min(firstTime, lastTime) != oldest || std::max(firstTime, lastTime) != newest) {
        FailCheck(state, "the alarm list's rows end with the times " + std::to_string(firstTime) + " and " +
                             std::to_string(lastTime) + ", not the history's " + std::to_string(oldest) +
                             " and " + std::to_string(newest));
        return;
    }
    const std::string text = list.EntryText(*first);
    if (text != "Alarm " + std::to_string(first->GetNumber())) {
        FailCheck(state, "the alarm list's first row reads \"" + text + "\"");
    }
}

void AlarmFill(benchmark::State& state)
{
    EnsureRenderer();
    AlarmScene scene(10000);
    scene.service.RenewNewest();
    for (auto _ : state) {
        // The history view is read again: the store is cleared and every entry appended.
        scene.list->ShowHistory(false, 0);
        scene.list->ShowHistory(false, 1);
        benchmark::DoNotOptimize(scene.list->EntryCount());
        Untimed(state, [&] {
            CheckFilledAlarmList(state, *scene.list, scene.service);
            scene.service.RenewNewest();
        });
    }
}
BENCHMARK(AlarmFill);

// The fill's peer: the same entries of the history picked as the history view picks them and
// appended to a vector.
void AlarmAppendPlain(benchmark::State& state)
{
    EnsureRenderer();
    AlarmScene scene(10000);
    scene.service.RenewNewest();
    std::vector<Alarm::HistoryEntry> last;
    for (auto _ : state) {
        std::vector<Alarm::HistoryEntry> entries;
        for (const Alarm::HistoryEntry& entry : scene.service.history) {
            if (!entry.IsSystemEntry() && Alarm::HistoryEntry::IsShownInView(entry, true, false)) {
                entries.push_back(entry);
            }
        }
        benchmark::DoNotOptimize(entries.data());
        last.swap(entries);
        Untimed(state, [&] {
            if (last.size() != 10000 || last.back().GetTime() != scene.service.history.back().GetTime()) {
                FailCheck(state, "the entries were not appended");
            }
            scene.service.RenewNewest();
        });
    }
}
BENCHMARK(AlarmAppendPlain);

// The ratios of the processor times: on a loaded machine the wall time of a run mostly tells how
// often it waited for a processor. A list whose frames failed their check has no frame ratios.
void PrintRatios(const MedianReporter& reporter)
{
    const auto at = [&reporter](const char* name) { return reporter.Median(name); };
    for (const auto& [list, pixels] : g_textPixels) {
        std::printf("text pixels of the %s's first frame: %ld\n", list.c_str(), pixels);
    }
    const double big = at("DragFrame/10000");
    const double small = at("DragFrame/100");
    const double full = at("FullRedraw");
    const double fill = at("FillItems");
    const double format = at("FormatTexts");
    const auto anyFailed = [&reporter](std::initializer_list<const char*> names) {
        return std::any_of(names.begin(), names.end(), [&reporter](const char* name) { return reporter.Failed(name); });
    };
    if (anyFailed({"FullRedraw", "DragFrame/100", "DragFrame/10000"})) {
        std::printf("the list box's frames failed their check: they are not compared\n");
    } else if (big > 0 && full > 0 && small > 0) {
        std::printf("drag frame / full redraw: %.2f (goal <= 1.5)\n", big / full);
        std::printf("10,000 / 100 items: %.2f (goal <= 1.1)\n", big / small);
    }
    if (fill > 0 && format > 0) {
        std::printf("filling / formatting: %.2f (goal <= 1.5)\n", fill / format);
    }
    const double alarmBig = at("AlarmDragFrame/10000");
    const double alarmSmall = at("AlarmDragFrame/100");
    const double alarmFull = at("AlarmFullRedraw");
    const double alarmFill = at("AlarmFill");
    const double alarmPeer = at("AlarmAppendPlain");
    if (anyFailed({"AlarmFullRedraw", "AlarmDragFrame/100", "AlarmDragFrame/10000"})) {
        std::printf("the alarm list's frames failed their check: they are not compared\n");
    } else if (alarmBig > 0 && alarmFull > 0 && alarmSmall > 0) {
        std::printf("alarm list: drag frame / full redraw: %.2f (goal <= 1.5)\n", alarmBig / alarmFull);
        std::printf("alarm list: 10,000 / 100 entries: %.2f (goal <= 1.1)\n", alarmBig / alarmSmall);
    }
    if (alarmFill > 0 && alarmPeer > 0) {
        std::printf("alarm list: filling / appending the same entries to a vector: %.2f (goal <= 1.5)\n",
                    alarmFill / alarmPeer);
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter);
    return reporter.ReportFailures();
}
