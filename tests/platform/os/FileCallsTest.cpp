/*
 * Checks the Windows-style file calls on a sandbox folder that plays the device's root. Device
 * paths with backslashes go into the calls, while the sandbox's own helpers prepare files and look
 * at the results on the Linux side. Failing calls return a special value and leave the reason in
 * the last error, which has to be read before another call can replace it. The disk space query
 * and the clock offset are shared by the process, so the tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <array>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/os/FileCalls.h"
#include "platform/os/LastError.h"
#include "tests/fixtures/files/DeviceSandbox.h"

namespace {

using namespace Os;

// Collects the names a pattern finds, in the order the search gives them. A failed search gives an
// empty list, so callers wanting the reason must call FindFirstFile themselves. Names are narrowed
// unit by unit, which suits ASCII only.
std::vector<std::string> FindAll(std::u16string_view pattern)
{
    std::vector<std::string> names;
    FindData data;
    FindHandle search = FindFirstFile(pattern, &data);
    if (search == InvalidFindHandle) {
        return names;
    }
    // FindFirstFile has already filled in the first match, so it is stored before the search moves
    // on.
    do {
        names.emplace_back(data.name.begin(), data.name.end());
    } while (FindNextFile(search, &data));
    // Read before FindClose, which could change the last error. It shows that the loop ended at
    // the last match and not on a failure.
    EXPECT_EQ(GetLastError(), Error::NoMoreFiles);
    FindClose(search);
    return names;
}

} // namespace

TEST(FileCalls, DispositionsAndTheirErrors)
{
    TestSupport::DeviceSandbox device;
    EXPECT_EQ(CreateFile(u"\\a.txt", FileAccess::Read, 0, FileDisposition::OpenExisting, 0), InvalidFileHandle);
    EXPECT_EQ(GetLastError(), Error::FileNotFound);
    // A missing folder is told apart from a missing file, and CreateAlways does not make the
    // folder. The disposition 0 of the next call is none of the known ones.
    EXPECT_EQ(CreateFile(u"\\no\\a.txt", FileAccess::Write, 0, FileDisposition::CreateAlways, 0), InvalidFileHandle);
    EXPECT_EQ(GetLastError(), Error::PathNotFound);
    EXPECT_EQ(CreateFile(u"\\a.txt", FileAccess::Write, 0, 0, 0), InvalidFileHandle);
    EXPECT_EQ(GetLastError(), Error::InvalidParameter);

    FileHandle file = CreateFile(u"\\a.txt", FileAccess::Write, 0, FileDisposition::CreateNew, 0);
    ASSERT_NE(file, InvalidFileHandle);
    uint32_t written = 0;
    EXPECT_TRUE(WriteFile(file, "hello", 5, &written));
    EXPECT_EQ(written, 5u);
    CloseFile(file);
    // Names are compared without case, so A.TXT counts as the existing a.txt and CreateNew refuses
    // it.
    EXPECT_EQ(CreateFile(u"\\A.TXT", FileAccess::Write, 0, FileDisposition::CreateNew, 0), InvalidFileHandle);
    EXPECT_EQ(GetLastError(), Error::FileExists);

    file = CreateFile(u"\\A.txt", FileAccess::Write, 0, FileDisposition::CreateAlways, 0);
    ASSERT_NE(file, InvalidFileHandle);
    // The call succeeded, yet it sets an error to say that the file was there before. Only the
    // handle tells success from failure here. The five bytes written above are gone, and the file
    // keeps its first spelling.
    EXPECT_EQ(GetLastError(), Error::AlreadyExists);
    CloseFile(file);
    EXPECT_EQ(device.Get("\\a.txt"), "");

    device.MakeFolder("\\folder");
    EXPECT_EQ(CreateFile(u"\\folder", FileAccess::Read, 0, FileDisposition::OpenExisting, 0), InvalidFileHandle);
    EXPECT_EQ(GetLastError(), Error::AccessDenied);
}

TEST(FileCalls, SharingFollowsTheShareReadBit)
{
    TestSupport::DeviceSandbox device;
    device.Put("\\log.csv", "kept");
    // The share argument says what later openers may do while this handle is open. Both readers
    // allow reading, so they can hold the file together.
    FileHandle reader = CreateFile(u"\\log.csv", FileAccess::Read, FileShare::Read, FileDisposition::OpenExisting, 0);
    ASSERT_NE(reader, InvalidFileHandle);
    FileHandle second = CreateFile(u"\\log.csv", FileAccess::Read, FileShare::Read, FileDisposition::OpenExisting, 0);
    EXPECT_NE(second, InvalidFileHandle);
    CloseFile(second);
    // A writer without sharing is refused, and the file is not cut under the reader.
    EXPECT_EQ(CreateFile(u"\\log.csv", FileAccess::Write, 0, FileDisposition::CreateAlways, 0), InvalidFileHandle);
    EXPECT_EQ(GetLastError(), Error::SharingViolation);
    EXPECT_EQ(device.Get("\\log.csv"), "kept");
    CloseFile(reader);
    // Opens now that the reader is closed. As it shares nothing, the next reader is refused even
    // though that one offers to share.
    FileHandle writer = CreateFile(u"\\log.csv", FileAccess::Write, 0, FileDisposition::OpenExisting, 0);
    ASSERT_NE(writer, InvalidFileHandle);
    EXPECT_EQ(CreateFile(u"\\log.csv", FileAccess::Read, FileShare::Read, FileDisposition::OpenExisting, 0),
              InvalidFileHandle);
    CloseFile(writer);
}

TEST(FileCalls, FilePointerWith64BitPositions)
{
    TestSupport::DeviceSandbox device;
    device.Put("\\f.bin", "0123456789");
    FileHandle file = CreateFile(u"\\f.bin", FileAccess::Read, 0, FileDisposition::OpenExisting, 0);
    ASSERT_NE(file, InvalidFileHandle);
    int32_t high = 0;
    // The high half goes in as part of the distance and comes out as part of the position. Moving
    // 0 from the end gives the size, 10.
    EXPECT_EQ(SetFilePointer(file, 0, &high, FileMove::End), 10u);
    // A low half can have the same value as InvalidSetFilePointer, so a successful move clears the
    // last error to make the two cases distinct.
    EXPECT_EQ(GetLastError(), 0u);
    high = 1; // 4 GiB + 3: past the end is allowed
    EXPECT_EQ(SetFilePointer(file, 3, &high, FileMove::Begin), 3u);
    EXPECT_EQ(high, 1);
    // Both halves at -1 form the 64-bit distance -1, one byte before the start, which is refused.
    high = -1;
    EXPECT_EQ(SetFilePointer(file, -1, &high, FileMove::Begin), InvalidSetFilePointer);
    EXPECT_NE(GetLastError(), 0u);
    CloseFile(file);
}

TEST(FileCalls, FindMatchesWildcardsIgnoringCase)
{
    TestSupport::DeviceSandbox device;
    device.Put("\\d\\Recipe.TAB", "1");
    device.Put("\\d\\noext", "22");
    device.Put("\\d\\[x].txt", "");
    device.MakeFolder("\\d\\Sub");
    EXPECT_EQ(FindAll(u"\\d\\*.tab"), (std::vector<std::string>{"Recipe.TAB"}));
    // The pattern *.* also takes names without a dot, and folders. The order is by character code:
    // capitals, then the bracket, then small letters.
    EXPECT_EQ(FindAll(u"\\D\\*.*"), (std::vector<std::string>{"Recipe.TAB", "Sub", "[x].txt", "noext"}));
    // Brackets are ordinary characters here; as a set in the Linux manner, [x].txt would match
    // x.txt and miss this file.
    EXPECT_EQ(FindAll(u"\\d\\[x].txt"), (std::vector<std::string>{"[x].txt"}));
    // The ending .* also matches a name that has no dot at all.
    EXPECT_EQ(FindAll(u"\\d\\noext.*"), (std::vector<std::string>{"noext"}));

    FindData data;
    ASSERT_NE(FindFirstFile(u"\\d\\noext", &data), InvalidFindHandle);
    EXPECT_EQ(data.sizeLow, 2u);
    EXPECT_EQ(data.attributes & FileAttribute::Directory, 0u);

    device.MakeFolder("\\empty");
    // An empty folder has no match even for *, so no entries for the folder itself or its parent
    // are reported. The error tells it from a missing folder.
    EXPECT_EQ(FindFirstFile(u"\\empty\\*", &data), InvalidFindHandle);
    EXPECT_EQ(GetLastError(), Error::NoMoreFiles);
    EXPECT_EQ(FindFirstFile(u"\\missing\\*", &data), InvalidFindHandle);
    EXPECT_EQ(GetLastError(), Error::PathNotFound);
}

TEST(FileCalls, FolderFileAndCopyCalls)
{
    TestSupport::DeviceSandbox device;
    EXPECT_TRUE(CreateDirectory(u"\\x"));
    EXPECT_FALSE(CreateDirectory(u"\\x"));
    EXPECT_EQ(GetLastError(), Error::AlreadyExists);
    // Only the last folder of a path is created; \y is missing, so \y\z fails.
    EXPECT_FALSE(CreateDirectory(u"\\y\\z"));
    EXPECT_EQ(GetLastError(), Error::PathNotFound);
    EXPECT_EQ(GetFileAttributes(u"\\x"), FileAttribute::Directory);
    EXPECT_EQ(GetFileAttributes(u"\\nothing"), InvalidFileAttributes);

    device.Put("\\x\\src.txt", "new content");
    device.Put("\\x\\dst.txt", "old");
    // The last argument refuses an existing target when true. With false, the old content is
    // replaced.
    EXPECT_TRUE(CopyFile(u"\\x\\src.txt", u"\\x\\dst.txt", false));
    EXPECT_EQ(device.Get("\\x\\dst.txt"), "new content");
    // Puts the old text back, so that a refused copy which still wrote would show.
    device.Put("\\x\\dst.txt", "old");
    EXPECT_FALSE(CopyFile(u"\\x\\src.txt", u"\\x\\dst.txt", true));
    EXPECT_EQ(GetLastError(), Error::FileExists);
    EXPECT_EQ(device.Get("\\x\\dst.txt"), "old");
    // The names differ only in case, so source and target are one file; emptying the target first
    // would lose the content checked below.
    EXPECT_TRUE(CopyFile(u"\\x\\src.txt", u"\\x\\SRC.TXT", false)); // the same file: nothing to do
    EXPECT_EQ(device.Get("\\x\\src.txt"), "new content");

    EXPECT_FALSE(DeleteFile(u"\\x"));
    EXPECT_EQ(GetLastError(), Error::AccessDenied);
    EXPECT_TRUE(DeleteFile(u"\\X\\Dst.txt"));
    // Looks at the Linux side directly, so the check does not rest on the calls under test.
    EXPECT_FALSE(std::filesystem::exists(device.Linux("\\x\\dst.txt")));
    EXPECT_EQ(FindAll(u"\\x\\*"), (std::vector<std::string>{"src.txt"})) << "no temporary file is left";
}

// A copy, and a file renamed over another, is data: it keeps the read and write bits, never an
// execute, set-id or sticky bit, whatever the source or the replaced file had.
TEST(FileCalls, ACopyAndAReplacementKeepNoExecuteBits)
{
    TestSupport::DeviceSandbox device;
    struct Case {
        mode_t mode;
        mode_t kept;
    };
    // Each kept mode is the first one masked with 0666: 02775 loses set-id and execute and becomes
    // 0664. Bits are only taken away, so 0444 stays read-only.
    const Case cases[] = {{0755, 0644}, {04755, 0644}, {02775, 0664}, {01777, 0666}, {0600, 0600}, {0444, 0444}};
    const auto modeOf = [&](const char* path) {
        struct stat info {};
        EXPECT_EQ(::stat(device.Linux(path).c_str(), &info), 0) << path;
        // Drops the file type bits and keeps the permissions together with set-id and sticky,
        // which a mask of 0777 would hide.
        return info.st_mode & 07777;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        device.Put("\\src", "data");
        // Set with chmod after the file is written, as the umask does not apply to chmod and a
        // mode of 0444 could stop the writing.
        ASSERT_EQ(::chmod(device.Linux("\\src").c_str(), c.mode), 0);
        EXPECT_TRUE(CopyFile(u"\\src", u"\\copy", false));
        EXPECT_EQ(modeOf("\\copy"), c.kept) << "the copy";

        device.Put("\\old", "old");
        ASSERT_EQ(::chmod(device.Linux("\\old").c_str(), c.mode), 0);
        // Keeps the mode it was created with: the expected bits come from the file being replaced,
        // not from this one.
        device.Put("\\new", "new");
        EXPECT_TRUE(ReplaceFileAtomically(u"\\new", u"\\old"));
        EXPECT_EQ(modeOf("\\old"), c.kept) << "the replacement";
        EXPECT_EQ(device.Get("\\old"), "new");
        // Clears the files so that the next mode starts with new ones. \new is not listed because
        // the replacement has moved it to \old.
        for (const char* name : {"\\src", "\\copy", "\\old"}) {
            std::filesystem::remove(device.Linux(name));
        }
    }
}

TEST(FileCalls, TempFolderIsPrivateAndNeverALink)
{
    TestSupport::DeviceSandbox device;
    char16_t buffer[260];
    uint32_t length = GetTempPath(260, buffer);
    ASSERT_EQ(std::u16string(buffer, length), u"\\Temp\\");
    struct stat info {};
    // lstat looks at the entry itself, where stat would follow a link and report its target.
    ASSERT_EQ(::lstat(device.Linux("\\Temp").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(GetTempPath(3, buffer), 7u); // too small: the size needed

    std::filesystem::remove(device.Linux("\\Temp"));
    device.MakeFolder("\\elsewhere");
    // The link leads to a real folder, and the call still returns 0, so a link is refused whatever
    // it points to.
    std::filesystem::create_directory_symlink(device.Linux("\\elsewhere"), device.Linux("\\Temp"));
    EXPECT_EQ(GetTempPath(260, buffer), 0u);
}

TEST(FileCalls, DiskSpaceQueryIsInjectable)
{
    TestSupport::DeviceSandbox device;
    device.MakeFolder("\\data");
    std::string asked;
    SetDiskSpaceQuery([&](const std::string& path, uint64_t& caller, uint64_t& total, uint64_t& free) {
        asked = path;
        caller = 1;
        total = 3;
        free = 2;
        return true;
    });
    uint64_t caller = 0;
    uint64_t total = 0;
    uint64_t free = 0;
    EXPECT_TRUE(GetDiskFreeSpaceEx(u"\\DATA", &caller, &total, &free));
    // The query gets the Linux path with the spelling found on disk, although the caller wrote
    // DATA.
    EXPECT_EQ(asked, device.Linux("\\data").string());
    EXPECT_EQ(caller + total + free, 6u);
    // An empty function brings back the real query. It also drops the lambda, which refers to a
    // local variable of this test.
    SetDiskSpaceQuery({});
    EXPECT_TRUE(GetDiskFreeSpaceEx(u"\\data", &caller, &total, &free));
    EXPECT_GT(total, 0u);
}

TEST(FileCalls, FileTimesFollowTheDeviceClock)
{
    TestSupport::DeviceSandbox device;
    device.Put("\\t.txt", "x");
    // The second field is nanoseconds: 500 ns are 5 units of 100 ns, the 5 added in the expected
    // values.
    const timespec when{1700000000, 500};
    ASSERT_EQ(::utimensat(AT_FDCWD, device.Linux("\\t.txt").c_str(), std::array<timespec, 2>{when, when}.data(), 0), 0);
    FindData data;
    FindHandle search = FindFirstFile(u"\\t.txt", &data);
    ASSERT_NE(search, InvalidFindHandle);
    FindClose(search);
    // File times count from 1601 and Unix times from 1970, 11644473600 seconds later; ten million
    // units make a second.
    EXPECT_EQ(data.lastWriteTime.Value(), (1700000000ULL + 11644473600ULL) * 10000000ULL + 5);
    // One second of clock offset moves the reported time from 1700000000 to 1700000001, while the
    // time stored on disk stays as it was.
    DeviceClock::Instance().SetOffsetMilliseconds(1000);
    search = FindFirstFile(u"\\t.txt", &data);
    FindClose(search);
    // Reset before the check, so the shared clock is right again whatever the result.
    DeviceClock::Instance().SetOffsetMilliseconds(0);
    EXPECT_EQ(data.lastWriteTime.Value(), (1700000001ULL + 11644473600ULL) * 10000000ULL + 5);
}
