// The cost of the runtime's own-file check on an export: the CSV export of 1,000 parameters to
// "data/params.csv", placed as the operator's export places it and rewriting its file, with the
// runtime's own files registered as the runtime registers them (the "appl" folder, "AppState",
// the project lock, and each recipe's table, reference, side files and change marker) for 10,
// 100 and 1,000 recipes, against the same export with no set installed (the goal: at most 1.1 ×
// at 1,000 recipes, on real time, the time the operator waits; the processor time's ratio is
// printed beside it). The project lies in a memory file system where there is one, so that the
// disk's waits leave the check's share to be seen. After every export, untimed, its file is read
// back (other bytes were left in it before the export): it must hold the rows' text, else no
// ratio is printed and the program ends with 1, as when the check alone refuses the export's file.
//
// Beside the ratios, the system calls of one check and of one whole export, counted from outside
// as a tracer counts them: a child made by fork runs the work once between two signals it sends
// itself, and the parent, tracing it, counts the system-call stops between them, less those of the
// two signals with nothing between. Prints the medians' ratios.

#include "bench/MedianReporter.h"
#include "bench/ParameterListScene.h"
#include "bench/WaitBudget.h"
#include "platform/os/DeviceConfig.h"
#include "project/ParameterListModel.h"
#include "tags/RunnerTextsAbs.h"
#include "tags/StandAloneValues.h"
#include "tags/TagValue.h"
#include "utility/FolderBeneath.h"
#include "utility/OperatorFileName.h"
#include "utility/RuntimeOwnFiles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kRecipeCounts[] = {10, 100, 1000};
using namespace BenchParameters;

// In memory where the machine has a memory file system: the disk's waits, which swing by more
// than the check costs, would hide its share of an export.
fs::path Medium()
{
    std::error_code error;
    return fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
}

// A project in a device root of its own, its recipes' tables and references there, and (when
// `registered`) the runtime's own files registered as the runtime registers them.
class Scene {
public:
    Scene(int recipes, bool registered)
        : m_root(Medium() / ("own-file-bench-" + std::to_string(::getpid())))
    {
        fs::remove_all(m_root);
        fs::create_directories(Project() / "appl");
        fs::create_directories(Project() / "data");
        Os::DeviceConfig::Instance().SetDeviceRoot(m_root);
        if (registered) {
            KTN::Utility::RuntimeOwnFilesSlot::Install(&m_own);
        }
        const std::string project = Project().string() + "/";
        KTN::Utility::KeepDevicePathAsRuntimeFolder(project + "appl");
        for (const char* file : {"data/AppState", "data/AppState.bad", "data/.vrn.lock"}) {
            KTN::Utility::KeepDevicePathAsRuntimeFile(project + file);
        }
        for (int i = 0; i < recipes; ++i) {
            const std::string name = "Recipe" + std::to_string(1000 + i);
            std::ofstream(Project() / "data" / (name + ".tab")) << "table";
            std::ofstream(Project() / "appl" / (name + ".ref")) << "reference";
            // The recipe manager's places: table, reference, side files, change marker.
            for (const std::string& place : {project + "data/" + name + ".tab", project + "appl/" + name + ".ref",
                                             project + "data/" + name + ".act", project + "data/" + name + ".sav",
                                             project + "data/" + name + ".rmod"}) {
                KTN::Utility::KeepDevicePathAsRuntimeFile(place);
            }
        }
    }
    ~Scene()
    {
        KTN::Utility::RuntimeOwnFilesSlot::Remove(&m_own);
        Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt);
        std::error_code error;
        fs::remove_all(m_root, error);
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    fs::path Project() const { return m_root / "project"; }
    fs::path Data() const { return Project() / "data"; }
    // Placed as the operator's export places a name typed into it.
    KTN::Utility::PlacedFile Placed() const
    {
        return KTN::Utility::PlaceOperatorFileName(Data().string(), "params.csv").value();
    }
    std::size_t Places() const { return m_own.Count(); }

private:
    fs::path m_root;
    KTN::Utility::RuntimeOwnFiles m_own;
};

// A traced child whose work has not ended after this long is ended by its alarm; all the traced
// children of the program (four a repetition, 240 in all) end within the budget, below
// report.sh's 900 s for the program: once it is spent, no child is made and the count fails.
constexpr unsigned kTracedLimitSeconds = 60;
constexpr auto kAllTraced = std::chrono::seconds(600);

const WaitBudget& TracedWaits()
{
    static const WaitBudget waits(kAllTraced);
    return waits;
}

struct Counted {
    // Nothing where the process may not trace its child or the work did not end.
    std::optional<long> calls;
    bool timedOut = false;
};

// The system calls `work` makes.
Counted CountedCalls(const std::function<void()>& work)
{
    const auto left = std::chrono::ceil<std::chrono::seconds>(
        TracedWaits().EndOf(std::chrono::seconds(kTracedLimitSeconds)) - WaitBudget::Clock::now());
    if (left.count() <= 0) {
        return {std::nullopt, true};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(static_cast<unsigned>(left.count()));
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        std::raise(SIGSTOP);
        std::raise(SIGUSR1);
        work();
        std::raise(SIGUSR2);
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFSTOPPED(status) ||
        ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) != 0) {
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        return {};
    }
    bool timedOut = false;
    long calls = 0;
    bool counting = false;
    bool entering = true;
    bool ended = false;
    int pass = 0;
    while (!ended) {
        ::ptrace(PTRACE_SYSCALL, child, nullptr, pass);
        pass = 0;
        if (::waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) {
            break;
        }
        const int stop = WSTOPSIG(status);
        if (stop == (SIGTRAP | 0x80)) {
            calls += counting && entering ? 1 : 0;
            entering = !entering;
        } else if (stop == SIGUSR1 || stop == SIGUSR2) {
            counting = stop == SIGUSR1;
            ended = stop == SIGUSR2;
        } else {
            timedOut = timedOut || stop == SIGALRM;
            pass = stop;
        }
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return ended ? Counted{calls, false} : Counted{std::nullopt, timedOut};
}

// Less the calls of the two signals themselves.
Counted SystemCalls(const std::function<void()>& work)
{
    const Counted bare = CountedCalls([] {});
    const Counted with = CountedCalls(work);
    if (bare.calls && with.calls) {
        return {*with.calls - *bare.calls, false};
    }
    return {std::nullopt, bare.timedOut || with.timedOut};
}

void Export(benchmark::State& state, int recipes, bool registered)
{
    BenchModel bench;
    const Scene scene(recipes, registered);
    const KTN::Utility::PlacedFile placed = scene.Placed();
    const std::string expected = bench.model.CsvText(1, {});
    for (auto _ : state) {
        WriteChecked(state, scene.Data() / "params.csv", expected, [&] { return bench.model.ExportCsv(1, placed, {}); });
    }
    state.counters["exported"] = state.counters.count(kCheckFailed) == 0 ? 1 : 0;
    state.counters["lines"] = static_cast<double>(std::count(expected.begin(), expected.end(), '\n'));
    state.counters["places"] = static_cast<double>(scene.Places());
    // Once the file is there, as at every export but the first.
    const std::optional<KTN::Utility::FolderBeneath> data = KTN::Utility::FolderBeneath::Open(scene.Data().string());
    const Counted check =
        data ? SystemCalls([&data] { benchmark::DoNotOptimize(KTN::Utility::ReachesRuntimeOwnFile(data->Fd(), "params.csv")); })
             : Counted{};
    const Counted whole = SystemCalls([&] { benchmark::DoNotOptimize(bench.model.ExportCsv(1, placed, {})); });
    state.counters["check calls"] = check.calls ? static_cast<double>(*check.calls) : -1;
    state.counters["export calls"] = whole.calls ? static_cast<double>(*whole.calls) : -1;
    if (check.timedOut || whole.timedOut) {
        FailCheck(state, "the traced " + std::string(check.timedOut ? "check" : "export") + " did not end within " +
                             std::to_string(kTracedLimitSeconds) + " s, or the " + std::to_string(kAllTraced.count()) +
                             " s for all traced children ran out");
    }
}

// The same folder as the largest set's, its recipes' files there.
void ExportWithoutSet(benchmark::State& state)
{
    Export(state, kRecipeCounts[2], false);
}
BENCHMARK(ExportWithoutSet)->Unit(benchmark::kMillisecond)->Repetitions(15);

void ExportThroughCheck(benchmark::State& state)
{
    Export(state, static_cast<int>(state.range(0)), true);
}
BENCHMARK(ExportThroughCheck)
    ->Arg(kRecipeCounts[0])
    ->Arg(kRecipeCounts[1])
    ->Arg(kRecipeCounts[2])
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15);

// The check alone, on the file an export left, for its share of an export.
void CheckAlone(benchmark::State& state)
{
    const Scene scene(static_cast<int>(state.range(0)), true);
    std::ofstream(scene.Data() / "params.csv") << "rows";
    const std::optional<KTN::Utility::FolderBeneath> data = KTN::Utility::FolderBeneath::Open(scene.Data().string());
    bool reached = !data;
    for (auto _ : state) {
        reached = (data && KTN::Utility::ReachesRuntimeOwnFile(data->Fd(), "params.csv")) || reached;
    }
    state.counters["refused"] = reached ? 1 : 0;
    if (reached) {
        FailCheck(state, "the check refused the export's file");
    }
}
BENCHMARK(CheckAlone)->Arg(kRecipeCounts[0])->Arg(kRecipeCounts[2])->Unit(benchmark::kMicrosecond);

std::string Calls(double calls)
{
    return calls < 0 ? std::string("not counted (no tracing here)") : std::to_string(static_cast<long>(calls));
}

} // namespace

int main(int argc, char** argv)
{
    InitializeInterleaved(argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    using Clock = MedianReporter::Clock;
    const std::string peer = "ExportWithoutSet";
    const bool peerWritten = !reporter.Failed(peer) && reporter.Counter(peer, "exported") > 0;
    std::printf("\nthe project in %s\n", Medium().c_str());
    std::printf("without a set: %.0f lines, %s; system calls of one export: %s\n", reporter.Counter(peer, "lines"),
                peerWritten ? "the file holds the rows' text" : "the file does NOT hold the rows' text",
                Calls(reporter.Counter(peer, "export calls")).c_str());
    for (const int recipes : kRecipeCounts) {
        const std::string name = "ExportThroughCheck/" + std::to_string(recipes);
        const bool written = !reporter.Failed(name) && reporter.Counter(name, "exported") > 0;
        std::printf("%4d recipes (%.0f places): %.0f lines, %s; system calls of one check: %s, of one export: %s\n",
                    recipes, reporter.Counter(name, "places"), reporter.Counter(name, "lines"),
                    written ? "the file holds the rows' text" : "the file does NOT hold the rows' text",
                    Calls(reporter.Counter(name, "check calls")).c_str(),
                    Calls(reporter.Counter(name, "export calls")).c_str());
        const double real = reporter.Median(name, Clock::Real);
        const double peerReal = reporter.Median(peer, Clock::Real);
        const double cpu = reporter.Median(name, Clock::Cpu);
        const double peerCpu = reporter.Median(peer, Clock::Cpu);
        if (written && peerWritten && peerReal > 0 && peerCpu > 0) {
            std::printf("     export through the check / without a set, real time: %5.3f%s; processor time: %5.3f\n",
                        real / peerReal, recipes == kRecipeCounts[2] ? " (goal <= 1.1)" : "", cpu / peerCpu);
        }
    }
    for (const int recipes : {kRecipeCounts[0], kRecipeCounts[2]}) {
        const std::string name = "CheckAlone/" + std::to_string(recipes);
        if (reporter.Counter(name, "refused") == 0 && reporter.Median(name, Clock::Cpu) > 0) {
            std::printf("one check alone at %4d recipes: %.1f us of processor time\n", recipes,
                        reporter.Median(name, Clock::Cpu));
        }
    }
    benchmark::Shutdown();
    return reporter.ReportFailures();
}
