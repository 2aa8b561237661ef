// Costs of the parameter list: building the rows of 1,000 parameters sorted by description
// (the goal: at most half a 16.7 ms frame, on the processor's clock) and their CSV export to
// "data/params.csv", placed as the operator's export places the name and written beneath the
// project's data folder through the runtime's writer, its own files registered as the runtime
// registers them, against one atomic write of the same bytes to that file (the goal: at
// most twice as long, judged on real time, the time the operator waits, since both wait for the
// file system; the processor time's ratio is printed beside it). The benchmarks check their work:
// the rows built are the 1,000 parameters in the order of their descriptions, and after every
// export and every atomic write (untimed, the file holding other bytes before each) the file holds
// the bytes of the rows' text; without that no ratio is printed and the program ends with 1.
// Prints the medians' ratios.

#include "bench/MedianReporter.h"
#include "bench/ParameterListScene.h"
#include "platform/os/DeviceConfig.h"
#include "project/ParameterListModel.h"
#include "tags/RunnerTextsAbs.h"
#include "tags/StandAloneValues.h"
#include "tags/TagValue.h"
#include "utility/AtomicFile.h"
#include "utility/OperatorFileName.h"
#include "utility/RuntimeOwnFiles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

using namespace BenchParameters;

void SortByDescription(benchmark::State& state)
{
    BenchModel bench;
    for (auto _ : state) {
        bench.model.BuildForControl(bench.view, true);
        benchmark::DoNotOptimize(bench.model.FindEntry(1)->rows.data());
    }
    state.SetItemsProcessed(state.iterations() * kParameters);
    // The rows: every parameter once, their descriptions in order.
    const std::vector<ParameterRow>& rows = bench.model.FindEntry(1)->rows;
    bool sorted = rows.size() == kParameters;
    for (std::size_t i = 1; sorted && i < rows.size(); ++i) {
        sorted = bench.texts.GetText(static_cast<int32_t>(rows[i - 1].definition)) <=
                 bench.texts.GetText(static_cast<int32_t>(rows[i].definition));
    }
    state.counters["rows"] = static_cast<double>(rows.size());
    state.counters["sorted"] = sorted ? 1 : 0;
    if (!sorted) {
        FailCheck(state, "the rows are not the parameters in their descriptions' order");
    }
}
BENCHMARK(SortByDescription)->Unit(benchmark::kMillisecond);

// A project's data folder in a device root of its own, with the runtime's own files of a project
// without recipes registered as the runtime registers them.
class CsvFolder {
public:
    CsvFolder() : m_root(std::filesystem::temp_directory_path() / ("parameter-bench-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(m_root / "project" / "appl");
        std::filesystem::create_directories(Data());
        Os::DeviceConfig::Instance().SetDeviceRoot(m_root);
        KTN::Utility::RuntimeOwnFilesSlot::Install(&m_own);
        const std::string project = (m_root / "project").string() + "/";
        KTN::Utility::KeepDevicePathAsRuntimeFolder(project + "appl");
        for (const char* file : {"data/AppState", "data/AppState.bad", "data/.vrn.lock"}) {
            KTN::Utility::KeepDevicePathAsRuntimeFile(project + file);
        }
    }
    ~CsvFolder()
    {
        KTN::Utility::RuntimeOwnFilesSlot::Remove(&m_own);
        Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt);
        std::error_code error;
        std::filesystem::remove_all(m_root, error);
    }
    CsvFolder(const CsvFolder&) = delete;
    CsvFolder& operator=(const CsvFolder&) = delete;

    std::filesystem::path Data() const { return m_root / "project" / "data"; }
    // The name as the operator's export places it in the data folder.
    std::optional<KTN::Utility::PlacedFile> Placed() const
    {
        return KTN::Utility::PlaceOperatorFileName(Data().string(), "params.csv");
    }

private:
    std::filesystem::path m_root;
    KTN::Utility::RuntimeOwnFiles m_own;
};

void ExportCsv(benchmark::State& state)
{
    BenchModel bench;
    const CsvFolder folder;
    const std::optional<KTN::Utility::PlacedFile> placed = folder.Placed();
    const std::string expected = bench.model.CsvText(1, {});
    for (auto _ : state) {
        WriteChecked(state, folder.Data() / "params.csv", expected,
                     [&] { return placed && bench.model.ExportCsv(1, *placed, {}); });
    }
    state.counters["exported"] = state.counters.count(kCheckFailed) == 0 ? 1 : 0;
    state.counters["lines"] = static_cast<double>(std::count(expected.begin(), expected.end(), '\n'));
}
BENCHMARK(ExportCsv)->Unit(benchmark::kMillisecond)->Repetitions(5);

void AtomicWriteOfTheSameBytes(benchmark::State& state)
{
    BenchModel bench;
    const std::string bytes = bench.model.CsvText(1, {});
    const CsvFolder folder;
    const std::filesystem::path file = folder.Data() / "params.csv";
    for (auto _ : state) {
        WriteChecked(state, file, bytes, [&] {
            try {
                KTN::Utility::WriteFileAtomically(file, bytes);
                return true;
            } catch (const std::exception&) {
                return false;
            }
        });
    }
}
BENCHMARK(AtomicWriteOfTheSameBytes)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    InitializeInterleaved(argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    using Clock = MedianReporter::Clock;
    constexpr double kFrameMs = 1000.0 / 60.0;
    const double rows = reporter.Counter("SortByDescription", "rows");
    const bool sorted = !reporter.Failed("SortByDescription") && reporter.Counter("SortByDescription", "sorted") > 0;
    std::printf("\nrows built: %.0f of %u, %s\n", rows, kParameters,
                sorted ? "in their descriptions' order" : "NOT sorted");
    const double sort = reporter.Median("SortByDescription", Clock::Cpu);
    if (rows == kParameters && sorted && sort > 0) {
        std::printf("rows of 1,000 parameters sorted / a 60 Hz frame (processor time): %6.3f (goal <= 0.5)\n",
                    sort / kFrameMs);
    }
    const bool exported = !reporter.Failed("ExportCsv") && reporter.Counter("ExportCsv", "exported") > 0;
    std::printf("CSV export: %.0f lines, %s\n", reporter.Counter("ExportCsv", "lines"),
                exported ? "the file holds the rows' text" : "the file does NOT hold the rows' text");
    const double exportReal = reporter.Median("ExportCsv", Clock::Real);
    const double writeReal = reporter.Median("AtomicWriteOfTheSameBytes", Clock::Real);
    const double exportCpu = reporter.Median("ExportCsv", Clock::Cpu);
    const double writeCpu = reporter.Median("AtomicWriteOfTheSameBytes", Clock::Cpu);
    if (exported && writeReal > 0 && writeCpu > 0) {
        std::printf("CSV export / atomic write of the same bytes, real time: %6.2f (goal <= 2); "
                    "processor time: %6.2f\n",
                    exportReal / writeReal, exportCpu / writeCpu);
    }
    benchmark::Shutdown();
    return reporter.ReportFailures();
}
