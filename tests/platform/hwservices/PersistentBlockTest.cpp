/*
 * Exercises the persistent block calls of HwApi against FakeDevice, with a temporary folder as the
 * storage, so that what a test writes lands in real files. The device is static state shared by
 * the whole process, which is why the fixture resets it around each test and then points it at its
 * own folder. A test creates or opens a block, reads, writes or erases through the handle, and
 * closes it, which sets the handle to null. Faults, absent memory types and a power cut are
 * switched on through FakeDevice beforehand. One test also starts this same binary as a child,
 * kills it among its writes and reads the blocks back from the shared folder.
 */
#include "platform/hwservices/FakeDevice.h"
#include "platform/hwservices/HwApi.h"

#include "tests/fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/stat.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program. WritesSurviveAKilledProcess copies the list to
// build the child's environment.
extern char** environ;

namespace {

using HwApi::Fault;
using HwApi::FakeDevice;
using HwApi::Guid;
using HwApi::Operation;
using HwApi::PersistentBlock;

// The alarm history's block names, in the order it uses them.
const char* const HistoryNames[] = {"{1867FBD0-4FA8-11D7-8B9E-00485412653F}", "{1867FBD1-4FA8-11D7-8B9E-00485412653F}",
                                    "{1867FBD2-4FA8-11D7-8B9E-00485412653F}", "{704EA549-B148-4A34-8BAD-43194A705C6C}"};

// The index must be 0 to 3. The parse result is dereferenced unchecked, so a malformed entry in
// HistoryNames would be undefined behaviour here, not a test failure.
Guid HistoryName(int index) {
    return *Guid::Parse(HistoryNames[index]);
}

// The fixture's folder is a member, and TearDown runs before members are destroyed, so the device
// is reset while the folder still exists.
class PersistentBlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeDevice::Reset();
        FakeDevice::SetPersistentFolder(m_dir.Path());
    }
    void TearDown() override { FakeDevice::Reset(); }

    // Open, else create, as the alarm history does.
    static PersistentBlock* OpenOrCreate(const Guid& name, uint32_t type, uint32_t size) {
        PersistentBlock* block = nullptr;
        // Any failed open leads to a create, not only a missing block, so a fault left on the open
        // call would show up as a failed create on an existing block.
        if (HwApi::OpenPersistentBlock(&name, type, &block) == HwApi::HWAPI_Success) {
            return block;
        }
        // ASSERT needs a function returning void, so a failed create is only recorded here, and a
        // caller that goes on to use the block asserts that it is not null.
        EXPECT_EQ(HwApi::CreatePersistentBlock(&name, type, size, u"VRN_History", &block), HwApi::HWAPI_Success);
        return block;
    }

    TestSupport::TempDir m_dir;
};

TEST(Guid, ParsesAndPrintsTheRegistryForm) {
    // The lower-case hex digits are deliberate: parsing takes either case, and printing below
    // gives upper case.
    const std::optional<Guid> guid = Guid::Parse("{704ea549-B148-4A34-8BAD-43194A705C6C}");
    ASSERT_TRUE(guid);
    EXPECT_EQ(guid->data1, 0x704EA549u);
    EXPECT_EQ(guid->data2, 0xB148);
    // data4 holds the last eight bytes in text order, 8B AD 43 19 4A 70 5C 6C, so index 7 is the
    // final pair.
    EXPECT_EQ(guid->data4[7], 0x6C);
    EXPECT_EQ(guid->ToString(), "{704EA549-B148-4A34-8BAD-43194A705C6C}");
    // The braces are optional when parsing.
    EXPECT_EQ(Guid::Parse("704EA549-B148-4A34-8BAD-43194A705C6C"), guid);
    // Three near misses: eleven digits in the last group, an underscore where a dash belongs, and
    // a text of the right length with an X among its hex digits.
    EXPECT_FALSE(Guid::Parse("{704EA549-B148-4A34-8BAD-43194A705C6}"));
    EXPECT_FALSE(Guid::Parse("{704EA549-B148-4A34-8BAD_43194A705C6C}"));
    EXPECT_FALSE(Guid::Parse("{704EA549-B148-4A34-8BAD-43194A705CXC}"));
}

TEST_F(PersistentBlockTest, ANewBlockIsErasedAndKeepsWhatIsWritten) {
    const Guid name = HistoryName(0);
    PersistentBlock* block = nullptr;
    EXPECT_EQ(HwApi::OpenPersistentBlock(&name, 0, &block), HwApi::HWAPI_Failure); // not there yet
    ASSERT_EQ(HwApi::CreatePersistentBlock(&name, 0, 0x10000, u"VRN_History", &block), HwApi::HWAPI_Success);
    uint32_t size = 0;
    ASSERT_EQ(HwApi::GetPersistentBlockSize(block, &size), HwApi::HWAPI_Success);
    EXPECT_EQ(size, 0x10000u);
    // The vector starts as zeros, so counting 0xFF in every place also proves that the read filled
    // the whole buffer.
    std::vector<uint8_t> data(size);
    ASSERT_EQ(HwApi::ReadPersistentBlock(block, 0, data.data(), size), HwApi::HWAPI_Success);
    EXPECT_EQ(std::count(data.begin(), data.end(), 0xFF), static_cast<long>(size));

    const uint8_t record[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The last eight bytes that fit: 0xFFF8 + 8 is exactly 0x10000, the block's size. One byte
    // further on, the write would end at 0x10001 and is refused.
    ASSERT_EQ(HwApi::WritePersistentBlock(block, 0xFFF8, record, 8), HwApi::HWAPI_Success);
    EXPECT_EQ(HwApi::WritePersistentBlock(block, 0xFFF9, record, 8), HwApi::HWAPI_Failure); // past the end
    ASSERT_EQ(HwApi::ClosePersistentBlock(&block), HwApi::HWAPI_Success);
    EXPECT_EQ(block, nullptr);

    // Reading through a newly opened handle shows that the bytes belong to the stored block and
    // not to the closed handle.
    ASSERT_EQ(HwApi::OpenPersistentBlock(&name, 0, &block), HwApi::HWAPI_Success);
    uint8_t back[8] = {};
    ASSERT_EQ(HwApi::ReadPersistentBlock(block, 0xFFF8, back, 8), HwApi::HWAPI_Success);
    EXPECT_EQ(std::memcmp(back, record, 8), 0);
    EXPECT_EQ(HwApi::CreatePersistentBlock(&name, 0, 0x10000, u"VRN_History", &block),
              HwApi::HWAPI_AllocationFailure); // an existing block is never replaced
    HwApi::ClosePersistentBlock(&block);
}

TEST_F(PersistentBlockTest, ArgumentAndTypeResults) {
    const Guid name = HistoryName(1);
    PersistentBlock* block = nullptr;
    uint8_t byte = 0;
    uint32_t size = 0;
    EXPECT_EQ(HwApi::OpenPersistentBlock(nullptr, 0, &block), HwApi::HWAPI_InvalidArgument);
    EXPECT_EQ(HwApi::OpenPersistentBlock(&name, 0, nullptr), HwApi::HWAPI_InvalidArgument);
    EXPECT_EQ(HwApi::CreatePersistentBlock(&name, 0, 16, nullptr, &block), HwApi::HWAPI_InvalidArgument);
    // A type the device does not have gives COMNotPresent for open and create alike, which sets it
    // apart from the plain Failure of a block that is not there.
    EXPECT_EQ(HwApi::OpenPersistentBlock(&name, 3, &block), HwApi::HWAPI_COMNotPresent);
    EXPECT_EQ(HwApi::CreatePersistentBlock(&name, 3, 16, u"VRN_History", &block), HwApi::HWAPI_COMNotPresent);
    EXPECT_EQ(HwApi::ClosePersistentBlock(nullptr), HwApi::HWAPI_InvalidArgument);
    EXPECT_EQ(HwApi::GetPersistentBlockSize(nullptr, &size), HwApi::HWAPI_InvalidArgument);
    EXPECT_EQ(HwApi::ReadPersistentBlock(nullptr, 0, &byte, 1), HwApi::HWAPI_InvalidArgument);
    EXPECT_EQ(HwApi::WritePersistentBlock(nullptr, 0, &byte, 1), HwApi::HWAPI_InvalidArgument);
    EXPECT_EQ(HwApi::ErasePersistentBlock(nullptr), HwApi::HWAPI_InvalidArgument);
    // None of the refused calls above may have put anything in the handle.
    EXPECT_EQ(block, nullptr);

    // Blocks of one type are not those of another.
    block = OpenOrCreate(name, 2, 0x8000);
    ASSERT_NE(block, nullptr);
    HwApi::ClosePersistentBlock(&block);
    // The name exists under type 2 only. Type 1 itself is available, so the answer is that of a
    // missing block.
    EXPECT_EQ(HwApi::OpenPersistentBlock(&name, 1, &block), HwApi::HWAPI_Failure);
}

// The same fault gives different results by operation: OutOfMemory comes back as OutOfMemory from
// create but as AllocationFailure from open, and Failed as AllocationFailure from create but as
// Failure from open. Callers therefore can't share one mapping.
TEST_F(PersistentBlockTest, FaultResults) {
    const Guid name = HistoryName(2);
    PersistentBlock* block = nullptr;
    const struct {
        Operation operation;
        Fault fault;
        HwApi::Result result;
    } creates[] = {{Operation::CreatePersistentBlock, Fault::OutOfMemory, HwApi::HWAPI_OutOfMemory},
                   {Operation::CreatePersistentBlock, Fault::Failed, HwApi::HWAPI_AllocationFailure},
                   {Operation::CreatePersistentBlock, Fault::NoService, HwApi::HWAPI_COMNotPresent}};
    for (const auto& c : creates) {
        FakeDevice::SetFault(c.operation, c.fault);
        EXPECT_EQ(HwApi::CreatePersistentBlock(&name, 0, 64, u"VRN_History", &block), c.result);
        EXPECT_EQ(block, nullptr);
    }
    // The loop's last pass set NoService. It is lifted so that a real block can be made for the
    // open cases: without one, the Failed case would give Failure just because the block is
    // missing, and would prove nothing.
    FakeDevice::SetFault(Operation::CreatePersistentBlock, Fault::None);
    block = OpenOrCreate(name, 0, 64);
    HwApi::ClosePersistentBlock(&block);

    const struct {
        Fault fault;
        HwApi::Result result;
    } opens[] = {{Fault::NoService, HwApi::HWAPI_COMNotPresent}, {Fault::Failed, HwApi::HWAPI_Failure},
                 {Fault::NoInterface, HwApi::HWAPI_COMNotCompatible}, {Fault::OutOfMemory, HwApi::HWAPI_AllocationFailure}};
    for (const auto& c : opens) {
        FakeDevice::SetFault(Operation::OpenPersistentBlock, c.fault);
        EXPECT_EQ(HwApi::OpenPersistentBlock(&name, 0, &block), c.result) << static_cast<int>(c.fault);
        EXPECT_EQ(block, nullptr);
    }
    FakeDevice::SetFault(Operation::OpenPersistentBlock, Fault::None);
    ASSERT_EQ(HwApi::OpenPersistentBlock(&name, 0, &block), HwApi::HWAPI_Success);
    uint8_t data[4] = {};
    uint32_t size = 0;
    FakeDevice::SetFault(Operation::ReadPersistentBlock, Fault::Failed);
    EXPECT_EQ(HwApi::ReadPersistentBlock(block, 0, data, 4), HwApi::HWAPI_Failure);
    FakeDevice::SetFault(Operation::WritePersistentBlock, Fault::Failed);
    EXPECT_EQ(HwApi::WritePersistentBlock(block, 0, data, 4), HwApi::HWAPI_Failure);
    FakeDevice::SetFault(Operation::GetPersistentBlockSize, Fault::Failed);
    EXPECT_EQ(HwApi::GetPersistentBlockSize(block, &size), HwApi::HWAPI_Failure);
    // This fault makes the erase report NotSupported. It is not the same as
    // SetEraseInterface(false), with which the erase still succeeds in
    // EraseFillsTheWholeBlockEitherWay.
    FakeDevice::SetFault(Operation::ErasePersistentBlock, Fault::NoInterface);
    EXPECT_EQ(HwApi::ErasePersistentBlock(block), HwApi::HWAPI_NotSupported);
    FakeDevice::SetFault(Operation::ErasePersistentBlock, Fault::Failed);
    EXPECT_EQ(HwApi::ErasePersistentBlock(block), HwApi::HWAPI_SystemCallFailed);
    HwApi::ClosePersistentBlock(&block);
}

TEST_F(PersistentBlockTest, HistoryFallsBackToTypeTwoWhenTypeZeroIsMissing) {
    FakeDevice::SetMemoryTypeAvailable(0, false);
    const Guid name = HistoryName(0);
    PersistentBlock* block = nullptr;
    // COMNotPresent instead of Failure lets a caller tell a missing memory type from a missing
    // block, and so decide to try type 2 with the smaller size, 0x8000 in place of 0x10000.
    EXPECT_EQ(HwApi::OpenPersistentBlock(&name, 0, &block), HwApi::HWAPI_COMNotPresent);
    EXPECT_EQ(HwApi::CreatePersistentBlock(&name, 0, 0x10000, u"VRN_History", &block), HwApi::HWAPI_COMNotPresent);
    block = OpenOrCreate(name, 2, 0x8000);
    ASSERT_NE(block, nullptr);
    uint32_t size = 0;
    ASSERT_EQ(HwApi::GetPersistentBlockSize(block, &size), HwApi::HWAPI_Success);
    EXPECT_EQ(size, 0x8000u);
    HwApi::ClosePersistentBlock(&block);
}

TEST_F(PersistentBlockTest, EraseFillsTheWholeBlockEitherWay) {
    for (const bool eraseInterface : {false, true}) {
        FakeDevice::SetEraseInterface(eraseInterface);
        // The first pass creates the block and the second opens the one left behind, since the
        // device is not reset between them.
        PersistentBlock* block = OpenOrCreate(HistoryName(3), 0, 4096);
        ASSERT_NE(block, nullptr);
        const std::vector<uint8_t> zeros(4096, 0);
        // A new block already reads as 0xFF, so without these zeros the check would pass even if
        // the erase did nothing.
        ASSERT_EQ(HwApi::WritePersistentBlock(block, 0, zeros.data(), 4096), HwApi::HWAPI_Success);
        ASSERT_EQ(HwApi::ErasePersistentBlock(block), HwApi::HWAPI_Success);
        std::vector<uint8_t> data(4096);
        ASSERT_EQ(HwApi::ReadPersistentBlock(block, 0, data.data(), 4096), HwApi::HWAPI_Success);
        EXPECT_EQ(std::count(data.begin(), data.end(), 0xFF), 4096) << eraseInterface;
        HwApi::ClosePersistentBlock(&block);
    }
}

TEST_F(PersistentBlockTest, PowerCutStoresOnlyTheStartOfAWriteAndReportsFailure) {
    PersistentBlock* block = OpenOrCreate(HistoryName(0), 0, 64);
    ASSERT_NE(block, nullptr);
    const uint8_t record[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Lets three bytes of the next write through. The record goes to offsets 8 to 15, so 8 to 10
    // get 1, 2, 3 and the other five keep the erased 0xFF.
    FakeDevice::CutPowerAfter(3);
    EXPECT_EQ(HwApi::WritePersistentBlock(block, 8, record, 8), HwApi::HWAPI_Failure);
    uint8_t back[8] = {};
    ASSERT_EQ(HwApi::ReadPersistentBlock(block, 8, back, 8), HwApi::HWAPI_Success);
    const uint8_t expected[8] = {1, 2, 3, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(back, expected, 8), 0);
    EXPECT_EQ(HwApi::WritePersistentBlock(block, 8, record, 8), HwApi::HWAPI_Success); // the cut was one write
    HwApi::ClosePersistentBlock(&block);
}

// --- a writer killed with SIGKILL ---

constexpr uint32_t RecordSize = 8;

// Record n: its number and its complement, so that a torn or misplaced record shows.
void MakeRecord(uint32_t n, uint8_t* record) {
    // For n = 5 the halves are 0x00000005 and 0xFFFFFFFA. Neither an erased record, all 0xFF, nor
    // an all-zero one can pass as valid, because their halves are equal.
    const uint32_t complement = ~n;
    std::memcpy(record, &n, 4);
    std::memcpy(record + 4, &complement, 4);
}

// Spread over the four history blocks: record n goes to block n % 4.
uint32_t RecordOffset(uint32_t n) {
    // Record 13 is in block 1 at 13 / 4 * 8 = 24. The remainder keeps offsets inside a block of
    // 0x10000 bytes; the writer's last record, 32767, lands at 65528, so it never wraps.
    return (n / 4) * RecordSize % 0x10000;
}

// Runs only in the child that PersistentBlockKill starts: writes records until it is killed,
// telling the parent each one that has returned.
TEST(PersistentBlockKill, DISABLED_Writer) {
    // The variable is set only by the parent test. Someone running the disabled tests by hand gets
    // a skip instead of a process that never ends.
    const char* folder = std::getenv("VRN_TEST_BLOCK_FOLDER");
    if (folder == nullptr) {
        GTEST_SKIP();
    }
    FakeDevice::SetPersistentFolder(folder);
    PersistentBlock* blocks[4] = {};
    for (int i = 0; i < 4; ++i) {
        const Guid name = HistoryName(i);
        // Create, not open-else-create: the parent's folder must hold no blocks yet, and an
        // existing one fails here.
        ASSERT_EQ(HwApi::CreatePersistentBlock(&name, 0, 0x10000, u"VRN_History", &blocks[i]), HwApi::HWAPI_Success);
    }
    // 4 * 0x10000 / 8 = 32768 records fill the four blocks exactly once, so no confirmed record is
    // overwritten later.
    for (uint32_t n = 0; n < 4 * 0x10000 / RecordSize; ++n) {
        uint8_t record[RecordSize];
        MakeRecord(n, record);
        ASSERT_EQ(HwApi::WritePersistentBlock(blocks[n % 4], RecordOffset(n), record, RecordSize), HwApi::HWAPI_Success);
        // Printed only after the write has returned, so each number the parent reads stands for a
        // finished write.
        std::printf("written %u\n", n);
        // Output to a pipe is buffered in large pieces. Without the flush, the lines would reach
        // the parent late and those still in the buffer would die with the process.
        std::fflush(stdout);
    }
    // The child must not exit by itself, even after its last record, because the parent checks
    // that a signal ended it.
    for (;;) {
        ::pause(); // wait to be killed
    }
}

TEST_F(PersistentBlockTest, WritesSurviveAKilledProcess) {
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe's write end, so the test framework's own
    // messages travel through it as well.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // The environment list stores a pointer into this string, so it has to live until the child
    // has been spawned.
    const std::string folderSetting = "VRN_TEST_BLOCK_FOLDER=" + m_dir.Path().string();
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e) {
        env.push_back(*e);
    }
    env.push_back(const_cast<char*>(folderSetting.c_str()));
    env.push_back(nullptr);
    // The running executable's own path, read through Linux's /proc, so the child has the same
    // tests compiled in.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const char* argv[] = {self.c_str(), "--gtest_also_run_disabled_tests",
                          "--gtest_filter=PersistentBlockKill.DISABLED_Writer", nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, self.c_str(), &actions, nullptr, const_cast<char* const*>(argv), env.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);

    // Kill it somewhere in the middle of its writes.
    FILE* reader = ::fdopen(out[0], "r");
    ASSERT_NE(reader, nullptr);
    char line[256];
    long confirmed = -1;
    // Record 300 is enough to stop, which puts at least 75 records in each block. The loop also
    // ends if the child dies early: the parent has closed its own write end, so fgets then meets
    // the end of the pipe, and the check on confirmed fails instead of the test hanging.
    while (confirmed < 300 && std::fgets(line, sizeof line, reader) != nullptr) {
        unsigned n = 0;
        // Lines from the test framework do not match and are passed over.
        if (std::sscanf(line, "written %u", &n) == 1) {
            confirmed = n;
        }
    }
    ::kill(child, SIGKILL);
    // Waiting makes sure the child is gone, and can no longer write, before its blocks are opened
    // here.
    int status = 0;
    ::waitpid(child, &status, 0);
    std::fclose(reader);
    // A child that failed an assertion would have exited normally, and is caught here.
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GE(confirmed, 300);

    PersistentBlock* blocks[4] = {};
    for (int i = 0; i < 4; ++i) {
        const Guid name = HistoryName(i);
        ASSERT_EQ(HwApi::OpenPersistentBlock(&name, 0, &blocks[i]), HwApi::HWAPI_Success);
        uint32_t size = 0;
        ASSERT_EQ(HwApi::GetPersistentBlockSize(blocks[i], &size), HwApi::HWAPI_Success);
        EXPECT_EQ(size, 0x10000u);
    }
    // Records after the last confirmed one may or may not have been stored, so they are not looked
    // at. Record 300, for example, is read from block 0 at offset 600.
    for (uint32_t n = 0; n <= static_cast<uint32_t>(confirmed); ++n) {
        uint8_t expected[RecordSize];
        uint8_t back[RecordSize];
        MakeRecord(n, expected);
        ASSERT_EQ(HwApi::ReadPersistentBlock(blocks[n % 4], RecordOffset(n), back, RecordSize), HwApi::HWAPI_Success);
        ASSERT_EQ(std::memcmp(back, expected, RecordSize), 0) << "record " << n;
    }
    // By reference to the pointer, because the close call sets the caller's handle to null.
    for (PersistentBlock*& block : blocks) {
        HwApi::ClosePersistentBlock(&block);
    }
}

// A block file is written only as a plain file of one name: a symbolic link or a second name
// planted in its place is refused (the caller says so), and the file elsewhere keeps its bytes.
// The block's folders are made with their mode.
TEST_F(PersistentBlockTest, ABlockThroughALinkOrWithASecondNameIsRefused) {
    const Guid name = HistoryName(0);
    PersistentBlock* block = OpenOrCreate(name, 0, 0x100);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(HwApi::ClosePersistentBlock(&block), HwApi::HWAPI_Success);
    // This path repeats the device's own layout, a folder for each type and a file named after the
    // printed Guid, so the two must change together.
    const std::filesystem::path file = m_dir.Path() / "type0" / (name.ToString() + ".blk");
    ASSERT_TRUE(std::filesystem::is_regular_file(file));
    // The process's umask as the kernel reports it: setting it to read it would change it under
    // the other threads.
    mode_t mask = 0;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Umask:", 0) == 0) {
            // The kernel prints the mask in octal. A mask of 0022 leaves the expected mode at
            // 0755, and 0077 gives 0700.
            mask = static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
        }
    }
    EXPECT_EQ(static_cast<mode_t>(std::filesystem::status(m_dir.Path() / "type0").permissions() &
                                  std::filesystem::perms::all),
              0755 & ~mask);
    const std::filesystem::path elsewhere = m_dir.Path() / "elsewhere";
    // Moving the real block away frees its name for the links. What they lead to is still a proper
    // block file, so a refusal can only be due to the link.
    std::filesystem::rename(file, elsewhere);
    const std::uintmax_t size = std::filesystem::file_size(elsewhere);
    for (const bool symbolic : {true, false}) {
        if (symbolic) {
            std::filesystem::create_symlink(elsewhere, file);
        } else {
            std::filesystem::create_hard_link(elsewhere, file);
        }
        // Incompatible, not the Failure of a missing block, so a caller can tell that something is
        // in the way.
        EXPECT_EQ(HwApi::OpenPersistentBlock(&name, 0, &block), HwApi::HWAPI_Incompatible) << symbolic;
        EXPECT_EQ(block, nullptr);
        // Removes only the planted name, which frees it for the hard link of the second pass.
        std::filesystem::remove(file);
    }
    EXPECT_EQ(std::filesystem::file_size(elsewhere), size);
}

} // namespace
