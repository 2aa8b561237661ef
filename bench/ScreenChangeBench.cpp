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
// The benchmark checks what it changed to: the screen shown after a change, its objects, and the
// dark text pixels of its frame (the values, labels and captions); without them, or when a change
// failed, no ratio is printed and the program ends with 1. HMI_BENCH_FRAMES=<folder> writes the
// frames of both screens.

#include "application/RuntimeApplication.h"
#include "bench/BenchFrame.h"
#include "bench/MedianReporter.h"
#include "factory/FactoryVRN.h"
#include "gui/GuiLoop.h"
#include "gui/RunnerGUIImpl.h"
#include "platform/kit/CGUICompositeObject.h"
#include "platform/os/NamedMutex.h"
#include "rendering/RendererInstall.h"
#include "rendering/RendererModel.h"
#include "screens/ScreenManager.h"
#include "tools/projectwriter/PlantProject.h"
#include "utility/GuiCallQueue.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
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

// What a screen shown showed: its objects (the screen itself left out) and the dark pixels of its
// frame.
struct Shown {
    int objects = 0;
    long textPixels = 0;
};
std::map<std::string, Shown> g_shown;

// Runs what the GUI loop runs between two changes (posted calls, the frame with the new screen),
// outside the timing.
void BetweenChanges(benchmark::State& state, GuiLoop& loop)
{
    state.PauseTiming();
    loop.Pass();
    state.ResumeTiming();
}

void Change(benchmark::State& state, const std::string& cache)
{
    ScreenManager& screens = Screens();
    GuiLoop loop(*g_runner);
    std::uint16_t next = 2;
    for (auto _ : state) {
        BetweenChanges(state, loop);
        if (screens.ChangeScreen(next, 0, false, false) != 1 || screens.GetCurrentScreenId() != next) {
            FailCheck(state, "the change to screen " + std::to_string(next) + " failed");
        }
        next = next == 1 ? 2 : 1;
    }
    // Both screens as the change left them, drawn (once: the library runs a benchmark more than
    // once).
    if (g_shown.count(cache + "-screen1") != 0) {
        return;
    }
    for (const std::uint16_t id : {std::uint16_t{1}, std::uint16_t{2}}) {
        screens.ChangeScreen(id, 0, false, false);
        loop.Pass();
        g_runner->Invalidate();
        g_runner->RunOnce();
        Rnd::RendererModel* model = Rnd::GetRendererModel();
        const BenchFrame frame(model->GetScreenWidth(), model->GetScreenHeight(),
                               [model](int x, int y) { return model->GetScreenBitmap()->GetPixel(x, y); });
        const std::string name = cache + "-screen" + std::to_string(id);
        frame.SaveIfAsked("ScreenChange-" + name);
        Shown& shown = g_shown[name];
        shown.objects = screens.GetCurrentScreen() != nullptr ? CountObjects(*screens.GetCurrentScreen()) - 1 : 0;
        shown.textPixels =
            frame.Count(0, 0, frame.Width(), frame.Height(), [](std::uint32_t p) { return BenchFrame::Dark(p, 100); });
    }
}

void BM_ScreenChangeKeptScreens(benchmark::State& state)
{
    Change(state, "kept");
}

void BM_ScreenChangeReadFromFile(benchmark::State& state)
{
    Change(state, "file");
}

void BM_FullRedraw(benchmark::State& state)
{
    GuiLoop loop(*g_runner);
    loop.Pass();
    for (auto _ : state) {
        g_runner->Invalidate();
        g_runner->RunOnce();
    }
}

// Runs the benchmarks `filter` names in a runtime started on the project in `folder`.
bool RunInRuntime(const std::filesystem::path& folder, const std::string& filter, MedianReporter& reporter)
{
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
    using Function = void (*)(benchmark::State&);
    const std::pair<const char*, Function> benches[] = {{"BM_FullRedraw", BM_FullRedraw},
                                                        {"BM_ScreenChangeKeptScreens", BM_ScreenChangeKeptScreens},
                                                        {"BM_ScreenChangeReadFromFile", BM_ScreenChangeReadFromFile}};
    for (const auto& [name, function] : benches) {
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
    bool drawn = ran && g_shown.size() == 4;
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
