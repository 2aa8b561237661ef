// Cost of a screen change in the running program: the runtime is started as the process starts
// it (the module factory's wiring, the headless display) on a plant-size project written by the
// project writer's plant generator (1,000 tags on a simulated PLC, 50 screens of 200 objects:
// value fields bound to tags, labels, shapes, a title and two screen-change buttons), and its
// screen manager changes between the first two screens, which link to each other. Once with the
// project's screen cache as it comes (both screens kept loaded: the usual change, which ranks the
// preload list and queues the other screen) and once in a copy of the project whose
// configuration turns the cache off, so that every change reads the screen file through the
// object factory. The change itself only (the frame after it is drawn outside the timing, as the
// GUI loop draws it), printed against one full redraw of the same screen, as ratios of the
// medians' processor times.
// Every repetition checks, outside the timing, what it changed to: the screen shown after each
// change, its objects, the title of its frame and the dark text pixels of its first rows of cells
// (values, labels), against the frame of the same screen drawn before the benchmarks; the full
// redraw checks its frames the same way. When a check or a change fails, no ratio is printed and
// the program ends with 1. HMI_BENCH_FRAMES=<folder> writes the frames of both screens.

#include "application/RuntimeApplication.h"
#include "bench/BenchFrame.h"
#include "bench/MedianReporter.h"
#include "factory/FactoryVRN.h"
#include "gui/GuiLoop.h"
#include "gui/RunnerGUIImpl.h"
#include "objects/containers/SubscribedControl.h"
#include "platform/kit/CGUICompositeObject.h"
#include "platform/os/NamedMutex.h"
#include "rendering/RendererInstall.h"
#include "rendering/RendererModel.h"
#include "screens/ScreenManager.h"
#include "tools/projectwriter/PlantProject.h"
#include "utility/GuiCallQueue.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int kRepetitions = 5;

class BenchFolder {
public:
    BenchFolder()
        : m_path(std::filesystem::temp_directory_path() / ("screen-change-bench-" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(m_path);
    }
    ~BenchFolder() { std::filesystem::remove_all(m_path); }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// The runtime as the process runs it; once its start screen is shown, `act` runs on the runner in
// place of the GUI loop, and the runtime then shuts down as at a close request.
class BenchRuntime final : public KTN::Core::RuntimeApplication {
public:
    BenchRuntime(const std::filesystem::path& project, std::function<void(RunnerGUIImpl&)> act)
        : RuntimeApplication({"/opt/vrn", "-project", project.string()}, 1,
                             [](std::uint32_t rtMode) { return Factory::VRN::Create(rtMode); }),
          m_act(std::move(act))
    {
    }
    void ShowStartScreen() override
    {
        RuntimeApplication::ShowStartScreen();
        if (RunnerGUIImpl* runner = GetRunnerGUI()) {
            m_act(*runner);
            acted = true;
            runner->RunShutdown();
        }
    }
    bool acted = false;

private:
    std::function<void(RunnerGUIImpl&)> m_act;
};

// The runner of the runtime whose benchmarks run now.
RunnerGUIImpl* g_runner = nullptr;

ScreenManager& Screens()
{
    return dynamic_cast<ScreenManager&>(g_runner->GetScreenManager());
}

int CountObjects(const CGUIObject& object)
{
    int count = 1;
    if (object.IsCompositeObject()) {
        for (CGUIObject* child : static_cast<const CGUICompositeObject&>(object).GetChildren()) {
            count += CountObjects(*child);
        }
    }
    return count;
}

// The band of the plant screens' title (the generator's layout: the title from (10, 5) to
// (560, 45), nothing else there): the same pixels each time a screen is drawn, and other pixels
// for another screen, whatever its values show. Below it, the first rows of cells (values,
// labels, shapes). Only these bands are read, so that the check leaves most of what the change
// uses in the caches.
constexpr int kTitleRight = 560;
constexpr int kTitleBottom = 48;
constexpr int kCellsBottom = 120;

// What a screen shown showed: its id and objects (the screen itself left out), the dark pixels of
// its first rows of cells and a hash of its title band.
struct Shown {
    std::uint16_t id = 0;
    int objects = 0;
    long textPixels = 0;
    std::uint64_t title = 0;
};

// The screen shown now, as the last frame drawn shows it, read from the screen bitmap in place.
Shown ShownNow()
{
    Shown shown;
    const SubscribedControl* screen = Screens().GetCurrentScreen();
    shown.id = Screens().GetCurrentScreenId();
    shown.objects = screen != nullptr ? CountObjects(*screen) - 1 : 0;
    Rnd::RendererModel* model = Rnd::GetRendererModel();
    auto* bitmap = model->GetScreenBitmap();
    const int width = model->GetScreenWidth();
    const int height = std::min(kCellsBottom, model->GetScreenHeight());
    shown.title = 1469598103934665603u;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = bitmap->GetPixel(x, y) | 0xFF000000u;
            if (y < kTitleBottom) {
                if (x < kTitleRight) {
                    shown.title = (shown.title ^ pixel) * 1099511628211u;
                }
            } else {
                shown.textPixels += BenchFrame::Dark(pixel, 100) ? 1 : 0;
            }
        }
    }
    return shown;
}

// What is wrong with the frame shown against the one drawn of the same screen outside the
// benchmarks; empty when nothing is. The values change between frames: their dark pixels may
// move, but not fall to less than half.
std::string Mismatch(const Shown& shown, const Shown& expected)
{
    if (shown.id != expected.id) {
        return "screen " + std::to_string(shown.id) + " is shown instead of " + std::to_string(expected.id);
    }
    if (shown.objects != expected.objects) {
        return "screen " + std::to_string(shown.id) + " has " + std::to_string(shown.objects) + " objects, not " +
               std::to_string(expected.objects);
    }
    if (shown.title != expected.title) {
        return "the frame does not show the title of screen " + std::to_string(expected.id);
    }
    if (2 * shown.textPixels < expected.textPixels) {
        return "the frame of screen " + std::to_string(shown.id) + " lacks its cells' texts (" +
               std::to_string(shown.textPixels) + " dark pixels of " + std::to_string(expected.textPixels) + ")";
    }
    return {};
}

// Both screens as a change shows them and the frame after it is drawn in full, once per runtime
// and before any benchmark of it runs: what every repetition is checked against.
std::map<std::string, Shown> g_shown;

// Shows screen `id` and draws its frame in full; what the first such frame of it showed.
const Shown& ShowExpected(const std::string& cache, std::uint16_t id, GuiLoop& loop)
{
    Screens().ChangeScreen(id, 0, false, false);
    loop.Pass();
    g_runner->Invalidate();
    g_runner->RunOnce();
    const std::string name = cache + "-screen" + std::to_string(id);
    if (const auto found = g_shown.find(name); found != g_shown.end()) {
        return found->second;
    }
    Rnd::RendererModel* model = Rnd::GetRendererModel();
    BenchFrame(model->GetScreenWidth(), model->GetScreenHeight(), [model](int x, int y) {
        return model->GetScreenBitmap()->GetPixel(x, y);
    }).SaveIfAsked("ScreenChange-" + name);
    return g_shown[name] = ShownNow();
}

// Runs what the GUI loop runs after a change (posted calls, the frame with the new screen) and
// checks that frame against the screen changed to.
void DrawAndCheck(benchmark::State& state, GuiLoop& loop, const Shown* changedTo)
{
    loop.Pass();
    if (changedTo != nullptr) {
        if (const std::string wrong = Mismatch(ShownNow(), *changedTo); !wrong.empty()) {
            FailCheck(state, wrong);
        }
    }
}

// The same between two changes, outside the timing.
void BetweenChanges(benchmark::State& state, GuiLoop& loop, const Shown* changedTo)
{
    state.PauseTiming();
    DrawAndCheck(state, loop, changedTo);
    state.ResumeTiming();
}

void Change(benchmark::State& state, const std::string& cache)
{
    ScreenManager& screens = Screens();
    GuiLoop loop(*g_runner);
    const Shown* expected[] = {&ShowExpected(cache, 2, loop), &ShowExpected(cache, 1, loop)};
    const Shown* changedTo = nullptr;
    int next = 0;
    for (auto _ : state) {
        BetweenChanges(state, loop, changedTo);
        changedTo = expected[next];
        if (screens.ChangeScreen(changedTo->id, 0, false, false) != 1) {
            FailCheck(state, "the change to screen " + std::to_string(changedTo->id) + " failed");
        }
        next = 1 - next;
    }
    DrawAndCheck(state, loop, changedTo);
}

void BM_ScreenChangeKeptScreens(benchmark::State& state)
{
    Change(state, "kept");
}

void BM_ScreenChangeReadFromFile(benchmark::State& state)
{
    Change(state, "file");
}

// The peer: the whole frame of the screen shown (screen 1) drawn again, checked as a change is.
void BM_FullRedraw(benchmark::State& state)
{
    GuiLoop loop(*g_runner);
    const Shown& expected = ShowExpected("kept", 1, loop);
    for (auto _ : state) {
        g_runner->Invalidate();
        g_runner->RunOnce();
        state.PauseTiming();
        if (const std::string wrong = Mismatch(ShownNow(), expected); !wrong.empty()) {
            FailCheck(state, wrong);
        }
        state.ResumeTiming();
    }
}

using BenchFunction = void (*)(benchmark::State&);
const std::array<std::pair<const char*, BenchFunction>, 3> kBenchmarks = {
    {{"BM_FullRedraw", BM_FullRedraw},
     {"BM_ScreenChangeKeptScreens", BM_ScreenChangeKeptScreens},
     {"BM_ScreenChangeReadFromFile", BM_ScreenChangeReadFromFile}}};

// Runs the benchmarks `filter` names in a runtime started on the project in `folder`; none, and no
// runtime, when the command line's filter leaves none of them in (a profile of one kind of
// change: --benchmark_filter=ReadFromFile).
bool RunInRuntime(const std::filesystem::path& folder, const std::string& filter, MedianReporter& reporter)
{
    const std::regex chosen(benchmark::GetBenchmarkFilter().empty() || benchmark::GetBenchmarkFilter() == "all"
                                ? std::string(".")
                                : benchmark::GetBenchmarkFilter());
    const std::regex mine(filter);
    const bool any = std::any_of(kBenchmarks.begin(), kBenchmarks.end(), [&](const auto& bench) {
        return std::regex_search(bench.first, mine) && std::regex_search(bench.first, chosen);
    });
    if (!any) {
        return true;
    }
    BenchRuntime runtime(folder, [&](RunnerGUIImpl& runner) {
        g_runner = &runner;
        benchmark::RunSpecifiedBenchmarks(&reporter, filter);
        g_runner = nullptr;
    });
    const int code = runtime.Run();
    if (code != 0 || !runtime.acted) {
        std::printf("the runtime on %s ended with code %d before its benchmarks ran\n", folder.c_str(), code);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    InitializeInterleaved(argc, argv);
    for (const auto& [name, function] : kBenchmarks) {
        benchmark::RegisterBenchmark(name, function)
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(kRepetitions);
    }
    BenchFolder folder;
    // The runtime's locks, and its display: the headless one.
    Os::SetNamedObjectFolder(folder.Path() / "locks");
    ::setenv("HMI_DISPLAY", "headless", 1);
    const ProjectWriter::PlantSize size;
    ProjectWriter::ProjectFolder kept = ProjectWriter::MakePlantProject(size);
    kept.Write(folder.Path() / "kept");
    ProjectWriter::ProjectFolder uncached = ProjectWriter::MakePlantProject(size);
    uncached.VrnIni().Set("Performance", "ScreenCacheMaxCount", "0");
    uncached.Write(folder.Path() / "file");

    MedianReporter reporter;
    const bool ran = RunInRuntime(folder.Path() / "kept", "BM_FullRedraw|BM_ScreenChangeKeptScreens", reporter) &&
                     RunInRuntime(folder.Path() / "file", "BM_ScreenChangeReadFromFile", reporter);
    std::printf("\nscreens shown after the changes (plant generator, %u objects each):\n", size.objects);
    bool drawn = ran && !g_shown.empty();
    for (const auto& [name, shown] : g_shown) {
        std::printf("  %-13s %4d objects, %6ld text pixels\n", name.c_str(), shown.objects, shown.textPixels);
        drawn = drawn && shown.objects >= static_cast<int>(size.objects) && shown.textPixels > 0;
    }
    const double redraw = reporter.Median("BM_FullRedraw");
    const double file = reporter.Median("BM_ScreenChangeReadFromFile");
    const double cached = reporter.Median("BM_ScreenChangeKeptScreens");
    if (!drawn) {
        std::printf("a screen changed to lacks its objects or its texts: no ratio\n");
    } else if (redraw > 0) {
        if (file > 0) {
            std::printf("screen of %u objects from its file / full redraw (processor time): %6.2f   "
                        "(goal: at most 0.3)\n",
                        size.objects, file / redraw);
        }
        if (cached > 0) {
            std::printf("screen of %u objects from the cache / full redraw (processor time): %6.2f   "
                        "(goal: at most 0.05)\n",
                        size.objects, cached / redraw);
        }
    }
    benchmark::Shutdown();
    return reporter.ReportFailures(drawn);
}
