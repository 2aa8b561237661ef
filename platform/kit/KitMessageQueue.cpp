/*
 * Serves two sources through Peek: a deque of posted messages, and a map of timers from which
 * Timer messages are made up at the moment of the fetch. Timers are looked at when no posted
 * message matches, so a steady stream of posts delays them. One mutex guards both, and timer
 * procedures run after it is released.
 */
#include "platform/kit/KitMessageQueue.h"

#include "platform/kit/KitClock.h"

#include <algorithm>
#include <cstdint>

bool KitMessageQueue::InRange(uint32_t message, uint32_t first, uint32_t last) {
    if (first == 0 && last == 0) {
        return true;
    }
    return message >= first && message <= last;
}

void KitMessageQueue::Post(const KitMsg& msg) {
    std::lock_guard lock(m_mutex);
    m_messages.push_back(msg);
}

bool KitMessageQueue::Peek(KitMsg& msg, uint32_t first, uint32_t last, bool remove) {
    std::lock_guard lock(m_mutex);
    for (auto it = m_messages.begin(); it != m_messages.end(); ++it) {
        // The first match in posting order wins; taking it from the middle leaves the order of the
        // others unchanged.
        if (InRange(it->message, first, last)) {
            msg = *it;
            if (remove) {
                m_messages.erase(it);
            }
            return true;
        }
    }
    if (!InRange(KitMsgId::Timer, first, last)) {
        return false;
    }
    const uint32_t now = KitClock::NowMs();
    // The timer that has been due longest goes first.
    auto best = m_timers.end();
    uint32_t bestLate = 0;
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        // The unsigned difference survives the clock's wrap: due at 0xFFFFFFF0 and now 0x10 gives
        // 32 ms late. A timer due in 5 ms gives 0xFFFFFFFB, which is -5 as a signed value and so
        // not due. Periods must therefore stay below 2^31 ms.
        const uint32_t late = now - it->second.dueAt;
        const bool due = static_cast<int32_t>(late) >= 0;
        // The strict comparison lets the lowest id win a tie, as the map is walked in id order.
        if (due && (best == m_timers.end() || late > bestLate)) {
            best = it;
            bestLate = late;
        }
    }
    if (best == m_timers.end()) {
        return false;
    }
    msg = KitMsg{};
    msg.hwnd = best->second.owner;
    msg.message = KitMsgId::Timer;
    msg.wParam = best->first;
    msg.time = now;
    if (remove) {
        // The next period counts from the fetch, not from the old due time: a 100 ms timer due at
        // 1000 and fetched at 1350 is next due at 1450. A peek without remove leaves it due.
        best->second.dueAt = now + best->second.periodMs;
    }
    return true;
}

bool KitMessageQueue::HasPending(uint32_t first, uint32_t last) {
    KitMsg ignored;
    return Peek(ignored, first, last, false);
}

void KitMessageQueue::SetTimer(KitWindow* owner, uint32_t id, uint32_t periodMs, TimerProc proc) {
    std::lock_guard lock(m_mutex);
    const uint32_t now = KitClock::NowMs();
    Timer& timer = m_timers[id];
    timer.owner = owner;
    timer.periodMs = periodMs;
    timer.setAt = now;
    timer.dueAt = now + periodMs;
    timer.proc = std::move(proc);
}

bool KitMessageQueue::KillTimer(uint32_t id) {
    std::lock_guard lock(m_mutex);
    return m_timers.erase(id) > 0;
}

bool KitMessageQueue::HasTimer(uint32_t id) {
    std::lock_guard lock(m_mutex);
    return m_timers.count(id) > 0;
}

int64_t KitMessageQueue::MsUntilNextTimer() {
    std::lock_guard lock(m_mutex);
    if (m_timers.empty()) {
        return -1;
    }
    const uint32_t now = KitClock::NowMs();
    int64_t best = INT64_MAX;
    for (const auto& [id, timer] : m_timers) {
        // An overdue timer gives a negative difference here, which counts as 0 so that the result
        // is not mistaken for the -1 of an empty map.
        const auto left = static_cast<int32_t>(timer.dueAt - now);
        best = std::min<int64_t>(best, left < 0 ? 0 : left);
    }
    return best;
}

bool KitMessageQueue::RunTimerProc(const KitMsg& msg) {
    TimerProc proc;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_timers.find(static_cast<uint32_t>(msg.wParam));
        // A timer killed after its message was fetched ends here too, so its procedure no longer
        // runs.
        if (it == m_timers.end() || !it->second.proc) {
            return false;
        }
        proc = it->second.proc;
    }
    // Outside the lock: a procedure may kill or re-set its own timer.
    proc(static_cast<uint32_t>(msg.wParam));
    return true;
}
