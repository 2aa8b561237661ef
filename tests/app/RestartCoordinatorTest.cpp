// The restart coordinator beside the runtime: it waits for the runtime's process to end and
// starts the program again with the same arguments.

#include "tests/app/VrnProcess.h"
#include "tests/fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string CoordinatorPath()
{
    // The coordinator is looked up in the folder of the runtime's own binary, so both must be
    // built into the same place.
    return (std::filesystem::path(HMI_VRN_PATH).parent_path() / "restartcoordinator").string();
}

} // namespace

TEST(RestartCoordinatorTest, StartsTheProgramAgainOnceTheOldProcessHasEnded)
{
    TestSupport::TempDir dir;
    // The "old runtime": a child that ends when its input closes.
    int input[2];
    // Close-on-exec keeps the coordinator from inheriting the write end, which would hold the
    // child's input open after the test closes its own copy.
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    const pid_t old = ::fork();
    ASSERT_GE(old, 0);
    if (old == 0) {
        ::dup2(input[0], STDIN_FILENO);
        ::close(input[1]);
        // The read returns 0 only when no write end is left open, hence the child's close of its
        // own copy above.
        char byte;
        while (::read(STDIN_FILENO, &byte, 1) > 0) {
        }
        ::_exit(0);
    }
    ::close(input[0]);

    const auto marker = dir / "started again";
    TestSupport::VrnProcess coordinator({std::to_string(old), "/usr/bin/touch", marker.string()}, CoordinatorPath());
    coordinator.Start();
    // The full 300 ms must pass without the marker, as the old process is still blocked in its
    // read.
    EXPECT_FALSE(TestSupport::WaitFor([&] { return std::filesystem::exists(marker); }, std::chrono::milliseconds(300)));

    ::close(input[1]);
    int status = 0;
    // An ended child keeps its pid as a zombie until it is reaped, so this comes before the wait
    // for the coordinator.
    ASSERT_EQ(::waitpid(old, &status, 0), old);
    EXPECT_EQ(coordinator.Wait(std::chrono::seconds(30)), 0) << coordinator.Stderr();
    EXPECT_TRUE(TestSupport::WaitFor([&] { return std::filesystem::exists(marker); }));
}

TEST(RestartCoordinatorTest, WrongArgumentsAndAMissingProgramAreReported)
{
    TestSupport::VrnProcess noArguments({}, CoordinatorPath());
    EXPECT_EQ(noArguments.Run(), 1);
    TestSupport::VrnProcess badPid({"x", "/bin/true"}, CoordinatorPath());
    EXPECT_EQ(badPid.Run(), 1);
    // The pid lies above Linux's limit of 4194304, so there is no process to wait for and the
    // failed start gives 2, not the 1 of bad arguments.
    TestSupport::VrnProcess missing({"999999999", "/nonexistent/program"}, CoordinatorPath());
    EXPECT_EQ(missing.Run(), 2);
    EXPECT_NE(missing.Stderr().find("cannot start '/nonexistent/program'"), std::string::npos);
}
