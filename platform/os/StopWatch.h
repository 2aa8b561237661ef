#pragma once
// Stop watch on the high-resolution counter. The logger keeps one as its time source, so the
// four fields keep this order.

#include <cstdint>

namespace KTN::Utility {

class StopWatch {
public:
    StopWatch();

    // Clears last and total and takes a new start count; the frequency is kept.
    void Restart();
    // last = now; total += last - start.
    void Stop();
    // Milliseconds from the start count to now; -1.0 without a counter (frequency 0).
    double ElapsedMs() const;

    uint64_t start = 0;
    uint64_t last = 0;
    uint64_t total = 0;
    uint64_t frequency = 0;
};

} // namespace KTN::Utility
