/*
 * Exercises owning handles that pass their value to a deleter, then the factories built on them
 * for threads, named mutexes and files. In the first tests a counting deleter makes each release
 * visible. The file tests open paths inside a sandboxed device root and compare both the
 * descriptor, -1 on failure, and the last error, which has to be read before a further call
 * replaces it.
 */
#include "platform/os/LastError.h"
#include "platform/os/Mutex.h"
#include "platform/os/NamedMutex.h"
#include "platform/os/Thread.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/files/DeviceSandbox.h"
#include "utility/Handle.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace {

using KTN::Utility::FileHandle;
using KTN::Utility::Handle;
namespace FileOpen = KTN::Utility::FileOpen;

using CountedHandle = Handle<int, 0>;

// Records how often the deleter ran and with which value. The deleter captures `this`, so a
// counter must outlive the handles it makes; the tests declare it first for that reason.
struct ReleaseCounter {
    int calls = 0;
    int lastValue = 0;
    CountedHandle Make(int value) {
        return CountedHandle(value, [this](int v) {
            ++calls;
            lastValue = v;
        });
    }
};

TEST(Handle, MovedHandleReleasesOnceThroughTheReceiver) {
    ReleaseCounter counter;
    {
        CountedHandle source = counter.Make(7);
        CountedHandle receiver(std::move(source));
        // The move leaves the null value in the source, so its Reset has nothing to release and
        // the count stays 0. The single call comes when the receiver leaves the block.
        EXPECT_TRUE(source.IsNull());
        source.Reset();
        EXPECT_EQ(counter.calls, 0);
        EXPECT_EQ(receiver.Get(), 7);
    }
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(counter.lastValue, 7);
}

TEST(Handle, MoveAssignmentReleasesWhatTheTargetHeld) {
    ReleaseCounter counter;
    CountedHandle target = counter.Make(1);
    // The value 1 is released during the assignment, not at the end of the scope, and the emptied
    // temporary releases nothing: one call so far, with 1.
    target = counter.Make(2);
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(counter.lastValue, 1);
    target.Reset();
    EXPECT_EQ(counter.lastValue, 2);
    target.Reset();
    EXPECT_EQ(counter.calls, 2) << "an empty handle releases nothing";
}

TEST(Handle, NullValueWithADeleterReleasesNothing) {
    ReleaseCounter counter;
    { CountedHandle empty = counter.Make(0); }
    // 0 is the null value in the type's second template argument, so the deleter is skipped
    // although one was supplied.
    EXPECT_EQ(counter.calls, 0);
}

TEST(Handle, HeldValueWithoutADeleterThrowsOnReset) {
    CountedHandle broken(5, nullptr);
    // This is what calling an empty std::function throws. The value survives the throw, so a later
    // release would run into the same call again.
    EXPECT_THROW(broken.Reset(), std::bad_function_call);
    EXPECT_EQ(broken.Get(), 5) << "the value stays held";
    // A moved handle keeps that state; let it go without a throw from the destructor.
    CountedHandle moved(std::move(broken));
    EXPECT_THROW(moved.Reset(), std::bad_function_call);
    // Detach hands the value out without calling the deleter and leaves the destructor nothing to
    // release.
    EXPECT_EQ(moved.Detach(), 5);
}

TEST(Handle, FixedValueAndValueHandlesNeverCloseAnything) {
    Os::ObjectHandle self = nullptr;
    {
        KTN::Utility::KernelHandle fixed = KTN::Utility::MakeFixedValueHandle();
        self = fixed.Get();
        EXPECT_EQ(self, Os::GetCurrentThread());
        // The third argument is the value that Get returns.
        KTN::Utility::ThreadIdHandle byValue = KTN::Utility::MakeHandleFromValue(0, false, 1234);
        EXPECT_EQ(byValue.Get(), 1234u);
    }
    EXPECT_EQ(Os::GetCurrentThread(), self);
    EXPECT_EQ(Os::WaitForSingleObject(self, 0), Os::WaitFailed) << "still the pseudo-handle";
}

TEST(Handle, NamedMutexWithoutANameIsUnnamedAndLocal) {
    // The second argument makes this thread the owner at once, which is what lets ReleaseMutex
    // succeed below.
    KTN::Utility::KernelHandle mutex = KTN::Utility::MakeNamedMutexHandle(nullptr, true, nullptr);
    ASSERT_FALSE(mutex.IsNull());
    EXPECT_EQ(Os::GetLastError(), 0u);
    EXPECT_NE(dynamic_cast<Os::LocalMutex*>(mutex.Get()), nullptr);
    EXPECT_TRUE(Os::ReleaseMutex(mutex.Get()));
}

TEST(Handle, NamedMutexHeldElsewhereReportsAlreadyExists) {
    TestSupport::TempDir dir;
    Os::SetNamedObjectFolder(dir.Path());
    {
        KTN::Utility::KernelHandle first = KTN::Utility::MakeNamedMutexHandle(nullptr, true, "VrnRestartingMutex");
        EXPECT_EQ(Os::GetLastError(), 0u);
        // A taken name is no failure: the handle is usable and only the last error tells the
        // difference. Ownership does not come with it, hence the wait before the release.
        KTN::Utility::KernelHandle second = KTN::Utility::MakeNamedMutexHandle(nullptr, true, "VrnRestartingMutex");
        EXPECT_EQ(Os::GetLastError(), 183u);
        EXPECT_FALSE(second.IsNull());
        first.Reset(); // closing ends the ownership
        EXPECT_EQ(Os::WaitForSingleObject(second.Get(), 10000), Os::WaitObject0);
        EXPECT_TRUE(Os::ReleaseMutex(second.Get()));
    }
    // The setting lasts beyond this test, so it is cleared before the temporary folder goes.
    Os::SetNamedObjectFolder({});
}

// Opens with read sharing and normal attributes, so a test varies only path, disposition and
// access. `device` has to stay declared before `dir`: members are initialised in that order, and
// `dir` asks the sandbox for its root.
class OpenFileHandleTest : public ::testing::Test {
protected:
    FileHandle Open(const std::string& path, uint32_t disposition, uint32_t access = FileOpen::GenericRead) {
        return KTN::Utility::OpenFileHandle(path, access, FileOpen::ShareRead, nullptr, disposition,
                                            FileOpen::AttributeNormal, nullptr);
    }
    // Absolute paths are device paths now: the sandbox's root keeps them where they are.
    TestSupport::DeviceSandbox device;
    const std::filesystem::path dir = device.Root();
};

TEST_F(OpenFileHandleTest, MissingFileOrFolderGivesMinusOneAndTheMatchingError) {
    FileHandle missing = Open((dir / "missing.txt").string(), FileOpen::OpenExisting);
    EXPECT_EQ(missing.Get(), -1);
    EXPECT_EQ(Os::GetLastError(), Os::Error::FileNotFound);
    // Here the folder is missing, not just the last name, and the error tells the two apart.
    FileHandle noFolder = Open((dir / "nofolder" / "x.txt").string(), FileOpen::OpenExisting);
    EXPECT_EQ(noFolder.Get(), -1);
    EXPECT_EQ(Os::GetLastError(), Os::Error::PathNotFound);
}

TEST_F(OpenFileHandleTest, DispositionsFollowTheSystemRules) {
    const std::string path = (dir / "data.bin").string();
    FileHandle created = Open(path, FileOpen::CreateNew, FileOpen::GenericWrite);
    ASSERT_NE(created.Get(), -1);
    EXPECT_EQ(Os::GetLastError(), 0u);
    ASSERT_EQ(::write(created.Get(), "abc", 3), 3);
    created.Reset();

    EXPECT_EQ(Open(path, FileOpen::CreateNew).Get(), -1);
    EXPECT_EQ(Os::GetLastError(), Os::Error::FileExists);

    FileHandle always = Open(path, FileOpen::OpenAlways);
    EXPECT_NE(always.Get(), -1);
    // The error accompanies a success here: the descriptor is valid, and the code only says that
    // the file was there before.
    EXPECT_EQ(Os::GetLastError(), Os::Error::AlreadyExists);
    char buffer[4] = {};
    EXPECT_EQ(::read(always.Get(), buffer, 4), 3) << "OpenAlways keeps the content";

    FileHandle truncated = Open(path, FileOpen::CreateAlways, FileOpen::GenericWrite);
    EXPECT_EQ(Os::GetLastError(), Os::Error::AlreadyExists);
    // CreateAlways reports the existing file in the same way but empties it, from 3 bytes to 0.
    EXPECT_EQ(std::filesystem::file_size(path), 0u);

    // 9 is no known disposition; it is refused before it can act on the existing file.
    EXPECT_EQ(Open(path, 9).Get(), -1);
    EXPECT_EQ(Os::GetLastError(), Os::Error::InvalidParameter);
}

TEST_F(OpenFileHandleTest, BackslashesSeparateFoldersToo) {
    std::filesystem::create_directory(dir / "sub");
    std::ofstream(dir / "sub" / "f.txt") << "x";
    // The root's forward slashes and the appended backslashes meet in one path.
    FileHandle file = Open(dir.string() + "\\sub\\f.txt", FileOpen::OpenExisting);
    EXPECT_NE(file.Get(), -1);
}

TEST_F(OpenFileHandleTest, PathThatIsNotUtf8FailsInsteadOfOpeningAnotherFile) {
    // Cut at the bad byte, the path would name "ab" beside it.
    std::ofstream(dir / "ab") << "x";
    // 0xC3 begins a two-byte UTF-8 sequence, and the path ends before the second byte.
    const std::string bad = (dir / "ab").string() + "\xC3";
    EXPECT_EQ(Open(bad, FileOpen::OpenExisting).Get(), -1);
    EXPECT_EQ(Os::GetLastError(), Os::Error::InvalidParameter);
    EXPECT_EQ(Open(bad, FileOpen::CreateAlways, FileOpen::GenericWrite).Get(), -1);
    // The explicit length keeps the embedded zero byte; read as a C string, the path would be just
    // "a".
    EXPECT_EQ(Open(std::string("a\0b", 3), FileOpen::OpenExisting).Get(), -1);
}

TEST_F(OpenFileHandleTest, FolderIsNotOpenedAsAFile) {
    EXPECT_EQ(Open(dir.string(), FileOpen::OpenExisting).Get(), -1);
    EXPECT_EQ(Os::GetLastError(), Os::Error::AccessDenied);
}

} // namespace

namespace {

// The runtime opens its files by device path; the open must land below the device root and
// respect the sharing the first opener asked for, as every other file call of the runtime does.
TEST_F(OpenFileHandleTest, DevicePathsLandBelowTheDeviceRootAndSharingIsRespected) {
    // device.Linux gives the host path behind a device path, so the test can look at the result
    // without going through the code that opened it.
    std::filesystem::create_directories(device.Linux("\\Flash"));
    FileHandle created = Open("\\Flash\\data.bin", FileOpen::CreateNew, FileOpen::GenericWrite);
    ASSERT_NE(created.Get(), -1);
    EXPECT_TRUE(std::filesystem::exists(device.Linux("\\Flash\\data.bin")));

    // An opener that shares nothing is refused while another opener holds the file.
    FileHandle second = KTN::Utility::OpenFileHandle("\\Flash\\data.bin", FileOpen::GenericWrite, 0,
                                                     nullptr, FileOpen::OpenExisting, FileOpen::AttributeNormal,
                                                     nullptr);
    EXPECT_EQ(second.Get(), -1);
    EXPECT_EQ(Os::GetLastError(), 32u);
    created.Reset();
    EXPECT_NE(Open("\\Flash\\data.bin", FileOpen::OpenExisting).Get(), -1) << "closing ends the lock";
}

} // namespace
