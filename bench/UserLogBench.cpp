// Costs of the user action log: one line handed in by a caller (text building, the record and
// the queue lock; the file work happens on the writer thread), and one batch of 50 lines written
// into its file.

#include "bench/MedianReporter.h"
#include "userlog/UserLogger.h"
#include "platform/os/DeviceConfig.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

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

// A log on a device root of its own, removed afterwards.
class BenchLog {
public:
    BenchLog() : m_root(std::filesystem::temp_directory_path() / ("userlog-bench-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(m_root);
        Os::DeviceConfig::Instance().SetDeviceRoot(m_root);
        UserLogger::Start(std::make_shared<BenchProject>(), [](std::function<void()> call) { call(); });
        UserLogger::Get()->BuildEventTable();
    }
    ~BenchLog()
    {
        UserLogger::Get()->Close(true);
        UserLoggerAbs::Destroy();
        Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt);
        std::error_code error;
        std::filesystem::remove_all(m_root, error);
    }
    UserLogger& Log() { return *UserLogger::Get(); }

private:
    std::filesystem::path m_root;
};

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
    BenchLog bench;
    UserLogger& log = bench.Log();
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i) {
            log.LogRenameRecipe("Recipe " + std::to_string(i), "Recipe " + std::to_string(i + 1));
        }
        log.Flush(true);
        log.WaitWritten();
    }
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BatchOf50Written);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
