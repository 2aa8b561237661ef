// Cost of a screen change through the screen manager, headless on the kit's fake clock, between
// two screens of 200 objects each that link to each other: with both screens kept loaded (the
// usual change, which ranks the preload list and queues the other screen) and with the screen
// cache off, so that every change reads the screen file through the object factory. The change
// itself only, printed against one full redraw of the same screen.

#include "bench/MedianReporter.h"
#include "platform/os/DeviceConfig.h"
#include "screens/ScreenManager.h"
#include "tests/platform/kit/KitTestSupport.h"
#include "tests/screens/ScreensTestProject.h"

#include <benchmark/benchmark.h>


#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kObjects = 200;

class BenchFolder {
public:
    BenchFolder()
        : m_path(std::filesystem::temp_directory_path() / ("screen-change-bench-" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(m_path);
    }
    ~BenchFolder() { std::filesystem::remove_all(m_path); }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

void ChangeBetweenTwoScreens(benchmark::State& state, int cacheCount, bool redrawOnly = false)
{
    // Screen files are opened by their Linux paths.
    Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path());
    BenchFolder folder;
    KitTest::World world(nullptr, ScreensTest::kWidth, ScreensTest::kHeight);
    ScreensTest::TestProject project(folder.Path());
    // Each links to the other, so that the preload list keeps both cached.
    project.AddScreen(1, kObjects, {{2, 255, 10}});
    project.AddScreen(2, kObjects, {{1, 255, 10}});
    project.cacheCount = cacheCount;
    KitTest::TestRoot root(ScreensTest::kWidth, ScreensTest::kHeight);
    auto* manager = new ScreenManager(&root, project, 1);
    manager->ShowStartScreen();
    root.RunOnce();
    if (redrawOnly) {
        for (auto _ : state) {
            root.Invalidate();
            root.RunOnce();
        }
        state.counters["objects"] = kObjects;
        return;
    }
    std::uint16_t next = 2;
    for (auto _ : state) {
        if (manager->ChangeScreen(next, 0, false, false) != 1) {
            state.SkipWithError("the change failed");
            break;
        }
        next = next == 1 ? 2 : 1;
    }
    state.counters["objects"] = kObjects;
}

void BM_ScreenChangeKeptScreens(benchmark::State& state)
{
    ChangeBetweenTwoScreens(state, -1);
}

void BM_ScreenChangeReadFromFile(benchmark::State& state)
{
    ChangeBetweenTwoScreens(state, 0);
}

void BM_FullRedraw(benchmark::State& state)
{
    ChangeBetweenTwoScreens(state, -1, true);
}

constexpr int kRepetitions = 5;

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
            ->Repetitions(kRepetitions)
            ->ReportAggregatesOnly(true);
    }
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double redraw = reporter.Median("BM_FullRedraw");
    if (redraw > 0) {
        std::printf("\nscreen of %d objects from its file / full redraw: %6.2f   (goal: at most 0.3)\n", kObjects,
                    reporter.Median("BM_ScreenChangeReadFromFile") / redraw);
        std::printf("screen of %d objects from the cache / full redraw: %6.2f   (goal: at most 0.05)\n", kObjects,
                    reporter.Median("BM_ScreenChangeKeptScreens") / redraw);
    }
    benchmark::Shutdown();
    return 0;
}
