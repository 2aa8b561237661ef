/*
 * Runs a program as a child process for tests, with private folders and its output caught in
 * files. Start forks and executes it, Wait polls for its end and keeps the exit code, and Signal,
 * IsRunning and the destructor rely on that kept code to know whether the process id still belongs
 * to the child. Stdout and Stderr read the caught files back. The free functions at the end poll a
 * condition, read a file and count matches in a text.
 */
#include "tests/app/VrnProcess.h"

#include <algorithm>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace TestSupport {

VrnProcess::VrnProcess(std::vector<std::string> arguments, std::string program)
    : m_arguments(std::move(arguments)), m_program(std::move(program))
{
    m_runFolder = m_dir / "run";
    m_tmpFolder = m_dir / "tmp";
    std::filesystem::create_directories(m_runFolder);
    std::filesystem::create_directories(m_tmpFolder);
    // XDG_RUNTIME_DIR will point here, and the XDG rules want that folder open to its owner alone.
    std::filesystem::permissions(m_runFolder, std::filesystem::perms::owner_all);
    m_workingFolder = m_dir.Path();
}

VrnProcess::~VrnProcess()
{
    // Once Wait has reaped the child, its id may belong to another process, so a kept exit code
    // rules out the kill. The waitpid afterwards leaves no zombie behind.
    if (m_pid > 0 && !m_exitCode) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
}

// Call it before Start, which copies both paths into the child's environment. The working folder
// and the output files stay this object's own.
void VrnProcess::ShareEnvironmentWith(const VrnProcess& other)
{
    m_runFolder = other.m_runFolder;
    m_tmpFolder = other.m_tmpFolder;
}

void VrnProcess::Start()
{
    const std::string out = (m_dir / "stdout").string();
    const std::string err = (m_dir / "stderr").string();
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // The name keeps its '=', so an extra "PATH=/x" replaces "PATH=" but leaves "PATHEXT="
        // alone.
        const std::string name = entry.substr(0, entry.find('=') + 1);
        const bool replaced = std::any_of(m_extraEnvironment.begin(), m_extraEnvironment.end(),
                                          [&](const std::string& extra) { return extra.rfind(name, 0) == 0; });
        if (!replaced && name != "XDG_RUNTIME_DIR=" && name != "TMPDIR=" && name != "HMI_DISPLAY=") {
            environment.push_back(entry);
        }
    }
    environment.push_back("XDG_RUNTIME_DIR=" + m_runFolder.string());
    environment.push_back("TMPDIR=" + m_tmpFolder.string());
    environment.push_back("HMI_DISPLAY=" + m_display);
    environment.insert(environment.end(), m_extraEnvironment.begin(), m_extraEnvironment.end());

    m_pid = ::fork();
    if (m_pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (m_pid == 0) {
        const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(outFd, STDOUT_FILENO);
        ::dup2(errFd, STDERR_FILENO);
        // A failed chdir or execve surfaces in Wait as exit code 126 or 127; _exit skips the
        // cleanup handlers copied from the test process.
        if (::chdir(m_workingFolder.c_str()) != 0) {
            ::_exit(126);
        }
        // The test binary may block signals; the runtime starts with the default mask.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(m_program.c_str()));
        for (auto& a : m_arguments) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& e : environment) {
            envp.push_back(const_cast<char*>(e.c_str()));
        }
        envp.push_back(nullptr);
        ::execve(m_program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
}

std::optional<int> VrnProcess::Wait(std::chrono::milliseconds timeout)
{
    if (m_exitCode) {
        return m_exitCode;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        // WNOHANG returns 0 while the child runs. The check comes before the deadline test, so a
        // zero timeout still polls once, which IsRunning uses.
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            if (WIFEXITED(status)) {
                m_exitCode = WEXITSTATUS(status);
            } else {
                // Death by a signal follows the shell's convention: SIGKILL, 9, gives 137.
                m_exitCode = 128 + WTERMSIG(status);
            }
            return m_exitCode;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::optional<int> VrnProcess::Run(std::chrono::milliseconds timeout)
{
    Start();
    return Wait(timeout);
}

bool VrnProcess::IsRunning()
{
    return m_pid > 0 && !Wait(std::chrono::milliseconds(0));
}

namespace {

// Whether the process's main thread holds SIGTERM blocked: the runtime does so first thing and
// takes the request in its GUI loop from then on.
bool BlocksCloseSignals(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigBlk:", 0) == 0) {
            const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
            // Signal n sits at bit n - 1 of the hexadecimal mask, so SIGTERM, 15, is bit 14, or
            // 0x4000.
            return ((mask >> (SIGTERM - 1)) & 1u) != 0;
        }
    }
    return false;
}

} // namespace

void VrnProcess::Signal(int signalNumber)
{
    if (m_pid <= 0 || m_exitCode) {
        return;
    }
    // A close request that comes before the runtime's main has run ends it like a crash; a
    // sanitized start on a loaded machine can take seconds to get there.
    if (signalNumber == SIGTERM || signalNumber == SIGINT) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        // IsRunning also reaps a child that ends meanwhile, which sets the exit code tested below.
        // After a minute without the mask the signal is sent anyway.
        while (IsRunning() && !BlocksCloseSignals(m_pid) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (m_exitCode) {
            return;
        }
    }
    ::kill(m_pid, signalNumber);
}

std::string VrnProcess::Stdout() const
{
    return ReadFile(m_dir / "stdout");
}

std::string VrnProcess::Stderr() const
{
    return ReadFile(m_dir / "stderr");
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the clock, so it runs at least once even with a zero timeout.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::string ReadFile(const std::filesystem::path& path)
{
    // A file that can't be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    // The search resumes one character on, so overlapping matches count: "aa" occurs twice in
    // "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

} // namespace TestSupport
