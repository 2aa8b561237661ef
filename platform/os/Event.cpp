/*
 * Implements a waitable flag with a mutex and a condition variable, plus handle calls that first
 * check by dynamic_cast that the object is an event. Set raises the flag and wakes waiters; Wait
 * blocks until it sees the flag and, for auto-reset, clears it under the same lock, so one Set
 * releases one waiter.
 */
#include "platform/os/Event.h"

#include "platform/os/LastError.h"

#include <chrono>

namespace Os {

Event::Event(bool manualReset, bool initialState) : m_manualReset(manualReset), m_signalled(initialState) {}

uint32_t Event::Wait(uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto signalled = [this] { return m_signalled; };
    if (timeoutMs == Infinite) {
        m_cv.wait(lock, signalled);
    } else if (!m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), signalled)) {
        return WaitTimeout;
    }
    if (!m_manualReset) {
        m_signalled = false;
    }
    return WaitObject0;
}

void Event::Set() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signalled = true;
    if (m_manualReset) {
        m_cv.notify_all();
    } else {
        // With nobody waiting, the flag stays up for the next Wait.
        m_cv.notify_one();
    }
}

void Event::Reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signalled = false;
}

bool Event::IsSet() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_signalled;
}

ObjectHandle CreateEvent(bool manualReset, bool initialState) {
    SetLastError(Error::Success);
    return new Event(manualReset, initialState);
}

bool SetEvent(ObjectHandle handle) {
    auto* event = dynamic_cast<Event*>(handle);
    if (event == nullptr) {
        SetLastError(Error::InvalidHandle);
        return false;
    }
    event->Set();
    return true;
}

bool ResetEvent(ObjectHandle handle) {
    auto* event = dynamic_cast<Event*>(handle);
    if (event == nullptr) {
        SetLastError(Error::InvalidHandle);
        return false;
    }
    event->Reset();
    return true;
}

} // namespace Os
