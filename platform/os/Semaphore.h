#pragma once
// Counting semaphore. Waits measure their time-out on the steady clock, so a change of the
// wall clock neither shortens nor stretches them.

#include "platform/os/KernelObject.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Os {

// The largest maximum count a semaphore of the runtime is created with.
inline constexpr int32_t MaxSemaphoreCount = 256;

class Semaphore final : public KernelObject {
public:
    Semaphore(int32_t initialCount, int32_t maximumCount);

    uint32_t Wait(uint32_t timeoutMs) override;

    // Adds `count`; fails (last error 298) and changes nothing when the count would pass
    // the maximum. `previous` receives the count before the release.
    bool Release(int32_t count, int32_t* previous);

    int32_t Count() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    int32_t m_count;
    const int32_t m_maximum;
};

// Null (last error 87) when the counts are out of range: maximum 1..256, 0 <= initial <= maximum.
ObjectHandle CreateSemaphore(int32_t initialCount, int32_t maximumCount);

// Tests: the next `count` creations fail (null, last error 8).
void FailNextSemaphoreCreations(int count);

// False (last error 6) when the handle is not a semaphore.
bool ReleaseSemaphore(ObjectHandle handle, int32_t count, int32_t* previous = nullptr);

// Wakes every waiter (a release of 256) and closes the handle; nothing for a null handle.
void CloseSemaphore(ObjectHandle handle);

} // namespace Os
