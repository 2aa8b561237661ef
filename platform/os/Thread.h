#pragma once
// System threads as kernel objects: a handle is signalled when its thread has ended.
// Priorities use the panel's scale 0 (highest) .. 7 (idle), 3 being normal. They are recorded
// per thread and mapped to the Linux nice value where the process may change it.

#include "platform/os/KernelObject.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace Os {

using ThreadProc = uint32_t (*)(void* argument);

inline constexpr int ThreadPriorityTimeCritical = 0;
inline constexpr int ThreadPriorityHighest = 1;
inline constexpr int ThreadPriorityAboveNormal = 2;
inline constexpr int ThreadPriorityNormal = 3;
inline constexpr int ThreadPriorityBelowNormal = 4;
inline constexpr int ThreadPriorityLowest = 5;
inline constexpr int ThreadPriorityAboveIdle = 6;
inline constexpr int ThreadPriorityIdle = 7;
inline constexpr uint32_t StillActive = 259; // exit code of a thread that runs

class ThreadObject final : public KernelObject {
public:
    // Starts `proc(argument)` at once, or after Resume when `suspended`.
    ThreadObject(ThreadProc proc, void* argument, bool suspended);
    ~ThreadObject() override;

    uint32_t Wait(uint32_t timeoutMs) override;

    // Lets a suspended thread run; false when it was not suspended.
    bool Resume();
    // The system id; 0 until the thread has started running.
    uint32_t Id() const;
    bool HasEnded() const;
    uint32_t ExitCode() const;
    // True when the calling thread is this object's thread.
    bool IsCurrentThread() const;

private:
    void Body(ThreadProc proc, void* argument);
    void JoinOrDetachLocked(std::unique_lock<std::mutex>& lock);

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_suspended;
    bool m_ended = false;
    uint32_t m_id = 0;
    uint32_t m_exitCode = StillActive;
    std::thread m_thread;
};

// The thread runs `proc` at once (or after ResumeThread when created suspended). Null when no
// thread could be made; `threadId` (optional) receives the id.
ObjectHandle CreateThread(ThreadProc proc, void* argument, bool suspended, uint32_t* threadId);
bool ResumeThread(ObjectHandle thread);
bool GetExitCodeThread(ObjectHandle thread, uint32_t* exitCode);

uint32_t GetCurrentThreadId();

// A handle that always means the calling thread; closing it does nothing.
ObjectHandle GetCurrentThread();

// Records the priority (0..7) and applies the matching nice value when permitted; false
// (last error 87) for a value outside the scale or a handle that is no thread.
bool SetThreadPriority(ObjectHandle thread, int priority);
// The recorded priority, ThreadPriorityNormal when none was set.
int GetThreadPriority(ObjectHandle thread);
// By id, for threads without a handle of ours.
int GetThreadPriorityById(uint32_t threadId);
// The nice value a priority maps to.
int NiceValueForPriority(int priority);

} // namespace Os
