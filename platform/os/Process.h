#pragma once
// Processes: started from an argument vector (never through a shell), waited for through a
// kernel-object handle, and listed from /proc.

#include "platform/os/KernelObject.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

namespace Os {

class ProcessObject final : public KernelObject {
public:
    explicit ProcessObject(pid_t pid);
    // A child that was never waited for is reaped in the background.
    ~ProcessObject() override;

    uint32_t Wait(uint32_t timeoutMs) override;
    pid_t Pid() const { return m_pid; }
    // The exit status (or 128 + signal) once ended; StillActive (259) before.
    uint32_t ExitCode();

private:
    bool ReapLocked(bool block);

    const pid_t m_pid;
    std::mutex m_mutex;
    bool m_reaped = false;
    uint32_t m_exitCode = 259;
};

struct SpawnRequest {
    std::string program;                 // path of the executable
    std::vector<std::string> arguments;  // without the program itself
    std::string workingFolder;           // empty: the caller's
};

// Starts the program; null when it could not be started (last error set: 2 for a missing
// program, 5 for one that may not be run). `processId` (optional) receives the pid.
ObjectHandle SpawnProcess(const SpawnRequest& request, uint32_t* processId);

uint32_t GetCurrentProcessId();
// The full path of the running program ("" when unknown).
std::string GetExecutablePath();

struct ProcessEntry {
    uint32_t pid = 0;
    uint32_t uid = 0;
    std::string exeName; // file name of the program, without folder
};

// Every process of /proc that could be read. False when /proc cannot be listed.
bool ListProcesses(std::vector<ProcessEntry>& processes);

// Asks a process to close (SIGTERM). False with the last error set when it cannot be signalled.
bool RequestProcessClose(uint32_t pid);

} // namespace Os
