// Cost of a screen change through the screen manager, headless on the kit's fake clock, between
// two screens of 200 objects each that link to each other: with both screens kept loaded (the
// usual change, which ranks the preload list and queues the other screen) and with the screen
// cache off, so that every change reads the screen file through the object factory. The change
// itself only, printed against one full redraw of the same screen.

#include "platform/os/DeviceConfig.h"
#include "screens/ScreenManager.h"
#include "tests/platform/kit/KitTestSupport.h"
#include "tests/screens/ScreensTestProject.h"

#include <benchmark/benchmark.h>

#include <algorithm>

#include <cstdio>
#include <filesystem>
#include <map>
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

// Keeps every run's time, for the median of each benchmark's runs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.iterations > 0 && run.run_type == Run::RT_Iteration) {
                times[run.benchmark_name()].push_back(run.GetAdjustedCPUTime());
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Median(const std::string& name) const
    {
        const auto found = times.find(name);
        if (found == times.end() || found->second.empty()) {
            return 0.0;
        }
        std::vector<double> sorted = found->second;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
    std::map<std::string, std::vector<double>> times;
};

constexpr int kRounds = 5;

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The three take turns, one run each per round, so that a load that comes and goes on the
    // machine meets the changes and the redraw they are measured against alike.
    for (int round = 0; round < kRounds; ++round) {
        benchmark::RegisterBenchmark("BM_FullRedraw", BM_FullRedraw)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_ScreenChangeKeptScreens", BM_ScreenChangeKeptScreens)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_ScreenChangeReadFromFile", BM_ScreenChangeReadFromFile)
            ->Unit(benchmark::kMicrosecond);
    }
    RatioReporter reporter;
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
