#pragma once
// Base of every worker thread. The owner starts it, posts work to the worker's own queue and
// stops it; Stop asks the body to return (RequestStop) and joins it without a time-out. Every
// derived class calls Stop in its own destructor: the base destructor can no longer reach
// RequestStop.

#include "platform/os/KernelObject.h"

#include <atomic>
#include <cstdint>

class WorkerThread {
public:
    // The priority that means "created through the thread scheduler"; every worker uses it.
    static constexpr int32_t SchedulerPriority = 0x7fffffff;

    explicit WorkerThread(int32_t priority = SchedulerPriority);
    virtual ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Creates the thread when none is held; true when a thread exists afterwards and was made
    // by this call.
    bool Start();
    // RequestStop, then join. True only when a held thread was joined.
    bool Stop();
    // There is no safe way to end a thread from outside: this raises the cancel flag that the
    // body polls (IsTerminateRequested). True when a thread is held.
    bool Terminate();

    bool IsRunning() const { return m_thread != nullptr; }
    int32_t Priority() const { return m_priority; }

    // The function handed to the system: runs Run, then removes the thread from the scheduler.
    static uint32_t EntryPoint(void* worker);

protected:
    virtual uint32_t Run() = 0;
    virtual void RequestStop() = 0;

    bool IsTerminateRequested() const { return m_terminate.load(); }

private:
    void ReleaseHandle();
    void JoinOrAbort(const char* where);

    Os::ObjectHandle m_thread = nullptr;
    const int32_t m_priority;
    std::atomic<bool> m_terminate{false};
};
