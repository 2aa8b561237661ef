// Printing a 1024 x 768 screen as an A4 PDF page at 300 pixels per inch: the whole page path of a
// print job (page image read in bands, converted, drawn scaled into the PDF, file finished and
// renamed). Pages per minute are set against a 20-page-per-minute office printer; the goal is at
// least 5.

#include "bench/MedianReporter.h"
#include "platform/os/DeviceConfig.h"
#include "printing/PrintJob.h"
#include "printing/PrinterPage.h"
#include "utility/BitmapJobs.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace KTN::Print;

namespace {

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;

void WriteScreen(const std::string& path)
{
    BitmapWriteJob job(kWidth, kHeight, 16, path);
    job.WriteFile();
    const uint32_t stride = BmpImageSize(kWidth, 16, 1);
    std::vector<uint8_t> rows(static_cast<size_t>(stride) * kHeight);
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            const uint16_t colour = static_cast<uint16_t>(((x / 32) << 11) | ((y / 12) << 5) | ((x + y) & 0x1F));
            rows[y * stride + 2 * x] = static_cast<uint8_t>(colour);
            rows[y * stride + 2 * x + 1] = static_cast<uint8_t>(colour >> 8);
        }
    }
    job.WriteRows(16, 16, kWidth, kHeight, rows.data(), static_cast<uint32_t>(rows.size()));
}

// A job whose GUI thread is the calling thread: the screen dump runs at once.
class BenchJob : public PrintJob {
public:
    using PrintJob::PrintJob;
    ~BenchJob() override { Stop(); }
    bool NextPage(int32_t& counter) override { return counter++ == 0; }
    bool DumpPage(const std::string& path) override
    {
        WriteScreen(path);
        return true;
    }
    void PrintHere() { PrinterPage::BlitPage(*this); }
};

void PrintScreenPage(benchmark::State& state)
{
    const fs::path folder = fs::temp_directory_path() / "print-bench";
    fs::create_directories(folder);
    Os::DeviceConfig::Instance().SetDeviceRoot(fs::path());
    PrinterHost host;
    host.dataFolder = folder.string();
    PrinterSettings settings;
    settings.numbers = {{2, 10}, {3, 10}, {4, 10}, {5, 10}, {6, 1}};
    settings.texts[1] = "LPT1:";
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        BenchJob job(host, settings, "bench", [] {});
        job.PrintHere();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["pages_per_minute"] =
        elapsed.count() > 0 ? 60.0 * static_cast<double>(state.iterations()) / elapsed.count() : 0.0;
    state.counters["office_printer_ppm"] = 20;
    fs::remove_all(folder);
}
BENCHMARK(PrintScreenPage)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
