/*
 * Runs countdown timers on one worker thread that waits in its command queue for as long as the
 * shortest timer still has to go. Other threads only leave a request under the lock and push a
 * command to wake it. The countdowns change in the steps of HandleCommand, which counts the time
 * waited, applies the requests and then expires what is due. The order array must be sorted again
 * after a countdown is set or stopped, because the next wait and the expiry both start from its
 * first entry.
 */
#include "gui/IdleTimerWorker.h"

#include "platform/os/KernelObject.h"
#include "platform/os/Tick.h"

#include <algorithm>

IdleTimerWorker::IdleTimerWorker(Setup setup) : m_setup(std::move(setup)), m_waitStart(GetTickCountMs()) {}

IdleTimerWorker::~IdleTimerWorker()
{
    Stop();
}

void IdleTimerWorker::Queue(const Request& request, QueueCodes::IdleTimer command)
{
    {
        const std::lock_guard<std::mutex> lock(m_requestLock);
        m_requests.push_back(request);
    }
    // Pushed after the request is stored, so that the worker it wakes finds the request. One
    // wake-up takes all the waiting requests; the commands of the others may then find none and
    // merely count time.
    m_queue.Push(command);
}

bool IdleTimerWorker::Arm(uint32_t timeoutMs, int slot)
{
    if (slot < 0 || slot >= kSlotCount) {
        return false;
    }
    // The cap keeps a huge timeout from turning negative: 0xffffffff would otherwise become -1,
    // which is kOff.
    const int32_t timeout = timeoutMs == 0 ? kOff : static_cast<int32_t>(std::min<uint32_t>(timeoutMs, 0x7fffffff));
    Queue(Request{RequestKind::Arm, slot, timeout}, QueueCodes::IdleTimer::Arm);
    return true;
}

void IdleTimerWorker::RestartAll()
{
    Queue(Request{RequestKind::Restart}, QueueCodes::IdleTimer::Restart);
}

void IdleTimerWorker::RequestStop()
{
    Queue(Request{RequestKind::Stop}, QueueCodes::IdleTimer::Stop);
}

uint32_t IdleTimerWorker::NextWaitMs() const
{
    const int32_t first = m_timers[static_cast<size_t>(m_order[0])].remaining;
    return first == kOff ? Os::Infinite : static_cast<uint32_t>(first);
}

uint32_t IdleTimerWorker::Run()
{
    for (;;) {
        const auto command = m_queue.PopWait(NextWaitMs());
        if (!HandleCommand(static_cast<uint32_t>(command))) {
            return 0;
        }
    }
}

bool IdleTimerWorker::HandleCommand(uint32_t command)
{
    const uint32_t now = GetTickCountMs();
    const uint32_t waited = now - m_waitStart;
    m_waitStart = now;
    const bool timedOut = command == static_cast<uint32_t>(QueueCodes::IdleTimer::Timeout);
    if (!timedOut || HasRequests()) {
        // A wake-up for a request: the time waited until then counts, or a stream of requests
        // that restart nothing (an arm of another slot) would postpone every timer for ever.
        Spend(waited);
    }
    bool applied = false;
    if (!ApplyRequests(applied)) {
        return false;
    }
    // A plain time-out was not spent above, since Expire subtracts it. If a request was already
    // waiting at the time-out, the due timer stands at 0 instead and expires with the next wait,
    // unless the request restarted it.
    if (timedOut && !applied) {
        Expire();
    }
    return true;
}

bool IdleTimerWorker::HasRequests()
{
    const std::lock_guard<std::mutex> lock(m_requestLock);
    return !m_requests.empty();
}

void IdleTimerWorker::Spend(uint32_t waited)
{
    // No sort is needed afterwards: the same amount comes off the running timers with 0 as the
    // floor, so 500 and 2000 become 0 and 1300 after 700 ms and keep their order.
    for (Timer& timer : m_timers) {
        if (timer.remaining != kOff) {
            // A timer that fell due meanwhile expires with the next wait, which then ends at once.
            timer.remaining = static_cast<uint32_t>(timer.remaining) > waited
                                  ? timer.remaining - static_cast<int32_t>(waited)
                                  : 0;
        }
    }
}

bool IdleTimerWorker::ApplyRequests(bool& applied)
{
    std::deque<Request> requests;
    {
        const std::lock_guard<std::mutex> lock(m_requestLock);
        // Taking the whole list lets the restart operations below run without the lock, so posting
        // threads do not wait for them.
        requests.swap(m_requests);
    }
    for (const Request& request : requests) {
        applied = true;
        switch (request.kind) {
        case RequestKind::Stop:
            return false;
        case RequestKind::Arm: {
            Timer& timer = m_timers[static_cast<size_t>(request.slot)];
            if (timer.configured == request.timeout) {
                // Every screen change arms its screen's times again: an unchanged time keeps its
                // count (a change that restarts the timers restarts them anyway).
                break;
            }
            timer.configured = request.timeout;
            timer.remaining = request.timeout;
            Sort();
            break;
        }
        case RequestKind::Restart:
            Restart();
            break;
        }
    }
    return true;
}

void IdleTimerWorker::Restart()
{
    for (Timer& timer : m_timers) {
        timer.remaining = timer.configured;
    }
    for (const int slot : m_order) {
        if (slot == AutoLogout) {
            const uint32_t seconds = m_setup.logoutSeconds ? m_setup.logoutSeconds() : 0;
            // Capped at 2147483 s so that the milliseconds still fit int32_t; 300 s gives 300000.
            m_timers[AutoLogout].remaining =
                seconds == 0 ? kOff : static_cast<int32_t>(std::min<uint32_t>(seconds, 0x7fffffff / 1000) * 1000);
        }
        if (const auto& restart = m_setup.slots[static_cast<size_t>(slot)].restart) {
            restart();
        }
    }
    Sort();
}

// Fires the first timer and those with the same remaining time. With 60000, 60000 and 90000 left,
// the first two expire and stop, and the third goes on with 30000.
void IdleTimerWorker::Expire()
{
    const int first = m_order[0];
    const int32_t elapsed = m_timers[static_cast<size_t>(first)].remaining;
    if (elapsed == kOff) {
        return;
    }
    RunExpiry(first);
    for (size_t i = 1; i < m_order.size(); ++i) {
        Timer& timer = m_timers[static_cast<size_t>(m_order[i])];
        if (timer.remaining == elapsed) {
            timer.remaining = kOff;
            RunExpiry(m_order[i]);
            continue;
        }
        // Timers still running count on from here; the time just waited is spent.
        for (size_t j = i; j < m_order.size(); ++j) {
            Timer& later = m_timers[static_cast<size_t>(m_order[j])];
            if (later.remaining != kOff) {
                later.remaining -= elapsed;
            }
        }
        break;
    }
    m_timers[static_cast<size_t>(first)].remaining = kOff;
    Sort();
}

void IdleTimerWorker::RunExpiry(int slot)
{
    if (const auto& expiry = m_setup.slots[static_cast<size_t>(slot)].expiry) {
        expiry();
    }
}

void IdleTimerWorker::Sort()
{
    // As an unsigned number kOff is 0xffffffff, above the largest capped timeout, so stopped
    // timers go last and a stopped first entry means that none runs.
    std::stable_sort(m_order.begin(), m_order.end(), [this](int a, int b) {
        return static_cast<uint32_t>(m_timers[static_cast<size_t>(a)].remaining) <
               static_cast<uint32_t>(m_timers[static_cast<size_t>(b)].remaining);
    });
}
