/*
 * Reads and decodes pictures on one worker thread, so that the thread calling Queue does not wait
 * for them. Jobs go from m_queue through Run into m_finished, and DeliverFinished hands the
 * results to the resource manager and reports them to m_callback. The two queues and the flags
 * m_stop and m_decoding are shared under m_mutex.
 */
#include "platform/kit/image/CGUIImageLoader.h"

#include "platform/kit/CGUIInputWindows.h"
#include "platform/kit/CGUIResourceFileHandler.h"
#include "platform/kit/CGUIResourceManager.h"
#include "platform/kit/KitLog.h"
#include "platform/kit/image/CGUIImageData.h"
#include "platform/kit/image/KitImageDecoder.h"

#include <chrono>

CGUIImageLoader& CGUIImageLoader::GetInstance() {
    static CGUIImageLoader instance;
    return instance;
}

CGUIImageLoader::~CGUIImageLoader() {
    {
        // Set under the lock, so the worker cannot miss it between testing its condition and
        // falling asleep. A decode in progress is finished before the join returns; jobs still
        // queued are dropped.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void CGUIImageLoader::Queue(ImageResource_t id) {
    CGUIResourceManager& resources = CGUIResourceManager::GetInstance();
    const std::string* path = resources.GetImagePath(id);
    if (path == nullptr || resources.GetImage(id) != nullptr) {
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        for (const Job& job : m_queue) {
            if (job.id == id) {
                return;
            }
        }
        // The path is copied so the worker needs no lookup, and DeliverFinished can tell whether
        // the id still means the same file.
        m_queue.push_back(Job{id, *path, nullptr, {}});
        if (!m_thread.joinable()) {
            m_thread = std::thread([this] { Run(); });
        }
    }
    m_wake.notify_one();
}

void CGUIImageLoader::Run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop) {
            return;
        }
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        // Stands for the job while it is in neither queue, so IsBusy does not report a gap.
        m_decoding = true;
        lock.unlock();
        std::string reason;
        if (auto bytes = CGUIResourceFileHandler::GetInstance().Read(job.path, reason)) {
            // An exception leaving the thread's function would end the program, so the failure
            // travels as text in the job.
            try {
                job.result = std::make_shared<CGUIImageData>(KitImageDecoder::Decode(bytes->data(), bytes->size()));
            } catch (const std::exception& error) {
                job.error = std::string("cannot be shown: ") + error.what();
            }
        } else {
            job.error = "cannot be read (" + reason + ")";
        }
        lock.lock();
        m_decoding = false;
        m_finished.push_back(std::move(job));
        if (m_queue.empty()) {
            m_idle.notify_all();
        }
        lock.unlock();
        // A GUI thread waiting for input shall install the picture now.
        if (CGUIInputWindows* input = CGUIInputWindows::GetCurrent()) {
            input->Wakeup();
        }
        lock.lock();
    }
}

size_t CGUIImageLoader::DeliverFinished() {
    std::deque<Job> finished;
    {
        std::lock_guard lock(m_mutex);
        if (m_finished.empty()) {
            return 0;
        }
        // Taken out in one step so the lock is free during the callbacks, which may then call
        // Queue.
        finished.swap(m_finished);
    }
    CGUIResourceManager& resources = CGUIResourceManager::GetInstance();
    for (Job& job : finished) {
        const std::string* path = resources.GetImagePath(job.id);
        const bool current = path != nullptr && *path == job.path;
        // Settled before the result is moved away, because the callback needs it afterwards. If
        // the id now has another path, the result is discarded and reported as not loaded.
        const bool loaded = current && job.result != nullptr;
        if (loaded && resources.GetImage(job.id) == nullptr) {
            resources.InstallDecodedImage(job.id, std::move(job.result));
        } else if (current && !job.result) {
            KitLog::Write("CGUIImageLoader: the picture \"" + job.path + "\" " + job.error + ".\n");
        }
        if (m_callback) {
            m_callback(job.id, loaded);
        }
    }
    return finished.size();
}

bool CGUIImageLoader::IsBusy() const {
    std::lock_guard lock(m_mutex);
    return !m_queue.empty() || m_decoding || !m_finished.empty();
}

bool CGUIImageLoader::WaitUntilDecoded(uint32_t timeoutMs) {
    std::unique_lock lock(m_mutex);
    // Finished jobs need not be delivered yet, so IsBusy can still be true after this succeeds.
    return m_idle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [this] { return m_queue.empty() && !m_decoding; });
}
