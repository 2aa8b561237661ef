#include "platform/os/Thread.h"

#include "platform/os/LastError.h"

#include <chrono>
#include <map>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <system_error>
#include <unistd.h>

namespace Os {

namespace {

// The pseudo-handle of the calling thread: one static object, never deleted.
class CurrentThreadPseudo final : public KernelObject {
public:
    CurrentThreadPseudo() : KernelObject(true) {}
    // A thread waiting for its own end would wait forever.
    uint32_t Wait(uint32_t) override {
        SetLastError(Error::InvalidHandle);
        return WaitFailed;
    }
};

CurrentThreadPseudo& ThePseudo() {
    static CurrentThreadPseudo pseudo;
    return pseudo;
}

// Recorded priorities by thread id.
struct PriorityTable {
    std::mutex lock;
    std::map<uint32_t, int> priorities;
};

// Never destroyed: a thread that is still ending while the process exits removes its entry
// after the static objects are gone.
PriorityTable& ThePriorityTable() {
    static PriorityTable* const table = new PriorityTable;
    return *table;
}

uint32_t ThreadIdOf(ObjectHandle thread) {
    if (thread == &ThePseudo()) {
        return GetCurrentThreadId();
    }
    if (auto* object = dynamic_cast<ThreadObject*>(thread)) {
        return object->Id();
    }
    return 0;
}

} // namespace

ThreadObject::ThreadObject(ThreadProc proc, void* argument, bool suspended) : m_suspended(suspended) {
    // The running thread holds a reference of its own, so a handle closed at once does not end it.
    AddRef();
    try {
        m_thread = std::thread(&ThreadObject::Body, this, proc, argument);
    } catch (const std::system_error&) {
        Release();
        throw;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cv.wait(lock, [this] { return m_id != 0; });
}

ThreadObject::~ThreadObject() {
    // The last reference goes either on the thread itself at its very end, or on another
    // thread after the body has let go of its own reference.
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id()) {
            m_thread.detach();
        } else {
            m_thread.join();
        }
    }
    std::lock_guard<std::mutex> lock(ThePriorityTable().lock);
    ThePriorityTable().priorities.erase(m_id);
}

void ThreadObject::Body(ThreadProc proc, void* argument) {
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_id = GetCurrentThreadId();
        m_cv.notify_all();
        m_cv.wait(lock, [this] { return !m_suspended; });
    }
    const uint32_t exitCode = proc(argument);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_exitCode = exitCode;
        m_ended = true;
        m_cv.notify_all();
    }
    Release();
}

uint32_t ThreadObject::Wait(uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_ended && m_id == GetCurrentThreadId()) {
        SetLastError(Error::InvalidParameter);
        return WaitFailed;
    }
    const auto ended = [this] { return m_ended; };
    if (timeoutMs == Infinite) {
        m_cv.wait(lock, ended);
    } else if (!m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ended)) {
        return WaitTimeout;
    }
    return WaitObject0;
}

bool ThreadObject::Resume() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_suspended) {
        return false;
    }
    m_suspended = false;
    m_cv.notify_all();
    return true;
}

uint32_t ThreadObject::Id() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_id;
}

bool ThreadObject::HasEnded() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ended;
}

uint32_t ThreadObject::ExitCode() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_exitCode;
}

bool ThreadObject::IsCurrentThread() const {
    return Id() == GetCurrentThreadId();
}

ObjectHandle CreateThread(ThreadProc proc, void* argument, bool suspended, uint32_t* threadId) {
    if (proc == nullptr) {
        SetLastError(Error::InvalidParameter);
        return nullptr;
    }
    ThreadObject* thread = nullptr;
    try {
        thread = new ThreadObject(proc, argument, suspended);
    } catch (const std::system_error& error) {
        SetLastErrorFromErrno(error.code().value());
        return nullptr;
    }
    if (threadId != nullptr) {
        *threadId = thread->Id();
    }
    SetLastError(Error::Success);
    return thread;
}

bool ResumeThread(ObjectHandle thread) {
    auto* object = dynamic_cast<ThreadObject*>(thread);
    if (object == nullptr) {
        SetLastError(Error::InvalidHandle);
        return false;
    }
    return object->Resume();
}

bool GetExitCodeThread(ObjectHandle thread, uint32_t* exitCode) {
    auto* object = dynamic_cast<ThreadObject*>(thread);
    if (object == nullptr || exitCode == nullptr) {
        SetLastError(Error::InvalidHandle);
        return false;
    }
    *exitCode = object->ExitCode();
    return true;
}

uint32_t GetCurrentThreadId() {
    thread_local const uint32_t id = static_cast<uint32_t>(::syscall(SYS_gettid));
    return id;
}

ObjectHandle GetCurrentThread() {
    return &ThePseudo();
}

int NiceValueForPriority(int priority) {
    const int nice = (priority - ThreadPriorityNormal) * 5;
    return nice > 19 ? 19 : nice;
}

bool SetThreadPriority(ObjectHandle thread, int priority) {
    const uint32_t id = ThreadIdOf(thread);
    if (id == 0 || priority < ThreadPriorityTimeCritical || priority > ThreadPriorityIdle) {
        SetLastError(Error::InvalidParameter);
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(ThePriorityTable().lock);
        ThePriorityTable().priorities[id] = priority;
    }
    // Raising a thread above normal needs a right the process may lack; the recorded value
    // still stands, and the thread simply keeps its nice value.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(id), NiceValueForPriority(priority));
    return true;
}

int GetThreadPriority(ObjectHandle thread) {
    return GetThreadPriorityById(ThreadIdOf(thread));
}

int GetThreadPriorityById(uint32_t threadId) {
    std::lock_guard<std::mutex> lock(ThePriorityTable().lock);
    const auto found = ThePriorityTable().priorities.find(threadId);
    return found == ThePriorityTable().priorities.end() ? ThreadPriorityNormal : found->second;
}

} // namespace Os
