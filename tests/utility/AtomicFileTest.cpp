/*
 * Checks that replacing a file on disk is all or nothing: tests write through the one-call
 * functions or through a writer object with an explicit commit, then read the path back and count
 * folder entries to catch stray temporaries. The crash tests fork a child that writes, wait on a
 * pipe until it reports that it may be killed, and judge what the dead process left on disk. The
 * last two tests cover which temporary names the clean-up recognises, and that it spares a write
 * still in progress.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/files/DeviceSandbox.h"
#include "utility/AtomicFile.h"
#include "utility/Exceptions.h"

namespace {

// Reads bytes untranslated, so embedded zeros count. A file that cannot be opened gives "" just
// like an empty one; a test expecting "" needs a second check that the file exists.
std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Counts one level only, but includes folders and names starting with a dot, which is how
// temporaries are named here.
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
    // The result goes out through `status` because gtest's ASSERT macros return from the function
    // and so need a void one. They leave only this helper, hence the ASSERT_NO_FATAL_FAILURE
    // around its callers.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        // `work` is expected to block or loop until killed. Should it return, the _exit below
        // keeps the child from running the rest of the test program as a second copy.
        work(ready[1]);
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    // Blocks until the child reports. As the parent has closed its own write end, a child that
    // dies early makes this read return 0 and fail the assertion instead of hanging.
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
    // The explicit length 7 keeps the zero byte and the 'x' after it; built from the literal
    // alone, the string would end after "first".
    KTN::Utility::WriteFileAtomically(path, std::string("first\0x", 7));
    EXPECT_EQ(ReadAll(path), std::string("first\0x", 7));
    KTN::Utility::WriteFileAtomically(path, "2");
    EXPECT_EQ(ReadAll(path), "2");
    // Empty content is a valid write: the file stays, with size 0. The entry count below tells
    // that apart from a deleted file.
    KTN::Utility::WriteFileAtomically(path, "");
    EXPECT_EQ(ReadAll(path), "");
    EXPECT_EQ(CountEntries(dir.Path()), 1u) << "no temporary file is left behind";
}

TEST(AtomicFile, ReplacedFileKeepsItsMode)
{
    TestSupport::TempDir dir;
    const auto path = dir / "users.dat";
    KTN::Utility::WriteFileAtomically(path, "a");
    // Set between the two writes, so the second one has to take the mode from the file it
    // replaces.
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    KTN::Utility::WriteFileAtomically(path, "b");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits, leaving just the permissions to compare.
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
    // Content inside the folder shows that the failed write neither emptied nor recreated it. The
    // count of 1 below is the folder itself, since the count does not descend.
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
        // Proves that a temporary did exist, so the count of 1 after the scope means the writer's
        // destructor removed it.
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
            // Length and letter both differ from the old content, so a truncated, overwritten or
            // mixed file would fail the comparison.
            writer.Write(std::string(50000, 'n'));
            SignalReady(readyFd);
            ::pause(); // half written: the parent kills us here
        },
        status));
    // Confirms that the child died by the signal and did not end by itself. Its temporary may
    // remain, so entries are not counted here.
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
                // The byte goes out once, after one to three complete writes: in round 4, 4 % 3 =
                // 1, so after i = 0 (versionB) and i = 1 (versionA). The loop runs on, and the
                // kill lands wherever it has got to by then.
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
    // Written in lower case and read back in the folder's own spelling: both must lead to the same
    // file. The paths refused below are a network share and a name with the byte FF, which cannot
    // occur in UTF-8.
    KTN::Utility::WriteDeviceFileAtomically("\\flash\\proj\\AppState", "state");
    EXPECT_EQ(device.Get("\\Flash\\Proj\\AppState"), "state");
    KTN::Utility::WriteDeviceFileAtomically("\\Flash\\Proj\\AppState", "newer");
    EXPECT_EQ(device.Get("\\Flash\\Proj\\AppState"), "newer");
    EXPECT_THROW(KTN::Utility::WriteDeviceFileAtomically("\\\\server\\share\\x", "x"), KTN::Utility::SystemError);
    EXPECT_THROW(KTN::Utility::WriteDeviceFileAtomically(std::string("\\Flash\\bad\xFF"), "x"),
                 KTN::Utility::SystemError);
}

// What a killed write of the file left goes; a file that only looks like one, another file's
// temporary, a folder, and the temporary of a write still under way in this process stay. A link
// at a temporary's name goes as a name: what it leads to is never touched.
TEST(AtomicFile, LeftoversOfItsOwnFileGoAndNothingElse)
{
    TestSupport::TempDir dir;
    const auto path = dir / "Batch.tab";
    KTN::Utility::WriteFileAtomically(path, "old");
    int status = 0;
    // Produces a genuine leftover, so the clean-up is tested against a name the writer chose
    // itself and not just against the planted ones.
    ASSERT_NO_FATAL_FAILURE(KillChildOnceReady(
        [&](int readyFd) {
            KTN::Utility::AtomicFileWriter writer(path);
            writer.Write("half");
            SignalReady(readyFd);
            ::pause();
        },
        status));
    std::vector<std::filesystem::path> killed;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        if (entry.path().filename().string().rfind(".Batch.tab.tmp-", 0) == 0) {
            killed.push_back(entry.path());
        }
    }
    ASSERT_EQ(killed.size(), 1u);

    const std::filesystem::path outside = dir / "outside";
    std::ofstream(outside) << "outside";
    // The names that go have exactly six letters or digits after "tmp-". The ones that stay break
    // one part of the pattern, such as five or seven characters, a '.' among the six or no leading
    // dot; the X6 entry has a fitting name but is a folder.
    const struct {
        const char* name;
        bool removed;
        std::function<void(const std::filesystem::path&)> make;
    } planted[] = {
        {".Batch.tab.tmp-Zz9yX8", true, [](const auto& p) { std::ofstream(p) << "x"; }},
        {".Batch.tab.tmp-Zz9yX7", true, [&](const auto& p) { std::filesystem::create_symlink(outside, p); }},
        {".Batch.tab.tmp-Zz9yX6", false, [](const auto& p) { std::filesystem::create_directory(p); }},
        {".Batch.tab.tmp-Zz9yX", false, [](const auto& p) { std::ofstream(p) << "x"; }},
        {".Batch.tab.tmp-Zz9yX89", false, [](const auto& p) { std::ofstream(p) << "x"; }},
        {".Batch.tab.tmp-Zz9y.8", false, [](const auto& p) { std::ofstream(p) << "x"; }},
        {".Batch.tab.tmp-Zz9yX8~", false, [](const auto& p) { std::ofstream(p) << "x"; }},
        {"Batch.tab.tmp-Zz9yX8", false, [](const auto& p) { std::ofstream(p) << "x"; }},
        {".Batch.tab.bak-Zz9yX8", false, [](const auto& p) { std::ofstream(p) << "x"; }},
        {".Other.tab.tmp-Zz9yX8", false, [](const auto& p) { std::ofstream(p) << "x"; }},
        {".Batch.tabs.tmp-Zz9yX8", false, [](const auto& p) { std::ofstream(p) << "x"; }},
    };
    for (const auto& file : planted) {
        file.make(dir / file.name);
    }
    // Opened before the clean-up, so its temporary lies in the folder while leftovers are removed.
    // The commit at the end shows that the write can still finish.
    KTN::Utility::AtomicFileWriter running(path);
    running.Write("new");

    KTN::Utility::RemoveAtomicWriteLeftovers(path);

    // symlink_status looks at the name itself and does not follow a link, so a link that remained
    // would be seen as such, whatever it points to.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(killed[0])));
    for (const auto& file : planted) {
        EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(dir / file.name)), !file.removed)
            << file.name;
    }
    EXPECT_EQ(ReadAll(outside), "outside");
    EXPECT_TRUE(std::filesystem::exists(running.TemporaryPath()));
    running.Commit();
    EXPECT_EQ(ReadAll(path), "new");
}

// The names a write gives its temporaries are the names the clean-up knows, and only those.
TEST(AtomicFile, TemporaryNamesStandForTheirTarget)
{
    // Repeated so that differing suffixes are tried; whatever name comes out must map back to its
    // target.
    for (int i = 0; i < 100; ++i) {
        const std::string name = KTN::Utility::AtomicWriteTemporaryName("hist.csv");
        EXPECT_EQ(KTN::Utility::AtomicWriteTarget(name), std::optional<std::string>("hist.csv")) << name;
    }
    // Near misses: no leading dot or no target name before ".tmp-", '_' in place of '-', five
    // characters instead of six, and an empty name.
    for (const char* other : {".tmp-abcdef", "..tmp-abcdef", "x.tmp-abcdef", ".x.tmp_abcdef", ".x.tmp-abcde", ""}) {
        EXPECT_EQ(KTN::Utility::AtomicWriteTarget(other), std::nullopt) << other;
    }
}
