// Text archives: what a stop writes, the names, the archive operations and the loaders.

#include "ArchiveTestSupport.h"

#include "controls/lists/FileListSource.h"
#include "gui/SpecialFunctionsAbs.h"
#include "platform/os/DeviceConfig.h"
#include "tags/DisplayableValue.h"

#include "trends/ArchiveFileName.h"
#include "trends/ArchiveTime.h"
#include "trends/TextArchive.h"

namespace {

using namespace TrendsTest;

// Checks the text archives from both ends: the files that stops and save operations write, and
// what the loaders make of good, foreign and older files. Most tests record samples, then use
// Operate, which sets an operation, queues it with its text and runs it on the spot, so results
// can be checked straight afterwards. Archive9 and Write supply hand-made files for the loaders.
// Messages count only while a MessageRecorder exists, so it is created just before the step under
// test. The later tests add viewers, failing writes, file lists and the confirmation of a chosen
// name.
class TextArchiveTest : public ArchiveFixture {
protected:
    // Runs the queued operations on the block's "thread".
    static void RunQueued(GraphBlock& block)
    {
        // A 0 ends the loop. Commands other than 5 are taken off the queue and dropped, so only
        // archive operations run here.
        for (std::uint32_t command = block.Queue().PopFront(); command != 0; command = block.Queue().PopFront()) {
            if (command == 5) {
                block.RunArchiveOperation();
            }
        }
    }
    // The operation must be set before the text is queued. A failed ASSERT_TRUE returns only from
    // this helper: the operation does not run, but the calling test goes on.
    static void Operate(GraphBlock& block, std::uint16_t id, const std::string& text)
    {
        block.SetArchiveOperation(id);
        ASSERT_TRUE(block.QueueArchiveOperation(text));
        RunQueued(block);
    }
    // Binary mode keeps "\n" and "\r\n" as given. A stream creates no folder, so a block must have
    // been set up first to make Data().
    void Write(const std::string& name, const std::string& text) const
    {
        std::ofstream(Data() + name, std::ios::binary) << text;
    }
    // Builds nine header lines, ending with "#GA9", then the column line and the samples, which
    // must bring their own line ends. The tag count is fixed at 2 even where callers pass one or
    // three columns, and the stop time repeats the start; the loads work all the same. The count
    // and the start time do matter to the loader.
    static std::string Archive9(std::uint16_t id, const std::string& columns, const std::string& samples,
                                std::uint32_t count, const std::string& start = "13.12.2026 04:20:57")
    {
        return "Filename:\t\t\tx.gdb\nDirectory:\t\t\t/d/\nNo. of graphblock:\t" + std::to_string(id) +
               "\nTag count:\t\t\t2\nTime is based on:\tCoordinated Universal Time (UTC)\nStarttime:\t\t\t" + start +
               "\nStoptime:\t\t\t" + start + "\nNo. of samples:\t\t" + std::to_string(count) + "\n#GA9\n" + columns +
               "\n" + samples;
    }
};

// Without kImport the old ring file is not restored at the next start but turned into an archive.
constexpr std::uint8_t kStopArchives = kArchive | kContinuous;

TEST_F(TextArchiveTest, StopWritesTheRingFileAsAnArchiveOldestFirst)
{
    archive->names[kPatternText] = "Tank_@start_datetime@";
    // Ten samples just fill the buffer, twelve overwrite the two oldest, and none must give no
    // archive at all.
    for (const int samples : {10, 12, 0}) {
        SCOPED_TRACE(samples);
        std::filesystem::remove_all(Data());
        Restart();
        levelValue = 0;
        GraphBlock& block = MakeSetUp(Archived(3, {Level, Temperature}, kStopArchives));
        GraphBlockThread thread = Driver(block);
        temperature->SetFromFloat(0.5f);
        block.StartStop(true);
        if (samples == 0) {
            block.StartStop(false);
            EXPECT_TRUE(ArchivesIn(Data()).empty());
            continue;
        }
        // Sample times are milliseconds since 1601, hence the offset added to the Unix time, and
        // are cut to whole seconds. With 12 samples the first two are lost, so the oldest one left
        // is (12 - 10) * 1000 ms later. The clock is read before Record for this reason.
        const std::int64_t first = (Os::DeviceClock::Instance().NowUtcMilliseconds() + 11644473600000) / 1000 * 1000 +
                                   (samples - 10) * 1000;
        Record(block, thread, samples);
        block.StartStop(false);
        const std::vector<std::string> names = ArchivesIn(Data());
        ASSERT_EQ(names.size(), 1u);
        // The name carries the local time of the oldest sample, while the lines inside the file
        // are in UTC.
        EXPECT_EQ(names[0], "Tank_" + ArchiveTime::FormatLocal(first, "%d-%m-%Y_%H-%M-%S") + ".gdb");
        const std::vector<std::string> lines = Lines(Data() + names[0]);
        ASSERT_EQ(lines.size(), 20u);
        EXPECT_EQ(lines[0], "Filename:\t\t\t" + names[0]);
        EXPECT_EQ(lines[1], "Directory:\t\t\t" + Data());
        EXPECT_EQ(lines[2], "No. of graphblock:\t3");
        EXPECT_EQ(lines[3], "Tag count:\t\t\t2");
        EXPECT_EQ(lines[4], "Time is based on:\tCoordinated Universal Time (UTC)");
        EXPECT_EQ(lines[5], "Starttime:\t\t\t" + ArchiveTime::FormatUtc(first));
        // Ten samples one second apart span nine seconds.
        EXPECT_EQ(lines[6], "Stoptime:\t\t\t" + ArchiveTime::FormatUtc(first + 9000));
        EXPECT_EQ(lines[7], "No. of samples:\t\t10");
        EXPECT_EQ(lines[8], "#GA9");
        EXPECT_EQ(lines[9], "DD.MM.YYYY hh:mm:ss\tLine1.Level\tLine1.Temp\t");
        for (int i = 0; i < 10; ++i) {
            // The level counts up from 1, so the first line shows 1 after 10 samples and 3 after
            // 12. Each line, like the column line, ends with a tab.
            EXPECT_EQ(lines[10 + i], ArchiveTime::FormatUtc(first + 1000 * i) + "\t" +
                                         std::to_string(samples - 9 + i) + "\t0.5\t");
        }
    }
}

TEST_F(TextArchiveTest, ValuesAndTimesAreWrittenAsTheFormatSays)
{
    // Values keep six significant digits, so an archive can lose precision: 1234567 is stored as
    // 1.23457e+06. Large and very small values switch to an exponent.
    const struct {
        double value;
        const char* text;
    } values[] = {{0.1, "0.1"}, {-2.5, "-2.5"}, {1234567, "1.23457e+06"}, {0.00001, "1e-05"}, {25, "25"}};
    for (const auto& v : values) {
        EXPECT_EQ(TextArchive::FormatValue(v.value), v.text);
    }
    std::int64_t time = 0;
    ASSERT_TRUE(ArchiveTime::Parse("13.12.2026 04:20:57", ArchiveTime::ReadPattern9, time));
    EXPECT_EQ(ArchiveTime::FormatUtc(time), "13.12.2026 04:20:57");
    // Two-digit years are split between two centuries: 96 is read as 2096, 98 as 1998.
    ASSERT_TRUE(ArchiveTime::Parse("13.12.96 04:20:57", ArchiveTime::ReadPattern8, time));
    EXPECT_EQ(ArchiveTime::FormatUtc(time), "13.12.2096 04:20:57");
    ASSERT_TRUE(ArchiveTime::Parse("13.12.98 04:20:57", ArchiveTime::ReadPattern8, time));
    EXPECT_EQ(ArchiveTime::FormatUtc(time), "13.12.1998 04:20:57");
    // Each field needs its full width; seconds with one digit are refused.
    EXPECT_FALSE(ArchiveTime::Parse("13.12.2026 04:20:5", ArchiveTime::ReadPattern9, time));
}

TEST_F(TextArchiveTest, NamesExpandPlaceholdersAndCycleThroughTheArchiveCount)
{
    std::int64_t first = 0;
    ASSERT_TRUE(ArchiveTime::Parse("13.12.2026 04:20:57", ArchiveTime::ReadPattern9, first));
    // One hour, one minute and one second later, so that a mix-up of start and stop shows in each
    // part of the time.
    const std::int64_t last = first + 3661000;
    // Only a known name in lower case between two "@" is replaced; the rest stays as typed. In
    // "@@start_time@" the first "@" is plain text and the second opens the placeholder.
    const struct {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"Trend_@start_date@_@start_time@", "Trend_13-12-2026_04-20-57"},
        {"@stop_datetime@", "13-12-2026_05-21-58"},
        {"a@b", "a@b"},
        {"x@unknown@y", "x@unknown@y"},
        {"@@start_time@", "@04-20-57"},
        {"run@start_time", "run@start_time"},
        {"@START_TIME@", "@START_TIME@"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ArchiveFileName::ExpandPlaceholders(c.text, first, last), c.expanded) << c.text;
    }

    archive->names[kPatternText] = "Trend_@start_date@_@start_time@";
    // The stored number is the last one used. With a count of 3 a stored 3 wraps, so the first
    // name gets 1 and the next 2. It has to be in place before the block is made.
    archive->archiveNo[GraphDataSource::PeekNextBlockIndex()] = 3;
    GraphBlock& block = MakeSetUp(Archived(3, {Level}, kArchive, 10, 3));
    EXPECT_EQ(ArchiveFileName::Make(*block.GetTdbFile(), first, last), "Trend_13-12-2026_04-20-57_1.gdb");
    EXPECT_EQ(ArchiveFileName::Make(*block.GetTdbFile(), first, last), "Trend_13-12-2026_04-20-57_2.gdb");
    // The next start gives the block the same index, and "General.GraphsArchiveNo" its number.
    archive->archiveNo[GraphDataSource::PeekNextBlockIndex()] = archive->archiveNo[block.GetBlockIndex()];
    Restart();
    GraphBlock& again = MakeSetUp(Archived(3, {Level}, kArchive, 10, 3));
    // Goes on from the stored 2 to 3, then wraps to 1, which is also what is left in the store.
    EXPECT_EQ(ArchiveFileName::Make(*again.GetTdbFile(), first, last), "Trend_13-12-2026_04-20-57_3.gdb");
    EXPECT_EQ(ArchiveFileName::Make(*again.GetTdbFile(), first, last), "Trend_13-12-2026_04-20-57_1.gdb");
    EXPECT_EQ(archive->archiveNo[again.GetBlockIndex()], 1);
    // A count of 0 is 1: no number, and the stored one goes to 0.
    Restart();
    archive->archiveNo[GraphDataSource::PeekNextBlockIndex()] = 2;
    GraphBlock& single = MakeSetUp(Archived(3, {Level}, kArchive, 10, 0));
    EXPECT_EQ(ArchiveFileName::Make(*single.GetTdbFile(), first, last), "Trend_13-12-2026_04-20-57.gdb");
    EXPECT_EQ(archive->archiveNo[single.GetBlockIndex()], 0);
}

TEST_F(TextArchiveTest, SaveAsAndLoadBackIntoTheRing)
{
    GraphBlock& block = MakeSetUp(Archived(3, {Level, Temperature}, kArchive));
    GraphBlockThread thread = Driver(block);
    temperature->SetFromFloat(0.1f);
    Record(block, thread, 12);
    block.StartStop(false);
    Operate(block, GraphBlock::SaveArchiveFileAs, "run1");
    // The extension is added even to a name that already has it, so this gives "run1.gdb.gdb" and
    // does not overwrite the first file.
    Operate(block, GraphBlock::SaveArchiveFileAsVar, "run1.gdb");
    EXPECT_EQ(ArchivesIn(Data()), (std::vector<std::string>{"run1.gdb", "run1.gdb.gdb"}));
    EXPECT_EQ(Lines(Data() + "run1.gdb").size(), 20u);
    const std::int64_t oldest = block.GetTimeStamp(block.GetOldestIndex());

    block.ClearBuffer();
    Operate(block, GraphBlock::LoadArchiveFileVar, "run1");
    // A finished operation sets itself back to -1.
    EXPECT_EQ(block.GetArchiveOperation(), -1);
    ASSERT_EQ(block.GetSampleCount(), 10u);
    EXPECT_EQ(block.GetWriteIndex(), 10u);
    EXPECT_EQ(block.GetTimeStamp(0), oldest);
    EXPECT_EQ(block.LiveSamplers()[0]->GetAt(0), 3.0);
    // The file holds the text "0.1". It comes back as the float 0.1f and not as the double 0.1, so
    // the loader brings a value to the type of its tag.
    EXPECT_EQ(block.LiveSamplers()[1]->GetAt(9), static_cast<double>(0.1f));
    // A full path is a device path, read where a save by full path would have written it.
    block.ClearBuffer();
    Operate(block, GraphBlock::LoadArchiveFilePath, "\\data\\run1");
    EXPECT_EQ(block.GetSampleCount(), 10u);

    // While it runs, a load is refused and the ring stays; viewing is allowed.
    block.StartStop(true);
    const MessageRecorder recorder;
    block.SetArchiveOperation(GraphBlock::LoadArchiveFile);
    block.QueueArchiveOperation("run1.gdb");
    RunQueued(block);
    EXPECT_EQ(recorder.Texts(), std::vector<std::string>{"GraphBlock is running. Please stop to perform file loading."});
    // A refused load keeps its operation set, unlike a finished one.
    EXPECT_EQ(block.GetArchiveOperation(), GraphBlock::LoadArchiveFile);
}

TEST_F(TextArchiveTest, OperationsRefuseWhatTheyMustNot)
{
    GraphBlock& block = MakeSetUp(Archived(3, {Level, Temperature}, kArchive));
    GraphBlockThread thread = Driver(block);
    Record(block, thread, 3);
    block.StartStop(false);
    Write("keep.gdb", "x");
    // The operations on full paths insist on an absolute path, those on names refuse folder parts
    // and control characters. "keep.gdb" holds no valid archive, but viewing it already stops at
    // the missing viewer graph, before its content matters.
    const struct {
        std::uint16_t id;
        std::string text;
        std::string message;
    } cases[] = {
        {GraphBlock::SaveArchiveFileAsPath, "archives/run1",
         "Cannot save graph file from full path: Given path is not absolute."},
        {GraphBlock::LoadArchiveFilePath, "run1", "Cannot load graph file from full path: Given path is not absolute."},
        {GraphBlock::ViewArchiveFilePath, "run1", "Cannot view graph file from full path: Given path is not absolute."},
        {GraphBlock::SaveArchiveFileAs, "../run1", "Can't create or write to file '<Invalid file name or path>' !"},
        {GraphBlock::SaveArchiveFileAs, "run\n1", "Can't create or write to file '<Invalid file name or path>' !"},
        {GraphBlock::LoadArchiveFile, "sub/run1.gdb", "Can't create or write to file '<Invalid file name or path>' !"},
        {GraphBlock::DeleteArchiveFile, "../keep.gdb", "Cannot delete archive file"},
        {GraphBlock::DeleteArchiveFile, "missing.gdb", "Cannot delete archive file"},
        {GraphBlock::LoadArchiveFile, "missing.gdb", "Can't find or read from file 'missing.gdb' !"},
        {GraphBlock::ViewArchiveFile, "", "Error loading archive: No filename given."},
        {GraphBlock::ViewArchiveFile, "keep.gdb", "Cannot load file for viewing: No viewing graph found"},
    };
    for (const auto& c : cases) {
        const MessageRecorder recorder;
        Operate(block, c.id, c.text);
        EXPECT_EQ(recorder.Texts(), std::vector<std::string>{c.message}) << c.id << " " << c.text;
    }
    // None of the refused operations changed the ring.
    EXPECT_EQ(block.GetSampleCount(), 3u);
    Operate(block, GraphBlock::DeleteArchiveFile, "keep.gdb");
    // Besides the deletion this shows that the refused saves left no archive behind.
    EXPECT_TRUE(ArchivesIn(Data()).empty());

    // An absolute save writes where it says, unless that is the protected boot medium.
    Operate(block, GraphBlock::SaveArchiveFileAsPath, root.string() + "/abs");
    EXPECT_TRUE(std::filesystem::exists(root / "abs.gdb"));
    // The forbidden place is given as a device path, while the save names the folder by its path
    // on this machine; both must be seen as the same place.
    archive->forbidden = "\\boot";
    const MessageRecorder recorder;
    Operate(block, GraphBlock::SaveArchiveFileAsPath, root.string() + "/boot/abs");
    EXPECT_EQ(recorder.Texts().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(root / "boot/abs.gdb"));

    // Archiving off: nothing is queued.
    GraphBlock& plain = Make(Block(4, {Level}));
    plain.SetArchiveOperation(GraphBlock::SaveArchiveFileAs);
    // Operate cannot be used here, as it expects the queueing to succeed.
    EXPECT_FALSE(plain.QueueArchiveOperation("run1"));
}

TEST_F(TextArchiveTest, LoadsRefuseForeignFilesAndLeaveTheRing)
{
    GraphBlock& block = MakeSetUp(Archived(3, {Level, Temperature}, kArchive));
    GraphBlockThread thread = Driver(block);
    Record(block, thread, 2);
    block.StartStop(false);
    const std::string v8 = "Filename: x\nNo. of graphblock:\t3\nTag count:\t2\nx\nStarttime:\t13.12.26 04:20:57\n\n\n"
                           "No. of samples:\t1\n\nDD.MM.YYYY hh:mm:ss\tLevel\tTemp\t\n13.12.2026 04:20:57\t1\t2\t\n";
    Write("other.gdb", Archive9(4, "DD.MM.YYYY hh:mm:ss\tLine1.Level\t", "13.12.2026 04:20:57\t1\t\n", 1));
    Write("none.gdb", Archive9(3, "DD.MM.YYYY hh:mm:ss\tNobody\t", "13.12.2026 04:20:57\t1\t\n", 1));
    Write("short.gdb", "Filename:\nDirectory:\n");
    Write("v8.gdb", v8);
    // One file belongs to block 4, one has no column of a known tag, and one ends within the
    // header. The two samples recorded before must survive each of them.
    const struct {
        const char* file;
        std::vector<std::string> messages;
    } cases[] = {
        {"other.gdb", {"Cannot load file. GraphBlock ID does not match"}},
        {"none.gdb", {"Cannot load file: No tags found to import"}},
        {"short.gdb", {"Can't find or read from file 'short.gdb' !"}},
    };
    for (const auto& c : cases) {
        const MessageRecorder recorder;
        Operate(block, GraphBlock::LoadArchiveFile, c.file);
        EXPECT_EQ(recorder.Texts(), c.messages) << c.file;
        EXPECT_EQ(block.GetSampleCount(), 2u);
    }
    // The older layout names its columns by the part after the last ".".
    Operate(block, GraphBlock::LoadArchiveFile, "v8.gdb");
    ASSERT_EQ(block.GetSampleCount(), 1u);
    // The column "Temp" was matched with the tag "Line1.Temp".
    EXPECT_EQ(block.LiveSamplers()[1]->GetAt(0), 2.0);
    // Two tags of the same short name cannot be told apart.
    Restart();
    // The short names of both tags are now "Level". The name must be set before the block is set
    // up.
    archive->names[0xC0000 + Speed] = "Line2.Level";
    GraphBlock& clash = MakeSetUp(Archived(3, {Level, Speed}, kArchive));
    const MessageRecorder recorder;
    Operate(clash, GraphBlock::LoadArchiveFile, "v8.gdb");
    // The clash is reported first, then the general message that the file could not be read.
    EXPECT_EQ(recorder.Texts(), (std::vector<std::string>{"Cannot load archive file due to tag name clashes",
                                                          "Can't find or read from file 'v8.gdb' !"}));
}

TEST_F(TextArchiveTest, LinesWrapTheRingAndEarlyTimesMoveOnByWholeHours)
{
    GraphBlock& block = MakeSetUp(Archived(3, {Level, Temperature}, kArchive, 4)); // capacity 5
    // Line i goes to slot i % 5, and at most 4 samples count. Seven lines put the last two into
    // slots 0 and 1, so the next write is 2 and the oldest is (2 + 5 - 4) % 5 = 3. In the last row
    // the header announces only 2 samples, and the other five lines are ignored.
    const struct {
        std::uint32_t lines;
        std::uint32_t header;
        std::uint32_t count;
        std::uint32_t write;
        std::uint32_t oldest;
    } cases[] = {{3, 3, 3, 3, 0}, {5, 5, 4, 0, 1}, {7, 7, 4, 2, 3}, {7, 2, 2, 2, 0}};
    for (const auto& c : cases) {
        std::string samples;
        for (std::uint32_t i = 0; i < c.lines; ++i) {
            // Only one digit of the minute varies, so a case may have at most ten lines. The "\r"
            // here and after the column name must not become part of a value or a name.
            samples += "13.12.2026 04:2" + std::to_string(i) + ":57\t" + std::to_string(i) + "\t\r\n";
        }
        Write("wrap.gdb", Archive9(3, "DD.MM.YYYY hh:mm:ss\tLine1.Level\r", samples, c.header));
        Operate(block, GraphBlock::LoadArchiveFile, "wrap.gdb");
        EXPECT_EQ(block.GetSampleCount(), c.count) << c.lines;
        EXPECT_EQ(block.GetWriteIndex(), c.write) << c.lines;
        EXPECT_EQ(block.GetOldestIndex(), c.oldest) << c.lines;
        // The newest sample lies one slot before the write index; adding 4 modulo 5 steps back
        // without going below 0. For seven lines that is slot 1 with the value 6.
        EXPECT_EQ(block.LiveSamplers()[0]->GetAt((c.write + 4) % 5), std::min(c.lines, c.header) - 1.0);
    }
    std::int64_t start = 0;
    ASSERT_TRUE(ArchiveTime::Parse("13.12.2026 04:20:57", ArchiveTime::ReadPattern9, start));
    // The start time is 04:20:57, and an earlier sample moves on by whole hours until it is no
    // longer before it. 03:20:57 needs one hour and lands on the start; 02:50:57 needs two and
    // becomes 04:50:57, which is 1800000 ms after it.
    Write("early.gdb", Archive9(3, "DD.MM.YYYY hh:mm:ss\tLine1.Level\t",
                                "13.12.2026 03:20:57\t1\t\n13.12.2026 02:50:57\t2\t\n", 2));
    Operate(block, GraphBlock::LoadArchiveFile, "early.gdb");
    EXPECT_EQ(block.GetTimeStamp(0), start);
    EXPECT_EQ(block.GetTimeStamp(1), start + 1800000);
}

// Viewer without a screen: the curve names it reports decide which columns of an archive are
// loaded, and it counts the resets and redraws the block asks for.
class CurveList : public GraphViewerAbs {
public:
    explicit CurveList(std::vector<std::string> curves) : m_curves(std::move(curves)) {}
    void PostRefresh() override {}
    void PostReset() override { ++resets; }
    void SetAutoScale(bool) override {}
    void Invalidate() override { ++invalidations; }
    void UpdateScales() override {}
    void CollectCurveNames(std::vector<std::string>& names) const override
    {
        // Appends to the list and leaves names already in it alone.
        names.insert(names.end(), m_curves.begin(), m_curves.end());
    }
    int resets = 0;
    int invalidations = 0;

private:
    std::vector<std::string> m_curves;
};

TEST_F(TextArchiveTest, ViewingLoadsTheShownColumnsBesideTheRecording)
{
    GraphBlock& block = MakeSetUp(Archived(3, {Level, Temperature, Pressure}, kArchive));
    GraphBlockThread thread = Driver(block);
    Record(block, thread, 2);
    Write("view.gdb", Archive9(3, "DD.MM.YYYY hh:mm:ss\tLine1.Level\tLine1.Temp\tLine1.Press\t",
                               "13.12.2026 04:20:57\t1\t2\t3\t\n13.12.2026 04:20:58\t4\t5\t6\t\n", 2));
    // No curve shows "Line1.Temp", so that column must be skipped although the file has it.
    CurveList graph({"Line1.Level", "Line1.Press"});
    block.RegisterViewer(&graph, true);
    Operate(block, GraphBlock::ViewArchiveFile, "view.gdb");
    EXPECT_EQ(block.GetArchiveOperation(), -1);
    EXPECT_EQ(block.GetViewerSampleCount(), 2u);
    EXPECT_EQ(block.GetViewerNewestIndex(), 1u);
    EXPECT_EQ(block.ViewerSamplers()[0]->GetAt(1), 4.0);
    // The sampler keeps its place without storage, so the indices still match the block's tags: 2
    // remains the pressure.
    EXPECT_FALSE(block.ViewerSamplers()[1]->HasStorage());
    EXPECT_EQ(block.ViewerSamplers()[2]->GetAt(0), 3.0);
    EXPECT_EQ(graph.resets, 1);
    // The recording went on untouched.
    EXPECT_TRUE(block.IsRunning());
    EXPECT_EQ(block.GetSampleCount(), 2u);
    // The second recorded level, not the 4 that the archive has in the same place.
    EXPECT_EQ(block.LiveSamplers()[0]->GetAt(1), 2.0);

    // Cleared with a viewer graph left: the times stay allocated, the count goes.
    block.ClearViewer();
    EXPECT_EQ(block.GetViewerSampleCount(), 0u);
    EXPECT_EQ(graph.invalidations, 1);
    EXPECT_NE(block.GetViewerTimeStamp(0), 0);
    // With the last viewer gone the times are freed too and read as 0. The graph is a local
    // object, so the block must also let go of its address before the test ends.
    block.UnregisterViewer(&graph, true);
    EXPECT_EQ(block.GetViewerTimeStamp(0), 0);
}

TEST_F(TextArchiveTest, AFailedArchiveIsReportedAndCostsNothingStored)
{
    GraphBlock& block = MakeSetUp(Archived(3, {Level}, kStopArchives));
    GraphBlockThread thread = Driver(block);
    Record(block, thread, 3);
    // Something that is no file holds each name the archives want.
    std::filesystem::create_directories(Data() + "run1.gdb/x");
    std::filesystem::create_directories(Data() + "Trend.gdb/x");
    {
        const MessageRecorder recorder;
        // The stop writes the archive "Trend.gdb" on its own; the operation after it tries
        // "run1.gdb".
        block.StartStop(false);
        Operate(block, GraphBlock::SaveArchiveFileAs, "run1");
        EXPECT_EQ(recorder.Texts(), (std::vector<std::string>{"Graph: Cannot write to file: Trend.gdb",
                                                              "Graph: Cannot write to file: run1.gdb"}));
    }
    // Read before the next start, to compare the ring file byte for byte afterwards.
    const std::string tdb = ReadText(Data() + "GraphBlock_3.tdb");

    // The next start cannot archive the old samples: the file stays as it is, unreplaced.
    Restart();
    const MessageRecorder recorder;
    GraphBlock& again = MakeSetUp(Archived(3, {Level}, kStopArchives));
    EXPECT_EQ(recorder.Texts(),
              (std::vector<std::string>{"Graph: Cannot write to file: Trend.gdb",
                                        "Cannot modify old continuous saving file. Maybe the file is used by a different "
                                        "process. Continuous saving was disabled for GraphBlock 3"}));
    // Replacing the ring file would lose samples that are stored nowhere else, so continuous
    // saving is given up instead.
    EXPECT_FALSE(again.IsContinuousSaving());
    EXPECT_EQ(ReadText(Data() + "GraphBlock_3.tdb"), tdb);
    EXPECT_TRUE(ArchivesIn(Data()) == (std::vector<std::string>{"Trend.gdb", "run1.gdb"}));
    // A failed write must not leave a temporary file in the folder either.
    for (const auto& entry : std::filesystem::directory_iterator(Data())) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

TEST_F(TextArchiveTest, TooLittleSpaceWritesNoArchive)
{
    GraphBlock& block = MakeSetUp(Archived(3, {Level}, kStopArchives));
    GraphBlockThread thread = Driver(block);
    Record(block, thread, 3);
    // Below the 1024 kB asked for. It is set only now, so that setup and recording still find
    // enough space.
    archive->freeBytes = 1000;
    const MessageRecorder recorder;
    block.StartStop(false);
    Operate(block, GraphBlock::SaveArchiveFileAs, "run1");
    EXPECT_TRUE(ArchivesIn(Data()).empty());
    // The archive of the stop is dropped with the message about space alone, while the requested
    // save also names the file it could not write.
    EXPECT_EQ(recorder.Texts(), (std::vector<std::string>{"Not enough Diskspace available (1024 kB)",
                                                          "Not enough Diskspace available (1024 kB)",
                                                          "Graph: Cannot write to file: run1.gdb"}));
}

} // namespace

namespace {

// What the block's chosen file name starts: the confirmation step with the block and operation.
class ConfirmationRecorder final : public SF::SpecialFunctionsAbs {
public:
    // Keeps the function id and both argument values in the order of the calls, so a test can
    // compare whole calls at once.
    int Execute(std::uint16_t id, const SF::Argument& first, const SF::Argument& second, SF::ScreenObject*, int,
                std::int16_t) override
    {
        calls.push_back({id, first.Value(), second.Value()});
        return 1;
    }
    // Records nothing, so a call that came this way would be missing from calls.
    int ExecuteFromPlc(std::uint16_t, const SF::Argument&, const SF::Argument&, std::int16_t, SF::Completion) override
    {
        return 0;
    }
    // Allows each function, so no permission check can keep a call from being recorded.
    bool IsAllowed(std::uint16_t, int) const override { return true; }
    std::vector<std::array<std::uint32_t, 3>> calls;
};

// The list shows the folder the archives are written to, and a name picked from it loads, wherever
// the device root lies: the project inside it, the project outside it (a project started from a
// path of this machine), the real root. Newest first when the project sorts by time.
TEST_F(TextArchiveTest, ASavedArchiveIsListedAndLoadsBackWhereverTheDeviceRootLies)
{
    GraphBlock& block = MakeSetUp(Archived(3, {Level}, kArchive));
    GraphBlockThread thread = Driver(block);
    Record(block, thread, 4);
    block.StartStop(false);
    const std::int64_t oldest = block.GetTimeStamp(block.GetOldestIndex());
    // Neither a file with another extension nor a folder whose name ends in ".gdb" may show up in
    // the list; the count of 2 below depends on it.
    Write("notes.txt", "x");
    std::filesystem::create_directories(Data() + "sub.gdb");
    const struct {
        const char* where;
        std::filesystem::path deviceRoot;
    } cases[] = {{"inside", root}, {"outside", root / "device"}, {"real root", std::filesystem::path()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        std::filesystem::remove(Data() + "old.gdb");
        Write("old.gdb", "x");
        const auto now = std::filesystem::file_time_type::clock::now();
        // Set back by an hour, so that the archive saved next is clearly newer and the order by
        // time is certain.
        std::filesystem::last_write_time(Data() + "old.gdb", now - std::chrono::hours(1));
        std::filesystem::create_directories(c.deviceRoot.empty() ? root : c.deviceRoot);
        Os::DeviceConfig::Instance().SetDeviceRoot(c.deviceRoot);
        // Removes the archive of the round before, so that the folder holds just "old.gdb" and the
        // one saved now. The samples for the new save come from the ring, which the load at the
        // end of each round filled again.
        for (const auto& entry : std::filesystem::directory_iterator(Data())) {
            if (entry.path().filename().string().rfind("Trend", 0) == 0) {
                std::filesystem::remove(entry.path());
            }
        }
        // No name is given, so the block makes it from its own pattern.
        Operate(block, GraphBlock::SaveArchiveFile, "");

        const std::unique_ptr<FileListSource> list = block.CreateFileList(FileListOrder{false, false});
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->ItemCount(), 2);
        EXPECT_EQ(list->ItemText(1, 0), "old.gdb");
        const MessageRecorder recorder;
        block.ClearBuffer();
        // The text of the list entry is handed on unchanged, so the list must show names in the
        // form that the load expects, with the extension.
        Operate(block, GraphBlock::LoadArchiveFile, list->ItemText(0, 0));
        EXPECT_EQ(recorder.Texts(), std::vector<std::string>{});
        ASSERT_EQ(block.GetSampleCount(), 4u);
        // After clearing, the samples can only come from the archive; the same oldest time shows
        // that it was the one just saved and not "old.gdb".
        EXPECT_EQ(block.GetTimeStamp(block.GetOldestIndex()), oldest);
    }
}

TEST_F(TextArchiveTest, AChosenFileNameStartsTheConfirmationStepAndTheListShowsTheArchives)
{
    GraphBlock& block = MakeSetUp(Archived(3, {Level}, kArchive));
    auto functions = std::make_shared<ConfirmationRecorder>();
    manager->SetSpecialFunctions(functions);
    Write("b.gdb", "x");
    Write("a.gdb", "x");
    Write("notes.txt", "x");
    // The archive folder is a path of this machine: no device root in between.
    Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path());
    const std::unique_ptr<FileListSource> list = block.CreateFileList();
    // A project that sorts its file lists descending by name.
    const std::unique_ptr<FileListSource> descending = block.CreateFileList(FileListOrder{false, true});
    // Puts the setting back as soon as both lists exist; their entries are read after that.
    Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->ItemCount(), 2);
    EXPECT_EQ(list->ItemText(0, 0), "a.gdb");
    EXPECT_EQ(list->ItemText(1, 0), "b.gdb");
    ASSERT_NE(descending, nullptr);
    ASSERT_EQ(descending->ItemCount(), 2);
    EXPECT_EQ(descending->ItemText(0, 0), "b.gdb");

    block.SetArchiveOperation(GraphBlock::ViewArchiveFile);
    DisplayableValue* name = block.TakeFileNameValue();
    ASSERT_NE(name, nullptr);
    name->SetFromText("a.gdb");
    // The confirmation is started through the GUI calls, so nothing is recorded until they run.
    RunGuiCalls();
    EXPECT_EQ(functions->calls, (std::vector<std::array<std::uint32_t, 3>>{{0xFF00, 3, GraphBlock::ViewArchiveFile}}));

    block.ClearFileNameValue();
    RunGuiCalls();
    EXPECT_EQ(functions->calls.size(), 1u) << "emptying the name is no choice";
    // The same pointer is read again: clearing empties the value and does not replace it.
    EXPECT_EQ(name->GetText(true), "");
    name->SetFromText("b.gdb");
    // Queued without a text, so the name has to come from the value that was just set.
    ASSERT_TRUE(block.QueueArchiveOperation());
    EXPECT_EQ(block.GetConfirmationFor(GraphBlock::ViewArchiveFile), 0xFFFF);
}

} // namespace
