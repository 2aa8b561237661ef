// The TDB ring file: its layout as samples arrive, the restore at the next start, the files it
// refuses and what becomes of them.

#include "ArchiveTestSupport.h"

#include "trends/TdbFileOperations.h"

#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace TrendsTest;

// Checks how a graph block's ring file is laid out, restored and refused, partly by its raw bytes
// and partly through a block set up again on the same data folder. A test sets up a block, drives
// samples into it with Record and reads the file back through Bytes, U32 and Value. Restart
// followed by another MakeSetUp plays the next program start, and a block made before Restart is
// not used after it. The offsets follow from a 20-byte header, 4 bytes for each tag id, and
// records of 8 bytes for the time plus 8 for each tag.
class TdbFileTest : public ArchiveFixture {
protected:
    std::string TdbPath(std::uint16_t id) const { return Data() + TdbFileName::Make(id); }
    std::vector<std::uint8_t> Bytes(std::uint16_t id) const
    {
        const std::string text = ReadText(TdbPath(id));
        return {text.begin(), text.end()};
    }
    // Reads in the byte order of the test machine. The caller must make sure that at + 4 lies
    // within b, because operator[] checks nothing.
    static std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at)
    {
        std::uint32_t v = 0;
        std::memcpy(&v, &b[at], 4);
        return v;
    }
    static double Value(const std::vector<std::uint8_t>& b, std::size_t at)
    {
        double v = 0;
        std::memcpy(&v, &b[at], 8);
        return v;
    }
};

// With kImport the next start takes the ring file back into memory, which the restore tests rely
// on.
constexpr std::uint8_t kRestore = kArchive | kContinuous | kImport;

TEST_F(TdbFileTest, RingFileFollowsTheSamplesAndRestoresOldestFirst)
{
    GraphBlock& block = MakeSetUp(Archived(5, {Level, Temperature, Pressure}, kRestore));
    std::vector<std::uint8_t> b = Bytes(5);
    // Ten samples need a ring of 11 slots, as one stays free. Three tags make a record of 8 + 3 *
    // 8 = 32 bytes, so the size is 20 + 3 * 4 + 11 * 32 = 384 from the start, before a sample
    // exists.
    ASSERT_EQ(b.size(), 384u);
    EXPECT_EQ(std::memcmp(b.data(), "TDB\0", 4), 0);
    EXPECT_EQ(b[4], 5);
    EXPECT_EQ(b[6], 3);
    // Offset of the first record: 20 + 3 * 4. With three tags it happens to equal the record
    // length, so the two must not be confused in the offsets below.
    EXPECT_EQ(b[7], 32);
    EXPECT_EQ(U32(b, 8), 0u);
    EXPECT_EQ(U32(b, 12), 32u);
    EXPECT_EQ(U32(b, 20), static_cast<std::uint32_t>(Level));

    GraphBlockThread thread = Driver(block);
    pressure->SetFromDouble(2.5);
    // Each row adds samples to those before it. Samples 1 to 10 fill slots 0 to 9 and the oldest
    // stays at 32. The 11th goes to slot 10 and pushes the oldest to slot 1 (32 + 32 = 64), the
    // 12th wraps to slot 0 and pushes it to slot 2 (96).
    const struct {
        int samples;
        std::uint32_t count;
        std::uint32_t oldest;
    } steps[] = {{1, 1, 32}, {9, 10, 32}, {1, 10, 64}, {1, 10, 96}};
    for (const auto& step : steps) {
        Record(block, thread, step.samples);
        b = Bytes(5);
        EXPECT_EQ(b.size(), 384u);
        EXPECT_EQ(U32(b, 8), step.count) << levelValue;
        EXPECT_EQ(U32(b, 12), step.oldest) << levelValue;
    }
    // Slot 0 was overwritten by the twelfth sample.
    EXPECT_EQ(Value(b, 32 + 8), 12.0);
    // Within a record the time comes first, then the tags in block order: Level at 8, Temperature
    // at 16, Pressure at 24.
    EXPECT_EQ(Value(b, 32 + 24), 2.5);
    std::vector<std::int64_t> times;
    // Walks the ring from the oldest slot: 2 to 10, then 0, which hold the levels 3 to 12. The
    // times are kept here to compare them after the restart.
    for (std::uint32_t i = 0; i < 10; ++i) {
        times.push_back(block.GetTimeStamp((block.GetOldestIndex() + i) % 11));
    }

    Restart();
    GraphBlock& again = MakeSetUp(Archived(5, {Level, Temperature, Pressure}, kRestore));
    EXPECT_EQ(again.GetSampleCount(), 10u);
    // The import puts the oldest sample into slot 0, so ten samples leave slot 10 as the next one
    // to write, wherever the oldest lay in the old file.
    EXPECT_EQ(again.GetWriteIndex(), 10u);
    EXPECT_EQ(again.GetOldestIndex(), 0u);
    for (std::uint32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(again.GetTimeStamp(i), times[i]);
        EXPECT_EQ(again.LiveSamplers()[0]->GetAt(i), 3.0 + i);
        EXPECT_EQ(again.LiveSamplers()[2]->GetAt(i), 2.5);
    }
    // The file now lies in ring order, so the next sample's slot is its record.
    b = Bytes(5);
    EXPECT_EQ(U32(b, 8), 10u);
    EXPECT_EQ(U32(b, 12), 32u);
    EXPECT_EQ(Value(b, 32 + 8), 3.0);
    // Restored but stopped: the old samples go to an archive at the first start.
    EXPECT_TRUE(again.IsExportPending());
    EXPECT_TRUE(ArchivesIn(Data()).empty());
    again.StartStop(true);
    EXPECT_EQ(ArchivesIn(Data()), std::vector<std::string>{"Trend.gdb"});
    // Ten lines of header and column names, then one for each of the ten samples.
    EXPECT_EQ(Lines(Data() + "Trend.gdb").size(), 20u);
}

TEST_F(TdbFileTest, TagsInAnotherOrderImportByTagId)
{
    GraphBlock& block = MakeSetUp(Archived(5, {Level, Temperature, Pressure}, kRestore));
    GraphBlockThread thread = Driver(block);
    temperature->SetFromFloat(7.5f);
    pressure->SetFromDouble(-1.25);
    Record(block, thread, 3);

    Restart();
    // The same set of tags in another order is accepted, and each column must follow its tag id
    // and not its position in the file.
    GraphBlock& again = MakeSetUp(Archived(5, {Pressure, Level, Temperature}, kRestore));
    ASSERT_EQ(again.GetSampleCount(), 3u);
    EXPECT_EQ(again.LiveSamplers()[0]->GetAt(2), -1.25);
    EXPECT_EQ(again.LiveSamplers()[1]->GetAt(2), 3.0);
    EXPECT_EQ(again.LiveSamplers()[2]->GetAt(2), 7.5);
}

TEST_F(TdbFileTest, RefusedFilesAreReportedDeletedAndReplacedByAnEmptyOne)
{
    const std::string different =
        "Cannot load TDB file: Tags in file are different from current graph block. The file will be deleted.";
    const std::string corrupt = "Cannot load TDB file: file is corrupt. The file will be deleted.";
    // The damage is applied to a file with two samples and 384 bytes. The bytes 0x80 0x01 give the
    // offset 0x0180 = 384, just past the last record; 33 is not on a 32-byte step from 32; a count
    // of 11 would leave no free slot in the ring.
    const struct {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        std::vector<std::uint32_t> tags;
        std::string message;
    } cases[] = {
        {"one tag more", [](auto&) {}, {Level, Temperature, Pressure, Speed}, different},
        {"another tag", [](auto&) {}, {Level, Temperature, Speed}, different},
        {"10 bytes", [](auto& b) { b.resize(10); }, {Level, Temperature, Pressure}, corrupt},
        {"wrong magic", [](auto& b) { b[0] = 'X'; }, {Level, Temperature, Pressure}, corrupt},
        {"oldest beyond the data", [](auto& b) { b[12] = 0x80; b[13] = 0x01; }, {Level, Temperature, Pressure}, corrupt},
        {"oldest between records", [](auto& b) { b[12] = 33; }, {Level, Temperature, Pressure}, corrupt},
        {"count of the whole ring", [](auto& b) { b[8] = 11; }, {Level, Temperature, Pressure}, corrupt},
        {"truncated data", [](auto& b) { b.resize(b.size() - 8); }, {Level, Temperature, Pressure}, corrupt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        GraphBlock& block = MakeSetUp(Archived(5, {Level, Temperature, Pressure}, kRestore));
        GraphBlockThread thread = Driver(block);
        Record(block, thread, 2);
        block.StartStop(false);
        std::vector<std::uint8_t> b = Bytes(5);
        c.damage(b);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the next start opens the file.
        std::ofstream(TdbPath(5), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));

        Restart();
        const MessageRecorder recorder;
        GraphBlock& again = MakeSetUp(Archived(5, c.tags, kRestore));
        EXPECT_EQ(recorder.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(again.GetSampleCount(), 0u);
        EXPECT_TRUE(again.IsContinuousSaving());
        b = Bytes(5);
        // The replacement is laid out for the tags of the new block, not those of the old file:
        // four tags give 20 + 16 + 11 * 40 = 476 bytes.
        EXPECT_EQ(b.size(), 20u + 4u * c.tags.size() + 11u * 8u * (c.tags.size() + 1u));
        EXPECT_EQ(U32(b, 8), 0u);
        // The next case must find no ring file left over from this one.
        std::filesystem::remove_all(Data());
    }
}

TEST_F(TdbFileTest, ImportWithoutAnyKnownTagIsRefusedAndTheFileDeleted)
{
    GraphBlock& block = MakeSetUp(Archived(5, {Level, Temperature, Pressure}, kRestore));
    GraphBlockThread thread = Driver(block);
    Record(block, thread, 2);
    std::vector<std::uint8_t> b = Bytes(5);
    for (std::size_t i = 0; i < 3; ++i) {
        b[20 + 4 * i] = 0x70; // ids no block has
    }
    std::ofstream(TdbPath(5), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    const MessageRecorder recorder;
    // The importer is called directly, because a start with other tags already ends in the message
    // about different tags.
    EXPECT_FALSE(TdbFileImporter(*block.GetTdbFile(), block.GetTdbName()));
    EXPECT_EQ(recorder.Texts(),
              std::vector<std::string>{"Cannot load TDB file: No tags found to import. The file will be deleted."});
    EXPECT_FALSE(std::filesystem::exists(TdbPath(5)));
}

TEST_F(TdbFileTest, AFileThatCannotBeReadIsKeptAndContinuousSavingSwitchedOff)
{
    // Something that cannot be opened as a file takes the name.
    std::filesystem::create_directories(TdbPath(5) + "/inside");
    const MessageRecorder recorder;
    GraphBlock& block = MakeSetUp(Archived(5, {Level}, kRestore));
    EXPECT_FALSE(block.IsContinuousSaving());
    ASSERT_EQ(recorder.Texts().size(), 1u);
    // Only the beginning of the message is compared.
    EXPECT_EQ(recorder.Texts()[0].rfind("Cannot modify old continuous saving file.", 0), 0u);
    EXPECT_TRUE(std::filesystem::exists(TdbPath(5)));
}

TEST_F(TdbFileTest, FolderAndBootMediumRefusals)
{
    {
        // The data folder is a file: no archive folder can be made.
        std::ofstream(archive->project + "data") << "x";
        const MessageRecorder recorder;
        GraphBlock& block = MakeSetUp(Archived(1, {Level}, kRestore));
        EXPECT_FALSE(block.IsArchiving());
        EXPECT_EQ(recorder.Texts(),
                  std::vector<std::string>{"Could not find or create path for graph archives. Archiving was disabled."});
        std::filesystem::remove(archive->project + "data");
    }
    archive->forbidden = archive->project;
    Restart();
    // Marks the index of the next block as running, so it has to be set after Restart and before
    // Make.
    archive->running = {GraphDataSource::PeekNextBlockIndex()};
    const MessageRecorder recorder;
    GraphBlock& block = Make(Archived(2, {Level}, kRestore));
    ASSERT_TRUE(block.IsRunning());
    EXPECT_FALSE(block.SetupContinuousSaving());
    EXPECT_FALSE(block.IsRunning());
    EXPECT_FALSE(std::filesystem::exists(TdbPath(2)));
    block.StartStop(true);
    EXPECT_FALSE(block.IsRunning());
    // The failed setup and the refused start together give a single message.
    ASSERT_EQ(recorder.Texts().size(), 1u);
    EXPECT_NE(recorder.Texts()[0].find("Cannot start GraphBlock: It is not allowed to store TDB file on boot medium."),
              std::string::npos);
}

TEST_F(TdbFileTest, AResetEmptiesTheFile)
{
    GraphBlock& block = MakeSetUp(Archived(5, {Level}, kRestore));
    GraphBlockThread thread = Driver(block);
    Record(block, thread, 4);
    block.ClearBuffer();
    const std::vector<std::uint8_t> b = Bytes(5);
    EXPECT_EQ(U32(b, 8), 0u);
    // One tag, so the first record starts at 20 + 4 = 24.
    EXPECT_EQ(U32(b, 12), 24u);
    EXPECT_EQ(U32(b, 24), 0u); // time stamp of slot 0
}

// A process killed while it appends leaves whole samples: the next start imports a sample count
// and an oldest position that agree with records written in full.
TEST_F(TdbFileTest, AKilledWriterLeavesWholeSamples)
{
    GraphBlock& block = MakeSetUp(Archived(5, {Level, Pressure}, kRestore, 50));
    TdbFile& file = *block.GetTdbFile();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Each value i is stored with the time 1000 * (i + 1), so a torn sample shows as a pair
        // that does not fit. The ring has 51 slots for 50 samples: for i = 50 the slot is 50, the
        // count 50 and the oldest (50 + 52 - 50) % 51 = 1.
        for (std::uint32_t i = 0; i < 2000000; ++i) {
            const std::uint32_t slot = i % 51;
            const std::uint32_t count = std::min<std::uint32_t>(i + 1, 50);
            block.LiveSamplers()[1]->SetValue(slot, i);
            TdbFileAppender(file, block.GetTdbName(), slot, 1000ll * (i + 1), count, (slot + 51 + 1 - count) % 51);
        }
        // Leaves the child without running the destructors and exit handlers copied from the test
        // process.
        _exit(0);
    }
    // Killed in the middle of its appends, once it has made a few.
    for (int i = 0; i < 1000 && U32(Bytes(5), 8) < 5; ++i) {
        usleep(5000);
    }
    usleep(20000);
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, so nothing writes to the file while the next start
    // reads it.
    waitpid(child, &status, 0);

    Restart();
    GraphBlock& again = MakeSetUp(Archived(5, {Level, Pressure}, kRestore, 50));
    const std::uint32_t count = again.GetSampleCount();
    ASSERT_GT(count, 0u);
    for (std::uint32_t i = 0; i < count; ++i) {
        const double value = again.LiveSamplers()[1]->GetAt(i);
        // Time and value must belong together, and neighbours must differ by exactly 1; a wrong
        // oldest position would break the row at the seam of the ring.
        EXPECT_EQ(again.GetTimeStamp(i), static_cast<std::int64_t>(1000 * (value + 1))) << i;
        if (i > 0) {
            EXPECT_EQ(value, again.LiveSamplers()[1]->GetAt(i - 1) + 1) << i;
        }
    }
}

} // namespace
