#include "platform/scheduler/ThreadScheduler.h"

#include "platform/os/LastError.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

namespace duvizud {

namespace {

struct Registry {
    std::mutex lock;
    std::condition_variable changed;
    std::set<uint32_t> live;       // bodies still running
    std::set<uint32_t> registered; // created and not yet removed
    ThreadScheduler::Settings settings;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// What the system thread runs: the caller's function, bracketed by the live-thread record.
struct Launch {
    Os::ThreadProc proc;
    void* argument;
};

uint32_t Trampoline(void* raw) {
    const Launch launch = *static_cast<Launch*>(raw);
    delete static_cast<Launch*>(raw);
    const uint32_t id = Os::GetCurrentThreadId();
    struct LiveRecord {
        uint32_t id;
        // Also on the way out of an exception, so that a test never waits for a dead thread.
        ~LiveRecord() {
            Registry& registry = TheRegistry();
            std::lock_guard<std::mutex> guard(registry.lock);
            registry.live.erase(id);
            registry.changed.notify_all();
        }
    } record{id};
    return launch.proc(launch.argument);
}

} // namespace

ThreadScheduler::Handler::Handler(int scope) : m_scope(scope) {}

ThreadScheduler::Handler::~Handler() = default;

Os::ObjectHandle ThreadScheduler::CreateThread(void* /*security*/, uint32_t /*stackSize*/, Os::ThreadProc proc,
                                               void* argument, uint32_t* threadId) {
    if (proc == nullptr) {
        Os::SetLastError(Os::Error::InvalidParameter);
        return nullptr;
    }
    Registry& registry = TheRegistry();
    auto* launch = new Launch{proc, argument};
    // Registered before it runs, so that a body that ends at once finds its own record; the
    // lock is held across the creation for that reason.
    std::unique_lock<std::mutex> guard(registry.lock);
    uint32_t id = 0;
    Os::ObjectHandle handle = Os::CreateThread(&Trampoline, launch, true, &id);
    if (handle == nullptr) {
        delete launch;
        return nullptr;
    }
    registry.live.insert(id);
    registry.registered.insert(id);
    guard.unlock();
    Os::ResumeThread(handle);
    if (threadId != nullptr) {
        *threadId = id;
    }
    return handle;
}

void ThreadScheduler::Remove(uint32_t threadId) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.registered.erase(threadId);
}

bool ThreadScheduler::CloseHandle(Os::ObjectHandle handle) {
    return Os::CloseHandle(handle);
}

void ThreadScheduler::Start(int strategy, int quantumVisu, int quantumComm, int quantumSuspend) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.settings = Settings{strategy, quantumVisu, quantumComm, quantumSuspend, true};
}

ThreadScheduler::Settings ThreadScheduler::CurrentSettings() {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    return registry.settings;
}

std::vector<uint32_t> ThreadScheduler::LiveThreads() {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    return {registry.live.begin(), registry.live.end()};
}

std::vector<uint32_t> ThreadScheduler::RegisteredThreads() {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    return {registry.registered.begin(), registry.registered.end()};
}

bool ThreadScheduler::WaitForNoLiveThreads(uint32_t timeoutMs) {
    Registry& registry = TheRegistry();
    std::unique_lock<std::mutex> guard(registry.lock);
    return registry.changed.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                     [&registry] { return registry.live.empty(); });
}

} // namespace duvizud
