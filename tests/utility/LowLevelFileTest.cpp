/*
 * Checks a file wrapper driven by mode bits and a group of helpers that take UTF-8 paths, both
 * inside a sandboxed device. The wrapper moves between closed and open, and its reads, writes and
 * seeks share one position. The sharing asked for at the open decides whether a second opener gets
 * in, and a path that is not valid UTF-8 makes the call fail without touching a file.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/os/LastError.h"
#include "platform/os/PathMapping.h"
#include "tests/fixtures/files/DeviceSandbox.h"
#include "utility/FileUtf8.h"
#include "utility/LowLevelFile.h"

using namespace KTN::Utility;

namespace {
constexpr uint32_t ReadShared = LowLevelMode::Read | LowLevelMode::OpenExisting | LowLevelMode::ShareRead;
} // namespace

TEST(LowLevelFile, OpenModes)
{
    // Declared before the file so that it is destroyed after it, once the handle is closed.
    TestSupport::DeviceSandbox device;
    LowLevelFile file;
    EXPECT_TRUE(file.IsClosed());
    EXPECT_FALSE(file.Open("\\missing.bin", ReadShared));
    EXPECT_TRUE(file.IsClosed());
    // A failed open leaves no path behind; it is set only when the file is open.
    EXPECT_EQ(file.Path(), "");
    // Neither "create always" nor "open existing": the open fails.
    EXPECT_FALSE(file.Open("\\x.bin", LowLevelMode::Write));
    EXPECT_TRUE(file.Open("\\x.bin", LowLevelMode::Write | LowLevelMode::CreateAlways));
    EXPECT_EQ(file.Path(), "\\x.bin");
    EXPECT_TRUE(file.WriteAll("abcdef", 6));
    file.Close();
    EXPECT_TRUE(file.IsClosed());
    // "Open existing" wins over "create always": nothing is cut.
    ASSERT_TRUE(file.Open("\\x.bin", LowLevelMode::Write | LowLevelMode::CreateAlways | LowLevelMode::OpenExisting |
                                         LowLevelMode::SeekToEnd));
    uint64_t position = 0;
    EXPECT_TRUE(file.Tell(position));
    // SeekToEnd starts at 6, behind "abcdef", so the next write appends where it would otherwise
    // overwrite "ab".
    EXPECT_EQ(position, 6u);
    EXPECT_TRUE(file.WriteAll("gh", 2));
    file.Close();
    EXPECT_EQ(device.Get("\\x.bin"), "abcdefgh");
}

TEST(LowLevelFile, ReadsSeeksAndSizes)
{
    TestSupport::DeviceSandbox device;
    device.Put("\\data.bin", "0123456789");
    LowLevelFile file;
    ASSERT_TRUE(file.Open("\\data.bin", ReadShared));
    char buffer[16] = {};
    // The odd start value shows that the count is written even when it is 0.
    uint32_t got = 99;
    EXPECT_TRUE(file.Read(buffer, 4, &got));
    EXPECT_EQ(got, 4u);
    uint64_t size = 0;
    EXPECT_TRUE(file.GetSize(size));
    EXPECT_EQ(size, 10u);
    uint64_t position = 0;
    EXPECT_TRUE(file.Tell(position));
    EXPECT_EQ(position, 4u) << "GetSize keeps the position";
    // ReadAt moves the shared position: after 3 bytes from offset 7 it stands at 10, the end, so
    // the next Read gets nothing.
    EXPECT_TRUE(file.ReadAt(buffer, 3, 7));
    EXPECT_EQ(std::string(buffer, 3), "789");
    EXPECT_TRUE(file.Read(buffer, 4, &got));
    EXPECT_EQ(got, 0u) << "a read at the end succeeds with nothing";
    // Only 2 of the 4 bytes exist from offset 8. Read would accept that as a short read.
    EXPECT_FALSE(file.ReadAt(buffer, 4, 8)) << "ReadAt needs the full count";
    EXPECT_TRUE(file.ReadAt(buffer, 0, 1000));
    // The offset needs 33 bits. Cut to 32 it would be 5, inside the ten bytes, and IsAtEnd would
    // be false.
    EXPECT_TRUE(file.Seek(0x100000005ULL)) << "past the end, beyond 4 GiB";
    EXPECT_TRUE(file.IsAtEnd());
    EXPECT_TRUE(file.Seek(3));
    EXPECT_FALSE(file.IsAtEnd());
}

TEST(LowLevelFile, MovedNotCopiedAndClosedOnce)
{
    TestSupport::DeviceSandbox device;
    device.Put("\\a.bin", "a");
    LowLevelFile first;
    ASSERT_TRUE(first.Open("\\a.bin", LowLevelMode::Read | LowLevelMode::OpenExisting));
    LowLevelFile second(std::move(first));
    // The source gives up the handle, so its destructor cannot close it a second time.
    EXPECT_TRUE(first.IsClosed());
    EXPECT_FALSE(second.IsClosed());
    // Not shared: a second opener is kept out until the handle goes.
    LowLevelFile third;
    EXPECT_FALSE(third.Open("\\a.bin", ReadShared));
    second.Close();
    EXPECT_TRUE(third.Open("\\a.bin", ReadShared));
}

TEST(LowLevelFile, PathThatIsNotUtf8FailsTheCall)
{
    TestSupport::DeviceSandbox device;
    device.Put("\\ab.txt", "x");
    // Cut at the bad byte the path would name "\ab.txt"; it must name nothing instead.
    const std::string bad = std::string("\\ab\xFF.txt");
    LowLevelFile file;
    EXPECT_FALSE(file.Open(bad, LowLevelMode::Write | LowLevelMode::CreateAlways));
    EXPECT_EQ(Os::GetLastError(), Os::ErrorInvalidName);
    EXPECT_FALSE(DeleteFileUtf8(std::string("\\ab.txt\xC3")));
    EXPECT_FALSE(FileExists(std::string("\\ab.txt\xC3")));
    // The first two bytes of a three-byte sequence; the 0x80 below is a continuation byte without
    // a lead.
    EXPECT_FALSE(CopyFileUtf8("\\ab.txt", std::string("\\ab.txt\xE2\x82")));
    EXPECT_EQ(OpenCFileUtf8(std::string("\\ab.txt\x80"), "rb"), nullptr);
    // Catches a call that reports failure but has deleted or emptied the neighbouring file all the
    // same.
    EXPECT_EQ(device.Get("\\ab.txt"), "x");
}

TEST(FileUtf8, SingleFileCalls)
{
    TestSupport::DeviceSandbox device;
    device.Put("\\src.txt", "content");
    device.Put("\\dst.txt", "old and longer");
    EXPECT_TRUE(FileExists("\\src.txt"));
    // A folder counts as existing too.
    EXPECT_TRUE(FileExists("\\"));
    EXPECT_FALSE(FileExists("\\none"));
    EXPECT_TRUE(CopyFileUtf8("\\src.txt", "\\dst.txt"));
    // The target was longer, so this also shows that no tail of the old content remains.
    EXPECT_EQ(device.Get("\\dst.txt"), "content");
    // Names match regardless of case: this opens src.txt.
    FILE* stream = OpenCFileUtf8("\\SRC.TXT", "rb");
    ASSERT_NE(stream, nullptr);
    char buffer[8] = {};
    EXPECT_EQ(std::fread(buffer, 1, 7, stream), 7u);
    std::fclose(stream);
    EXPECT_TRUE(DeleteFileUtf8("\\src.txt"));
    EXPECT_FALSE(DeleteFileUtf8("\\src.txt"));
    // Ends in a separator, so a file name can be appended directly.
    EXPECT_EQ(TmpDirPathUtf8(), "\\Temp\\");
}
