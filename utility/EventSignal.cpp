#include "utility/EventSignal.h"

#include "platform/os/Tick.h"

void EventSignal::Wait(ScopedLock& lock) {
    if (!lock.locked) {
        return;
    }
    lock.Unlock();
    while (Os::WaitForSingleObject(m_handle, Os::Infinite) != Os::WaitObject0) {
        // A failed wait is retried: the caller relies on returning signalled. Without a handle
        // there is nothing that could ever signal, so do not spin on it.
        if (m_handle == nullptr) {
            break;
        }
    }
    lock.Relock();
}

bool EventSignal::WaitFor(ScopedLock& lock, uint32_t timeoutMs) {
    if (!lock.locked) {
        return false;
    }
    lock.Unlock();
    const uint32_t result = Os::WaitForSingleObject(m_handle, timeoutMs);
    lock.Relock();
    return result == Os::WaitTimeout;
}

bool EventSignal::WaitUntil(uint32_t startTick, uint32_t durationMs, ScopedLock& lock) {
    const uint32_t elapsed = GetTickCountMs() - startTick;
    if (elapsed >= durationMs) {
        return false;
    }
    lock.Unlock();
    Os::WaitForSingleObject(m_handle, durationMs - elapsed);
    lock.Relock();
    return true;
}
