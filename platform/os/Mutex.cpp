/*
 * Provides the process-local mutex and the entry points that serve both mutex kinds. A LocalMutex
 * keeps an owner and a depth under a short internal lock; waiters sleep on the condition variable
 * until the owner is 0.
 */
#include "platform/os/Mutex.h"

#include "platform/os/LastError.h"
#include "platform/os/NamedMutex.h"
#include "platform/os/Thread.h"

#include <chrono>

namespace Os {

LocalMutex::LocalMutex(bool initialOwner) {
    if (initialOwner) {
        m_owner = GetCurrentThreadId();
        m_depth = 1;
    }
}

uint32_t LocalMutex::Wait(uint32_t timeoutMs) {
    const uint32_t self = GetCurrentThreadId();
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_owner == self) {
        // Each re-entry needs its own release: initial ownership plus one Wait gives depth 2, so
        // the second ReleaseOwnership frees the mutex.
        ++m_depth;
        return WaitObject0;
    }
    const auto isFree = [this] { return m_owner == 0; };
    // Infinite is handled apart because as a number of milliseconds it would end after about 49.7
    // days.
    if (timeoutMs == Infinite) {
        m_cv.wait(lock, isFree);
    } else if (!m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), isFree)) {
        return WaitTimeout;
    }
    m_owner = self;
    m_depth = 1;
    return WaitObject0;
}

bool LocalMutex::ReleaseOwnership() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_owner != GetCurrentThreadId()) {
        SetLastError(Error::NotOwner);
        return false;
    }
    if (--m_depth == 0) {
        m_owner = 0;
        m_cv.notify_one();
    }
    return true;
}

ObjectHandle CreateMutex(bool initialOwner, const char* name) {
    if (name == nullptr) {
        SetLastError(Error::Success);
        return new LocalMutex(initialOwner);
    }
    auto* mutex = new NamedMutex(name);
    if (!mutex->IsValid()) {
        // Read before Release, which drops the only reference and deletes the object.
        const int openErrno = mutex->OpenErrno();
        mutex->Release();
        SetLastErrorFromErrno(openErrno);
        return nullptr;
    }
    // Only a holder in this or another process makes the mutex "exist" here: a lock file
    // left behind by an ended process is not held by anybody.
    if (initialOwner && !mutex->TryAcquire()) {
        SetLastError(Error::AlreadyExists);
        return mutex;
    }
    SetLastError(Error::Success);
    return mutex;
}

bool ReleaseMutex(ObjectHandle handle) {
    // The cast gives null for a null handle and for another kind of object, so both end in
    // InvalidHandle.
    auto* mutex = dynamic_cast<MutexObject*>(handle);
    if (mutex == nullptr) {
        SetLastError(Error::InvalidHandle);
        return false;
    }
    return mutex->ReleaseOwnership();
}

} // namespace Os
