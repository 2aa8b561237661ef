// Costs of the user action log: one line handed in by a caller (text building, the record and
// the queue lock; the file work happens on the writer thread), and one batch of 50 lines written
// into its file. The batch is timed from the 50th line, which asks the writer thread for the
// write, until the writer has ended it (waited for without a pause between looks, at most 10 s);
// the 49 lines before are handed in untimed. After each batch, untimed, the file's last 50 lines
// must be that batch's; the first batch that is not ends the benchmark with that cause (no figure,
// the program ends with 1), and all of the run's waits together end within 600 s.

#include "bench/MedianReporter.h"
#include "bench/WaitBudget.h"
#include "userlog/UserLogger.h"
#include "userlog/UserLogWriter.h"
#include "platform/os/DeviceConfig.h"
#include "utility/AtomicFile.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

class BenchProject : public UserLogProjectAbs {
public:
    bool IsUserLogEnabled() const override { return true; }
    UserLogWriterSettings WriterSettings() const override
    {
        UserLogWriterSettings settings;
        settings.projectDirectory = "/bench/";
        settings.projectName = "Bench";
        settings.storageBaseFolder = "/bench/";
        settings.maxLines = 10000;
        settings.fileCount = 5;
        settings.version = "bench ";
        return settings;
    }
    std::string GetDirectoryText() const override { return "userlog"; }
    std::string GetProjectName() const override { return "Bench"; }
    std::string GetProjectDirectory() const override { return "/bench/"; }
    bool LogsSystemMessages() const override { return true; }
    bool IsErrorMessage(uint16_t) const override { return false; }
    std::string GetTagPathName(const TagValue*) const override { return "Line.Motor1.Speed"; }
    TagValue* FindProjectTag(uint32_t) const override { return nullptr; }
    bool GetLoggerActiveSetting() const override { return true; }
    void SetLoggerActiveSetting(bool) override {}
    void ShowLogging(bool) override {}
};

// A device root of its own, removed afterwards.
class BenchRoot {
public:
    BenchRoot() : m_root(std::filesystem::temp_directory_path() / ("userlog-bench-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(m_root);
        Os::DeviceConfig::Instance().SetDeviceRoot(m_root);
    }
    ~BenchRoot()
    {
        Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt);
        std::error_code error;
        std::filesystem::remove_all(m_root, error);
    }
    BenchRoot(const BenchRoot&) = delete;
    BenchRoot& operator=(const BenchRoot&) = delete;

private:
    std::filesystem::path m_root;
};

// The process's log on a root of its own.
class BenchLog {
public:
    BenchLog()
    {
        UserLogger::Start(std::make_shared<BenchProject>(), [](std::function<void()> call) { call(); });
        UserLogger::Get()->BuildEventTable();
    }
    ~BenchLog()
    {
        UserLogger::Get()->Close(true);
        UserLoggerAbs::Destroy();
    }
    BenchLog(const BenchLog&) = delete;
    BenchLog& operator=(const BenchLog&) = delete;
    UserLogger& Log() { return *UserLogger::Get(); }

private:
    BenchRoot m_root;
};

// The log's writer thread, made and set up as the log makes and sets up its own, and running.
class BenchWriter {
public:
    BenchWriter()
        : m_writer(m_project.WriterSettings(), [this] { m_stopped = true; })
    {
        m_writer.Setup(m_project.GetDirectoryText(), UL::FilenamePrefixCreatorDefault(m_project.GetProjectName()));
        m_writer.SetRunning(true);
    }
    UserLogWriter& Writer() { return m_writer; }
    bool Stopped() const { return m_stopped.load(); }

private:
    BenchRoot m_root;
    BenchProject m_project;
    std::atomic<bool> m_stopped{false};
    UserLogWriter m_writer;
};

// How long one write may take, and all of the run's waits together (below report.sh's 900 s).
constexpr auto kWriteLimit = std::chrono::seconds(10);
constexpr auto kAllWaits = std::chrono::seconds(600);

// Until the writer has ended the write asked for; the bound that ran out ("within 10 s", or before
// the run's waits were spent) when it still has not at the end of kWriteLimit or of the budget.
std::string WaitWritten(const UserLogWriter& writer, const WaitBudget& waits)
{
    const WaitBudget::Clock::time_point end = waits.EndOf(kWriteLimit);
    while (writer.IsWritePending()) {
        if (WaitBudget::Clock::now() >= end) {
            return waits.Spent() ? "before " + waits.SpentFault()
                                 : "within " + std::to_string(kWriteLimit.count()) + " s";
        }
        std::this_thread::yield();
    }
    return {};
}

// The last `count` lines of a log file (UTF-16LE, CR LF), as ASCII; fewer when it has fewer.
std::vector<std::string> LastLines(const std::filesystem::path& file, size_t count)
{
    constexpr std::streamoff kTail = 64 * 1024;
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    // A character is two bytes from the file's start on.
    const std::streamoff from = std::max<std::streamoff>(0, size - kTail) & ~std::streamoff(1);
    in.seekg(from);
    std::string bytes(static_cast<size_t>(size - from), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::vector<std::string> lines(1);
    for (size_t at = 0; at + 1 < bytes.size(); at += 2) {
        const char c = bytes[at];
        if (bytes[at + 1] != 0 || c == '\r') {
            continue;
        }
        if (c == '\n') {
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    lines.pop_back(); // after the last line end
    const size_t kept = std::min(count, lines.size());
    return std::vector<std::string>(lines.end() - static_cast<std::ptrdiff_t>(kept), lines.end());
}

constexpr int kBatch = 50;

std::string BatchLine(int64_t batch, int line)
{
    return "Recipe " + std::to_string(batch) + "." + std::to_string(line) + " renamed";
}

// What is wrong with the file's last lines for the batch, if anything.
std::string BatchFault(const UserLogWriter& writer, int64_t batch)
{
    const std::string name = writer.GetCurrentFileName();
    if (name.empty()) {
        return "batch " + std::to_string(batch) + ": the log has no file";
    }
    const std::vector<std::string> lines = LastLines(KTN::Utility::DeviceFileLocation(name), kBatch);
    for (int line = 0; line < kBatch; ++line) {
        // The line's last field, its text.
        const std::string text = BatchLine(batch, line);
        const std::string& read = static_cast<size_t>(line) < lines.size() ? lines[static_cast<size_t>(line)] : "";
        if (read.size() <= text.size() || read[read.size() - text.size() - 1] != '\t' ||
            read.compare(read.size() - text.size(), text.size(), text) != 0) {
            return "batch " + std::to_string(batch) + ": the file's line " + std::to_string(line + 1) + " of the " +
                   std::to_string(kBatch) + " last is not its line";
        }
    }
    return {};
}

void LineHandedIn(benchmark::State& state)
{
    BenchLog bench;
    UserLogger& log = bench.Log();
    for (auto _ : state) {
        log.LogText("Shift handover: valve 3 checked, pressure within limits");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LineHandedIn);

void BatchOf50Written(benchmark::State& state)
{
    const WaitBudget waits(kAllWaits);
    BenchWriter bench;
    UserLogWriter& writer = bench.Writer();
    int64_t batch = 0;
    for (auto _ : state) {
        Untimed(state, [&] {
            for (int line = 0; line + 1 < kBatch; ++line) {
                writer.Enqueue("", UserLogCategory::Function, BatchLine(batch, line));
            }
        });
        writer.Enqueue("", UserLogCategory::Function, BatchLine(batch, kBatch - 1));
        const std::string late = WaitWritten(writer, waits);
        // The first fault ends the run: after a write that never ended, every later batch would
        // wait its 10 s as well.
        std::string fault;
        Untimed(state, [&] {
            if (!late.empty()) {
                fault = "batch " + std::to_string(batch) + " was not written " + late;
            } else if (bench.Stopped()) {
                fault = "the writer stopped the log";
            } else {
                fault = BatchFault(writer, batch);
            }
            ++batch;
        });
        if (!fault.empty()) {
            EndRun(state, fault);
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BatchOf50Written)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
