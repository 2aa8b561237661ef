/*
 * Collects requests under a mutex and runs them in batches in posting order. Add merges duplicates
 * and returns an index that CancelAt accepts. RunPending takes the whole list and runs it
 * unlocked, so a handler may post or cancel without a deadlock; what it posts waits for the next
 * batch, and a cancel no longer reaches the batch being run.
 */
#include "gui/GuiRequestQueue.h"

#include "gui/GuiFault.h"
#include "gui/GuiRequestHandlers.h"

#include <utility>

namespace {

// Overwrites an entry instead of erasing it, which keeps the indices of the others valid.
GuiRequestQueue::Request Voided()
{
    return GuiRequestQueue::Request{GuiRequest::kCancelled, nullptr, 0, 1, false, {}};
}

} // namespace

GuiRequestQueue::GuiRequestQueue()
{
    m_requests.reserve(2);
}

GuiRequestQueue::GuiRequestQueue(Handlers handlers) : GuiRequestQueue()
{
    m_handlers = std::move(handlers);
}

void GuiRequestQueue::SetHandlers(Handlers handlers)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_handlers = std::move(handlers);
}

bool GuiRequestQueue::IsPostable(int32_t kind)
{
    // RunPending indexes the handler table with the kind and has no range check of its own, so it
    // depends on this one.
    return kind >= 0 && kind < static_cast<int32_t>(GuiRequest::kKindCount) && kind != 4;
}

bool GuiRequestQueue::IsGone(const Request& request)
{
    // An empty weak_ptr also counts as expired, so without the watched flag requests posted with a
    // plain pointer would never run.
    return request.watched && request.lifetime.expired();
}

// The flag is not compared: a duplicate with another flag merges into the pending request, which
// keeps its own.
bool GuiRequestQueue::Matches(const Request& pending, int32_t kind, const void* object, int32_t value)
{
    // A request of a deleted object is no match for a new object at the same address.
    return pending.kind == kind && pending.object == object && pending.value == value && !IsGone(pending);
}

// With A and B pending, posting A again returns 0 and a new C returns 2. A refused kind returns
// the list size, which names no entry at that moment.
size_t GuiRequestQueue::Add(Request request)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!IsPostable(request.kind)) {
        return m_requests.size();
    }
    for (size_t i = 0; i < m_requests.size(); ++i) {
        if (Matches(m_requests[i], request.kind, request.object, request.value)) {
            return i;
        }
    }
    m_requests.push_back(std::move(request));
    return m_requests.size() - 1;
}

size_t GuiRequestQueue::Post(int32_t kind, uint8_t flag, void* object, int32_t value)
{
    return Add(Request{kind, object, value, flag, false, {}});
}

size_t GuiRequestQueue::Post(int32_t kind, uint8_t flag, GuiRequestTarget& target, int32_t value)
{
    return Post(kind, flag, &target, target.RequestLifetime(), value);
}

size_t GuiRequestQueue::Post(int32_t kind, uint8_t flag, GuiRequestTarget* target, const std::weak_ptr<const void>& lifetime,
                             int32_t value)
{
    if (target == nullptr || lifetime.expired()) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests.size();
    }
    return Add(Request{kind, target, value, flag, true, lifetime});
}

bool GuiRequestQueue::Cancel(int32_t kind, void* object, int32_t value)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    bool found = false;
    for (Request& pending : m_requests) {
        // Does not use Matches, so that requests of a deleted object are voided too; the loop goes
        // on because one of those and a live one can share an address.
        if (pending.kind == kind && pending.object == object && pending.value == value) {
            pending = Voided();
            found = true;
        }
    }
    return found;
}

void GuiRequestQueue::CancelAt(size_t index)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // An index holds only until RunPending takes the list; after that the same number may name a
    // newer request.
    if (index < m_requests.size()) {
        m_requests[index] = Voided();
    }
}

size_t GuiRequestQueue::RunPending(bool mainScreenShown)
{
    // Until the main screen is shown, requests stay queued.
    if (!mainScreenShown) {
        return 0;
    }
    std::vector<Request> batch;
    Handlers handlers;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_requests.empty()) {
            return 0;
        }
        batch.swap(m_requests);
        m_requests.reserve(2);
        // A copy, so SetHandlers during the run affects only the next batch.
        handlers = m_handlers;
    }
    size_t ran = 0;
    for (const Request& request : batch) {
        // Checked here, on the GUI thread that deletes screen objects, right before the run.
        if (request.kind == GuiRequest::kCancelled || IsGone(request)) {
            continue;
        }
        const Handler& handler = handlers[static_cast<size_t>(request.kind)];
        if (!handler) {
            continue;
        }
        // Counted before the call, so a handler that throws is included. The others still run,
        // unless a ShutDownError ends the batch.
        ++ran;
        GuiFault::RunReported("GuiRequestQueue::RunPending", [&] { handler(request.object, request.value); });
    }
    return ran;
}

size_t GuiRequestQueue::PendingCount() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Includes voided entries until the next run.
    return m_requests.size();
}

std::vector<GuiRequestQueue::Request> GuiRequestQueue::Pending() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}
