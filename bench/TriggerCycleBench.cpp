// One cycle of the event manager over 1,000 triggers: 400 cyclic triggers with periods of 1 to 10
// seconds, 400 comparisons over ten tags that change before every cycle (their updates delivered
// first, as the GUI call queue does), 200 daily time triggers that the clock polls once every ten
// cycles, the clock ten seconds on at each poll. Each cycle is 100 ms after the one before on the
// millisecond tick, as the runtime's script cycle runs. Each trigger changes to a screen of its
// own, so the run counts how often every trigger fired, and each count must be the one the
// workload fixes over the run's 500 cycles: a cyclic trigger at its first cycle and then once a
// period, a comparison at each of its tag's changes that makes it hold and at the poll of the same
// cycle, a time trigger once when the clock reaches its time. Only when every one of five runs
// counted right does it print their median cycle as a fraction of the 100 ms script cycle (goal:
// under 0.01); otherwise it prints no figure and ends with 1.

#include "bench/MedianReporter.h"
#include "platform/os/DeviceConfig.h"
#include "platform/os/Tick.h"
#include "project/UserCommandsAbs.h"
#include "scripting/EventManager.h"
#include "scripting/ScriptHost.h"
#include "shell/ProjectSectionHeader.h"
#include "shell/ProjectStream.h"
#include "tags/NumericValue.h"
#include "tags/TagRegistry.h"
#include "tools/projectwriter/ProjectFile.h"
#include "tools/projectwriter/ScriptTableWriter.h"
#include "tools/projectwriter/TriggerTableWriter.h"
#include "utility/DateTimeClockModel.h"
#include "utility/GuiCallQueue.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kTags = 10;
constexpr std::uint32_t kCyclicTriggers = 400;
constexpr std::uint32_t kCompareTriggers = 400;
constexpr std::uint32_t kTimeTriggers = 200;
constexpr std::uint32_t kTriggers = kCyclicTriggers + kCompareTriggers + kTimeTriggers;
// The cycles of a run, each 100 ms on the tick after the one before.
constexpr std::uint32_t kRounds = 500;
constexpr std::uint32_t kCycleMs = 100;
// The clock is polled every ten cycles and is then ten seconds on; the time triggers' times are
// spread over the polls of a run, which stay within the clock's day.
constexpr std::uint32_t kCyclesPerClockStep = 10;
constexpr std::uint32_t kClockSteps = kRounds / kCyclesPerClockStep;
constexpr std::uint32_t kClockStepSeconds = 10;
static_assert(kClockSteps * kClockStepSeconds < 86400);
constexpr double kScriptCycleSeconds = 0.1;

// Cyclic trigger n repeats every 1 to 10 seconds.
std::uint32_t PeriodSeconds(std::uint32_t n) { return 1 + n % 10; }

// Comparison trigger n: its tag against a value of 1 to 50 by one of the six operators.
struct Comparison {
    std::uint8_t op;
    std::uint32_t tag;
    std::int32_t value;
};
Comparison ComparisonOf(std::uint32_t n)
{
    return {static_cast<std::uint8_t>(n % 6), 1 + n % kTags, static_cast<std::int32_t>(1 + n % 50)};
}
bool Holds(const Comparison& c, std::int32_t tagValue)
{
    switch (c.op) {
    case 0: return tagValue == c.value;
    case 1: return tagValue != c.value;
    case 2: return tagValue > c.value;
    case 3: return tagValue >= c.value;
    case 4: return tagValue < c.value;
    default: return tagValue <= c.value;
    }
}

// What tag `id` holds in cycle `round` (from 1 on): 0 to 99, changed in every cycle.
std::int32_t TagValueIn(std::uint64_t round, std::uint32_t id)
{
    return static_cast<std::int32_t>((round * 7 + id) % 100);
}

// Time trigger n fires every day at one of the times the clock reaches in a run.
std::uint32_t TimeOf(std::uint32_t n) { return (1 + n % kClockSteps) * kClockStepSeconds; }

// How often trigger `trigger` fires in `rounds` cycles: a repeating cyclic trigger at the first
// cycle and then once a period; a comparison, evaluated at its tag's change and again at the poll
// while it holds, twice in each cycle whose value makes it hold; a daily time trigger once, at
// the poll that brings the clock to its time.
std::uint64_t ExpectedFirings(std::uint32_t trigger, std::uint64_t rounds)
{
    if (trigger < kCyclicTriggers) {
        const std::uint64_t cyclesPerPeriod = PeriodSeconds(trigger) * 1000 / kCycleMs;
        return rounds == 0 ? 0 : 1 + (rounds - 1) / cyclesPerPeriod;
    }
    if (trigger < kCyclicTriggers + kCompareTriggers) {
        const Comparison c = ComparisonOf(trigger - kCyclicTriggers);
        std::uint64_t firings = 0;
        for (std::uint64_t round = 1; round <= rounds; ++round) {
            firings += Holds(c, TagValueIn(round, c.tag)) ? 2 : 0;
        }
        return firings;
    }
    const std::uint64_t clock = rounds / kCyclesPerClockStep * kClockStepSeconds;
    return clock >= TimeOf(trigger - kCyclicTriggers - kCompareTriggers) ? 1 : 0;
}

// The groups whose triggers fired other than the workload fixes over `rounds` cycles, each with
// how many of its triggers did and its firings against the expected; empty when all did right.
std::string WrongCounts(const std::vector<std::uint64_t>& fired, std::uint64_t rounds)
{
    struct Group {
        const char* name;
        std::uint32_t first;
        std::uint32_t count;
    };
    std::string wrong;
    for (const Group& group : {Group{"cyclic", 0, kCyclicTriggers},
                               Group{"comparison", kCyclicTriggers, kCompareTriggers},
                               Group{"time", kCyclicTriggers + kCompareTriggers, kTimeTriggers}}) {
        std::uint32_t off = 0;
        std::uint64_t firings = 0;
        std::uint64_t expected = 0;
        for (std::uint32_t n = group.first; n < group.first + group.count; ++n) {
            const std::uint64_t should = ExpectedFirings(n, rounds);
            off += fired[n] != should ? 1 : 0;
            firings += fired[n];
            expected += should;
        }
        if (off != 0) {
            wrong += std::string(wrong.empty() ? "" : "; ") + group.name + ": " + std::to_string(off) + " of " +
                     std::to_string(group.count) + " triggers off, " + std::to_string(firings) + " firings of " +
                     std::to_string(expected);
        }
    }
    return wrong;
}

class BenchHost : public ScriptHostNull {
public:
    std::string GetProjectFilePath() const override { return path; }
    bool GetClock(KTN::Utility::DateTime& now) const override
    {
        const std::uint32_t seconds = clockSeconds % 86400;
        now = KTN::Utility::DateTime::ConstructFromParts(static_cast<std::uint8_t>(seconds % 60),
                                                         static_cast<std::uint8_t>(seconds / 60 % 60),
                                                         static_cast<std::uint8_t>(seconds / 3600), 1, 6, 2026);
        return true;
    }
    // Trigger n changes to screen n + 1.
    void ChangeScreen(std::uint16_t screenId, std::uint8_t) override
    {
        if (screenId >= 1 && screenId <= fired.size()) {
            ++fired[screenId - 1];
        }
    }
    bool RegisterClockEvent(KTN::Utility::ClockEventAbs& event, bool insert) override
    {
        if (insert) {
            clock.insert(&event);
        } else {
            clock.erase(&event);
        }
        return true;
    }

    std::string path;
    std::set<KTN::Utility::ClockEventAbs*> clock;
    std::uint32_t clockSeconds = 0;
    std::vector<std::uint64_t> fired = std::vector<std::uint64_t>(kTriggers, 0);
};

struct Setup {
    Setup()
    {
        Os::SetFakeTick(1000000);
        Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path());
        TagRegistry::DestroyInstance();
        TagRegistry::Instance().AppendBucket(1, kTags);
        for (std::uint32_t id = 1; id <= kTags; ++id) {
            TagRegistry::Instance().SetValue(id, TagRegistry::ValueWord::Owned(std::make_unique<NumericValue<std::int32_t>>(0)));
        }
        host->path = (std::filesystem::temp_directory_path() / "trigger-cycle-bench.bin").string();
        ProjectWriter::ProjectFile file;
        ProjectWriter::AddScriptTable(file, {});
        ProjectWriter::TriggerTableDefinition table;
        using Def = ProjectWriter::TriggerDefinition;
        for (std::uint32_t n = 0; n < kTriggers; ++n) {
            table.actions.push_back(ProjectWriter::TriggerActionEntry::Screen(n + 1));
        }
        const auto action = [](std::uint32_t n) { return std::vector<std::uint16_t>{static_cast<std::uint16_t>(n)}; };
        for (std::uint32_t n = 0; n < kCyclicTriggers; ++n) {
            table.triggers.push_back({0, Def::kRepeat, PeriodSeconds(n), action(n), {}});
        }
        for (std::uint32_t n = 0; n < kCompareTriggers; ++n) {
            const Comparison c = ComparisonOf(n);
            table.triggers.push_back({1, 0, 0, action(kCyclicTriggers + n),
                                      ProjectWriter::CompareRecord(c.op, c.tag, static_cast<std::uint32_t>(c.value))});
        }
        for (std::uint32_t n = 0; n < kTimeTriggers; ++n) {
            const std::uint32_t at = TimeOf(n);
            table.triggers.push_back({10, 0, 0, action(kCyclicTriggers + kCompareTriggers + n),
                                      ProjectWriter::WordsRecord({0x7F, at / 3600, at / 60 % 60, at % 60})});
        }
        ProjectWriter::AddTriggerTable(file, table);
        const std::vector<std::uint8_t> bytes = file.Build();
        std::ofstream(host->path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ProjectSectionHeader header;
        std::memcpy(header.Data(), bytes.data(), ProjectSectionHeader::kSize);
        ProjectStream stream;
        stream.Open(host->path);
        events->Deserialize(stream, header);
        events->ActivateTriggers();
    }
    ~Setup()
    {
        events.reset(); // the triggers leave their tags before the tags go
        TagRegistry::DestroyInstance();
        std::filesystem::remove(host->path);
    }
    Setup(const Setup&) = delete;
    Setup& operator=(const Setup&) = delete;

    void Cycle()
    {
        ++round;
        Os::AdvanceFakeTick(kCycleMs);
        for (std::uint32_t id = 1; id <= kTags; ++id) {
            TagRegistry::Instance().Find(id)->SetFromInt32(TagValueIn(round, id));
        }
        GuiCallQueue::Instance().RunAll();
        events->Process();
        if (round % kCyclesPerClockStep == 0) {
            host->clockSeconds += kClockStepSeconds;
            const std::set<KTN::Utility::ClockEventAbs*> registered = host->clock;
            for (KTN::Utility::ClockEventAbs* event : registered) {
                event->NotifyClock(1);
            }
        }
    }

    // The real tick comes back when the run is over.
    Os::TickOverrideScope tick;
    std::shared_ptr<BenchHost> host = std::make_shared<BenchHost>();
    std::unique_ptr<EventManager> events = std::make_unique<EventManager>(host);
    std::uint64_t round = 0;
};

// A run of the workload's cycles, failed unless every trigger fired as often as it fixes.
void TriggerCycle(benchmark::State& state)
{
    Setup setup;
    for (auto _ : state) {
        setup.Cycle();
    }
    if (const std::string wrong = WrongCounts(setup.host->fired, setup.round); !wrong.empty()) {
        FailCheck(state, "the cycles did not do their work: " + wrong);
    }
}
BENCHMARK(TriggerCycle)->Iterations(kRounds)->Repetitions(5)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter(MedianReporter::Clock::Real);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.Failed("TriggerCycle")) {
        std::printf("\nno figure: a run's triggers did not fire as often as the workload fixes\n");
    } else if (const double cycle = reporter.Median("TriggerCycle") * 1e-6; cycle > 0) {
        std::printf("\ntriggers: %u, cycle: %.1f us (median of the runs), fraction of the 100 ms script cycle: "
                    "%.5f (goal: under 0.01)\n",
                    kTriggers, cycle * 1e6, cycle / kScriptCycleSeconds);
    }
    return reporter.ReportFailures();
}
