/*
 * Starts real programs and judges the spawn call by their exit codes, using the test utility to
 * compare texts and look for files. Further tests cover a program that cannot be started, a wait
 * that runs out before the program ends, and the list of running processes.
 */
#include "platform/os/LastError.h"
#include "platform/os/Process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <unistd.h>

namespace {

// Starts the program, waits without a limit and returns its exit code. A failed start gives
// 0xFFFF, which lies above the 0 to 255 a program can exit with.
uint32_t RunToEnd(const Os::SpawnRequest& request) {
    Os::ObjectHandle process = Os::SpawnProcess(request, nullptr);
    if (process == nullptr) {
        return 0xFFFF;
    }
    Os::WaitForSingleObject(process, Os::Infinite);
    const uint32_t code = static_cast<Os::ProcessObject*>(process)->ExitCode();
    Os::CloseHandle(process);
    return code;
}

TEST(Process, ArgumentsReachTheProgramLiterallyWithoutAShell) {
    // Only if nothing interprets "$(...)" or ";" do the two texts compare equal.
    EXPECT_EQ(RunToEnd({"test", {"$(exit 1);x", "=", "$(exit 1);x"}, {}}), 0u);
    // Shows that the comparison really takes place: different texts end with 1.
    EXPECT_EQ(RunToEnd({"test", {"a", "=", "b"}, {}}), 1u);
}

TEST(Process, WorkingFolderIsTheGivenOne) {
    // The relative name is looked up from the child's working folder, so the same arguments give 0
    // in /etc and 1 in the root folder.
    EXPECT_EQ(RunToEnd({"test", {"-f", "hostname"}, "/etc"}), 0u);
    EXPECT_EQ(RunToEnd({"test", {"-f", "hostname"}, "/"}), 1u);
}

TEST(Process, MissingProgramGivesNullAndFileNotFound) {
    uint32_t pid = 123;
    EXPECT_EQ(Os::SpawnProcess({"/nonexistent/program", {}, {}}, &pid), nullptr);
    EXPECT_EQ(Os::GetLastError(), Os::Error::FileNotFound);
    EXPECT_EQ(Os::SpawnProcess({"", {}, {}}, &pid), nullptr);
}

TEST(Process, BoundedWaitOnARunningProgramTimesOut) {
    uint32_t pid = 0;
    Os::ObjectHandle process = Os::SpawnProcess({"sleep", {"30"}, {}}, &pid);
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(Os::WaitForSingleObject(process, 1), Os::WaitTimeout);
    // A process that has not ended yet reports 259 as its exit code.
    EXPECT_EQ(static_cast<Os::ProcessObject*>(process)->ExitCode(), 259u);
    ASSERT_TRUE(Os::RequestProcessClose(pid));
    EXPECT_EQ(Os::WaitForSingleObject(process, 30000), Os::WaitObject0);
    // An end by signal is reported as 128 plus the signal number, here 128 + 15 = 143.
    EXPECT_EQ(static_cast<Os::ProcessObject*>(process)->ExitCode(), 128u + SIGTERM);
    Os::CloseHandle(process);
}

TEST(Process, ListIncludesThisProcessWithItsProgramName) {
    std::vector<Os::ProcessEntry> processes;
    ASSERT_TRUE(Os::ListProcesses(processes));
    const auto self = std::find_if(processes.begin(), processes.end(),
                                   [](const Os::ProcessEntry& p) { return p.pid == Os::GetCurrentProcessId(); });
    ASSERT_NE(self, processes.end());
    EXPECT_EQ(self->uid, ::getuid());
    const std::string path = Os::GetExecutablePath();
    // Keeps what follows the last slash; without a slash, npos + 1 wraps to 0 and the whole path
    // is compared.
    EXPECT_EQ(self->exeName, path.substr(path.find_last_of('/') + 1));
}

} // namespace
