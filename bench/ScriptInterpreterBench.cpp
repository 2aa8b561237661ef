// The interpreter's speed on a loop that counts an s32 tag to 1,000,000 (an Assign that adds,
// an Assign that compares, the conditional skip and two jumps per round), against the same loop
// in plain C++ through the same tag setters and getters. Prints both rates and their ratio
// (goal: at most 3), then the Google Benchmark figures of both.

#include "project/UserCommandsAbs.h"
#include "scripting/ScriptContext.h"
#include "scripting/ScriptHost.h"
#include "scripting/ScriptInterpreter.h"
#include "scripting/ScriptRuntime.h"
#include "tags/NumericValue.h"
#include "tags/TagRegistry.h"
#include "tools/projectwriter/ScriptAssembler.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

constexpr std::uint32_t kCounter = 1;
constexpr std::uint32_t kGoOn = 2;
constexpr std::int64_t kTarget = 1000000;
// Commands per round of the script: add, compare, skip, jump back.
constexpr double kCommandsPerRound = 4;

using NoHost = ScriptHostNull;

std::vector<std::uint8_t> LoopCode()
{
    ProjectWriter::ScriptAssembler code;
    const auto top = code.NewLabel();
    const auto done = code.NewLabel();
    code.Mark(top);
    code.Assign(kCounter, 1, 56).Tag(kCounter).Signed(1);      // counter = counter + 1
    code.Assign(kGoOn, 1, 17).Tag(kCounter).Signed(kTarget);  // go on = counter < target
    code.IfZeroJump(kGoOn, done).Jump(top);
    code.Mark(done).End();
    return code.Code();
}

// The two tags in a fresh registry.
TagRegistry& FreshRegistry()
{
    TagRegistry::DestroyInstance();
    TagRegistry::Instance().AppendBucket(1, 2);
    return TagRegistry::Instance();
}

TagValue& Put(TagRegistry& registry, std::uint32_t id, std::unique_ptr<TagValue> value)
{
    registry.SetValue(id, TagRegistry::ValueWord::Owned(std::move(value)));
    return *registry.Find(id);
}

struct Tags {
    Tags() = default;
    ~Tags() { TagRegistry::DestroyInstance(); }
    Tags(const Tags&) = delete;
    Tags& operator=(const Tags&) = delete;

    TagRegistry& registry = FreshRegistry();
    TagValue& counter = Put(registry, kCounter, std::make_unique<NumericValue<std::int32_t>>(0));
    TagValue& goOn = Put(registry, kGoOn, std::make_unique<NumericValue<bool>>(false));
};

void RunScript(Tags& tags)
{
    static NoHost host;
    static std::vector<std::uint32_t> marks;
    static ScriptRuntime runtime(host, marks);
    runtime.SetStepLimit(static_cast<std::uint32_t>(kTarget * 5));
    tags.counter.SetFromInt32(0);
    ScriptContext context(runtime, LoopCode(), 0, false);
    ScriptInterpreter::Run(context);
}

// The same rounds, the same values, the same setters and getters.
void RunPlain(Tags& tags)
{
    TagValue& counter = tags.counter;
    TagValue& goOn = tags.goOn;
    counter.SetFromInt32(0);
    for (;;) {
        counter.SetFromInt64(counter.AsInt64() + 1);
        goOn.SetFromBool(counter.AsInt64() < kTarget);
        if (goOn.AsInt64() == 0) {
            break;
        }
    }
}

double BestSeconds(void (*run)(Tags&), Tags& tags)
{
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run(tags);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

void ScriptLoop(benchmark::State& state)
{
    Tags tags;
    for (auto _ : state) {
        RunScript(tags);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCommandsPerRound * kTarget));
}
BENCHMARK(ScriptLoop)->Unit(benchmark::kMillisecond);

void PlainLoop(benchmark::State& state)
{
    Tags tags;
    for (auto _ : state) {
        RunPlain(tags);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCommandsPerRound * kTarget));
}
BENCHMARK(PlainLoop)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    {
        Tags tags;
        const double script = BestSeconds(RunScript, tags);
        const double plain = BestSeconds(RunPlain, tags);
        const double commands = kCommandsPerRound * static_cast<double>(kTarget);
        std::printf("script: %.0f commands/s, plain C++: %.0f rounds' commands/s, ratio %.2f (goal <= 3)\n",
                    commands / script, commands / plain, script / plain);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
