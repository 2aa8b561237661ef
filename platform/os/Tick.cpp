/*
 * Reads CLOCK_MONOTONIC as nanoseconds and derives from it both a wrapping 32-bit millisecond tick
 * and a 64-bit counter. Overrides held in atomics sit in between: a fake tick replaces the clock,
 * an offset is added to it, and a flag switches the counter off. The tick overrides do not touch
 * the counter or SleepMs.
 */
#include "platform/os/Tick.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace {

std::atomic<uint32_t> g_tickOffset{0};
// Negative while no fake tick is set.
std::atomic<int64_t> g_fakeTick{-1};
std::atomic<bool> g_counterAvailable{true};

uint64_t MonotonicNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ULL + static_cast<uint64_t>(now.tv_nsec);
}

} // namespace

uint32_t GetTickCountMs() {
    const int64_t fake = g_fakeTick.load();
    if (fake >= 0) {
        // A fake tick is returned as it is; the offset applies to the real clock only.
        return static_cast<uint32_t>(fake);
    }
    // Truncation to 32 bits is the wrap of the counter.
    return static_cast<uint32_t>(MonotonicNanoseconds() / 1000000ULL) + g_tickOffset.load();
}

uint32_t GetMillisecondTicks() {
    return GetTickCountMs();
}

void SleepMs(uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool ReadPerformanceCounter(uint64_t* count) {
    if (count == nullptr || !g_counterAvailable.load()) {
        return false;
    }
    *count = MonotonicNanoseconds();
    return true;
}

uint64_t ReadPerformanceFrequency() {
    return g_counterAvailable.load() ? 1000000000ULL : 0;
}

namespace Os {

void SetTickOffset(uint32_t offset) {
    g_tickOffset.store(offset);
}

uint32_t GetTickOffset() {
    return g_tickOffset.load();
}

void SetFakeTick(std::optional<uint32_t> tick) {
    g_fakeTick.store(tick ? static_cast<int64_t>(*tick) : -1);
}

void AdvanceFakeTick(uint32_t milliseconds) {
    int64_t current = g_fakeTick.load();
    while (current >= 0) {
        // Adding in 32 bits keeps the wrap: 4294967290 advanced by 10 gives 4, never a negative
        // value that would read as unset.
        const int64_t next = static_cast<uint32_t>(static_cast<uint32_t>(current) + milliseconds);
        if (g_fakeTick.compare_exchange_weak(current, next)) {
            return;
        }
    }
}

void SetPerformanceCounterAvailable(bool available) {
    g_counterAvailable.store(available);
}

// Sets the defaults, not the values found at construction, so an inner scope's end also clears an
// outer one's overrides.
TickOverrideScope::~TickOverrideScope() {
    SetTickOffset(0);
    SetFakeTick(std::nullopt);
    SetPerformanceCounterAvailable(true);
}

} // namespace Os
