/*
 * Stores raw readings of the high-resolution counter and converts to milliseconds only in
 * ElapsedMs, which changes no field.
 */
#include "platform/os/StopWatch.h"

#include "platform/os/Tick.h"

namespace KTN::Utility {

StopWatch::StopWatch() {
    frequency = ReadPerformanceFrequency();
    ReadPerformanceCounter(&start);
}

void StopWatch::Restart() {
    last = 0;
    total = 0;
    ReadPerformanceCounter(&start);
}

void StopWatch::Stop() {
    ReadPerformanceCounter(&last);
    total += last - start;
}

double StopWatch::ElapsedMs() const {
    if (frequency == 0) {
        return -1.0;
    }
    uint64_t now = 0;
    ReadPerformanceCounter(&now);
    // At a frequency of 1000000, a difference of 2500 counts gives 2.5 ms.
    return static_cast<double>(now - start) / static_cast<double>(frequency) * 1000.0;
}

} // namespace KTN::Utility
