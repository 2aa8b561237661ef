#include "media/ControlHandler.h"

#include "platform/os/Thread.h"

#include <chrono>
#include <future>
#include <system_error>

namespace KTN::Controls::Webcam {

ControlHandler::ControlHandler(WebcamAccessSettings settings)
{
    settings.cancelled = m_cancelled;
    m_runner = std::make_unique<DefaultRunner>(std::move(settings));
    std::promise<bool> started;
    std::future<bool> running = started.get_future();
    try {
        m_thread = std::thread([this, &started] {
            // Fetching pictures yields to the GUI and the communications.
            Os::SetThreadPriority(Os::GetCurrentThread(), Os::ThreadPriorityBelowNormal);
            m_threadId = Os::GetCurrentThreadId();
            started.set_value(true);
            Run();
        });
        running.wait();
    } catch (const std::system_error&) {
        // Without a thread the control's messages are never executed.
    }
}

ControlHandler::~ControlHandler()
{
    // A request waiting for a slow camera ends now instead of holding the screen change up; the
    // end is queued first, so that whoever sees the cancel finds it next in line.
    PostFront(std::make_shared<WebcamMessage::Done>());
    m_cancelled->store(true);
    if (m_thread.joinable()) {
        m_thread.join();
    }
    m_runner.reset();
    m_queue.clear();
}

void ControlHandler::Post(std::shared_ptr<WebcamMessage> message)
{
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_queue.push_back(std::move(message));
    }
    m_signal.notify_one();
}

void ControlHandler::PostFront(std::shared_ptr<WebcamMessage> message)
{
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_queue.push_front(std::move(message));
    }
    m_signal.notify_one();
}

std::shared_ptr<WebcamMessage> ControlHandler::Wait()
{
    std::unique_lock<std::mutex> lock(m_lock);
    const auto period = std::chrono::milliseconds(m_runner->RefreshPeriod());
    if (!m_signal.wait_for(lock, period, [this] { return !m_queue.empty(); })) {
        return nullptr;
    }
    std::shared_ptr<WebcamMessage> message = std::move(m_queue.front());
    m_queue.pop_front();
    return message;
}

void ControlHandler::Run()
{
    for (;;) {
        const std::shared_ptr<WebcamMessage> message = Wait();
        if (!message) {
            m_runner->IssueNextRequest();
            continue;
        }
        message->Execute(*m_runner);
        if (message->IsLast()) {
            break;
        }
    }
    // The runner's client closes with the thread that used it.
    m_runner.reset();
}

} // namespace KTN::Controls::Webcam
