#pragma once
// Millisecond tick and the high-resolution counter. The tick is a 32-bit count that wraps
// after about 49.7 days; every comparison of ticks is an unsigned difference. Tests move the
// tick by an offset (to cross the wrap) or freeze it at a value of their own.

#include <cstdint>
#include <optional>

// Milliseconds since system start, truncated to 32 bits.
uint32_t GetTickCountMs();
// The same value; the name most callers use.
uint32_t GetMillisecondTicks();
// Suspends the calling thread.
void SleepMs(uint32_t milliseconds);
// The current high-resolution count (nanoseconds); false when no counter is available.
bool ReadPerformanceCounter(uint64_t* count);
// Counts per second of that counter; 0 when none is available.
uint64_t ReadPerformanceFrequency();

namespace Os {

// Added to the real tick (modulo 2^32).
void SetTickOffset(uint32_t offset);
uint32_t GetTickOffset();
// While set, GetTickCountMs returns this value instead of the clock.
void SetFakeTick(std::optional<uint32_t> tick);
void AdvanceFakeTick(uint32_t milliseconds);
// Tests without a high-resolution counter: frequency 0, ReadPerformanceCounter false.
void SetPerformanceCounterAvailable(bool available);

// Restores the real tick and counter when the scope ends.
class TickOverrideScope {
public:
    TickOverrideScope() = default;
    ~TickOverrideScope();
    TickOverrideScope(const TickOverrideScope&) = delete;
    TickOverrideScope& operator=(const TickOverrideScope&) = delete;
};

} // namespace Os
