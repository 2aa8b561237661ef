#pragma once
// The critical section of the runtime: re-entrant, because an owner may be called back under
// its own lock (a system-message observer that posts again, a request handler that queues more).

#include <mutex>

namespace Os {

class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter() { m_mutex.lock(); }
    void Leave() { m_mutex.unlock(); }
    bool TryEnter() { return m_mutex.try_lock(); }

    // BasicLockable, for std::lock_guard and condition_variable_any.
    void lock() { Enter(); }
    void unlock() { Leave(); }
    bool try_lock() { return TryEnter(); }

private:
    std::recursive_mutex m_mutex;
};

} // namespace Os

// A held critical section. `locked` is true while this scope holds the section; a wait
// (EventSignal) clears it while it has let go, and the destructor leaves the section only
// when it is still set.
struct ScopedLock {
    explicit ScopedLock(Os::CriticalSection& cs) : section(&cs), locked(false) {
        section->Enter();
        locked = true;
    }
    ~ScopedLock() {
        if (locked) {
            section->Leave();
        }
    }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

    // Leaves the section early; a second call does nothing.
    void Unlock() {
        if (locked) {
            locked = false;
            section->Leave();
        }
    }
    // Enters the section again after Unlock; does nothing while held.
    void Relock() {
        if (!locked) {
            section->Enter();
            locked = true;
        }
    }

    Os::CriticalSection* section;
    bool locked;
};
