/*
 * Runs delayed calls from a thread's own loop, using two maps keyed by the same id: one holds due
 * ticks and owning threads, the other the functions. Start fills both; RunDue picks the calling
 * thread's expired timers and passes each to OnTimer, which clears both entries. Only the timer
 * map is guarded by the mutex.
 */
#include "utility/TimerRegistry.h"

#include <algorithm>
#include <vector>

#include "platform/os/Tick.h"

namespace KTN::Utility {

namespace {

// Whether tick `due` has come at `now`, across the wrap of the 32-bit tick.
bool HasCome(uint32_t due, uint32_t now)
{
    // Unsigned subtraction survives the wrap: due 0xFFFFFFF0 at now 0x10 gives 0x20, so it has
    // come; at now 0xFFFFFFE0 it gives 0xFFFFFFF0, so it has not. Periods must therefore stay
    // below 0x80000000 ms.
    return static_cast<uint32_t>(now - due) < 0x80000000u;
}

} // namespace

TimerRegistry& TimerRegistry::Instance()
{
    static TimerRegistry registry;
    return registry;
}

uint32_t TimerRegistry::SetSystemTimer(uint32_t periodMs)
{
    std::lock_guard lock(m_timerMutex);
    // After the counter wraps, this skips 0 and ids still in use.
    while (m_nextId == 0 || m_systemTimers.count(m_nextId) != 0) {
        ++m_nextId;
    }
    const uint32_t id = m_nextId++;
    m_systemTimers[id] = {std::this_thread::get_id(), GetTickCountMs() + periodMs, periodMs};
    return id;
}

void TimerRegistry::KillSystemTimer(uint32_t timerId)
{
    std::lock_guard lock(m_timerMutex);
    m_systemTimers.erase(timerId);
}

uint32_t TimerRegistry::Start(uint32_t periodMs, Call call)
{
    const uint32_t id = SetSystemTimer(periodMs);
    // The timer cannot fire before its call is stored, because only this thread's RunDue would
    // fire it.
    m_calls[id] = std::move(call);
    return id;
}

void TimerRegistry::Stop(uint32_t timerId)
{
    KillSystemTimer(timerId);
    m_calls.erase(timerId);
}

void TimerRegistry::StopAll()
{
    for (const auto& entry : m_calls) {
        KillSystemTimer(entry.first);
    }
    m_calls.clear();
}

void TimerRegistry::OnTimer(uint32_t timerId)
{
    KillSystemTimer(timerId);
    // The copy keeps the function alive if the call stops its own timer; an id without a call
    // yields an empty function, which is skipped.
    Call call = m_calls[timerId];
    if (call) {
        call();
    }
    m_calls.erase(timerId);
}

size_t TimerRegistry::RunDue()
{
    const uint32_t now = GetTickCountMs();
    const std::thread::id self = std::this_thread::get_id();
    std::vector<std::pair<uint32_t, uint32_t>> due; // (how long overdue, id)
    {
        // The lock covers only the collecting. Calls run without it, since they may start or stop
        // timers, which takes the same non-recursive mutex. Timers started by a call wait for the
        // next RunDue.
        std::lock_guard lock(m_timerMutex);
        for (const auto& [id, timer] : m_systemTimers) {
            if (timer.thread == self && HasCome(timer.due, now)) {
                due.emplace_back(now - timer.due, id);
            }
        }
    }
    // The longest overdue first; equal times in id order.
    std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    size_t fired = 0;
    for (const auto& [overdue, id] : due) {
        {
            std::lock_guard lock(m_timerMutex);
            auto timer = m_systemTimers.find(id);
            if (timer == m_systemTimers.end()) {
                continue; // killed by a call that ran before it
            }
            timer->second.due = now + timer->second.period; // a system timer repeats until killed
        }
        OnTimer(id);
        ++fired;
    }
    return fired;
}

std::optional<uint32_t> TimerRegistry::NextDueIn() const
{
    const uint32_t now = GetTickCountMs();
    const std::thread::id self = std::this_thread::get_id();
    std::optional<uint32_t> next;
    std::lock_guard lock(m_timerMutex);
    for (const auto& [id, timer] : m_systemTimers) {
        if (timer.thread != self) {
            continue;
        }
        // Checking for overdue first keeps the subtraction from wrapping to a huge wait.
        const uint32_t wait = HasCome(timer.due, now) ? 0 : timer.due - now;
        if (!next || wait < *next) {
            next = wait;
        }
    }
    return next;
}

} // namespace KTN::Utility
