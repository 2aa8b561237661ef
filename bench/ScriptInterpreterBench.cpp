// The interpreter's speed on a loop that counts an s32 tag to 1,000,000 (an Assign that adds,
// an Assign that compares, the conditional skip and two jumps per round), against the same loop
// in plain C++ through the same tag setters and getters. Every run is checked to have counted
// all the way (a run cut short, by an error or the step limit, would time less than it names):
// a failed check prints no ratio and ends the program with 1. Prints both rates and their ratio
// on the thread's CPU time (goal: at most 3), then the Google Benchmark figures of both, checked
// alike.

#include "bench/MedianReporter.h"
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
#include <cstdio>
#include <ctime>
#include <string>
#include <utility>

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

// Empty when the run counted to the target and stopped there; otherwise what went wrong.
std::string Checked(const Tags& tags, const char* what)
{
    const std::int64_t counted = tags.counter.AsInt64();
    if (counted == kTarget && tags.goOn.AsInt64() == 0) {
        return {};
    }
    return std::string(what) + " stopped at " + std::to_string(counted) + " of " + std::to_string(kTarget);
}

std::string RunScript(Tags& tags)
{
    static NoHost host;
    static std::vector<std::uint32_t> marks;
    static ScriptRuntime runtime(host, marks);
    runtime.SetStepLimit(static_cast<std::uint32_t>(kTarget * 5));
    tags.counter.SetFromInt32(0);
    ScriptContext context(runtime, LoopCode(), 0, false);
    if (!ScriptInterpreter::Run(context) || context.position != context.Code().size()) {
        return "the script did not reach its end";
    }
    return Checked(tags, "the script");
}

// The same rounds, the same values, the same setters and getters.
std::string RunPlain(Tags& tags)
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
    return Checked(tags, "the plain loop");
}

using Loop = std::string (*)(Tags&);

// The CPU time of this thread: what another build on the shared machine takes away from the
// wall clock does not count.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Best {
    double script = 1e9;
    double plain = 1e9;
    std::string failure;
};

// The best of five runs of each, taken in turn so that a load which comes and goes meets both.
Best BestSeconds(Tags& tags)
{
    Best best;
    for (int i = 0; i < 5 && best.failure.empty(); ++i) {
        for (const auto& [run, seconds] : {std::pair<Loop, double*>{RunScript, &best.script}, {RunPlain, &best.plain}}) {
            const double start = ThreadSeconds();
            std::string failure = run(tags);
            *seconds = std::min(*seconds, ThreadSeconds() - start);
            if (!failure.empty()) {
                best.failure = std::move(failure);
                break;
            }
        }
    }
    return best;
}

void TimeLoop(benchmark::State& state, Loop run)
{
    Tags tags;
    for (auto _ : state) {
        if (const std::string failure = run(tags); !failure.empty()) {
            FailCheck(state, failure);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCommandsPerRound * kTarget));
}

void ScriptLoop(benchmark::State& state) { TimeLoop(state, RunScript); }
BENCHMARK(ScriptLoop)->Unit(benchmark::kMillisecond);

void PlainLoop(benchmark::State& state) { TimeLoop(state, RunPlain); }
BENCHMARK(PlainLoop)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    {
        Tags tags;
        const Best best = BestSeconds(tags);
        if (!best.failure.empty()) {
            std::printf("%s: no ratio\n", best.failure.c_str());
            return 1;
        }
        const double commands = kCommandsPerRound * static_cast<double>(kTarget);
        std::printf("script: %.0f commands/s, plain C++: %.0f rounds' commands/s, both counted to %lld; "
                    "ratio %.2f on the thread's CPU time, best of 5 each (goal <= 3)\n",
                    commands / best.script, commands / best.plain, static_cast<long long>(kTarget),
                    best.script / best.plain);
    }
    return RunBenchmarks(argc, argv);
}
