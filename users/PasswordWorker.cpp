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

void PasswordWorker::Queue(Step step)
{
    if (!*m_alive || !step) {
        return;
    }
    m_steps.push_back(std::move(step));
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
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        // A step queued from inside a GUI part waits for this one.
        m_running = true;
        Hand(step(), false);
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
    std::function<void()> job = [this, alive = m_alive, post = m_post, work = std::move(offload.work),
                                 then = std::move(offload.then)]() mutable {
        work();
        // The result part (and what it holds) goes to the GUI thread whole: nothing of the
        // GUI side is released on this thread.
        post([this, alive, then = std::move(then)] {
            if (*alive) {
                Finish(then);
            }
        });
    };
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_work.push_back({mustEnd, std::move(job)});
    }
    m_wake.notify_one();
}

void PasswordWorker::Finish(const std::function<void()>& then)
{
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

void PasswordWorker::Close()
{
    if (!*m_alive) {
        return;
    }
    *m_alive = false;
    m_steps.clear();
    m_next.reset();
    m_running = false;
    Stop();
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_work.clear();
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
