// Costs of the tag model's hot paths: registry look-up, a typed store that notifies one
// observer, and the text of an integer and a floating-point field.

#include "bench/MedianReporter.h"
#include "tags/DisplayableValue.h"
#include "tags/NumericValue.h"
#include "tags/TagRegistry.h"

#include <benchmark/benchmark.h>

namespace {

class CountingObserver : public DataModel::ObserverAbs {
public:
    void PostUpdate(DataModel::DataAbs*) override { ++updates; }
    void PostSuspendRefresh() override {}
    void PostResumeRefresh() override {}
    std::uint64_t updates = 0;
};

void RegistryFind(benchmark::State& state)
{
    TagRegistry::DestroyInstance();
    TagRegistry& registry = TagRegistry::Instance();
    constexpr std::uint32_t projectTags = 5000;
    registry.InsertBucket(0, 0, projectTags);
    registry.AppendBucket(0x1000000, 219);
    for (std::uint32_t id = 0; id < projectTags; ++id) {
        registry.SetValue(id, TagRegistry::ValueWord::Owned(std::make_unique<NumericValue<std::int16_t>>(0)));
    }
    std::uint32_t id = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(registry.Find(id));
        benchmark::DoNotOptimize(registry.Find(0x1000000 + (id % 219)));
        id = (id + 7) % projectTags;
    }
    state.SetItemsProcessed(state.iterations() * 2);
    TagRegistry::DestroyInstance();
}
BENCHMARK(RegistryFind);

void TypedStoreWithObserver(benchmark::State& state)
{
    NumericValue<std::int32_t> value(0);
    CountingObserver observer;
    value.GetData()->AddObserver(DataModel::ObserverWord::Borrowed(&observer));
    std::int32_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(value.SetFromInt32(++next));
    }
    state.SetItemsProcessed(state.iterations());
    value.GetData()->RemoveObserver(&observer);
}
BENCHMARK(TypedStoreWithObserver);

void GetTextInteger(benchmark::State& state)
{
    NumericValue<std::int32_t> value(-123456);
    DisplayableValue field(&value, 0, nullptr, 0, 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(field.GetText().data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(GetTextInteger);

void GetTextFloat(benchmark::State& state)
{
    NumericValue<float> value(3.14159f);
    DisplayableValue field(&value, 13, nullptr, 0, 0);
    field.SetDecimals(2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(field.GetText().data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(GetTextFloat);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
