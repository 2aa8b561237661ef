// Names from outside are written beneath their folder, judged by the kernel at the opening; the
// runtime's own files and over-long paths are never a destination, while a file's mode bits make
// nothing the runtime's own; modes never touch the umask.

#include <gtest/gtest.h>

#include "platform/os/FileMode.h"
#include "tests/fixtures/files/DeviceSandbox.h"
#include "utility/AtomicFile.h"
#include "utility/Exceptions.h"
#include "utility/FolderBeneath.h"
#include "utility/RuntimeOwnFiles.h"
#include "utility/OperatorFileName.h"
#include "utility/Path.h"

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <cstddef>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>
#include <vector>

using namespace KTN::Utility;
namespace fs = std::filesystem;

namespace {

std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A project in the device root whose data folder holds links out of it and inside it.
class FolderBeneathTest : public ::testing::Test {
protected:
    FolderBeneathTest()
    {
        fs::create_directories(Data() / "sub");
        fs::create_directories(m_device.Root() / "project" / "appl");
        fs::create_directory_symlink(m_outside.Path(), Data() / "EXP");
        fs::create_directory_symlink(m_outside.Path(), Data() / "sub" / "mid");
        fs::create_directory_symlink("sub", Data() / "inner");
        fs::create_symlink(m_outside / "kept", Data() / "dest.csv");
        std::ofstream(m_outside / "kept") << "kept";
        std::ofstream(Data() / "afile.csv") << "a";
    }
    fs::path Data() const { return m_device.Root() / "project" / "data"; }
    bool OutsideAsItWas() const
    {
        return std::distance(fs::directory_iterator(m_outside.Path()), fs::directory_iterator()) == 1 &&
               ReadWhole(m_outside / "kept") == "kept";
    }

    TestSupport::DeviceSandbox m_device;
    TestSupport::TempDir m_outside;
};

// Names that pass the placement as text but lead out through a link, in any letter case and
// after any missing folder: the write beneath the folder is refused and nothing is made.
TEST_F(FolderBeneathTest, TheKernelRefusesEveryWayOutAtTheOpening)
{
    const char* const names[] = {"exp/x.csv", "EXP/new/x.csv", "sub/mid/x.csv", "sub/MID/x.csv", "dest.csv",
                                 "nx/x/../../EXP/x.csv"};
    for (const char* name : names) {
        const std::optional<PlacedFile> placed = PlaceOperatorFile(Data().string(), name);
        ASSERT_TRUE(placed) << name;
        EXPECT_THROW(WriteDeviceFileAtomically(*placed, "x"), SystemError) << name;
        EXPECT_TRUE(OutsideAsItWas()) << name;
        EXPECT_FALSE(fs::exists(Data() / "nx")) << name;
    }
}

TEST_F(FolderBeneathTest, NamesInsideAreWrittenThroughLinksThatStayAndNewFolders)
{
    struct {
        const char* name;
        fs::path landing;
    } const cases[] = {
        {"inner/a.csv", "sub/a.csv"},
        {"new/deeper/b.csv", "new/deeper/b.csv"},
        {"SUB/c.csv", "sub/c.csv"},
        {"nx/../d.csv", "d.csv"},
    };
    for (const auto& c : cases) {
        const std::optional<PlacedFile> placed = PlaceOperatorFileName(Data().string(), c.name);
        ASSERT_TRUE(placed) << c.name;
        WriteDeviceFileAtomically(*placed, c.name);
        EXPECT_EQ(ReadWhole(Data() / c.landing), c.name);
    }
    const std::optional<FolderBeneath> data = FolderBeneath::Open(Data().string());
    ASSERT_TRUE(data);
    EXPECT_FALSE(data->List("EXP"));
    EXPECT_FALSE(data->Unlink("EXP/kept"));
    EXPECT_TRUE(data->Unlink("inner/a.csv"));
    EXPECT_FALSE(fs::exists(Data() / "sub" / "a.csv"));
    EXPECT_TRUE(OutsideAsItWas());
}

// The runtime's own files and folders, known by what they are: no name reaches them, in any letter
// case, through a link that stays inside or as a folder in their place, and nothing is removed;
// a name that merely looks like one of them is written.
TEST_F(FolderBeneathTest, TheRuntimesOwnFilesAreRefusedByWhatTheyAre)
{
    const fs::path project = m_device.Root() / "project";
    fs::create_directories(project / "appl");
    fs::create_directories(project / "userlog");
    const std::vector<fs::path> own = {"appl/Demo.vpj", "userlog/a.csv", "data/AppState", "data/Users.pwm",
                                       "data/Batch.rmod", "data/ignoretag.txt", "data/.vrn.lock"};
    for (const fs::path& file : own) {
        std::ofstream(project / file) << "own";
    }
    fs::create_directory_symlink("../appl", Data() / "toappl");
    RuntimeOwnFiles files;
    RuntimeOwnFilesSlot::Install(&files);
    files.AddFolder(project / "appl");
    files.AddFolder(project / "userlog");
    for (const char* file : {"data/AppState", "data/AppState.bad", "data/Users.pwm", "data/Batch.rmod",
                             "data/ignoretag.txt", "data/.vrn.lock"}) {
        files.AddFile(project / file);
    }
    const char* const names[] = {"appl/Demo.vpj", "APPL/new.jpg", "data/../appl/x.csv", "userlog/a.csv",
                                 "data/AppState", "data/appstate", "data/Users.pwm", "data/BATCH.rmod",
                                 "data/ignoretag.txt", "data/.vrn.lock", "data/toappl/Demo.vpj",
                                 "data/toappl/new/x.csv", "data/AppState.bad/x", "data/appstate.BAD"};
    const std::string folder = project.string();
    for (const char* name : names) {
        const std::optional<PlacedFile> placed = PlaceOperatorFile(folder, name);
        ASSERT_TRUE(placed) << name;
        try {
            WriteDeviceFileAtomically(*placed, "x");
            ADD_FAILURE() << name << " was written";
        } catch (const SystemError& error) {
            EXPECT_EQ(FileNameForMessage(*placed, error.errorCode), InvalidFileNameText) << name;
        }
    }
    const std::optional<FolderBeneath> data = FolderBeneath::Open(Data().string());
    ASSERT_TRUE(data);
    for (const char* name : {"AppState", "Batch.rmod", "ignoretag.txt", "toappl/Demo.vpj"}) {
        EXPECT_FALSE(data->Unlink(name)) << name;
    }
    for (const fs::path& file : own) {
        EXPECT_EQ(ReadWhole(project / file), "own") << file;
    }
    EXPECT_FALSE(fs::exists(Data() / "AppState.bad"));
    EXPECT_FALSE(fs::exists(project / "appl" / "new"));
    const std::optional<PlacedFile> alike = PlaceOperatorFile(folder, "data/appstate.csv");
    ASSERT_TRUE(alike);
    WriteDeviceFileAtomically(*alike, "x");
    EXPECT_EQ(ReadWhole(Data() / "appstate.csv"), "x");
    // A file the runtime does not keep is the operator's whatever its mode (a medium that keeps no
    // modes shows 0777 on every file): replaced twice in a row, then removed.
    std::ofstream(Data() / "stick.csv") << "the operator's";
    fs::permissions(Data() / "stick.csv", fs::perms::all);
    const std::optional<PlacedFile> stick = PlaceOperatorFile(folder, "data/stick.csv");
    ASSERT_TRUE(stick);
    for (const char* text : {"first", "second"}) {
        EXPECT_NO_THROW(WriteDeviceFileAtomically(*stick, text)) << text;
        EXPECT_EQ(ReadWhole(Data() / "stick.csv"), text);
    }
    EXPECT_TRUE(data->Unlink("stick.csv"));
    EXPECT_FALSE(fs::exists(Data() / "stick.csv"));
    RuntimeOwnFilesSlot::Remove(&files);
}

// Where a filter refuses openat2 with EPERM (as container runtimes do with a call they do not
// know), the opening takes the way without it: a name through a link is refused with the invalid
// name, a plain name is opened.
TEST_F(FolderBeneathTest, OpenAt2RefusedByAFilterTakesTheWayWithoutIt)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
            ::_exit(2);
        }
        const std::optional<FolderBeneath> data = FolderBeneath::Open(Data().string());
        if (!data) {
            ::_exit(3);
        }
        const int plain = data->OpenFile("afile.csv", O_RDONLY);
        errno = 0;
        const int throughLink = data->OpenFile("inner/x.csv", O_WRONLY | O_CREAT, 0644);
        const bool refused = throughLink < 0 && FileNameForMessage(PlacedFile{Data().string(), "inner/x.csv"},
                                                                   static_cast<std::uint32_t>(errno)) == InvalidFileNameText;
        ::_exit(plain >= 0 && refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(fs::exists(Data() / "sub" / "x.csv"));
}

TEST_F(FolderBeneathTest, APathLongerThanTheDevicesLimitIsRefused)
{
    std::string deep;
    for (int i = 0; i < 1000; ++i) {
        deep += "a/";
    }
    EXPECT_EQ(PlaceOperatorFile(Data().string(), deep + "x.csv"), std::nullopt);
    EXPECT_EQ(PlaceOperatorFile(Data().string(), std::string(300, 'n') + ".csv"), std::nullopt);
    EXPECT_TRUE(PlaceOperatorFile(Data().string(), std::string(100, 'n') + ".csv"));
}

// The modes: a new file gets what the umask leaves of 0666, user data 0600 whatever the umask, a
// replaced file keeps its read and write bits; no other thread ever sees the umask changed.
TEST(AtomicFileModes, NewFilesGetTheirModeAndTheUmaskIsNeverChanged)
{
    const TestSupport::TempDir dir;
    const mode_t before = ::umask(022);
    std::atomic<bool> done{false};
    std::atomic<bool> sawOther{false};
    std::thread watcher([&] {
        while (!done) {
            // Reading the mask needs setting it; this thread alone does so while it watches.
            const mode_t seen = ::umask(022);
            ::umask(seen);
            sawOther = sawOther || seen != 022;
        }
    });
    for (int i = 0; i < 30; ++i) {
        WriteFileAtomically(dir / "usual", "x");
        WriteFileAtomically(dir / "Users.pwm", "x", AtomicFileMode::OwnerOnly);
    }
    done = true;
    watcher.join();
    ::umask(before);
    struct stat info {};
    ASSERT_EQ(::stat((dir / "usual").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    ASSERT_EQ(::stat((dir / "Users.pwm").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_FALSE(sawOther);

    const mode_t strict = ::umask(077);
    WriteFileAtomically(dir / "private", "x");
    WriteFileAtomically(dir / "usual", "y");
    ::umask(strict);
    ASSERT_EQ(::stat((dir / "private").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u) << "a new file under umask 077";
    ASSERT_EQ(::stat((dir / "usual").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u) << "a replaced file keeps its mode";
    // What is written is data: a replaced file's execute and set-id bits are not passed on.
    ASSERT_EQ(::chmod((dir / "usual").c_str(), 06775), 0);
    WriteFileAtomically(dir / "usual", "z");
    ASSERT_EQ(::stat((dir / "usual").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0664u);

    // Where the medium cannot set a mode, the write lands all the same, never wider than asked.
    const Os::FileModeSetter setter = Os::ReplaceFileModeSetter([](int, mode_t) { return ENOSYS; });
    for (const char* text : {"first", "second"}) {
        EXPECT_NO_THROW(WriteFileAtomically(dir / "usual", text)) << text;
        EXPECT_NO_THROW(WriteFileAtomically(dir / "Users.pwm", text, AtomicFileMode::OwnerOnly)) << text;
        EXPECT_EQ(ReadWhole(dir / "usual"), text);
        EXPECT_EQ(ReadWhole(dir / "Users.pwm"), text);
    }
    Os::ReplaceFileModeSetter(setter);
    ASSERT_EQ(::stat((dir / "usual").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

} // namespace

namespace {

// The process's umask is the one thing every thread's new files share: no code of the runtime
// changes it (there is no start-up setting of it either).
TEST(AtomicFileModes, NoSourceOfTheRuntimeCallsUmask)
{
    const fs::path top = HMI_SOURCE_DIR;
    std::vector<std::string> callers;
    for (const auto& folder : fs::directory_iterator(top)) {
        const std::string name = folder.path().filename().string();
        if (!folder.is_directory() || name == "tests" || name == "build" || name.front() == '.') {
            continue;
        }
        for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
            const std::string extension = entry.path().extension().string();
            if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h") &&
                ReadWhole(entry.path()).find("umask(") != std::string::npos) {
                callers.push_back(entry.path().string());
            }
        }
    }
    EXPECT_TRUE(callers.empty()) << ::testing::PrintToString(callers);
}

} // namespace
