/*
 * Checks that processes are found by name and ended, using a real child process. NamedChild runs a
 * copy of /bin/sleep under its own name, and its exit code tells which signal, if any, reached it.
 * Where a real process list would not do, SetProcessSnapshotSource supplies a made-up one, and the
 * fixture removes it after each test.
 */
#include "platform/os/Process.h"
#include "tests/fixtures/TempDir.h"
#include "utility/Exceptions.h"
#include "utility/ProcessByName.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <unistd.h>

namespace {

// A running program with a name no other process on the machine has.
class NamedChild {
public:
    explicit NamedChild(const TestSupport::TempDir& dir)
        : name("VrnQuitProbe" + std::to_string(::getpid())), path(dir / name) {
        std::filesystem::copy_file("/bin/sleep", path);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        // Sleeping for 60 seconds bounds the child's life even if the destructor never runs.
        process = Os::SpawnProcess({path.string(), {"60"}, {}}, &pid);
    }
    ~NamedChild() {
        if (process != nullptr) {
            ::kill(static_cast<pid_t>(pid), SIGKILL);
            Os::WaitForSingleObject(process, Os::Infinite);
            Os::CloseHandle(process);
        }
    }
    // Returns 0xFFFF when the child is still running after the timeout; a timeout of 0 just looks.
    // A child ended by a signal gives 128 plus the signal number.
    uint32_t ExitCodeAfterWait(uint32_t timeoutMs) {
        if (Os::WaitForSingleObject(process, timeoutMs) != Os::WaitObject0) {
            return 0xFFFF;
        }
        return static_cast<Os::ProcessObject*>(process)->ExitCode();
    }

    // Must stay declared before path, which is built from it in the constructor.
    std::string name;
    std::filesystem::path path;
    uint32_t pid = 0;
    Os::ObjectHandle process = nullptr;
};

class ProcessByNameTest : public ::testing::Test {
protected:
    // Runs even when a test stops at a failed assertion, so a made-up list never reaches the next
    // test.
    void TearDown() override { SetProcessSnapshotSource(nullptr); }
    TestSupport::TempDir dir;
};

TEST_F(ProcessByNameTest, QuitReachesTheProgramWhateverTheCaseOfItsName) {
    NamedChild child(dir);
    ASSERT_NE(child.process, nullptr);
    std::string upper = child.name;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    EXPECT_TRUE(KillProcessesByName(upper, CloseWindowMessage, false));
    // The close message arrives as SIGTERM: 128 + 15 = 143.
    EXPECT_EQ(child.ExitCodeAfterWait(30000), 128u + SIGTERM);
}

TEST_F(ProcessByNameTest, ExactMatchingComparesTheBytes) {
    NamedChild child(dir);
    std::string other = child.name;
    other[0] = 'v';
    // True although nothing matched: the result says that the walk saw processes, not that one was
    // hit.
    EXPECT_TRUE(FindProcessByName(other, CloseWindowMessage, false, true));
    EXPECT_EQ(child.ExitCodeAfterWait(0), 0xFFFFu) << "still running";
    EXPECT_TRUE(FindProcessByName(child.name, 0, true, true));
    EXPECT_EQ(child.ExitCodeAfterWait(30000), 128u + SIGKILL) << "terminate ends it";
}

TEST_F(ProcessByNameTest, ProcessesOfOtherUsersAndTheCallerAreLeftAlone) {
    NamedChild child(dir);
    const uint32_t childPid = child.pid;
    const std::string name = child.name;
    SetProcessSnapshotSource([childPid, name](std::vector<Os::ProcessEntry>& processes) {
        // The child really belongs to this user; only the listed user id differs. The second entry
        // is the test program itself, which would end here if the caller were not skipped.
        processes = {Os::ProcessEntry{childPid, static_cast<uint32_t>(::getuid()) + 1, name},
                     Os::ProcessEntry{Os::GetCurrentProcessId(), static_cast<uint32_t>(::getuid()), name}};
        return true;
    });
    EXPECT_TRUE(KillProcessesByName(name, CloseWindowMessage, false));
    EXPECT_EQ(child.ExitCodeAfterWait(0), 0xFFFFu) << "another user's process is not touched";
}

TEST_F(ProcessByNameTest, EmptyWalkIsFalseAndAFailedSnapshotThrows) {
    SetProcessSnapshotSource([](std::vector<Os::ProcessEntry>& processes) {
        processes.clear();
        return true;
    });
    EXPECT_FALSE(KillProcessesByName("vrn", CloseWindowMessage, false));
    SetProcessSnapshotSource([](std::vector<Os::ProcessEntry>&) { return false; });
    try {
        KillProcessesByName("vrn", CloseWindowMessage, false);
        // Reached only when the call returns normally, which would otherwise pass unnoticed.
        FAIL() << "no exception";
    } catch (const ProcessSnapshotFailed& error) {
        EXPECT_STREQ(error.what(), "Creating process snapshot failed");
    }
}

} // namespace
