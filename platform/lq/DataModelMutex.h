#pragma once
// The lock of a data object: re-entrant (an observer reads the value it is told about on the
// storing thread, under the same lock), and taken once for every value a communication reads.
// Uncontended, taking and leaving it are a few inline instructions (the owner's mark and one
// atomic operation each way) where the system's re-entrant mutex costs a call and its type
// dispatch on both; a thread that finds it taken sleeps on its word (a futex) until the owner
// lets go.

#include <atomic>
#include <cstdint>

namespace DataModel {

class DataMutex {
public:
    DataMutex() = default;
    DataMutex(const DataMutex&) = delete;
    DataMutex& operator=(const DataMutex&) = delete;

    // BasicLockable and Lockable, for std::unique_lock.
    void lock()
    {
        const std::uintptr_t self = Self();
        if (m_owner.load(std::memory_order_relaxed) == self) {
            ++m_depth; // only the owner reaches here, and only the owner writes the depth
            return;
        }
        int expected = Free;
        if (!m_state.compare_exchange_strong(expected, Held, std::memory_order_acquire, std::memory_order_relaxed)) {
            LockContended();
        }
        m_owner.store(self, std::memory_order_relaxed);
        m_depth = 1;
    }
    bool try_lock()
    {
        const std::uintptr_t self = Self();
        if (m_owner.load(std::memory_order_relaxed) == self) {
            ++m_depth;
            return true;
        }
        int expected = Free;
        if (!m_state.compare_exchange_strong(expected, Held, std::memory_order_acquire, std::memory_order_relaxed)) {
            return false;
        }
        m_owner.store(self, std::memory_order_relaxed);
        m_depth = 1;
        return true;
    }
    void unlock()
    {
        if (--m_depth != 0) {
            return;
        }
        m_owner.store(0, std::memory_order_relaxed);
        if (m_state.exchange(Free, std::memory_order_release) == Waited) {
            WakeOne();
        }
    }

private:
    enum : int { Free = 0, Held = 1, Waited = 2 };

    // Marks the word as waited for and sleeps until it can take it.
    void LockContended();
    // Wakes one thread asleep in LockContended.
    void WakeOne();
    // A mark of the calling thread, distinct among the living threads and never 0.
    static std::uintptr_t Self()
    {
        static thread_local const char mark = 0;
        return reinterpret_cast<std::uintptr_t>(&mark);
    }

    std::atomic<int> m_state{Free};
    // The owning thread's mark, 0 when free. Compared against the caller's own mark only: it can
    // equal that only when the caller stored it and has not let go since.
    std::atomic<std::uintptr_t> m_owner{0};
    unsigned m_depth = 0;
};

} // namespace DataModel
