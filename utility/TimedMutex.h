#pragma once
// A mutex whose lock can wait a bounded time, built on a plain mutex and a condition variable.
// The standard timed mutex waits in a system call that the thread checker of the test build does
// not see, so it takes every later unlock for an unlock of a free mutex; this one it sees whole.
// Meets the timed-lockable requirements, so std::unique_lock works with a time-out as usual.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace KTN::Utility {

class TimedMutex {
public:
    TimedMutex() = default;
    TimedMutex(const TimedMutex&) = delete;
    TimedMutex& operator=(const TimedMutex&) = delete;

    void lock()
    {
        std::unique_lock guard(m_state);
        m_free.wait(guard, [this] { return !m_locked; });
        m_locked = true;
    }
    bool try_lock()
    {
        std::lock_guard guard(m_state);
        if (m_locked) {
            return false;
        }
        m_locked = true;
        return true;
    }
    template <class Rep, class Period>
    bool try_lock_for(const std::chrono::duration<Rep, Period>& timeout)
    {
        return try_lock_until(std::chrono::steady_clock::now() + timeout);
    }
    template <class Clock, class Duration>
    bool try_lock_until(const std::chrono::time_point<Clock, Duration>& deadline)
    {
        std::unique_lock guard(m_state);
        if (!m_free.wait_until(guard, deadline, [this] { return !m_locked; })) {
            return false;
        }
        m_locked = true;
        return true;
    }
    void unlock()
    {
        {
            std::lock_guard guard(m_state);
            m_locked = false;
        }
        m_free.notify_one();
    }

private:
    std::mutex m_state;
    std::condition_variable m_free;
    bool m_locked = false;
};

} // namespace KTN::Utility
