/*
 * Keeps a count under a mutex: a wait sleeps until the count is above 0 and takes one, a release
 * adds to it and wakes waiters. The free functions check handles and arguments and report failures
 * through the last error, while Wait reports by its return value alone.
 */
#include "platform/os/Semaphore.h"

#include "platform/os/LastError.h"

#include <atomic>
#include <chrono>

namespace Os {

namespace {
std::atomic<int> g_failingCreations{0};
} // namespace

Semaphore::Semaphore(int32_t initialCount, int32_t maximumCount)
    : m_count(initialCount), m_maximum(maximumCount) {}

uint32_t Semaphore::Wait(uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Checked again after each wake-up, so a spurious one, or a count taken by another thread
    // first, does not end the wait. With a time-out of 0 this is a plain try.
    const auto available = [this] { return m_count > 0; };
    if (timeoutMs == Infinite) {
        m_cv.wait(lock, available);
    } else if (!m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), available)) {
        return WaitTimeout;
    }
    --m_count;
    return WaitObject0;
}

bool Semaphore::Release(int32_t count, int32_t* previous) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (count <= 0) {
        SetLastError(Error::InvalidParameter);
        return false;
    }
    // Subtracting keeps a huge `count` from overflowing. With maximum 256 and count 250, a release
    // of 6 passes and 7 fails.
    if (count > m_maximum - m_count) {
        SetLastError(Error::TooManyPosts);
        return false;
    }
    if (previous != nullptr) {
        *previous = m_count;
    }
    m_count += count;
    if (count == 1) {
        m_cv.notify_one();
    } else {
        m_cv.notify_all();
    }
    return true;
}

int32_t Semaphore::Count() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_count;
}

void FailNextSemaphoreCreations(int count) {
    g_failingCreations.store(count);
}

ObjectHandle CreateSemaphore(int32_t initialCount, int32_t maximumCount) {
    if (maximumCount < 1 || maximumCount > MaxSemaphoreCount || initialCount < 0 || initialCount > maximumCount) {
        SetLastError(Error::InvalidParameter);
        return nullptr;
    }
    int failing = g_failingCreations.load();
    while (failing > 0) {
        // A failed exchange reloads `failing`, so threads creating at once use up exactly the
        // requested number of failures.
        if (g_failingCreations.compare_exchange_weak(failing, failing - 1)) {
            SetLastError(Error::NotEnoughMemory);
            return nullptr;
        }
    }
    SetLastError(Error::Success);
    return new Semaphore(initialCount, maximumCount);
}

bool ReleaseSemaphore(ObjectHandle handle, int32_t count, int32_t* previous) {
    // The cast also gives null for a null handle, which therefore ends as an invalid handle.
    auto* semaphore = dynamic_cast<Semaphore*>(handle);
    if (semaphore == nullptr) {
        SetLastError(Error::InvalidHandle);
        return false;
    }
    return semaphore->Release(count, previous);
}

void CloseSemaphore(ObjectHandle handle) {
    if (handle == nullptr) {
        return;
    }
    // Fails when the count is not 0, and then nobody is waiting.
    ReleaseSemaphore(handle, MaxSemaphoreCount);
    CloseHandle(handle);
}

} // namespace Os
