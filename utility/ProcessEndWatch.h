#pragma once
// Watches started programs that nobody waits for (the desktop's opener, which says that it could
// not open a document only by its exit status) off the caller's thread: one thread of its own
// looks at each for a bounded time and hands the exit status of one that ended with a failure to
// the owner's function. A program still running at the bound, or at the watch's end, is left to
// its handle, which reaps it when it ends (platform/os/Process.h): no zombie either way. The
// destructor stops the thread and joins it.

#include "platform/os/KernelObject.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ProcessEndWatch {
public:
    // Called on the watch's thread with what Watch was given and the exit status (128 + signal
    // for a program ended by a signal).
    using OnFailure = std::function<void(const std::string& what, std::uint32_t exitStatus)>;

    ProcessEndWatch(std::chrono::milliseconds bound, OnFailure onFailure);
    ~ProcessEndWatch();
    ProcessEndWatch(const ProcessEndWatch&) = delete;
    ProcessEndWatch& operator=(const ProcessEndWatch&) = delete;

    // Takes over `process` (a handle from Os::SpawnProcess); `what` names it for OnFailure.
    void Watch(Os::ObjectHandle process, std::string what);

private:
    struct Watched {
        Os::ObjectHandle process;
        std::string what;
        std::chrono::steady_clock::time_point until;
    };

    void Run();
    // Takes the ended and the overdue out of the list; the failures to report are returned.
    std::vector<std::pair<std::string, std::uint32_t>> CollectEndedLocked();

    const std::chrono::milliseconds m_bound;
    const OnFailure m_onFailure;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::vector<Watched> m_watched;
    bool m_stopping = false;
    std::thread m_thread; // started with the first program watched
};
