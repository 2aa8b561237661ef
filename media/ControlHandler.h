#pragma once
// The worker of one webcam control: a thread with its own message queue. The control posts;
// the thread executes the messages in order on its runner and, whenever none came for one
// refresh period, has the runner fetch the next picture. Destroying the handler puts Done at
// the front of the queue, so the thread ends after the message it is executing, and waits for it.

#include "media/WebcamMessages.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace KTN::Controls::Webcam {

class ControlHandler {
public:
    explicit ControlHandler(WebcamAccessSettings settings);
    ~ControlHandler();
    ControlHandler(const ControlHandler&) = delete;
    ControlHandler& operator=(const ControlHandler&) = delete;

    void Post(std::shared_ptr<WebcamMessage> message);
    void PostFront(std::shared_ptr<WebcamMessage> message);
    bool HasThread() const { return m_thread.joinable(); }
    // The worker thread's system id (0 without a thread).
    uint32_t ThreadId() const { return m_threadId; }
    // Whether its teardown has begun: from then on the worker's next message is its end.
    bool Closing() const { return m_cancelled->load(); }

private:
    void Run();
    std::shared_ptr<WebcamMessage> Wait();

    std::mutex m_lock;
    std::condition_variable m_signal;
    std::deque<std::shared_ptr<WebcamMessage>> m_queue;
    std::shared_ptr<std::atomic<bool>> m_cancelled = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<DefaultRunner> m_runner;
    std::thread m_thread;
    uint32_t m_threadId = 0;
};

} // namespace KTN::Controls::Webcam
