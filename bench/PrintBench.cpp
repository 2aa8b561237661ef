// Printing a 1024 x 768 screen as an A4 PDF page at 300 pixels per inch: the whole page path of a
// print job (page image read in bands, converted, drawn scaled into the PDF, file finished and
// renamed). Pages per minute are set against a 20-page-per-minute office printer; the goal is at
// least 5. Every print's document is checked, untimed, and removed: one page, a whole PDF file
// under its final name, with the page's picture in it; a print without it prints no figure and
// the program ends with 1.

#include "bench/MedianReporter.h"
#include "platform/os/DeviceConfig.h"
#include "printing/PrintJob.h"
#include "printing/PrinterPage.h"
#include "utility/BitmapJobs.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// What is wrong with the document a print left, if anything.
std::string DocumentFault(DocApi& doc)
{
    if (doc.Pages() != 1 || doc.Path().empty()) {
        return "the print made " + std::to_string(doc.Pages()) + " pages, no document";
    }
    std::ifstream in(doc.Path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.rfind("%PDF-", 0) != 0 || bytes.find("%%EOF", bytes.size() - std::min<size_t>(bytes.size(), 16)) ==
                                              std::string::npos) {
        return "the document is no whole PDF file (" + std::to_string(bytes.size()) + " bytes)";
    }
    if (bytes.find("/Subtype /Image") == std::string::npos) {
        return "the document holds no picture";
    }
    return {};
}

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
    for (auto _ : state) {
        BenchJob job(host, settings, "bench", [] {});
        job.PrintHere();
        Untimed(state, [&] {
            if (const std::string fault = DocumentFault(job.Doc()); !fault.empty()) {
                FailCheck(state, fault);
            }
            std::error_code error;
            fs::remove(job.Doc().Path(), error);
        });
    }
    fs::remove_all(folder);
}
BENCHMARK(PrintScreenPage)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    MedianReporter reporter(MedianReporter::Clock::Real);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double page = reporter.Median("PrintScreenPage");
    if (page > 0) {
        const double perMinute = 60000.0 / page;
        std::printf("\npages a minute: %.1f; against a 20-page-per-minute printer: %.2f (goal >= 5)\n", perMinute,
                    perMinute / 20.0);
    }
    benchmark::Shutdown();
    return reporter.ReportFailures();
}
