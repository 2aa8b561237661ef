// Costs of the tag model's hot paths: registry look-up, a typed store that notifies one
// observer, and the text of an integer and a floating-point field. Each run is checked after its
// loop: the look-ups found the tags asked for (a sum of what every look-up gave against the sum of
// the tags asked for), every store notified the observer and the last value stands, every text
// was made and reads as it should; a run that fails prints no figure and the program ends with 1.

#include "bench/MedianReporter.h"
#include "tags/DisplayableValue.h"
#include "tags/NumericValue.h"
#include "tags/TagRegistry.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

class CountingObserver : public DataModel::ObserverAbs {
public:
    void PostUpdate(DataModel::DataAbs*) override { ++updates; }
    void PostSuspendRefresh() override {}
    void PostResumeRefresh() override {}
    std::uint64_t updates = 0;
};

constexpr std::uint32_t kProjectTags = 5000;
constexpr std::uint32_t kSystemFirst = 0x1000000;
constexpr std::uint32_t kSystemTags = 219;

// A value for each id of the range, returned in the order of the ids.
std::vector<const TagValue*> FillBucket(TagRegistry& registry, std::uint32_t first, std::uint32_t count)
{
    std::vector<const TagValue*> values;
    for (std::uint32_t id = first; id < first + count; ++id) {
        auto value = std::make_unique<NumericValue<std::int16_t>>(0);
        values.push_back(value.get());
        registry.SetValue(id, TagRegistry::ValueWord::Owned(std::move(value)));
    }
    return values;
}

std::uintptr_t Address(const TagValue* value)
{
    return reinterpret_cast<std::uintptr_t>(value);
}

// Every look-up finds a tag: a project tag and a system tag a round.
void RegistryFind(benchmark::State& state)
{
    TagRegistry::DestroyInstance();
    TagRegistry& registry = TagRegistry::Instance();
    registry.InsertBucket(0, 0, kProjectTags);
    registry.AppendBucket(kSystemFirst, kSystemTags);
    const std::vector<const TagValue*> project = FillBucket(registry, 0, kProjectTags);
    const std::vector<const TagValue*> system = FillBucket(registry, kSystemFirst, kSystemTags);
    std::uint32_t id = 0;
    std::uintptr_t found = 0;
    for (auto _ : state) {
        found += Address(registry.Find(id));
        found += Address(registry.Find(kSystemFirst + (id % kSystemTags)));
        id = (id + 7) % kProjectTags;
    }
    state.SetItemsProcessed(state.iterations() * 2);
    // The same rounds over the tags as they were made.
    std::uintptr_t expected = 0;
    id = 0;
    for (benchmark::IterationCount round = 0; round < state.iterations(); ++round) {
        expected += Address(project[id]) + Address(system[id % kSystemTags]);
        id = (id + 7) % kProjectTags;
    }
    if (found != expected) {
        FailCheck(state, "a look-up did not find the tag asked for");
    }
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
    if (observer.updates != static_cast<std::uint64_t>(state.iterations()) || value.AsInt32() != next) {
        FailCheck(state, std::to_string(observer.updates) + " notifications of " + std::to_string(state.iterations()) +
                             " stores, the value " + std::to_string(value.AsInt32()) + " where " +
                             std::to_string(next) + " was stored last");
    }
    value.GetData()->RemoveObserver(&observer);
}
BENCHMARK(TypedStoreWithObserver);

// Every round's text, its length summed, and the last one read.
void MeasureText(benchmark::State& state, DisplayableValue& field, const std::string& expected)
{
    std::size_t length = 0;
    const std::string* text = nullptr;
    for (auto _ : state) {
        text = &field.GetText();
        length += text->size();
    }
    state.SetItemsProcessed(state.iterations());
    if (text == nullptr || *text != expected || length != expected.size() * static_cast<std::size_t>(state.iterations())) {
        FailCheck(state, "a text is not \"" + expected + "\"");
    }
}

void GetTextInteger(benchmark::State& state)
{
    NumericValue<std::int32_t> value(-123456);
    DisplayableValue field(&value, 0, nullptr, 0, 0);
    MeasureText(state, field, "-123456");
}
BENCHMARK(GetTextInteger);

void GetTextFloat(benchmark::State& state)
{
    NumericValue<float> value(3.14159f);
    DisplayableValue field(&value, 13, nullptr, 0, 0);
    field.SetDecimals(2);
    MeasureText(state, field, "3.14");
}
BENCHMARK(GetTextFloat);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
