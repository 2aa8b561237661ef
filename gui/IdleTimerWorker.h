#pragma once
// Three idle timers of the panel on a worker thread: slot 0 logs the operator out, slot 1 starts
// the screen saver, slot 2 locks the touchscreen. Each counts down from its timeout while nobody
// works at the panel; user input, screen changes and logins restart them all. An expired timer
// runs its expiry operation once (which posts a GUI command) and stays stopped until the next
// restart or arm.
//
// A wake-up for a request keeps the time waited until then: only a restart starts the counts
// again, and arming a slot with the time it has already keeps its count.
//
// Arm and RestartAll may come from any thread: they hand their values to the worker with the
// request, under the request lock, and the worker applies them before it looks at an expiry. So
// a restart that races with an expiring wait wins: the operator's touch is never lost and a
// touch lock or logout never fires while the operator works.

#include "utility/BlockingQueue.h"
#include "utility/WorkerThread.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

class IdleTimerWorker : public WorkerThread {
public:
    static constexpr int kSlotCount = 3;
    enum Slot : int { AutoLogout = 0, ScreenSaver = 1, TouchLock = 2 };
    static constexpr int32_t kOff = -1;

    struct Operations {
        std::function<void()> expiry;
        std::function<void()> restart;
    };
    struct Setup {
        std::array<Operations, kSlotCount> slots;
        // The logged-in user's logout time in seconds (0: no automatic logout). Slot 0 counts
        // from it at every restart, whatever it was armed with.
        std::function<uint32_t()> logoutSeconds;
    };

    explicit IdleTimerWorker(Setup setup);
    ~IdleTimerWorker() override;

    // A timeout of 0 switches the slot off; false for a slot outside 0-2.
    bool Arm(uint32_t timeoutMs, int slot);
    void RestartAll();

    // The thread body's step for one command it took (QueueCodes::IdleTimer, 2 = the wait timed
    // out): applies the requests that came in, then, on a time-out that no request ended, expires
    // the due timers. False once stopped.
    bool HandleCommand(uint32_t command);
    // What the body waits next: the first timer's remaining time, Os::Infinite when none runs.
    uint32_t NextWaitMs() const;
    int32_t Remaining(int slot) const { return m_timers[static_cast<size_t>(slot)].remaining; }
    int32_t Configured(int slot) const { return m_timers[static_cast<size_t>(slot)].configured; }

protected:
    uint32_t Run() override;
    void RequestStop() override;

private:
    enum class RequestKind { Arm, Restart, Stop };
    struct Request {
        RequestKind kind;
        int slot = 0;
        int32_t timeout = kOff;
    };
    struct Timer {
        int32_t remaining = kOff;
        int32_t configured = kOff;
    };

    void Queue(const Request& request, QueueCodes::IdleTimer command);
    // Applies the waiting requests in order; false when one was the stop.
    bool ApplyRequests(bool& applied);
    bool HasRequests();
    // Counts the time waited off every running timer.
    void Spend(uint32_t waited);
    void Restart();
    void Expire();
    void Sort();
    void RunExpiry(int slot);

    Setup m_setup;
    IdleTimerQueue m_queue;
    std::mutex m_requestLock;
    std::deque<Request> m_requests;
    std::array<Timer, kSlotCount> m_timers;
    // Slots by remaining time, ascending as unsigned numbers: stopped timers last.
    std::array<int, kSlotCount> m_order{0, 1, 2};
    // Tick at which the present wait began (the worker thread's own).
    uint32_t m_waitStart;
};
