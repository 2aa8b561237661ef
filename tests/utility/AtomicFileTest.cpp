#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/files/DeviceSandbox.h"
#include "utility/AtomicFile.h"
#include "utility/Exceptions.h"

namespace {

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t CountEntries(const std::filesystem::path& folder)
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++count;
    }
    return count;
}

// Runs `work` in a child process; the child writes one byte to the descriptor it is given at the
// moment it may be killed. The parent waits for that byte, kills the child with SIGKILL and
// hands back its wait status.
void KillChildOnceReady(const std::function<void(int readyFd)>& work, int& status)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        work(ready[1]);
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
}

void SignalReady(int readyFd)
{
    char byte = 1;
    (void)!::write(readyFd, &byte, 1);
}

} // namespace

TEST(AtomicFile, CreatesAndReplacesWholeFile)
{
    TestSupport::TempDir dir;
    const auto path = dir / "state.bin";
    KTN::Utility::WriteFileAtomically(path, std::string("first\0x", 7));
    EXPECT_EQ(ReadAll(path), std::string("first\0x", 7));
    KTN::Utility::WriteFileAtomically(path, "2");
    EXPECT_EQ(ReadAll(path), "2");
    KTN::Utility::WriteFileAtomically(path, "");
    EXPECT_EQ(ReadAll(path), "");
    EXPECT_EQ(CountEntries(dir.Path()), 1u) << "no temporary file is left behind";
}

TEST(AtomicFile, ReplacedFileKeepsItsMode)
{
    TestSupport::TempDir dir;
    const auto path = dir / "users.dat";
    KTN::Utility::WriteFileAtomically(path, "a");
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    KTN::Utility::WriteFileAtomically(path, "b");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(AtomicFile, MissingFolderThrowsWithErrno)
{
    TestSupport::TempDir dir;
    try {
        KTN::Utility::WriteFileAtomically(dir / "no" / "file.txt", "x");
        FAIL() << "expected SystemError";
    } catch (const KTN::Utility::SystemError& error) {
        EXPECT_EQ(error.errorCode, static_cast<uint32_t>(ENOENT));
    }
}

TEST(AtomicFile, FailedRenameLeavesOldFileAndNoTemporary)
{
    TestSupport::TempDir dir;
    // A folder cannot be replaced by a file: the rename fails after everything was written.
    std::filesystem::create_directory(dir / "target");
    std::ofstream(dir / "target" / "inside") << "kept";
    EXPECT_THROW(KTN::Utility::WriteFileAtomically(dir / "target", "new"), KTN::Utility::SystemError);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "target"));
    EXPECT_EQ(ReadAll(dir / "target" / "inside"), "kept");
    EXPECT_EQ(CountEntries(dir.Path()), 1u);
}

TEST(AtomicFile, WriterWithoutCommitLeavesOldFile)
{
    TestSupport::TempDir dir;
    const auto path = dir / "recipe.csv";
    KTN::Utility::WriteFileAtomically(path, "old");
    {
        KTN::Utility::AtomicFileWriter writer(path);
        writer.Write("new part");
        EXPECT_TRUE(std::filesystem::exists(writer.TemporaryPath()));
    }
    EXPECT_EQ(ReadAll(path), "old");
    EXPECT_EQ(CountEntries(dir.Path()), 1u);
}

// A process killed with SIGKILL while writing must leave the complete old file.
TEST(AtomicFile, KillDuringWriteLeavesOldFile)
{
    TestSupport::TempDir dir;
    const auto path = dir / "appstate.dat";
    const std::string oldBytes(100000, 'o');
    KTN::Utility::WriteFileAtomically(path, oldBytes);

    int status = 0;
    ASSERT_NO_FATAL_FAILURE(KillChildOnceReady(
        [&](int readyFd) {
            KTN::Utility::AtomicFileWriter writer(path);
            writer.Write(std::string(50000, 'n'));
            SignalReady(readyFd);
            ::pause(); // half written: the parent kills us here
        },
        status));
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ReadAll(path), oldBytes);
}

// Kills a child that rewrites the file in a loop at an arbitrary moment, many times over: the
// file always holds one complete version.
TEST(AtomicFile, KillAtAnyMomentLeavesOneCompleteVersion)
{
    TestSupport::TempDir dir;
    const auto path = dir / "trend.dat";
    const std::string versionA(200000, 'a');
    const std::string versionB(300000, 'b');
    KTN::Utility::WriteFileAtomically(path, versionA);

    for (int round = 0; round < 20; ++round) {
        int status = 0;
        ASSERT_NO_FATAL_FAILURE(KillChildOnceReady(
            [&](int readyFd) {
                for (int i = 0;; ++i) {
                    KTN::Utility::WriteFileAtomically(path, (i % 2 == 0) ? versionB : versionA);
                    if (i == round % 3) {
                        SignalReady(readyFd);
                    }
                }
            },
            status));
        const std::string now = ReadAll(path);
        ASSERT_TRUE(now == versionA || now == versionB) << "round " << round << ": size " << now.size();
    }
}

TEST(AtomicFile, DevicePathsArePlacedLikeEveryFileCall)
{
    TestSupport::DeviceSandbox device;
    device.MakeFolder("\\Flash\\Proj");
    KTN::Utility::WriteDeviceFileAtomically("\\flash\\proj\\AppState", "state");
    EXPECT_EQ(device.Get("\\Flash\\Proj\\AppState"), "state");
    KTN::Utility::WriteDeviceFileAtomically("\\Flash\\Proj\\AppState", "newer");
    EXPECT_EQ(device.Get("\\Flash\\Proj\\AppState"), "newer");
    EXPECT_THROW(KTN::Utility::WriteDeviceFileAtomically("\\\\server\\share\\x", "x"), KTN::Utility::SystemError);
    EXPECT_THROW(KTN::Utility::WriteDeviceFileAtomically(std::string("\\Flash\\bad\xFF"), "x"),
                 KTN::Utility::SystemError);
}
