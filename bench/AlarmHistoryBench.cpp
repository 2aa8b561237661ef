// Costs of the persistent alarm history on the device stand-in: loading a full ring at start-up
// (one 8-byte read per record, the write position found by bisection) and recording a persistent
// entry (one synchronous block write). Every load is checked, untimed, to hold each record of the
// ring once; the entries recorded are read back from the blocks after the recording. A run that
// misses any prints no figure and the program ends with 1.

#include "bench/MedianReporter.h"
#include "alarms/FlashHistory.h"
#include "alarms/History.h"
#include "alarms/VrnFlash.h"
#include "platform/hwservices/FakeDevice.h"
#include "tags/TagRegistry.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

constexpr uint32_t BlockRecords = 8192;
constexpr uint32_t RingRecords = 4 * BlockRecords - 1;
constexpr uint32_t FirstTime = 1000;
// The entries a history keeps; the older ones' records are given up.
constexpr uint32_t kHistoryEntries = 1000;
const char* const BlockNames[] = {"{1867FBD0-4FA8-11D7-8B9E-00485412653F}", "{1867FBD1-4FA8-11D7-8B9E-00485412653F}",
                                  "{1867FBD2-4FA8-11D7-8B9E-00485412653F}", "{704EA549-B148-4A34-8BAD-43194A705C6C}"};

std::filesystem::path BenchFolder()
{
    return std::filesystem::temp_directory_path() / ("alarm-history-bench-" + std::to_string(::getpid()));
}

// Four blocks full of system message records but the ring's last record.
void WriteFullRing(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder / "type0");
    for (uint32_t block = 0; block < 4; ++block) {
        std::vector<uint8_t> bytes(BlockRecords * 8, 0xFF);
        for (uint32_t i = 0; i < BlockRecords; ++i) {
            const uint32_t ring = block * BlockRecords + i;
            if (ring == RingRecords) {
                break;
            }
            const uint32_t time = FirstTime + ring;
            const uint8_t record[8] = {11, 0, 0x0C, 0x02, static_cast<uint8_t>(time), static_cast<uint8_t>(time >> 8),
                                       static_cast<uint8_t>(time >> 16), static_cast<uint8_t>(time >> 24)};
            std::copy(record, record + 8, bytes.begin() + static_cast<std::ptrdiff_t>(i) * 8);
        }
        std::ofstream out(folder / "type0" / (std::string(BlockNames[block]) + ".blk"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
}

std::vector<Alarm::HistoryEntry> LoadRing()
{
    Alarm::FlashHistory flash(std::make_shared<VrnFlash>(), TagRegistry::Instance(), 0);
    std::vector<Alarm::HistoryEntry> entries;
    flash.Load(entries);
    return entries;
}

// How many of the times [first, first + count) the entries hold, each counted once.
uint32_t TimesHeld(const std::vector<Alarm::HistoryEntry>& entries, uint32_t first, uint32_t count)
{
    std::vector<bool> held(count, false);
    uint32_t found = 0;
    for (const Alarm::HistoryEntry& entry : entries) {
        const uint32_t at = entry.GetTime() - first;
        if (entry.GetTime() >= first && at < count && !held[at]) {
            held[at] = true;
            ++found;
        }
    }
    return found;
}

void LoadFullRing(benchmark::State& state)
{
    const std::filesystem::path folder = BenchFolder();
    WriteFullRing(folder);
    HwApi::FakeDevice::SetPersistentFolder(folder);
    for (auto _ : state) {
        const std::vector<Alarm::HistoryEntry> entries = LoadRing();
        Untimed(state, [&] {
            if (entries.size() != RingRecords || TimesHeld(entries, FirstTime, RingRecords) != RingRecords) {
                FailCheck(state, "a load gave " + std::to_string(entries.size()) + " entries, not the ring's " +
                                     std::to_string(RingRecords) + " records");
            }
        });
    }
    state.SetItemsProcessed(state.iterations() * RingRecords);
    std::filesystem::remove_all(folder);
}
BENCHMARK(LoadFullRing)->Unit(benchmark::kMillisecond);

void RecordPersistentEntry(benchmark::State& state)
{
    const std::filesystem::path folder = BenchFolder();
    std::filesystem::remove_all(folder);
    HwApi::FakeDevice::SetPersistentFolder(folder);
    auto flash = std::make_shared<Alarm::FlashHistory>(std::make_shared<VrnFlash>(), TagRegistry::Instance(), 0);
    Alarm::History history(flash, 0, kHistoryEntries);
    constexpr uint32_t firstTime = 2;
    uint32_t time = firstTime;
    benchmark::IterationCount added = 0;
    for (auto _ : state) {
        Alarm::HistoryEntry entry = Alarm::HistoryEntry::FromSystemMessage(0, 11, time++);
        entry.SetPersistent();
        added += history.Apply(entry) != Alarm::History::NotAdded ? 1 : 0;
    }
    state.SetItemsProcessed(state.iterations());
    // The blocks hold the newest entries recorded, as many as the history keeps.
    const uint32_t recorded = time - firstTime;
    const uint32_t kept = std::min(recorded, kHistoryEntries);
    const uint32_t held = TimesHeld(LoadRing(), time - kept, kept);
    if (added != state.iterations() || held != kept) {
        FailCheck(state, std::to_string(added) + " of " + std::to_string(recorded) + " entries recorded, " +
                             std::to_string(held) + " of the newest " + std::to_string(kept) + " read back");
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(RecordPersistentEntry)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
