#pragma once
// Mutex objects as the runtime uses them: owned by one thread, re-entrant for that thread,
// released explicitly. An unnamed mutex is local to the process; a named one is a lock file
// shared with other processes (NamedMutex.h).

#include "platform/os/KernelObject.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Os {

// Common to both kinds: waiting acquires ownership, ReleaseOwnership gives one level back.
class MutexObject : public KernelObject {
public:
    // False (last error 288) when the calling thread does not own the mutex.
    virtual bool ReleaseOwnership() = 0;
};

class LocalMutex final : public MutexObject {
public:
    explicit LocalMutex(bool initialOwner);

    uint32_t Wait(uint32_t timeoutMs) override;
    bool ReleaseOwnership() override;

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    uint32_t m_owner = 0; // thread id, 0 when free
    uint32_t m_depth = 0;
};

// A null name gives an unnamed, process-local mutex. With a name the mutex is shared with
// every process of the same user; when another holder has it already, the handle is still
// returned, not owned, and the last error is 183 (already exists). A failure gives null and
// sets the last error (5 when the lock file may not be opened).
ObjectHandle CreateMutex(bool initialOwner, const char* name);

// False (last error 6 or 288) when the handle is not a mutex or not owned by the caller.
bool ReleaseMutex(ObjectHandle handle);

} // namespace Os
