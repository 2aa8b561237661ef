#pragma once
// One-shot calls after a delay, without a window: each start makes a system timer of the calling
// thread and remembers the call under the timer's id. A timer fires on the thread that started
// it, when that thread's message loop runs RunDue; every timer fires once.
//
// The registry belongs to the thread that runs the GUI loop (the communications start and stop
// their timers there); its map is not locked.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace KTN::Utility {

class TimerRegistry {
public:
    using Call = std::function<void()>;

    static TimerRegistry& Instance();

    // Starts a timer; the call runs once after `periodMs` (measured on the millisecond tick).
    // Returns the timer id, never 0 for a started timer.
    uint32_t Start(uint32_t periodMs, Call call);
    // Kills the timer and forgets its call; an unknown id changes nothing.
    void Stop(uint32_t timerId);
    // Kills every registered timer in id order and empties the map.
    void StopAll();
    // The common timer procedure: kills the timer, runs its call, forgets every entry of the id.
    void OnTimer(uint32_t timerId);

    // The message loop's part: fires every timer of the calling thread whose time has come, the
    // earliest first. Returns how many fired.
    size_t RunDue();
    // Milliseconds until the next timer of the calling thread is due (0 when one is due now);
    // nothing without a timer. The loop bounds its wait with it.
    std::optional<uint32_t> NextDueIn() const;

    size_t PendingCount() const { return m_calls.size(); }
    bool IsRegistered(uint32_t timerId) const { return m_calls.count(timerId) != 0; }

private:
    // The system's timers without a window: per id the owning thread and the due tick.
    struct SystemTimer {
        std::thread::id thread;
        uint32_t due;
        uint32_t period;
    };
    uint32_t SetSystemTimer(uint32_t periodMs);
    void KillSystemTimer(uint32_t timerId);

    std::map<uint32_t, Call> m_calls;
    mutable std::mutex m_timerMutex;
    std::map<uint32_t, SystemTimer> m_systemTimers;
    uint32_t m_nextId = 1;
};

} // namespace KTN::Utility
