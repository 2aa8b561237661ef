#pragma once
// The thread scheduler through which every worker thread is created. On this platform the
// threads are plain system threads; the scheduler records them from CreateThread until their
// body calls Remove, and records the strategy and quanta of its start (the Linux scheduler has
// no quanta to set).

#include "platform/os/KernelObject.h"
#include "platform/os/Thread.h"

#include <cstdint>
#include <vector>

namespace duvizud {

class ThreadScheduler {
public:
    // The scheduler's scope for one run of the program; the application holds one.
    class Handler {
    public:
        explicit Handler(int scope = 0);
        ~Handler();
        Handler(const Handler&) = delete;
        Handler& operator=(const Handler&) = delete;
        int Scope() const { return m_scope; }

    private:
        int m_scope;
    };

    struct Settings {
        int strategy = 2;
        int quantumVisu = 100;
        int quantumComm = 5;
        int quantumSuspend = 5;
        bool started = false;
    };

    // Starts `proc(argument)` at once. `security` and `stackSize` are accepted and ignored.
    // Null when no thread could be made.
    static Os::ObjectHandle CreateThread(void* security, uint32_t stackSize, Os::ThreadProc proc,
                                         void* argument, uint32_t* threadId);
    // Called by every thread body at its end with its own id.
    static void Remove(uint32_t threadId);
    // Releases the handle; the thread runs on if it has not ended.
    static bool CloseHandle(Os::ObjectHandle handle);
    // Records the strategy and the quanta (ms); the start-up sequence logs them.
    static void Start(int strategy, int quantumVisu, int quantumComm, int quantumSuspend);

    static Settings CurrentSettings();
    // The ids of the threads created here whose bodies have not returned yet.
    static std::vector<uint32_t> LiveThreads();
    // The ids known to the scheduler: created and not yet removed.
    static std::vector<uint32_t> RegisteredThreads();
    // Waits (bounded) until no thread made here runs any more; true when none does.
    static bool WaitForNoLiveThreads(uint32_t timeoutMs);
};

} // namespace duvizud
