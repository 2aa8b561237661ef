#pragma once
// The communications' schedule on the fake tick. The tick is frozen while this object lives;
// hand Wait() to the manager before it makes the communications. Their I/O threads then wait
// without any real time passing, until the test moves the tick on: Advance by a given amount,
// or StepToNextDue to the next tick an I/O thread waits for. Waiting threads are woken and
// look at the tick again.

#include "platform/lq/ScheduleClock.h"
#include "platform/os/Tick.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace LqTest {

class FakeSchedule {
public:
    explicit FakeSchedule(std::uint32_t startTick = 1000);
    ~FakeSchedule();
    FakeSchedule(const FakeSchedule&) = delete;
    FakeSchedule& operator=(const FakeSchedule&) = delete;

    lq::detail::ScheduleWait Wait() const;

    // Moves the tick on and wakes every waiting I/O thread.
    void Advance(std::uint32_t ms);
    // Waits (at most 5 s of real time) until an I/O thread has begun to wait for a due tick since
    // the last step; false when none did.
    bool AwaitWaiting();
    // Waits as AwaitWaiting, then moves the tick to the earliest due tick ahead and wakes the
    // threads; false when no thread waited.
    bool StepToNextDue();
    // Steps until `condition` holds; false when the threads stopped waiting for a due tick first.
    bool StepUntil(const std::function<bool()>& condition, int maxSteps = 1000);

private:
    struct State;
    bool AwaitWaitingLocked(std::unique_lock<std::mutex>& lock);
    void MoveToNextDueLocked();

    Os::TickOverrideScope m_restoreTick;
    std::shared_ptr<State> m_state;
};

} // namespace LqTest
