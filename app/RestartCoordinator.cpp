// The restart coordinator: started by a runtime that restarts itself, with the runtime's process
// id, its program path and its arguments:
//
//     restartcoordinator <pid> <program> [arguments...]
//
// It waits until that process has ended, takes the restart lock so that the new runtime does
// not start before it is done, starts the program again with the same arguments (an argument
// vector, never a shell) and releases the lock. Exit code 0 when the program was started, 1 on
// wrong arguments, 2 when the program could not be started.

#include "platform/os/NamedMutex.h"
#include "platform/os/Process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace {

bool ProcessIsAlive(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: restartcoordinator <pid> <program> [arguments...]\n");
        return 1;
    }
    char* end = nullptr;
    const long pid = std::strtol(argv[1], &end, 10);
    if (end == argv[1] || *end != '\0' || pid <= 0) {
        std::fprintf(stderr, "restartcoordinator: invalid process id '%s'\n", argv[1]);
        return 1;
    }

    // The runtime is not our child, so it cannot be waited for; poll until it is gone.
    while (ProcessIsAlive(static_cast<pid_t>(pid))) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    Os::NamedMutex restartLock("VrnRestartingMutex");
    const bool locked = restartLock.IsValid() && restartLock.Wait(Os::Infinite) != Os::WaitFailed;

    Os::SpawnRequest request;
    request.program = argv[2];
    for (int i = 3; i < argc; ++i) {
        request.arguments.emplace_back(argv[i]);
    }
    uint32_t newPid = 0;
    Os::ObjectHandle process = Os::SpawnProcess(request, &newPid);
    if (locked) {
        restartLock.ReleaseOwnership();
    }
    if (process == nullptr) {
        std::fprintf(stderr, "restartcoordinator: cannot start '%s'\n", argv[2]);
        return 2;
    }
    Os::CloseHandle(process);
    return 0;
}
