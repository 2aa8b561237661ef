/*
 * Reads the platform's tick and lets one thread sleep until another wakes it; the flag, set and
 * taken under the mutex, keeps a wake-up that comes before the wait.
 */
#include "platform/lq/ScheduleClock.h"

#include "platform/os/Tick.h"

#include <chrono>

namespace lq::detail {

Tick Now()
{
    return GetTickCountMs();
}

void WakeUp::Notify()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_notified = true;
    }
    m_cv.notify_all();
}

bool WakeUp::Wait(std::uint32_t ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (ms == Forever) {
        m_cv.wait(lock, [this] { return m_notified; });
    } else if (!m_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_notified; })) {
        return false;
    }
    // Several notifications before this point count as one.
    m_notified = false;
    return true;
}

void RealTimeWait(WakeUp& wake, std::uint32_t ms)
{
    wake.Wait(ms);
}

} // namespace lq::detail
