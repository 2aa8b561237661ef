#include "gui/GuiRequestQueue.h"

#include "gui/GuiFault.h"

#include <utility>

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
    return kind >= 0 && kind < static_cast<int32_t>(GuiRequest::kKindCount) && kind != 4;
}

size_t GuiRequestQueue::Post(int32_t kind, uint8_t flag, void* object, int32_t value)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!IsPostable(kind)) {
        return m_requests.size();
    }
    for (size_t i = 0; i < m_requests.size(); ++i) {
        const Request& pending = m_requests[i];
        if (pending.kind == kind && pending.object == object && pending.value == value) {
            return i;
        }
    }
    m_requests.push_back(Request{kind, object, value, flag});
    return m_requests.size() - 1;
}

bool GuiRequestQueue::Cancel(int32_t kind, void* object, int32_t value)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    bool found = false;
    for (Request& pending : m_requests) {
        if (pending.kind == kind && pending.object == object && pending.value == value) {
            pending = Request{GuiRequest::kCancelled, nullptr, 0, 1};
            found = true;
        }
    }
    return found;
}

void GuiRequestQueue::CancelAt(size_t index)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (index < m_requests.size()) {
        m_requests[index] = Request{GuiRequest::kCancelled, nullptr, 0, 1};
    }
}

size_t GuiRequestQueue::RunPending(bool mainScreenShown)
{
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
        handlers = m_handlers;
    }
    size_t ran = 0;
    for (const Request& request : batch) {
        if (request.kind == GuiRequest::kCancelled) {
            continue;
        }
        const Handler& handler = handlers[static_cast<size_t>(request.kind)];
        if (!handler) {
            continue;
        }
        ++ran;
        GuiFault::RunReported("GuiRequestQueue::RunPending", [&] { handler(request.object, request.value); });
    }
    return ran;
}

size_t GuiRequestQueue::PendingCount() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests.size();
}

std::vector<GuiRequestQueue::Request> GuiRequestQueue::Pending() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}
