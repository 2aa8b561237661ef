#pragma once
// Runs the built runtime as a process: its output goes to files in a temporary folder, its
// named locks and temporary files to folders of its own (so that tests running side by side do
// not see each other's runtime), and every wait is bounded.

#include "tests/fixtures/TempDir.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace TestSupport {

class VrnProcess {
public:
    // The runtime binary the tests run; `program` may name a copy of it.
    explicit VrnProcess(std::vector<std::string> arguments, std::string program = HMI_VRN_PATH);
    ~VrnProcess();
    VrnProcess(const VrnProcess&) = delete;
    VrnProcess& operator=(const VrnProcess&) = delete;

    // Shares the lock and temporary folders of another run (to meet that runtime).
    void ShareEnvironmentWith(const VrnProcess& other);
    void SetWorkingFolder(std::filesystem::path folder) { m_workingFolder = std::move(folder); }
    // The display back-end ("headless" unless a test shows a window).
    void SetDisplay(std::string backend) { m_display = std::move(backend); }
    // One more environment variable of the runtime (the X display of a window test).
    void SetEnvironment(std::string name, std::string value) { m_extraEnvironment.push_back(name + "=" + value); }

    void Start();
    // Waits for the end; the exit code, or nothing when it did not end in time (or by a signal).
    std::optional<int> Wait(std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // Starts and waits.
    std::optional<int> Run(std::chrono::milliseconds timeout = std::chrono::seconds(60));
    bool IsRunning();
    void Signal(int signalNumber);

    std::string Stdout() const;
    std::string Stderr() const;
    const std::filesystem::path& RunFolder() const { return m_runFolder; }
    pid_t Pid() const { return m_pid; }

private:
    std::vector<std::string> m_arguments;
    std::string m_program;
    TempDir m_dir;
    std::filesystem::path m_runFolder;
    std::filesystem::path m_tmpFolder;
    std::filesystem::path m_workingFolder;
    std::string m_display = "headless";
    std::vector<std::string> m_extraEnvironment;
    pid_t m_pid = -1;
    std::optional<int> m_exitCode;
};

// Polls a condition every 20 ms up to the time-out; true when it became true.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(30));

std::string ReadFile(const std::filesystem::path& path);
// How often `part` occurs in the text (overlaps counted).
std::size_t Occurrences(const std::string& text, const std::string& part);

} // namespace TestSupport
