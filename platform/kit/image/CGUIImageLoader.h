#pragma once
// Background decoding of pictures: registered images queued here are read and decoded on the
// loader's own thread; the GUI thread installs the finished ones in its frame step
// (DeliverFinished), so that a large picture does not stall input. A picture that fails is
// reported like a failed request and stays unloaded.

#include "platform/kit/gfx/CGfxWrap.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class CGUIImageData;

class CGUIImageLoader {
public:
    using FinishedCallback = std::function<void(ImageResource_t id, bool loaded)>;

    static CGUIImageLoader& GetInstance();
    ~CGUIImageLoader();

    // GUI thread: queues a registered image that is not decoded yet.
    void Queue(ImageResource_t id);
    // GUI thread: installs what the loader finished; answers how many pictures it handled.
    size_t DeliverFinished();
    void SetFinishedCallback(FinishedCallback callback) { m_callback = std::move(callback); }
    // True while pictures are queued, decoding or waiting for delivery.
    bool IsBusy() const;
    // Waits (at most timeoutMs) until nothing is queued or decoding; for tests and shut-down.
    bool WaitUntilDecoded(uint32_t timeoutMs);

private:
    struct Job {
        ImageResource_t id = 0;
        std::string path;
        std::shared_ptr<CGUIImageData> result;
        std::string error;
    };
    CGUIImageLoader() = default;
    void Run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_queue;
    std::deque<Job> m_finished;
    bool m_decoding = false;
    bool m_stop = false;
    std::thread m_thread;
    FinishedCallback m_callback;
};
