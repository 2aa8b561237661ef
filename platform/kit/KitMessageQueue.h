#pragma once
// The message queue of one kit window: messages posted from any thread in order, and window
// timers that turn into Timer messages when due (on the kit clock). A due timer is reported
// once per period, without catching up on missed periods; a period of 0 is due at every fetch
// until the timer is killed.

#include "platform/kit/KitMessages.h"

#include <deque>
#include <functional>
#include <map>
#include <mutex>

class KitMessageQueue {
public:
    using TimerProc = std::function<void(uint32_t timerId)>;

    KitMessageQueue() = default;
    KitMessageQueue(const KitMessageQueue&) = delete;
    KitMessageQueue& operator=(const KitMessageQueue&) = delete;

    // Any thread.
    void Post(const KitMsg& msg);
    // Messages in [first, last] (0, 0 = all); posted ones first, then due timers.
    bool Peek(KitMsg& msg, uint32_t first, uint32_t last, bool remove);
    bool HasPending(uint32_t first = 0, uint32_t last = 0);
    // Any thread. Re-setting a timer restarts its phase.
    void SetTimer(KitWindow* owner, uint32_t id, uint32_t periodMs, TimerProc proc);
    bool KillTimer(uint32_t id);
    bool HasTimer(uint32_t id);
    // Milliseconds until the earliest timer is due; -1 without timers.
    int64_t MsUntilNextTimer();
    // Runs the procedure of a timer message, when its timer has one. False when it had none.
    bool RunTimerProc(const KitMsg& msg);

private:
    struct Timer {
        KitWindow* owner = nullptr;
        uint32_t periodMs = 0;
        uint32_t setAt = 0;
        uint32_t dueAt = 0;
        TimerProc proc;
    };
    static bool InRange(uint32_t message, uint32_t first, uint32_t last);

    std::mutex m_mutex;
    std::deque<KitMsg> m_messages;
    std::map<uint32_t, Timer> m_timers;
};
