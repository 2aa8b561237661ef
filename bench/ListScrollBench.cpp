// List box cost, headless on the runtime's renderer: one drag-scroll frame (a drag step and the
// redraw of the list) of a 10,000-item list box against one full redraw of the screen that holds
// it, and against the same frame of a 100-item list (the frame should not grow with the items);
// and filling a list box with 10,000 items against formatting their texts alone. Prints the
// times and the ratios (goals: frame / full redraw <= 1.5, 10,000 / 100 items <= 1.1, filling /
// formatting <= 1.5); never fails.

#include "controls/lists/ListBox.h"
#include "controls/lists/ListBoxList.h"
#include "controls/lists/ListPainting.h"
#include "platform/kit/CGUICompositeObject.h"
#include "project/ControlDefaults.h"
#include "rendering/ModuleVRN.h"
#include "shell/WindowWin.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int32_t kPx = 0x10000;

class HeadlessWindow final : public Wnd::PureInterfaceWindow {
public:
    void BringToTop() override {}
    void ShowAndActivate(int) override {}
    void RequestShutdown() override {}
    void MoveTo(int, int) override {}
    void ApplySecureTouch() override {}
    Wnd::WindowHandle GetHandle() const override { return nullptr; }
    int GetLeft() const override { return 0; }
    int GetTop() const override { return 0; }
    int GetWidth() const override { return 800; }
    int GetHeight() const override { return 480; }
    bool GetReservedFlag() const override { return false; }
    std::string GetName() const override { return "headless"; }
};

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

struct Scene {
    explicit Scene(int items)
    {
        ListBoxRecord record;
        record.flags = 0x02; // values: no project texts needed
        record.rowHeight = 24;
        box = new ListBox(&root, nullptr, CGUIRect(10 * kPx, 10 * kPx, 250 * kPx, 470 * kPx), 1, ControlDefaults{},
                          record);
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

Rnd::ModuleVRN& Renderer()
{
    static Rnd::ModuleVRN module(std::make_shared<HeadlessWindow>(), ControlDefaults(), false);
    return module;
}

void DragFrame(benchmark::State& state)
{
    Renderer();
    Scene scene(static_cast<int>(state.range(0)));
    ListBoxList& list = scene.box->List();
    const int32_t y = list.GetAbsRect().y1 + 200 * kPx;
    list.OnButtonDown(50 * kPx, y);
    list.DoDrag(0, -30 * kPx, 50 * kPx, y - 30 * kPx);
    int32_t step = -3 * kPx;
    for (auto _ : state) {
        if (list.Core()->TotalOffset() < -100000 || list.Core()->TotalOffset() > -200) {
            step = -step;
        }
        list.DoDrag(0, step, 50 * kPx, y);
        DrawTree(list);
    }
}
BENCHMARK(DragFrame)->Arg(100)->Arg(10000);

void FullRedraw(benchmark::State& state)
{
    Renderer();
    Scene scene(10000);
    for (auto _ : state) {
        DrawTree(scene.root);
    }
}
BENCHMARK(FullRedraw);

void FillItems(benchmark::State& state)
{
    Renderer();
    for (auto _ : state) {
        Scene scene(10000);
        benchmark::DoNotOptimize(scene.box);
    }
}
BENCHMARK(FillItems);

void FormatTexts(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<std::string> texts;
        for (int i = 0; i < 10000; ++i) {
            std::ostringstream text;
            text << i * 1.5;
            texts.push_back(text.str());
        }
        benchmark::DoNotOptimize(texts);
    }
}
BENCHMARK(FormatTexts);

class Ratios final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto at = [this](const char* name) { return m_times.count(name) != 0 ? m_times[name] : 0.0; };
        const double big = at("DragFrame/10000");
        const double small = at("DragFrame/100");
        const double full = at("FullRedraw");
        const double fill = at("FillItems");
        const double format = at("FormatTexts");
        if (full > 0 && small > 0 && format > 0) {
            std::printf("drag frame / full redraw: %.2f (goal <= 1.5)\n", big / full);
            std::printf("10,000 / 100 items: %.2f (goal <= 1.1)\n", big / small);
            std::printf("filling / formatting: %.2f (goal <= 1.5)\n", fill / format);
        }
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Ratios reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
}
