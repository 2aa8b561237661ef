// One cycle of the event manager over 1,000 triggers: 400 cyclic triggers with periods, 400
// comparisons over ten tags that change before every cycle (their updates delivered first, as the
// GUI call queue does), 200 time triggers that the clock polls once every ten cycles, the clock
// ten seconds on at each poll. Each trigger changes to a screen of its own, so the run can tell
// that every trigger fired; only then does it print the mean cycle as a fraction of the 100 ms
// script cycle (goal: under 0.01), then the Google Benchmark figure.

#include "platform/os/DeviceConfig.h"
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
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

namespace {

constexpr std::uint32_t kTags = 10;
constexpr std::uint32_t kTriggers = 1000;
constexpr std::uint32_t kTimeTriggers = 200;
// The polls of the clock a timed run reaches; the time triggers' times are spread over them.
constexpr std::uint32_t kClockSteps = 50;
constexpr std::uint32_t kClockStepSeconds = 10;
constexpr double kScriptCycleSeconds = 0.1;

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
    std::size_t NeverFired() const { return static_cast<std::size_t>(std::count(fired.begin(), fired.end(), 0)); }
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
    std::vector<std::uint32_t> fired = std::vector<std::uint32_t>(kTriggers, 0);
};

struct Setup {
    Setup()
    {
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
        for (std::uint32_t n = 0; n < 400; ++n) {
            table.triggers.push_back({0, Def::kRepeat, 1 + n % 10, action(n), {}});
        }
        // Values 1 to 50 against tags that run through 0 to 99: every comparison comes true.
        for (std::uint32_t n = 0; n < 400; ++n) {
            table.triggers.push_back({1, 0, 0, action(400 + n),
                                      ProjectWriter::CompareRecord(static_cast<std::uint8_t>(n % 6), 1 + n % kTags, 1 + n % 50)});
        }
        for (std::uint32_t n = 0; n < kTimeTriggers; ++n) {
            // Every day at one of the times the clock passes in a timed run.
            const std::uint32_t at = (1 + n % kClockSteps) * kClockStepSeconds;
            table.triggers.push_back(
                {10, 0, 0, action(800 + n), ProjectWriter::WordsRecord({0x7F, at / 3600, at / 60 % 60, at % 60})});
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
        for (std::uint32_t id = 1; id <= kTags; ++id) {
            TagRegistry::Instance().Find(id)->SetFromInt32(static_cast<std::int32_t>((round * 7 + id) % 100));
        }
        GuiCallQueue::Instance().RunAll();
        events->Process();
        if (round % 10 == 0) {
            host->clockSeconds += kClockStepSeconds;
            const std::set<KTN::Utility::ClockEventAbs*> registered = host->clock;
            for (KTN::Utility::ClockEventAbs* event : registered) {
                event->NotifyClock(1);
            }
        }
    }

    std::shared_ptr<BenchHost> host = std::make_shared<BenchHost>();
    std::unique_ptr<EventManager> events = std::make_unique<EventManager>(host);
    std::uint64_t round = 0;
};

void TriggerCycle(benchmark::State& state)
{
    Setup setup;
    for (auto _ : state) {
        setup.Cycle();
    }
}
BENCHMARK(TriggerCycle);

} // namespace

int main(int argc, char** argv)
{
    {
        Setup setup;
        constexpr int kRounds = 500;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRounds; ++i) {
            setup.Cycle();
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (const std::size_t never = setup.host->NeverFired(); never != 0) {
            std::printf("%zu of %u triggers never fired: the cycle did not do its work, no figure\n", never, kTriggers);
            return 1;
        }
        std::printf("triggers: 1000, cycle: %.1f us, fraction of the 100 ms script cycle: %.5f (goal: under 0.01)\n",
                    took.count() / kRounds * 1e6, took.count() / kRounds / kScriptCycleSeconds);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
