/*
 * Starts child processes, waits for them, and lists or signals processes through /proc and kill.
 * SpawnProcess wraps the new child's id in a ProcessObject, which from then on is responsible for
 * collecting its exit status. Wait and ExitCode both go through ReapLocked under the object's
 * mutex, which collects the status once and keeps the result. After that the id is not waited on
 * again, since the kernel may give it to another process.
 */
#include "platform/os/Process.h"

#include "platform/os/LastError.h"
#include "platform/os/SystemCall.h"
#include "platform/os/Thread.h"

#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace Os {

namespace {

// Folds a wait status into one number: a normal exit with 3 gives 3, and an end by signal 9 gives
// 128 + 9 = 137, as shells report it.
uint32_t ExitCodeOf(int status) {
    if (WIFEXITED(status)) {
        return static_cast<uint32_t>(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return 128U + static_cast<uint32_t>(WTERMSIG(status));
    }
    return 1;
}

// A descriptor that becomes readable when the process ends; -1 where the kernel has none.
int OpenPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
    // The call also gives -1 at run time when the kernel does not know it; Wait then falls back to
    // short sleeps.
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

std::string FileNameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// The id should be that of a child of this process, because only a child can be waited on for its
// exit status.
ProcessObject::ProcessObject(pid_t pid) : m_pid(pid) {}

ProcessObject::~ProcessObject() {
    if (!m_reaped) {
        // The program runs on after its handle is gone; collect its exit status when it ends
        // so that it does not linger as a zombie.
        const pid_t pid = m_pid;
        // The thread takes a copy of the id, because the object is gone by the time the child
        // ends.
        std::thread([pid] {
            int status = 0;
            SystemCall([&] { return ::waitpid(pid, &status, 0); }, {ECHILD});
        }).detach();
    }
}

// The caller must hold m_mutex. Returns true once the child has ended and m_exitCode is final;
// false is possible only without block, while the child still runs.
bool ProcessObject::ReapLocked(bool block) {
    if (m_reaped) {
        return true;
    }
    int status = 0;
    const auto reaped = SystemCall([&] { return ::waitpid(m_pid, &status, block ? 0 : WNOHANG); }, {ECHILD});
    // With WNOHANG a running child gives 0 and not its id, so the call succeeds but nothing has
    // been collected yet.
    if (reaped && reaped.value == m_pid) {
        m_reaped = true;
        m_exitCode = ExitCodeOf(status);
        return true;
    }
    if (!reaped) {
        // Not our child any more (reaped elsewhere): it has ended.
        m_reaped = true;
        m_exitCode = 1;
        return true;
    }
    return false;
}

uint32_t ProcessObject::Wait(uint32_t timeoutMs) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (timeoutMs == Infinite) {
        ReapLocked(true);
        return WaitObject0;
    }
    if (ReapLocked(false)) {
        return WaitObject0;
    }
    // The steady clock keeps the deadline right when the system time is changed during the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const int pidFd = OpenPidFd(m_pid);
    // Each turn asks for the status first, so a child that ends just at the deadline is still
    // reported as ended. A timeout of 0 becomes a plain check without sleeping.
    while (!ReapLocked(false)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            if (pidFd >= 0) {
                ::close(pidFd);
            }
            return WaitTimeout;
        }
        if (pidFd >= 0) {
            // The result of poll is not needed: whether it woke through the child's end, a signal
            // or the time limit, the loop checks the child and the remaining time again.
            pollfd entry{pidFd, POLLIN, 0};
            ::poll(&entry, 1, static_cast<int>(left.count()));
        } else {
            std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(5)));
        }
    }
    if (pidFd >= 0) {
        ::close(pidFd);
    }
    return WaitObject0;
}

// Does not wait. While the child runs it returns the value m_exitCode was initialised with, so a
// caller that needs the real code has to wait first.
uint32_t ProcessObject::ExitCode() {
    std::lock_guard<std::mutex> lock(m_mutex);
    ReapLocked(false);
    return m_exitCode;
}

ObjectHandle SpawnProcess(const SpawnRequest& request, uint32_t* processId) {
    if (request.program.empty()) {
        SetLastError(Error::FileNotFound);
        return nullptr;
    }
    std::vector<std::string> strings;
    strings.reserve(request.arguments.size() + 1);
    strings.push_back(request.program);
    strings.insert(strings.end(), request.arguments.begin(), request.arguments.end());
    std::vector<char*> argv;
    argv.reserve(strings.size() + 1);
    // The pointers refer to the buffers of strings, which must stay unchanged until the spawn call
    // returns. The list is complete at this point, so no later growth can move them.
    for (std::string& s : strings) {
        argv.push_back(s.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!request.workingFolder.empty()) {
        // The folder change takes place in the child only; this process keeps its own working
        // folder, which all its threads share.
        posix_spawn_file_actions_addchdir_np(&actions, request.workingFolder.c_str());
    }
    pid_t pid = 0;
    // A bare program name is looked up on PATH, as the system's process creation does; no
    // shell ever sees the arguments.
    const bool searchPath = request.program.find('/') == std::string::npos;
    const int rc = searchPath ? ::posix_spawnp(&pid, request.program.c_str(), &actions, nullptr, argv.data(), environ)
                              : ::posix_spawn(&pid, request.program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The spawn functions return the error number directly, so rc is used here and not errno.
    if (rc != 0) {
        SetLastErrorFromErrno(rc);
        return nullptr;
    }
    if (processId != nullptr) {
        *processId = static_cast<uint32_t>(pid);
    }
    SetLastError(Error::Success);
    return new ProcessObject(pid);
}

uint32_t GetCurrentProcessId() {
    return static_cast<uint32_t>(::getpid());
}

std::string GetExecutablePath() {
    std::string buffer(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0) {
        return {};
    }
    // readlink writes no terminating zero, so the text is cut to the length it reported.
    buffer.resize(static_cast<size_t>(length));
    return buffer;
}

bool ListProcesses(std::vector<ProcessEntry>& processes) {
    processes.clear();
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const unsigned long pid = std::strtoul(entry->d_name, &end, 10);
        // Only fully numeric entries are processes: "self" has no digits to parse, and a name with
        // a tail after the number is skipped as well.
        if (pid == 0 || end == entry->d_name || *end != '\0') {
            continue;
        }
        const std::string base = std::string("/proc/") + entry->d_name;
        struct stat info {};
        if (::stat(base.c_str(), &info) != 0) {
            continue; // ended meanwhile
        }
        ProcessEntry process;
        process.pid = static_cast<uint32_t>(pid);
        // The owner of the /proc folder stands for the user of the process.
        process.uid = info.st_uid;
        std::string exe(4096, '\0');
        const ssize_t length = ::readlink((base + "/exe").c_str(), exe.data(), exe.size());
        if (length > 0) {
            exe.resize(static_cast<size_t>(length));
            // The kernel adds this suffix when the program file was removed or replaced while
            // running. Without the cut, "/opt/app/tool (deleted)" would be listed as "tool
            // (deleted)" and not as "tool".
            const std::string deleted = " (deleted)";
            if (exe.size() > deleted.size() && exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0) {
                exe.resize(exe.size() - deleted.size());
            }
            process.exeName = FileNameOf(exe);
        } else {
            // Kernel threads and processes of other users: the short command name.
            std::ifstream comm(base + "/comm");
            std::getline(comm, process.exeName);
        }
        processes.push_back(std::move(process));
    }
    ::closedir(proc);
    return true;
}

bool RequestProcessClose(uint32_t pid) {
    // An id of 0 is refused before the call, because kill would send the signal to the caller's
    // whole process group. True means that the signal was sent, not that the process has ended; it
    // may handle or ignore SIGTERM.
    if (pid == 0 || ::kill(static_cast<pid_t>(pid), SIGTERM) != 0) {
        SetLastErrorFromErrno(pid == 0 ? EINVAL : errno);
        return false;
    }
    return true;
}

} // namespace Os
