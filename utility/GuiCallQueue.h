#pragma once
// Calls handed to the GUI thread by other threads, run there in posting order. Header-only so
// that the layers below the GUI runtime can post without linking it. The GUI loop runs RunAll
// in every pass; a wake-up hook (the GUI runtime's window timer) may be installed so that a
// waiting loop notices the first call posted into an empty queue. The instance is a function-local
// static: created once, safely, whichever thread posts first (the communication threads post before
// the input model exists), and never deleted while threads may still post.

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

class GuiCallQueue {
public:
    static GuiCallQueue& Instance()
    {
        static GuiCallQueue queue;
        return queue;
    }

    // Appends the call; on the step from empty to non-empty the wake-up hook runs. An empty call
    // is ignored.
    void Post(std::function<void()> call)
    {
        if (!call) {
            return;
        }
        std::function<void()> wake;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            const bool wasEmpty = m_calls.empty();
            m_calls.push_back(std::move(call));
            if (wasEmpty) {
                wake = m_wakeUp;
            }
        }
        if (wake) {
            wake();
        }
    }

    // Calls posted while a pass runs join it, up to this many beyond those queued at its start;
    // the rest wait for the next pass. Without the bound a chain that never ends (a tag-change
    // trigger whose script changes its own tag) would keep the GUI loop in one pass for ever:
    // no drawing, no input, no timers.
    static constexpr std::size_t kLaterCallsPerPass = 256;

    // Runs the queued calls on the calling (GUI) thread, also those posted while it runs (up to
    // laterCalls of them). Answers how many ran. A call that throws leaves the calls behind it
    // queued for the next pass; the GUI loop reports the exception.
    std::size_t RunAll(std::size_t laterCalls = kLaterCallsPerPass)
    {
        std::size_t limit = 0;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            limit = m_calls.size() + laterCalls;
        }
        std::size_t count = 0;
        while (count < limit) {
            std::function<void()> call;
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                if (m_calls.empty()) {
                    break;
                }
                call = std::move(m_calls.front());
                m_calls.pop_front();
            }
            if (call) {
                call();
            }
            ++count;
        }
        return count;
    }

    std::size_t Pending() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls.size();
    }

    void SetWakeUp(std::function<void()> wakeUp)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_wakeUp = std::move(wakeUp);
    }

    // Ends the queue when the modules are released at shut-down: the queued calls (and what
    // they hold) and the wake-up hook are dropped. Runs after the last thread that posts.
    void Destroy()
    {
        SetWakeUp({});
        Clear();
    }

    // Drops what is queued (at shut-down, and between tests).
    void Clear()
    {
        std::deque<std::function<void()>> calls;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            calls.swap(m_calls);
        }
    }

private:
    GuiCallQueue() = default;

    mutable std::mutex m_mutex;
    std::deque<std::function<void()>> m_calls;
    std::function<void()> m_wakeUp;
};
