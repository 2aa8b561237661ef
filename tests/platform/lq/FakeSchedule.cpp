/*
 * Lets tests drive waiting threads by a tick that moves only on request. A thread that waits
 * registers itself with the tick it is due at and then sleeps on its own wake-up object without a
 * time limit. A step moves the tick, notes which registrations it has seen and wakes every waiter,
 * each of which then looks at the tick again. All of this shares one mutex, so a step never sees a
 * half-made registration.
 */
#include "FakeSchedule.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

namespace LqTest {

using lq::detail::Forever;
using lq::detail::Tick;

// Shared with the functions handed out by Wait(), so it stays alive for a thread that is still
// waiting when the FakeSchedule has gone.
struct FakeSchedule::State {
    struct Waiter {
        lq::detail::WakeUp* wake = nullptr;
        std::optional<Tick> due;
        std::uint64_t sequence = 0;
    };

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Waiter*> waiters;
    std::uint64_t sequence = 0;
    std::uint64_t lastStep = 0;

    void Wait(lq::detail::WakeUp& wake, std::uint32_t ms)
    {
        Waiter me;
        me.wake = &wake;
        // A wait without limit gets no due tick: it is woken by steps but never decides how far
        // one goes.
        if (ms != Forever) {
            me.due = lq::detail::After(lq::detail::Now(), ms);
        }
        {
            const std::lock_guard<std::mutex> lock(mutex);
            me.sequence = ++sequence;
            waiters.push_back(&me);
        }
        changed.notify_all();
        // Sleeps without the mutex, which a step needs in order to wake it. The entry lives on
        // this stack and must be out of the list before returning.
        wake.Wait(Forever);
        const std::lock_guard<std::mutex> lock(mutex);
        waiters.erase(std::find(waiters.begin(), waiters.end(), &me));
    }

    // Only registrations made after the last step count. Older ones belong to threads that were
    // woken and may still be working.
    bool HasFreshWaiter() const
    {
        return std::any_of(waiters.begin(), waiters.end(),
                           [this](const Waiter* w) { return w->due && w->sequence > lastStep; });
    }

    void WakeAll()
    {
        for (Waiter* waiter : waiters) {
            waiter->wake->Notify();
        }
    }
};

FakeSchedule::FakeSchedule(std::uint32_t startTick) : m_state(std::make_shared<State>())
{
    Os::SetFakeTick(startTick);
}

FakeSchedule::~FakeSchedule() = default;

lq::detail::ScheduleWait FakeSchedule::Wait() const
{
    return [state = m_state](lq::detail::WakeUp& wake, std::uint32_t ms) { state->Wait(wake, ms); };
}

void FakeSchedule::Advance(std::uint32_t ms)
{
    const std::lock_guard<std::mutex> lock(m_state->mutex);
    Os::AdvanceFakeTick(ms);
    m_state->lastStep = m_state->sequence;
    m_state->WakeAll();
}

bool FakeSchedule::AwaitWaiting()
{
    std::unique_lock<std::mutex> lock(m_state->mutex);
    return AwaitWaitingLocked(lock);
}

bool FakeSchedule::AwaitWaitingLocked(std::unique_lock<std::mutex>& lock)
{
    return m_state->changed.wait_for(lock, std::chrono::seconds(5), [this] { return m_state->HasFreshWaiter(); });
}

bool FakeSchedule::StepToNextDue()
{
    // Under one hold of the lock: a thread seen waiting is still registered, with its due tick,
    // when the tick moves (it may have been woken meanwhile and then waits for that tick again).
    std::unique_lock<std::mutex> lock(m_state->mutex);
    if (!AwaitWaitingLocked(lock)) {
        return false;
    }
    MoveToNextDueLocked();
    return true;
}

void FakeSchedule::MoveToNextDueLocked()
{
    const Tick now = lq::detail::Now();
    std::uint32_t ahead = 0;
    for (const State::Waiter* waiter : m_state->waiters) {
        const std::uint32_t ms = waiter->due ? lq::detail::MsUntil(*waiter->due, now) : 0;
        // Finds the smallest distance above 0. At tick 1000 with waiters due at 1050 and 1020, the
        // tick moves by 20; with none ahead it stays, yet all are woken.
        if (ms > 0 && (ahead == 0 || ms < ahead)) {
            ahead = ms;
        }
    }
    Os::AdvanceFakeTick(ahead);
    m_state->lastStep = m_state->sequence;
    m_state->WakeAll();
}

bool FakeSchedule::StepUntil(const std::function<bool()>& condition, int maxSteps)
{
    for (int step = 0; step < maxSteps; ++step) {
        if (condition()) {
            return true;
        }
        std::unique_lock<std::mutex> lock(m_state->mutex);
        // Asked again once the threads wait: a step taken while they still work could run past
        // the moment the condition came true.
        if (!AwaitWaitingLocked(lock) || condition()) {
            // Asked once more, as the condition may have come true during a wait that ran out.
            return condition();
        }
        MoveToNextDueLocked();
    }
    return condition();
}

} // namespace LqTest
