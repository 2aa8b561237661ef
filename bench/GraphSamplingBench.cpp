// Graph block sampling: the cost per tag of one sample of a 255-tag block of mixed types against
// a plain loop that reads the same tags into an array (goal: within 2x), and how late the block
// thread's wait on its command queue wakes at a 10 ms period (goal: p99 at most 0.1 period).
// The block's ring is read back, untimed, after each pass over it and after the run: before each
// pass every slot was filled with other values, and every slot sampled must hold every tag's
// value; the plain loop's array must hold them too; the whole cycle must have advanced the ring
// once a cycle, each slot stamped with its cycle's second. Else no ratio is printed and the
// program ends with 1.
// Prints the ratios of the medians of 5 interleaved repetitions, on processor time.

#include "bench/MedianReporter.h"
#include "platform/os/Clock.h"
#include "tags/NumericValue.h"
#include "tags/TagRegistry.h"
#include "trends/GraphBlockManager.h"
#include "trends/GraphBlockThread.h"
#include "utility/BlockingQueue.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::uint32_t kTags = 255;

template <class T>
void Add(std::uint32_t id)
{
    TagRegistry::Instance().SetValue(id, TagRegistry::ValueWord::Owned(std::make_unique<NumericValue<T>>(T(id % 7))));
}

// 255 tags cycling through the eleven value types, and a block over all of them.
struct MixedBlock {
    MixedBlock()
    {
        TagRegistry::DestroyInstance();
        TagRegistry::Instance().AppendBucket(0, kTags);
        GraphBlockRecord record;
        record.id = 1;
        record.samples = 1000;
        record.interval = {1, 0, 0, 0, 0, 0, 0, 0};
        std::vector<GraphBlockTagRecord> tags;
        for (std::uint32_t id = 0; id < kTags; ++id) {
            switch (id % 11) {
            case 0: Add<bool>(id); break;
            case 1: Add<std::int8_t>(id); break;
            case 2: Add<std::int16_t>(id); break;
            case 3: Add<std::int32_t>(id); break;
            case 4: Add<std::int64_t>(id); break;
            case 5: Add<std::uint8_t>(id); break;
            case 6: Add<std::uint16_t>(id); break;
            case 7: Add<std::uint32_t>(id); break;
            case 8: Add<std::uint64_t>(id); break;
            case 9: Add<float>(id); break;
            default: Add<double>(id); break;
            }
            tags.push_back({id, id});
            values.push_back(TagRegistry::Instance().Find(id));
        }
        record.tagCount = static_cast<std::uint8_t>(kTags);
        manager.CreateGraphBlock(record, tags, 0);
        block = manager.GetBlock(0);
    }
    ~MixedBlock()
    {
        manager.StopAll();
        TagRegistry::DestroyInstance();
    }

    // Every slot of the ring sampled with the tags at other values than theirs, then the values
    // put back.
    void FillRingWithOthers()
    {
        std::vector<double> kept;
        for (TagValue* value : values) {
            kept.push_back(value->AsDouble());
            value->SetFromDouble(value->AsDouble() == 0 ? 1 : 0);
        }
        for (std::uint32_t slot = 0; slot < block->GetCapacity(); ++slot) {
            for (const auto& sampler : block->LiveSamplers()) {
                sampler->Sample(slot);
            }
        }
        for (std::size_t i = 0; i < values.size(); ++i) {
            values[i]->SetFromDouble(kept[i]);
        }
    }

    // How many of the tags' values the slot holds.
    long HeldAt(std::uint32_t slot) const
    {
        long held = 0;
        const auto& samplers = block->LiveSamplers();
        for (std::size_t i = 0; i < samplers.size(); ++i) {
            held += samplers[i]->GetAt(slot) == values[i]->AsDouble() ? 1 : 0;
        }
        return held;
    }

    GraphBlockManager manager;
    GraphBlock* block = nullptr;
    std::vector<TagValue*> values;
};

// Whether the slots [0, sampled) hold every tag's value; the run fails when one does not.
void CheckSampled(benchmark::State& state, const MixedBlock& mixed, std::uint32_t sampled)
{
    for (std::uint32_t at = 0; at < sampled; ++at) {
        if (const long held = mixed.HeldAt(at); held != kTags) {
            FailCheck(state, "slot " + std::to_string(at) + " of the ring holds the sample of " + std::to_string(held) +
                                 " of " + std::to_string(kTags) + " tags");
            return;
        }
    }
}

// Each pass over the ring is checked and the ring filled with other values again, untimed, so
// that every round's sample is seen.
void SampleMixedBlock(benchmark::State& state)
{
    MixedBlock mixed;
    mixed.FillRingWithOthers();
    const auto& samplers = mixed.block->LiveSamplers();
    const std::uint32_t capacity = mixed.block->GetCapacity();
    std::uint32_t slot = 0;
    for (auto _ : state) {
        for (const auto& sampler : samplers) {
            sampler->Sample(slot);
        }
        slot = (slot + 1) % capacity;
        if (slot == 0) {
            Untimed(state, [&] {
                CheckSampled(state, mixed, capacity);
                mixed.FillRingWithOthers();
            });
        }
    }
    state.SetItemsProcessed(state.iterations() * kTags);
    CheckSampled(state, mixed, slot);
    // The last slot's count is shown (a whole pass was checked, and the ring filled anew, in the
    // loop).
    state.counters["tags stored"] = slot == 0 ? kTags : static_cast<double>(mixed.HeldAt(slot - 1));
}
BENCHMARK(SampleMixedBlock)->Repetitions(5);

void PlainLoopOverTheSameTags(benchmark::State& state)
{
    MixedBlock mixed;
    std::vector<double> array(kTags, -1.0);
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < kTags; ++i) {
            array[i] = mixed.values[i]->AsDouble();
        }
        benchmark::DoNotOptimize(array.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTags);
    for (std::uint32_t i = 0; i < kTags; ++i) {
        if (array[i] != mixed.values[i]->AsDouble()) {
            FailCheck(state, "the loop did not read tag " + std::to_string(i));
            break;
        }
    }
}
BENCHMARK(PlainLoopOverTheSameTags)->Repetitions(5);

// A whole cycle of the thread: the sample with its time stamp, the ring and the notifications.
void WholeSampleCycle(benchmark::State& state)
{
    MixedBlock mixed;
    mixed.block->StartStop(true);
    GraphBlockThread thread(*mixed.block);
    thread.SetWait([](std::uint32_t) { return 3u; });
    thread.SetSleep([](std::uint32_t) {});
    Os::DeviceClock::Instance().UseManualTime(1797314407000);
    GraphBlock& block = *mixed.block;
    const std::uint32_t capacity = block.GetCapacity();
    const std::uint32_t startIndex = block.GetWriteIndex();
    const std::uint32_t startCount = block.GetSampleCount();
    for (auto _ : state) {
        Os::DeviceClock::Instance().AdvanceManualTime(1000);
        thread.Cycle();
    }
    state.SetItemsProcessed(state.iterations() * kTags);
    // One sample a cycle: the ring advanced by the cycles, its count grew by them up to the ring's
    // size less one, each slot kept holds the second of its cycle, the last one every tag's value.
    const benchmark::IterationCount cycles = state.iterations();
    const std::uint32_t index = block.GetWriteIndex();
    const std::uint32_t count = block.GetSampleCount();
    const std::int64_t lastStamp = GraphBlockThread::SampleTimeNow();
    Os::DeviceClock::Instance().UseManualTime(std::nullopt);
    const std::uint32_t last = (index + capacity - 1) % capacity;
    std::uint32_t stamped = 0;
    while (stamped < std::min<benchmark::IterationCount>(cycles, count) &&
           block.GetTimeStamp((last + capacity - stamped) % capacity) == lastStamp - 1000 * std::int64_t(stamped)) {
        ++stamped;
    }
    if (index != (startIndex + cycles) % capacity ||
        count != std::min<benchmark::IterationCount>(startCount + cycles, capacity - 1) ||
        stamped != std::min<benchmark::IterationCount>(cycles, count) || mixed.HeldAt(last) != kTags) {
        FailCheck(state, std::to_string(cycles) + " cycles left the ring at slot " + std::to_string(index) + " with " +
                             std::to_string(count) + " samples, " + std::to_string(stamped) +
                             " of them stamped in turn, the last holding " + std::to_string(mixed.HeldAt(last)) +
                             " tags' values");
    }
}
BENCHMARK(WholeSampleCycle);

using SteadyClock = std::chrono::steady_clock;
constexpr auto kPeriod = std::chrono::milliseconds(10);
constexpr int kCycles = 1000;

// Runs 1000 waits at a 10 ms period and reports the lateness of the wake-ups as fractions of the
// period: the p99 and the worst. `wait` waits until the target it is given.
template <class Wait>
void MeasureLateness(benchmark::State& state, Wait wait)
{
    std::vector<double> lateness;
    for (auto _ : state) {
        lateness.clear();
        auto target = SteadyClock::now() + kPeriod;
        for (int i = 0; i < kCycles; ++i) {
            wait(target);
            const std::chrono::duration<double> late = SteadyClock::now() - target;
            lateness.push_back(std::max(late.count(), 0.0) / std::chrono::duration<double>(kPeriod).count());
            target += kPeriod;
        }
    }
    std::sort(lateness.begin(), lateness.end());
    state.counters["p99_of_period"] = lateness[static_cast<std::size_t>(std::ceil(0.99 * kCycles)) - 1];
    state.counters["worst_of_period"] = lateness.back();
}

// The block thread's wait driven at a 10 ms period: each wait is the whole milliseconds left to
// the next period boundary, as the thread computes it from the millisecond tick (so it may wake
// up to 1 ms early, which counts as on time, as the thread's 50 ms margin makes it).
void WaitPopLateness(benchmark::State& state)
{
    CommandQueue queue;
    MeasureLateness(state, [&queue](SteadyClock::time_point target) {
        const auto left = std::chrono::floor<std::chrono::milliseconds>(target - SteadyClock::now());
        benchmark::DoNotOptimize(queue.WaitPop(static_cast<std::uint32_t>(std::max<std::int64_t>(left.count(), 0))));
    });
}
BENCHMARK(WaitPopLateness)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same schedule with the standard library's sleep: what the machine's scheduler alone adds,
// to tell the queue's share of the lateness from the machine's.
void SleepUntilLateness(benchmark::State& state)
{
    MeasureLateness(state, [](SteadyClock::time_point target) { std::this_thread::sleep_until(target); });
}
BENCHMARK(SleepUntilLateness)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    InitializeInterleaved(argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double sample = reporter.Median("SampleMixedBlock");
    const double plain = reporter.Median("PlainLoopOverTheSameTags");
    std::printf("\n");
    if (reporter.Failed("SampleMixedBlock")) {
        std::printf("the block did not store every tag's sample: its time is not compared\n");
    } else if (sample > 0 && plain > 0) {
        std::printf("tags whose value the block's ring holds after sampling: %.0f of %u\n",
                    reporter.Counter("SampleMixedBlock", "tags stored"), kTags);
        std::printf("one sample of the block / plain loop over the same tags: %6.2f (goal <= 2)\n", sample / plain);
    }
    const double p99 = reporter.Counter("WaitPopLateness", "p99_of_period", -1);
    const double sleepP99 = reporter.Counter("SleepUntilLateness", "p99_of_period", -1);
    if (p99 >= 0) {
        std::printf("block thread's wake-up, p99 lateness: %6.3f period (goal <= 0.1); the scheduler alone: %6.3f\n",
                    p99, sleepP99);
    }
    benchmark::Shutdown();
    return reporter.ReportFailures();
}
