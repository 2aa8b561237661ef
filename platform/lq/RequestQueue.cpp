/*
 * Passes requests from any thread to one I/O thread and parks finished completions until they are
 * released. One mutex guards both deques, the closed flag and the release count; each change that
 * gives the I/O thread something to see is made under the lock and notified after it, so the woken
 * thread does not run straight into a lock still held. Releases are counted apart from the
 * completions, so a release may come before the completion it frees.
 */
#include "platform/lq/RequestQueue.h"

#include <algorithm>
#include <chrono>

namespace lq::detail {

bool SyncAnswer::IsAwaited()
{
    // The caller may still give up right after this returns true; Give then stores an answer that
    // nobody reads.
    const std::lock_guard<std::mutex> lock(m_mutex);
    return !m_abandoned;
}

void SyncAnswer::Give(bool result)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_done = true;
        m_result = result;
    }
    m_cv.notify_all();
}

bool SyncAnswer::Await(std::uint32_t ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate is tested before sleeping, so an answer given before Await was called is
    // returned at once.
    if (!m_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_done; })) {
        // Too late: the request is dropped unserved or its answer ignored.
        m_abandoned = true;
        return false;
    }
    return m_result;
}

bool RequestQueue::Add(Request request, bool front)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Tested under the lock that also guards the insertion: once Close has returned, no
        // request can slip in behind a following TakeAll.
        if (m_closed) {
            return false;
        }
        if (front) {
            // Behind the switching requests already waiting: they keep their order.
            const auto firstOther = std::find_if(m_requests.begin(), m_requests.end(),
                                                 [](const Request& r) { return r.kind != RequestKind::Switch; });
            // With Switch A and Read B waiting, Switch C goes between them: A, C, B. When only
            // switches wait, firstOther is the end and C is appended.
            m_requests.insert(firstOther, std::move(request));
        } else {
            m_requests.push_back(std::move(request));
        }
    }
    m_wake.Notify();
    return true;
}

bool RequestQueue::Push(Request request)
{
    return Add(std::move(request), false);
}

bool RequestQueue::PushFront(Request request)
{
    return Add(std::move(request), true);
}

std::optional<Request> RequestQueue::Pop()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_requests.empty()) {
        return std::nullopt;
    }
    Request request = std::move(m_requests.front());
    m_requests.pop_front();
    return request;
}

bool RequestQueue::HasWork() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // A release with nothing held is not work, the same test as in TakeReleased.
    return !m_requests.empty() || (m_toRelease != 0 && !m_held.empty());
}

std::deque<Request> RequestQueue::TakeAllButSwitches()
{
    std::deque<Request> taken;
    const std::lock_guard<std::mutex> lock(m_mutex);
    std::deque<Request> keep;
    for (Request& request : m_requests) {
        (request.kind == RequestKind::Switch ? keep : taken).push_back(std::move(request));
    }
    m_requests.swap(keep);
    return taken;
}

void RequestQueue::Close()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
    }
    m_wake.Notify();
}

std::deque<Request> RequestQueue::TakeAll()
{
    std::deque<Request> taken;
    const std::lock_guard<std::mutex> lock(m_mutex);
    taken.swap(m_requests);
    return taken;
}

void RequestQueue::Fail(std::deque<Request>& requests)
{
    // Takes no lock, so a completion may push to the queue again.
    for (Request& request : requests) {
        if (request.answer) {
            request.answer->Give(false);
        }
        if (request.completion) {
            request.completion(false);
        }
    }
    requests.clear();
}

void RequestQueue::Hold(std::function<void(bool)> completion, bool result)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_held.push_back({std::move(completion), result});
}

void RequestQueue::Release(std::size_t count)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Releases beyond what is held stay counted and free later completions.
        m_toRelease += count;
    }
    m_wake.Notify();
}

std::optional<HeldCompletion> RequestQueue::TakeReleased()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_toRelease == 0 || m_held.empty()) {
        return std::nullopt;
    }
    HeldCompletion held = std::move(m_held.front());
    m_held.pop_front();
    --m_toRelease;
    return held;
}

std::deque<HeldCompletion> RequestQueue::TakeAllHeld()
{
    std::deque<HeldCompletion> taken;
    const std::lock_guard<std::mutex> lock(m_mutex);
    taken.swap(m_held);
    return taken;
}

std::size_t RequestQueue::PendingHeld() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // The smaller of the two is subtracted so that the unsigned result cannot wrap: 2 held and 5
    // to release give 0.
    return m_held.size() - std::min(m_held.size(), m_toRelease);
}

} // namespace lq::detail
