#include "users/PasswordWorker.h"

#include "utility/GuiCallQueue.h"

#include <utility>

namespace Users {

PasswordWorker::PasswordWorker(Post post) : m_post(std::move(post))
{
    if (!m_post) {
        m_post = [](std::function<void()> call) { GuiCallQueue::Instance().Post(std::move(call)); };
    }
}

PasswordWorker::~PasswordWorker()
{
    Close();
}

void PasswordWorker::Queue(Step step, AtClose atClose)
{
    if (!*m_alive || !step || (m_draining && atClose == AtClose::Dropped)) {
        return;
    }
    m_steps.push_back({std::move(step), atClose});
    StartNext();
}

void PasswordWorker::Continue(Offload offload)
{
    if (*m_alive && m_running) {
        m_next = std::move(offload);
    }
}

void PasswordWorker::StartNext()
{
    while (*m_alive && !m_running && !m_steps.empty()) {
        Queued next = std::move(m_steps.front());
        m_steps.pop_front();
        // A step queued from inside a GUI part waits for this one.
        m_running = true;
        m_runningAtClose = next.atClose;
        Hand(next.step(), false);
    }
}

void PasswordWorker::Hand(Offload offload, bool mustEnd)
{
    for (;;) {
        if (!*m_alive) {
            // Closed by a part of the step: Close has dropped the rest.
            return;
        }
        if (offload.work && (IsRunning() || Start())) {
            break;
        }
        // Without a thread the work runs here: slower for the screens, but never lost.
        if (offload.work) {
            offload.work();
        }
        if (offload.then) {
            offload.then();
        }
        if (!m_next) {
            m_running = false;
            return;
        }
        offload = std::move(*m_next);
        m_next.reset();
        mustEnd = true;
    }
    m_continued = mustEnd;
    std::function<void()> job = [this, alive = m_alive, post = m_post, work = std::move(offload.work),
                                 then = std::move(offload.then)]() mutable {
        work();
        // The result part (and what it holds) waits for the GUI thread whole: nothing of the
        // GUI side is released on this thread.
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_finished.push_back(std::move(then));
        }
        m_finishedWake.notify_all();
        post([this, alive] {
            if (*alive) {
                Deliver();
            }
        });
    };
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_work.push_back({mustEnd, std::move(job)});
    }
    m_wake.notify_one();
}

void PasswordWorker::Deliver()
{
    // One result part a call: each finished work posts one, so a step's later part never runs
    // in the pass of its earlier one.
    std::function<void()> then;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!*m_alive || m_finished.empty()) {
            return;
        }
        then = std::move(m_finished.front());
        m_finished.pop_front();
    }
    if (m_draining && m_runningAtClose == AtClose::Dropped) {
        // A close is under way: nobody waits for this step's answer any more.
        m_next.reset();
        m_running = false;
        m_continued = false;
        StartNext();
        return;
    }
    Finish(then);
}

void PasswordWorker::Finish(const std::function<void()>& then)
{
    m_continued = false;
    if (then) {
        then();
    }
    if (m_next) {
        Offload next = std::move(*m_next);
        m_next.reset();
        Hand(std::move(next), true);
    } else {
        m_running = false;
    }
    StartNext();
}

bool PasswordWorker::EndsAtClosePending() const
{
    if (m_running && m_runningAtClose == AtClose::Ended) {
        return true;
    }
    for (const Queued& queued : m_steps) {
        if (queued.atClose == AtClose::Ended) {
            return true;
        }
    }
    return false;
}

void PasswordWorker::Drain(std::chrono::steady_clock::time_point deadline)
{
    if (!*m_alive) {
        return;
    }
    m_draining = true;
    std::erase_if(m_steps, [](const Queued& queued) { return queued.atClose == AtClose::Dropped; });
    while (*m_alive && EndsAtClosePending()) {
        const bool late = std::chrono::steady_clock::now() >= deadline;
        if (late && !m_continued) {
            // A hash still running, or a result part not run: the change has not touched the
            // files, and is dropped whole.
            break;
        }
        if (late) {
            // Files under way cannot be undone: they end, and so does the change.
            m_abandoned = true;
        }
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            const auto finished = [this] { return !m_finished.empty(); };
            if (late) {
                m_finishedWake.wait(lock, finished);
            } else {
                m_finishedWake.wait_until(lock, deadline, finished);
            }
        }
        Deliver();
    }
    Close();
}

void PasswordWorker::Close()
{
    if (!*m_alive) {
        return;
    }
    *m_alive = false;
    m_steps.clear();
    m_next.reset();
    m_running = false;
    m_continued = false;
    // Continued work that has not begun its writes makes none: nobody runs its result part.
    m_abandoned = true;
    Stop();
    // Released here, on the GUI thread, outside the lock.
    std::deque<Job> work;
    std::deque<std::function<void()>> finished;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        work.swap(m_work);
        finished.swap(m_finished);
    }
}

void PasswordWorker::RequestStop()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
}

uint32_t PasswordWorker::Run()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_work.empty(); });
            if (m_stop) {
                // A continued step's work (a password change's files, whose change memory
                // already holds) still lands; a hash nobody waits for any more is dropped.
                while (!m_work.empty() && !m_work.front().mustEnd) {
                    m_work.pop_front();
                }
                if (m_work.empty()) {
                    return 0;
                }
            }
            job = std::move(m_work.front().run);
            m_work.pop_front();
        }
        job();
    }
}

} // namespace Users
