/*
 * Watches started processes for a limited time and reports those that end with a non-zero exit
 * code. Watch queues a handle and starts the thread at first need; Run polls the list through
 * CollectEndedLocked and calls the callback. The list and the stop flag are shared under m_lock.
 */
#include "utility/ProcessEndWatch.h"

#include "platform/os/Process.h"

namespace {

// How often the watched programs are looked at: a failure is in the log this soon after it.
constexpr std::chrono::milliseconds kLookEvery{50};

} // namespace

ProcessEndWatch::ProcessEndWatch(std::chrono::milliseconds bound, OnFailure onFailure)
    : m_bound(bound), m_onFailure(std::move(onFailure))
{
}

ProcessEndWatch::~ProcessEndWatch()
{
    {
        std::lock_guard lock(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    // The join comes before the handles are closed, because Run still tests them. It also waits
    // for a running callback, so the callback must not destroy this object.
    if (m_thread.joinable()) {
        m_thread.join();
    }
    for (const Watched& watched : m_watched) {
        Os::CloseHandle(watched.process);
    }
}

// Takes over the handle: it is closed here when stopping, after the watch ends, or in the
// destructor.
void ProcessEndWatch::Watch(Os::ObjectHandle process, std::string what)
{
    if (process == nullptr) {
        return;
    }
    {
        std::lock_guard lock(m_lock);
        if (m_stopping) {
            Os::CloseHandle(process);
            return;
        }
        m_watched.push_back({process, std::move(what), std::chrono::steady_clock::now() + m_bound});
        if (!m_thread.joinable()) {
            m_thread = std::thread([this] { Run(); });
        }
    }
    m_wake.notify_all();
}

void ProcessEndWatch::Run()
{
    std::unique_lock lock(m_lock);
    while (!m_stopping) {
        if (m_watched.empty()) {
            m_wake.wait(lock, [this] { return m_stopping || !m_watched.empty(); });
            continue;
        }
        m_wake.wait_for(lock, kLookEvery, [this] { return m_stopping; });
        const auto failures = CollectEndedLocked();
        if (failures.empty()) {
            continue;
        }
        // Unlocked so that the callback can call Watch without a deadlock.
        lock.unlock();
        for (const auto& [what, status] : failures) {
            m_onFailure(what, status);
        }
        lock.lock();
    }
}

std::vector<std::pair<std::string, std::uint32_t>> ProcessEndWatch::CollectEndedLocked()
{
    std::vector<std::pair<std::string, std::uint32_t>> failures;
    const auto now = std::chrono::steady_clock::now();
    std::vector<Watched> running;
    for (Watched& watched : m_watched) {
        const bool ended = Os::WaitForSingleObject(watched.process, 0) == Os::WaitObject0;
        // The end is tested before the deadline. With a bound of 2000 ms and a look at 2010 ms, a
        // process that ended with code 3 is still reported, while one still running is dropped
        // silently with status 0.
        if (!ended && now < watched.until) {
            running.push_back(std::move(watched));
            continue;
        }
        auto* process = dynamic_cast<Os::ProcessObject*>(watched.process);
        const std::uint32_t status = ended && process != nullptr ? process->ExitCode() : 0;
        if (status != 0) {
            failures.emplace_back(std::move(watched.what), status);
        }
        Os::CloseHandle(watched.process);
    }
    m_watched = std::move(running);
    return failures;
}
