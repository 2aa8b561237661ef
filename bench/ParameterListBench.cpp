// Costs of the parameter list: building the rows of 1,000 parameters sorted by description
// (the goal: at most half a 16.7 ms frame) and their CSV export, written aside and renamed into
// place, against one atomic write of the same bytes (the goal: at most twice as long).

#include "platform/os/DeviceConfig.h"
#include "project/ParameterListModel.h"
#include "tags/RunnerTextsAbs.h"
#include "tags/StandAloneValues.h"
#include "tags/TagValue.h"
#include "utility/AtomicFile.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

namespace {

constexpr uint32_t kParameters = 1000;

class BenchTexts final : public RunnerTextsAbs {
public:
    BenchTexts()
    {
        for (uint32_t i = 0; i < kParameters; ++i) {
            // Descriptions in an order unrelated to the definitions', some of them equal.
            m_texts[static_cast<int32_t>(i)] = "Parameter " + std::to_string((i * 7919u) % 997u) + " of line 3";
        }
        RunnerTextsSlot::Install(this);
    }
    ~BenchTexts() override { RunnerTextsSlot::Remove(this); }
    BenchTexts(const BenchTexts&) = delete;
    BenchTexts& operator=(const BenchTexts&) = delete;
    std::string GetText(std::int32_t number) const override
    {
        const auto found = m_texts.find(number);
        return found == m_texts.end() ? std::string() : found->second;
    }
    std::uint32_t GetImage(std::uint16_t, bool) override { return 0; }

private:
    std::map<int32_t, std::string> m_texts;
};

class BenchView final : public ParameterListViewAbs {
public:
    uint32_t ControlId() const override { return 1; }
    const std::vector<uint16_t>& ParameterKeys() const override { return m_keys; }
    TagValue* SearchTextTag() const override { return nullptr; }
    TagValue* FilterStateTag() const override { return nullptr; }
    void RowsChanged(int) override {}
    int SelectedPosition() const override { return 0; }

private:
    std::vector<uint16_t> m_keys{1};
};

struct BenchModel {
    BenchModel()
    {
        for (uint32_t i = 0; i < kParameters; ++i) {
            ParameterDefinition definition;
            definition.parameterId = 1000 + i;
            definition.descriptionTextId = i;
            definition.parameterKey = 1;
            definition.value =
                std::make_unique<DisplayableValue>(MakeNumericValueS32(static_cast<int32_t>(i * 13)), false, 0);
            model.GetDefinitions().push_back(std::move(definition));
        }
        model.RegisterControl(1);
        model.SetSortFlags(1, ParameterListEntry::kSortByDescription);
    }
    BenchTexts texts;
    ParameterListModel model;
    BenchView view;
};

void SortByDescription(benchmark::State& state)
{
    BenchModel bench;
    for (auto _ : state) {
        bench.model.BuildForControl(bench.view, true);
        benchmark::DoNotOptimize(bench.model.FindEntry(1)->rows.data());
    }
    state.SetItemsProcessed(state.iterations() * kParameters);
}
BENCHMARK(SortByDescription)->Unit(benchmark::kMillisecond);

std::filesystem::path CsvFolder()
{
    auto folder = std::filesystem::temp_directory_path() / ("parameter-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path());
    return folder;
}

void ExportCsv(benchmark::State& state)
{
    BenchModel bench;
    bench.model.BuildForControl(bench.view, true);
    const std::filesystem::path folder = CsvFolder();
    const std::string path = (folder / "params.csv").string();
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench.model.ExportCsv(1, path, {}));
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(ExportCsv)->Unit(benchmark::kMillisecond);

void AtomicWriteOfTheSameBytes(benchmark::State& state)
{
    BenchModel bench;
    bench.model.BuildForControl(bench.view, true);
    const std::string bytes = bench.model.CsvText(1, {});
    const std::filesystem::path folder = CsvFolder();
    for (auto _ : state) {
        KTN::Utility::WriteFileAtomically(folder / "params.csv", bytes);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(AtomicWriteOfTheSameBytes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
