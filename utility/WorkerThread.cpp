#include "utility/WorkerThread.h"

#include "platform/logger/Logger.h"
#include "platform/os/Thread.h"
#include "platform/scheduler/ThreadScheduler.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A worker that cannot be joined leaves the process in a state nobody can reason about; there
// is no safe way to end one thread from outside, so the process ends here, with a trace.
[[noreturn]] void AbortAfterFailedJoin(const char* where) {
    const std::string text = std::string("WorkerThread: joining the thread failed in ") + where + ". Aborting.\n";
    std::fputs(text.c_str(), stderr);
    if (lq::Logger::OutputPolicy::Dynamic::IsOpen()) {
        lq::Logger::OutputPolicy::Dynamic::Output(lq::Logger::TimeFormatPolicy::HighResTicks::Format() +
                                                  "Error[WorkerThread]: " + text);
        lq::Logger::OutputPolicy::Dynamic::Flush();
    }
    std::abort();
}

} // namespace

WorkerThread::WorkerThread(int32_t priority) : m_priority(priority) {}

WorkerThread::~WorkerThread() {
    // Derived classes stop in their own destructors; this only covers one that did not.
    if (m_thread != nullptr) {
        JoinOrAbort("~WorkerThread");
        ReleaseHandle();
    }
}

bool WorkerThread::Start() {
    if (m_thread != nullptr) {
        return false;
    }
    m_terminate.store(false);
    if (m_priority == SchedulerPriority) {
        m_thread = duvizud::ThreadScheduler::CreateThread(nullptr, 0, &WorkerThread::EntryPoint, this, nullptr);
    } else {
        m_thread = Os::CreateThread(&WorkerThread::EntryPoint, this, false, nullptr);
        Os::SetThreadPriority(m_thread, m_priority);
    }
    return m_thread != nullptr;
}

bool WorkerThread::Stop() {
    RequestStop();
    if (m_thread == nullptr) {
        return false;
    }
    JoinOrAbort("Stop");
    ReleaseHandle();
    return true;
}

bool WorkerThread::Terminate() {
    if (m_thread == nullptr) {
        return false;
    }
    m_terminate.store(true);
    return true;
}

uint32_t WorkerThread::EntryPoint(void* worker) {
    static_cast<WorkerThread*>(worker)->Run();
    duvizud::ThreadScheduler::Remove(Os::GetCurrentThreadId());
    return 0;
}

void WorkerThread::JoinOrAbort(const char* where) {
    if (Os::WaitForSingleObject(m_thread, Os::Infinite) != Os::WaitObject0) {
        AbortAfterFailedJoin(where);
    }
}

void WorkerThread::ReleaseHandle() {
    if (m_priority == SchedulerPriority) {
        duvizud::ThreadScheduler::CloseHandle(m_thread);
    } else {
        Os::CloseHandle(m_thread);
    }
    m_thread = nullptr;
}
