#pragma once
// The communication library's time. Every due time of a communication (poll groups, life-sign
// writes, reconnect attempts, the simulator's delays) is a tick of the platform's millisecond
// tick (GetTickCountMs), so that tests move it with Os::SetFakeTick. The I/O thread passes the
// time until its next due tick through a wait that tests may replace (Manager::SetScheduleWait);
// other threads cut that wait short through the thread's wake-up.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace lq::detail {

using Tick = std::uint32_t;

// No due time: wait until woken.
inline constexpr std::uint32_t Forever = 0xFFFFFFFFu;
// The longest a due time may lie ahead. The tick wraps after 2^32 ms, so due times compare by
// their signed difference, which holds for half of that.
inline constexpr std::uint32_t MaxIntervalMs = 0x7FFFFFFFu;

Tick Now();

inline bool IsDue(Tick due, Tick now)
{
    return static_cast<std::int32_t>(now - due) >= 0;
}

inline std::uint32_t MsUntil(Tick due, Tick now)
{
    return IsDue(due, now) ? 0 : due - now;
}

inline Tick After(Tick now, std::uint64_t ms)
{
    return now + static_cast<std::uint32_t>(ms < MaxIntervalMs ? ms : MaxIntervalMs);
}

// The wake-up of one waiting thread. A call made while the thread is busy is kept for its next
// wait, so that nothing handed to it between its last look and its wait is missed.
class WakeUp {
public:
    void Notify();
    // Waits until notified or `ms` of real time have passed (Forever: until notified); true
    // when notified. Takes the notification.
    bool Wait(std::uint32_t ms);

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_notified = false;
};

// Passes `ms` of the tick (Forever: until woken). It returns early when woken and may return at
// any time: the I/O thread then reads the tick again and waits for what is left.
using ScheduleWait = std::function<void(WakeUp& wake, std::uint32_t ms)>;

// The default: a real wait of `ms` on the wake-up, for the real tick.
void RealTimeWait(WakeUp& wake, std::uint32_t ms);

} // namespace lq::detail
