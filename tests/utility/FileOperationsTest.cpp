/*
 * Exercises creating folders, copying, moving and deleting files, and reading file times, all
 * through device paths in a sandbox. The sandbox configuration declares \StorageCard as storage,
 * but its folder does not exist until a test makes it, which is how an absent card is played. The
 * storage map, the configuration and the project directory source outlive a single test, so the
 * fixture loads the map at the start and resets all three at the end.
 */
#include <gtest/gtest.h>

#include <array>
#include <fcntl.h>
#include <sys/stat.h>

#include "tests/fixtures/files/DeviceSandbox.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "utility/FileOperations.h"
#include "utility/Path.h"
#include "utility/StorageVolumes.h"

using namespace KTN::Utility;

namespace {

class FileOperationsDevice : public ::testing::Test {
protected:
    // The sandbox member is built before this body runs, so the reload already finds the
    // configuration text.
    FileOperationsDevice() : device("[Storage]\n\\StorageCard=folder\n") { StorageFolderMap::ReloadForTests(); }
    ~FileOperationsDevice() override
    {
        SetProjectDirectorySource({});
        // The configuration has to be emptied before the reload, or the map would pick up the card
        // again and carry it into later tests.
        Os::DeviceConfig::Instance().LoadFromText("");
        StorageFolderMap::ReloadForTests();
    }
    TestSupport::DeviceSandbox device;
};

} // namespace

TEST_F(FileOperationsDevice, FolderTreesFromTheRootDown)
{
    EXPECT_TRUE(CreateSingleDirectory("\\a"));
    EXPECT_FALSE(CreateSingleDirectory("\\a"));
    // Makes one level only, so the missing parent \x is an error. CreateDirectoryTree makes the
    // parents and also accepts a folder that exists.
    EXPECT_FALSE(CreateSingleDirectory("\\x\\y"));
    EXPECT_TRUE(CreateDirectoryTree("\\a\\b\\c\\"));
    EXPECT_TRUE(std::filesystem::is_directory(device.Linux("\\a\\b\\c")));
    EXPECT_TRUE(CreateDirectoryTree("\\a\\b"));
    EXPECT_TRUE(CreateDirectoryTree(""));
    // "/" does not split into parents.
    EXPECT_FALSE(CreateDirectoryTree("\\p/q/r"));
    // Only backslashes separate the steps: \p is made first, then "q/r" is tried as one step and
    // fails because q is missing.
    EXPECT_FALSE(CreateDirectories("\\p\\q/r"));
    EXPECT_TRUE(std::filesystem::is_directory(device.Linux("\\p"))) << "folders made so far remain";
    EXPECT_TRUE(CreateDirectories("\\p\\q/"));
}

TEST_F(FileOperationsDevice, AbsentCardIsNeverCreatedAsAFolder)
{
    EXPECT_FALSE(CreateDirectoryTree("\\storagecard\\data"));
    EXPECT_FALSE(std::filesystem::exists(device.Linux("\\storagecard")));
    EXPECT_FALSE(CreateFolderIn("data", "\\storagecard\\", ""));
    // From here the card counts as present, and the path in lower case lands in the existing
    // folder instead of making a second one.
    device.MakeFolder("\\StorageCard");
    EXPECT_TRUE(CreateDirectoryTree("\\storagecard\\data"));
    EXPECT_TRUE(std::filesystem::is_directory(device.Linux("\\StorageCard\\data")));
}

TEST_F(FileOperationsDevice, CreateFolderInJoinsBaseAndPrefix)
{
    device.MakeFolder("\\Flash\\proj");
    EXPECT_TRUE(CreateFolderIn("", "", "\\ignored"));
    // An empty base falls back to the last argument; a base that is given, as for "export" below,
    // makes that argument irrelevant.
    EXPECT_TRUE(CreateFolderIn("log\\user", "", "\\Flash\\proj"));
    EXPECT_TRUE(std::filesystem::is_directory(device.Linux("\\Flash\\proj\\log\\user")));
    EXPECT_TRUE(CreateFolderIn("export", "\\Flash\\", "\\ignored"));
    EXPECT_TRUE(std::filesystem::is_directory(device.Linux("\\Flash\\export")));
}

TEST_F(FileOperationsDevice, EnsurePathAvailable)
{
    EXPECT_FALSE(EnsurePathAvailable("C:\\data", 100));
    EXPECT_TRUE(EnsurePathAvailable("\\export\\day1", 100));
    EXPECT_TRUE(std::filesystem::is_directory(device.Linux("\\export\\day1")));
    // A relative path is resolved against the project directory, so data\alarms ends up below
    // \Flash\proj.
    SetProjectDirectorySource([] { return std::optional<std::string>("\\Flash\\proj"); });
    EXPECT_TRUE(EnsurePathAvailable("data\\alarms", 100));
    EXPECT_TRUE(std::filesystem::is_directory(device.Linux("\\Flash\\proj\\data\\alarms")));
    // Nothing answers on the loopback's file-sharing port in the test machine.
    EXPECT_FALSE(EnsurePathAvailable("\\\\127.0.0.1\\share\\x", 200));
}

TEST_F(FileOperationsDevice, CopyAndMove)
{
    TestSupport::MessageRecorder recorder;
    device.Put("\\src\\A.TXT", "payload");
    // The copy reports success but must leave the file alone, since opening the target for writing
    // would empty the source.
    EXPECT_TRUE(CopyFileToPath("\\src\\A.TXT", "\\src\\a.txt")) << "the same file but for case";
    EXPECT_EQ(device.Get("\\src\\A.TXT"), "payload");
    // A missing source fails without a message; a target folder that cannot be made, further down,
    // reports an error naming the folder without the file.
    EXPECT_FALSE(CopyFileToPath("\\src\\missing", "\\dst\\x"));
    EXPECT_TRUE(recorder.Messages().empty());

    device.Put("\\dst\\deep\\b.txt", "old");
    EXPECT_TRUE(CopyFileToPath("\\src\\A.TXT", "\\dst\\deep\\b.txt"));
    EXPECT_EQ(device.Get("\\dst\\deep\\b.txt"), "payload");
    EXPECT_TRUE(CopyFileToPath("\\src\\A.TXT", "\\new\\folder\\c.txt"));
    EXPECT_EQ(device.Get("\\new\\folder\\c.txt"), "payload");

    EXPECT_FALSE(CopyFileToPath("\\src\\A.TXT", "\\storagecard\\x\\c.txt"));
    ASSERT_EQ(recorder.Messages().size(), 1u);
    EXPECT_EQ(recorder.Messages()[0].id, SystemMessage::Id::Error);
    EXPECT_NE(recorder.Texts()[0].find("Cannot create path '\\storagecard\\x'!"), std::string::npos);

    // A move is a copy followed by deleting the source, so a target that is the same file under
    // another spelling must skip the deletion or the data would be lost.
    EXPECT_TRUE(MoveFileByCopy("\\src\\A.TXT", "/SRC/a.txt")) << "onto itself";
    EXPECT_TRUE(std::filesystem::exists(device.Linux("\\src\\A.TXT")));
    EXPECT_TRUE(MoveFileByCopy("\\src\\A.TXT", "\\moved\\a.txt"));
    EXPECT_FALSE(std::filesystem::exists(device.Linux("\\src\\A.TXT")));
    EXPECT_EQ(device.Get("\\moved\\a.txt"), "payload");
}

TEST_F(FileOperationsDevice, DeleteFilePathOnlyDeletesFiles)
{
    device.Put("\\d\\f.txt", "x");
    device.MakeFolder("\\d\\sub");
    EXPECT_FALSE(DeleteFilePath("\\d\\sub"));
    EXPECT_FALSE(DeleteFilePath("\\missing\\f.txt"));
    EXPECT_FALSE(DeleteFilePath("\\d\\none.txt"));
    // Forward slashes, doubled separators and "." steps still lead to the same file.
    EXPECT_TRUE(DeleteFilePath("/d//./f.txt"));
    EXPECT_FALSE(std::filesystem::exists(device.Linux("\\d\\f.txt")));
}

TEST_F(FileOperationsDevice, ModificationTimeInDeviceLocalTime)
{
    // Central European zone rules: one hour ahead of UTC, two from the last Sunday in March to the
    // last Sunday in October, so a July time moves by two hours.
    TestSupport::ManualClock clock(0, "CET-1CEST,M3.5.0,M10.5.0/3");
    device.Put("\\t.txt", "x");
    // 2024-07-01 10:20:30 UTC: 12:20:30 summer time.
    const timespec when{1719829230, 999999999};
    std::array<timespec, 2> times{when, when};
    ASSERT_EQ(::utimensat(AT_FDCWD, device.Linux("\\t.txt").c_str(), times.data(), 0), 0);
    SystemTimeRecord record = GetFileModificationTime("\\t.txt");
    EXPECT_EQ(record.year, 2024);
    EXPECT_EQ(record.month, 7);
    EXPECT_EQ(record.day, 1);
    EXPECT_EQ(record.hour, 12);
    EXPECT_EQ(record.minute, 20);
    EXPECT_EQ(record.second, 30);
    // The 999999999 ns are dropped, not rounded up, which is also why the second stays at 30.
    EXPECT_EQ(record.milliseconds, 0);
    SystemTimeRecord missing = GetFileModificationTime("\\none.txt");
    // A missing file gives a record of zeros, so a caller can tell it by a year of 0.
    EXPECT_EQ(missing.year + missing.month + missing.day + missing.hour + missing.second, 0);
}
