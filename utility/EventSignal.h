#pragma once
// The wait of a condition under a critical section: the caller holds the section, lets go of it
// for exactly the duration of a wait on an event or semaphore, and holds it again afterwards
// whatever the wait reported.

#include "platform/os/CriticalSection.h"
#include "platform/os/KernelObject.h"

#include <cstdint>

class EventSignal {
public:
    // The handle stays its owner's; the signal only waits on it.
    explicit EventSignal(Os::ObjectHandle handle = nullptr) : m_handle(handle) {}

    // Returns at once when `lock` is not held; otherwise waits until signalled (retrying a
    // failed wait).
    void Wait(ScopedLock& lock);
    // True only when the wait timed out; false when signalled, when the wait failed or when
    // `lock` is not held (then without waiting).
    bool WaitFor(ScopedLock& lock, uint32_t timeoutMs);
    // False, without touching the lock, when `durationMs` have passed since `startTick` (an
    // unsigned 32-bit difference, right across a wrap of the tick). Otherwise waits for the
    // rest of the duration and returns true, signalled or not.
    bool WaitUntil(uint32_t startTick, uint32_t durationMs, ScopedLock& lock);

    Os::ObjectHandle Handle() const { return m_handle; }

protected:
    Os::ObjectHandle m_handle;
};
