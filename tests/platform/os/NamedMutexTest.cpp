#include "platform/os/LastError.h"
#include "platform/os/Mutex.h"
#include "platform/os/NamedMutex.h"
#include "platform/os/Process.h"
#include "platform/os/Tick.h"
#include "tests/fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr const char* ChildFolderVariable = "VRN_TEST_MUTEX_CHILD_FOLDER";
constexpr const char* ChildNameVariable = "VRN_TEST_MUTEX_CHILD_NAME";
constexpr const char* ReadyFileName = "child-ready";

// The second process of the cross-process test is this test program started again: before
// main it takes the mutex, reports whether it owns it, and holds it until it is killed (or
// gives up after a minute, should the parent have gone).
struct MutexHolderChild {
    MutexHolderChild() {
        const char* folder = std::getenv(ChildFolderVariable);
        const char* name = std::getenv(ChildNameVariable);
        if (folder == nullptr || name == nullptr) {
            return;
        }
        Os::SetNamedObjectFolder(folder);
        Os::ObjectHandle mutex = Os::CreateMutex(true, name);
        const bool owned = mutex != nullptr && Os::GetLastError() == 0;
        {
            std::ofstream ready(std::string(folder) + "/" + ReadyFileName + ".tmp");
            ready << (owned ? "owned" : "refused");
        }
        std::rename((std::string(folder) + "/" + ReadyFileName + ".tmp").c_str(),
                    (std::string(folder) + "/" + ReadyFileName).c_str());
        for (int i = 0; i < 600; ++i) {
            SleepMs(100);
        }
        _exit(3);
    }
} g_mutexHolderChild;

class NamedMutexTest : public ::testing::Test {
protected:
    void SetUp() override { Os::SetNamedObjectFolder(dir.Path()); }
    void TearDown() override { Os::SetNamedObjectFolder({}); }

    std::string ReadChildReport() {
        // Bounded wait for the child to start up and report; it never decides the result.
        const auto path = dir / ReadyFileName;
        for (int i = 0; i < 4000 && !std::filesystem::exists(path); ++i) {
            SleepMs(5);
        }
        std::ifstream in(path);
        std::string report;
        in >> report;
        return report;
    }

    TestSupport::TempDir dir;
    const std::string name = "F65E7D1A-5008-4546-8BB0-548D61519457";
};

TEST_F(NamedMutexTest, SecondHolderInAnotherProcessIsRefusedUntilThatProcessDies) {
    Os::ObjectHandle ours = Os::CreateMutex(true, name.c_str());
    ASSERT_NE(ours, nullptr);
    ASSERT_EQ(Os::GetLastError(), 0u);

    // The child finds the mutex held by us.
    ::setenv(ChildFolderVariable, dir.Path().c_str(), 1);
    ::setenv(ChildNameVariable, name.c_str(), 1);
    Os::ObjectHandle refusedChild = Os::SpawnProcess({Os::GetExecutablePath(), {}, {}}, nullptr);
    ASSERT_NE(refusedChild, nullptr);
    EXPECT_EQ(ReadChildReport(), "refused");
    ::kill(static_cast<Os::ProcessObject*>(refusedChild)->Pid(), SIGKILL);
    Os::WaitForSingleObject(refusedChild, Os::Infinite);
    Os::CloseHandle(refusedChild);
    std::filesystem::remove(dir / ReadyFileName);

    // Once we let go, a second process gets it, and now we are the second holder.
    ASSERT_TRUE(Os::ReleaseMutex(ours));
    Os::CloseHandle(ours);
    Os::ObjectHandle holder = Os::SpawnProcess({Os::GetExecutablePath(), {}, {}}, nullptr);
    ::unsetenv(ChildFolderVariable);
    ::unsetenv(ChildNameVariable);
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(ReadChildReport(), "owned");

    Os::ObjectHandle second = Os::CreateMutex(true, name.c_str());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Os::GetLastError(), Os::Error::AlreadyExists);
    EXPECT_EQ(Os::WaitForSingleObject(second, 0), Os::WaitTimeout);
    EXPECT_FALSE(Os::ReleaseMutex(second)) << "not owned";

    // The holder is killed without any chance to release: the lock ends with the process,
    // although its lock file stays behind.
    ::kill(static_cast<Os::ProcessObject*>(holder)->Pid(), SIGKILL);
    ASSERT_EQ(Os::WaitForSingleObject(holder, Os::Infinite), Os::WaitObject0);
    EXPECT_EQ(static_cast<Os::ProcessObject*>(holder)->ExitCode(), 128u + SIGKILL);
    Os::CloseHandle(holder);
    EXPECT_TRUE(std::filesystem::exists(Os::NamedMutexLockFile(name)));
    EXPECT_EQ(Os::WaitForSingleObject(second, 30000), Os::WaitObject0);
    EXPECT_TRUE(Os::ReleaseMutex(second));
    Os::CloseHandle(second);

    Os::ObjectHandle fresh = Os::CreateMutex(true, name.c_str());
    EXPECT_EQ(Os::GetLastError(), 0u) << "a stale lock file must not count";
    Os::CloseHandle(fresh);
}

// The holder a lock file names counts only while the kernel shows that process holding the
// lock: a file left by an ended holder, or one naming another process, names nobody.
TEST_F(NamedMutexTest, TheHolderIsTheProcessTheLockFileNamesWhileItHoldsTheLock) {
    EXPECT_EQ(Os::NamedMutexHolder(name), std::nullopt) << "no lock file";
    {
        Os::NamedMutex mutex(name);
        ASSERT_TRUE(mutex.TryAcquire());
        EXPECT_EQ(Os::NamedMutexHolder(name), std::nullopt) << "not recorded yet";
        ASSERT_TRUE(mutex.RecordHolder());
        EXPECT_EQ(Os::NamedMutexHolder(name), Os::GetCurrentProcessId());
        // A file that names another process while this one holds the lock.
        std::ofstream(Os::NamedMutexLockFile(name), std::ios::trunc) << "1\n";
        EXPECT_EQ(Os::NamedMutexHolder(name), std::nullopt);
        ASSERT_TRUE(mutex.RecordHolder());
        EXPECT_EQ(Os::NamedMutexHolder(name), Os::GetCurrentProcessId());
    }
    EXPECT_TRUE(std::filesystem::exists(Os::NamedMutexLockFile(name)));
    EXPECT_EQ(Os::NamedMutexHolder(name), std::nullopt) << "the holder let go";
}

TEST_F(NamedMutexTest, SecondHandleInTheSameProcessSeesItHeld) {
    Os::ObjectHandle first = Os::CreateMutex(true, name.c_str());
    ASSERT_EQ(Os::GetLastError(), 0u);
    Os::ObjectHandle second = Os::CreateMutex(true, name.c_str());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Os::GetLastError(), Os::Error::AlreadyExists);
    // Closing the owner's handle frees it.
    Os::CloseHandle(first);
    EXPECT_EQ(Os::WaitForSingleObject(second, 10000), Os::WaitObject0);
    Os::CloseHandle(second);
}

TEST_F(NamedMutexTest, OwnerMayWaitAgainAndMustReleaseAsOften) {
    Os::ObjectHandle mutex = Os::CreateMutex(true, name.c_str());
    EXPECT_EQ(Os::WaitForSingleObject(mutex, 0), Os::WaitObject0);
    EXPECT_TRUE(Os::ReleaseMutex(mutex));
    // Still owned once: another handle cannot take it.
    Os::ObjectHandle other = Os::CreateMutex(false, name.c_str());
    EXPECT_EQ(Os::WaitForSingleObject(other, 0), Os::WaitTimeout);
    EXPECT_TRUE(Os::ReleaseMutex(mutex));
    EXPECT_FALSE(Os::ReleaseMutex(mutex));
    EXPECT_EQ(Os::GetLastError(), Os::Error::NotOwner);
    EXPECT_EQ(Os::WaitForSingleObject(other, 0), Os::WaitObject0);
    Os::CloseHandle(other);
    Os::CloseHandle(mutex);
}

TEST_F(NamedMutexTest, NamesThatCannotBeFileNamesStillMapToOneLockFile) {
    EXPECT_EQ(Os::NamedMutexLockFile("a/b\\c").filename(), "mutex-a_b_c.lock");
    EXPECT_EQ(Os::NamedMutexLockFile("..").filename(), "mutex-.._.lock");
    EXPECT_EQ(Os::NamedMutexLockFile("x").parent_path(), dir.Path());
}

TEST_F(NamedMutexTest, UnopenableLockFolderGivesNullWithTheLastError) {
    Os::SetNamedObjectFolder(dir / "file-not-folder");
    std::ofstream(dir / "file-not-folder") << "x";
    EXPECT_EQ(Os::CreateMutex(true, name.c_str()), nullptr);
    EXPECT_NE(Os::GetLastError(), 0u);
}

TEST_F(NamedMutexTest, LockFolderMustBeAPrivateFolderOfThisUser) {
    // A symbolic link could lead the lock files anywhere.
    std::filesystem::create_directory(dir / "real");
    std::filesystem::create_directory_symlink(dir / "real", dir / "link");
    Os::SetNamedObjectFolder(dir / "link");
    EXPECT_EQ(Os::CreateMutex(true, name.c_str()), nullptr);

    // A folder others may write to is closed to them before it is used.
    std::filesystem::create_directory(dir / "open");
    std::filesystem::permissions(dir / "open", std::filesystem::perms::all);
    Os::SetNamedObjectFolder(dir / "open");
    Os::ObjectHandle mutex = Os::CreateMutex(true, name.c_str());
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(std::filesystem::status(dir / "open").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    Os::CloseHandle(mutex);
}

// A lock file in a folder of its own (a project's data folder): held once, owner-only, and never
// through a link or on something that is no plain file; the folder itself is left as it is.
TEST_F(NamedMutexTest, ALockOnAFileOfItsOwnIsHeldOnceAndOnlyOnAPlainFile) {
    std::filesystem::create_directory(dir / "data");
    std::filesystem::permissions(dir / "data", std::filesystem::perms::all);
    const std::filesystem::path file = dir / "data" / ".lock";
    std::unique_ptr<Os::NamedMutex> first = Os::NamedMutex::OnFile(file);
    ASSERT_TRUE(first->IsValid());
    EXPECT_TRUE(first->TryAcquire());
    EXPECT_FALSE(Os::NamedMutex::OnFile(file)->TryAcquire());
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(std::filesystem::status(dir / "data").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::all);
    first.reset();
    EXPECT_TRUE(Os::NamedMutex::OnFile(file)->TryAcquire()) << "free again once its holder has gone";

    std::filesystem::create_symlink(file, dir / "data" / "link");
    ASSERT_EQ(::mkfifo((dir / "data" / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "data" / "folder");
    std::filesystem::create_hard_link(file, dir / "data" / "second");
    for (const char* other : {"link", "fifo", "folder", "second"}) {
        EXPECT_FALSE(Os::NamedMutex::OnFile(dir / "data" / other)->IsValid()) << other;
    }
    EXPECT_EQ(Os::NamedMutex::OnFile(dir / "data" / "second")->OpenErrno(), EMLINK);

    // A lock file found in place is used as it is: its mode is not the runtime's to change.
    std::filesystem::remove(dir / "data" / "second");
    std::filesystem::permissions(file, std::filesystem::perms::all);
    EXPECT_TRUE(Os::NamedMutex::OnFile(file)->TryAcquire());
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all, std::filesystem::perms::all);
}

TEST(LocalMutex, UnnamedMutexBelongsToOneThreadAtATime) {
    Os::ObjectHandle mutex = Os::CreateMutex(true, nullptr);
    ASSERT_NE(mutex, nullptr);
    uint32_t otherResult = 0;
    bool otherReleaseRefused = false;
    std::thread other([&] {
        otherResult = Os::WaitForSingleObject(mutex, 0);
        otherReleaseRefused = !Os::ReleaseMutex(mutex);
    });
    other.join();
    EXPECT_EQ(otherResult, Os::WaitTimeout);
    EXPECT_TRUE(otherReleaseRefused);
    ASSERT_TRUE(Os::ReleaseMutex(mutex));

    std::thread taker([&] { otherResult = Os::WaitForSingleObject(mutex, Os::Infinite); Os::ReleaseMutex(mutex); });
    taker.join();
    EXPECT_EQ(otherResult, Os::WaitObject0);
    Os::CloseHandle(mutex);
}

} // namespace
