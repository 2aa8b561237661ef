// The user action log end to end: what reaches the files, in which format and when.

#include "UserLogSupport.h"

#include "tests/fixtures/lyingsize/LyingSize.h"

#include "userlog/UserLogRecord.h"
#include "tags/NumericValue.h"
#include "tags/RunnerTextsAbs.h"
#include "tags/StringTagValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

using namespace UserLogTest;

namespace {

class UserLog : public ::testing::Test, public Fixture {};

const std::string Today = "2019-03-07";

TEST_F(UserLog, ANewFileHasItsNameMarkHeaderAndTabSeparatedLines)
{
    NumericValue<std::int16_t> a(1), b(1), c(1), d(1);
    project->AddTag(0, a, "Motor1.Speed");
    project->AddTag(1, b, "Motor2.Speed");
    project->AddTag(2, c, "Tank.Level");
    project->AddTag(3, d, "Tank.Valve");
    // Four entries, but three tags ignored: letter case does not matter, while the blank behind
    // "tank.valve" keeps it from matching Tank.Valve. Both lists have to be in place before Start,
    // whose first line already reports the counts.
    device.Put("/Flash/Line4/data/ignoretag.txt", "MOTOR1.SPEED\r\nmotor2.speed\r\ntank.level\r\ntank.valve \r\n");
    device.Put("/Flash/Line4/data/ignorefunc.txt", "<user login>\r\n");
    UserLogger& log = Start();
    log.LogUserLogin("anna");
    // Each control character becomes one blank: the tab gives one, CR and LF give two, hence
    // "<Shift note  forged>" on a single line.
    log.LogText("Shift\tnote\r\nforged");
    WriteOut(log);

    const std::string path = FilePath(Today, 0);
    EXPECT_EQ(log.GetCurrentFileName(), path);
    EXPECT_EQ(Bytes(path).substr(0, 2), "\xFF\xFE");
    const std::vector<std::string> lines = Lines(path);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Log File :\t" + path);
    EXPECT_EQ(lines[1], "Project :\t/Flash/Line4/Line4");
    EXPECT_EQ(lines[2], "Program Version :\t1.2.3 ");
    EXPECT_EQ(lines[3], "Timestamp \tUser\tEvent\tTag/Function Name\told Value\tnew Value\tUnit/Text");
    EXPECT_EQ(lines[4], "2019-03-07 10:00:00\t\t<Info>\t<Start Logging at Startup> (3 tag(s) ignored by "
                        "ignoretag.txt, 1 function(s) ignored by ignorefunc.txt)");
    // The login line is silenced, but the user column follows the login; control characters in
    // a text never open a column or a line.
    EXPECT_EQ(lines[5], "2019-03-07 10:00:00\tanna\t<Info>\t<Shift note  forged>\t\t\t");
    // The ignore list works through this flag on the tag itself: Start leaves it off for an
    // ignored tag and on for the others.
    EXPECT_FALSE(a.HasFlag(TagValue::FlagLogChanges));
    EXPECT_TRUE(d.HasFlag(TagValue::FlagLogChanges)); // the trailing blank counts
}

TEST_F(UserLog, LinesAreWrittenAt50AfterAMinuteOrOnRequest)
{
    UserLogger& log = Start();
    const std::string path = FilePath(Today, 0);
    for (int i = 0; i < 48; ++i) { // with the start line: 49 queued
        log.LogText("line");
    }
    // Returns although 49 lines are still queued: it waits for a write that was asked for and does
    // not ask for one. The fiftieth line below triggers the write by itself, without a Flush.
    log.WaitWritten();
    EXPECT_FALSE(Exists(path));
    log.LogText("fiftieth");
    log.WaitWritten();
    EXPECT_EQ(Data(path).size(), 50u);

    log.LogText("later");
    // Flush(false) writes only when the minute is over. The clock stands still, so the line stays
    // queued here and goes out after the 61 seconds added below.
    log.Flush(false);
    log.WaitWritten();
    EXPECT_EQ(Data(path).size(), 50u);
    clock.Advance(61000);
    log.Flush(false);
    log.WaitWritten();
    EXPECT_EQ(Data(path).size(), 51u);

    log.LogText("at once");
    WriteOut(log);
    EXPECT_EQ(Data(path).back(), "\t<Info>\t<at once>\t\t\t");
}

TEST_F(UserLog, FilesRotateByLinesAndDaysAndTheOldestGoes)
{
    project->settings.maxLines = 100;
    project->settings.fileCount = 3;
    project->settings.newFileDaily = true;
    // Named like a log file, but month 13 is no date. The file must neither count toward the three
    // files nor be removed as the oldest, which its name would otherwise allow.
    device.Put("/Flash/Line4/userlog/LINE4_2019-13-01_000.csv", "not a log");
    UserLogger& log = Start();
    for (int i = 0; i < 100; ++i) { // the start line and 100 more
        log.LogText("n" + std::to_string(i));
    }
    WriteOut(log);
    EXPECT_EQ(Data(FilePath(Today, 0)).size(), 100u);
    const std::vector<std::string> second = Lines(FilePath(Today, 1));
    // 101 lines at 100 a file leave one for the second file: its four header lines and that line
    // make five. The header does not count toward the limit, or the first file would hold only 96
    // data lines.
    ASSERT_EQ(second.size(), 5u);
    EXPECT_EQ(second[0], "Log File :\t" + FilePath(Today, 1));

    clock.Advance(Day);
    log.LogText("next day");
    WriteOut(log);
    EXPECT_EQ(Data(FilePath("2019-03-08", 0)), std::vector<std::string>{"\t<Info>\t<next day>\t\t\t"});
    // Three files now exist, two of the first day and one of the second, which is just the
    // permitted number. The third day's file is the fourth, so the oldest, index 0 of the first
    // day, goes.
    EXPECT_TRUE(Exists(FilePath(Today, 0)));

    clock.Advance(Day);
    log.LogText("third day");
    WriteOut(log);
    EXPECT_FALSE(Exists(FilePath(Today, 0)));
    EXPECT_TRUE(Exists(FilePath(Today, 1)));
    EXPECT_TRUE(Exists(FilePath("2019-03-09", 0)));
    EXPECT_TRUE(Exists("/Flash/Line4/userlog/LINE4_2019-13-01_000.csv"));
}

TEST_F(UserLog, ARestartOnTheSameDayContinuesTheFileWithoutASecondHeader)
{
    project->settings.maxLines = 5;
    {
        UserLogger& log = Start();
        log.LogText("first run");
        // Closing adds its own line, so the first run leaves three: start, text and closing line.
        // The second run's start line and "second run" fill the file to five, and "third line"
        // opens index 1.
        Stop();
    }
    UserLogger& log = Start();
    log.LogText("second run");
    log.LogText("third line");
    WriteOut(log);
    const std::vector<std::string> first = Lines(FilePath(Today, 0));
    ASSERT_EQ(first.size(), 4u + 5u);
    // Index 7 is the fourth data line behind the four header lines. A start line here, and not the
    // beginning of another header, shows that the file was simply continued.
    EXPECT_EQ(first[7].substr(20), "\t<Info>\t<Start Logging at Startup>");
    // The existing lines counted toward the limit.
    EXPECT_EQ(Data(FilePath(Today, 1)), std::vector<std::string>{"\t<Info>\t<third line>\t\t\t"});
}

TEST_F(UserLog, AKilledWriterLeavesNoTornLineBehind)
{
    const std::string path = FilePath(Today, 0);
    struct Case {
        const char* name;
        std::string tail;
    };
    // The length is given because the text contains zero bytes; without it the string would end
    // after the "L". Twelve bytes are six UTF-16 units, "Line" and CR LF.
    const std::string header = std::string("L\0i\0n\0e\0\r\0\n\0", 12);
    // The first tail ends in half a unit, three bytes, after which each later character would be
    // read shifted by one byte. The second has whole units but no line end, so a new line would be
    // glued to "half".
    for (const Case& c : {Case{"torn character", header + std::string("h\0a", 3)},
                          Case{"torn line", header + std::string("h\0a\0l\0f\0", 8)},
                          Case{"whole lines", header}}) {
        SCOPED_TRACE(c.name);
        device.Put(path, "\xFF\xFE" + c.tail);
        UserLogger& log = Start();
        WriteOut(log);
        const std::vector<std::string> lines = Lines(path);
        // At least two, because the test leaves open whether the torn piece stays as a line of its
        // own. It fixes that the old line survives and that the new one begins with its own time
        // stamp: cut at 19, it has to go on with the tab.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines.back().substr(19), "\t\t<Info>\t<Start Logging at Startup>");
        EXPECT_EQ(lines[0], "Line");
        Stop();
    }
}

// A log of an earlier tool or version goes on in the encoding its byte-order mark names: its new
// lines are the text's bytes behind a UTF-8 mark or in an 8-bit file without a mark.
TEST_F(UserLog, AnExistingLogGoesOnInTheEncodingItsMarkNames)
{
    const std::string path = FilePath(Today, 0);
    const std::string header = "Log File :\tx\r\nProject :\ty\r\nProgram Version :\tz\r\n"
                               "Timestamp \tUser\tEvent\tTag/Function Name\told Value\tnew Value\tUnit/Text\r\n";
    const struct {
        const char* name;
        std::string before;
    } cases[] = {
        {"UTF-8", "\xEF\xBB\xBF" + header + "2019-03-06 09:00:00\tanna\t<Info>\t<caf\xC3\xA9>\t\t\t\r\n"},
        {"8-bit", header + "2019-03-06 09:00:00\tanna\t<Info>\t<caf\xE9>\t\t\t\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device.Put(path, c.before);
        UserLogger& log = Start();
        // The literal is split before the "e", a hex digit that would otherwise become part of the
        // escape \x9F.
        log.LogText("Gr\xC3\xBC\xC3\x9F" "e");
        WriteOut(log);
        // Comparing the whole file shows that the old bytes are left alone, the single E9 of the
        // 8-bit case included, that no second header is written and that the new text is not
        // converted.
        EXPECT_EQ(Bytes(path), c.before + "2019-03-07 10:00:00\t\t<Info>\t<Start Logging at Startup>\r\n"
                                          "2019-03-07 10:00:00\t\t<Info>\t<Gr\xC3\xBC\xC3\x9F" "e>\t\t\t\r\n");
        EXPECT_FALSE(Exists(FilePath(Today, 1))) << "no new file";
        Stop();
    }
    EXPECT_TRUE(messages.Texts().empty()) << ::testing::PrintToString(messages.Texts());
}

// A log whose mark is damaged has no encoding to go on in: it is kept as it is, and the log goes
// on in a new UTF-16 file with a message.
TEST_F(UserLog, ALogWhoseMarkIsDamagedIsKeptAndANewFileStarted)
{
    const std::string path = FilePath(Today, 0);
    // Ten bytes with zeros in between, hence the explicit length. Zero bytes without a mark tell
    // such a file from the 8-bit log that may be continued.
    const std::string wide("L\0o\0g\0\r\0\n\0", 10);
    const struct {
        const char* name;
        std::string before;
    } cases[] = {
        {"UTF-16 without its mark", wide},
        {"a UTF-16 mark cut short", "\xFF" + wide},
        {"a UTF-8 mark cut short", "\xEF\xBB" "Log\r\n"},
        {"a big-endian mark", std::string("\xFE\xFF\0L\0o\0g\0\r\0\n", 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one path and one day. Without an empty folder, the index 1 file made for
        // one case would still be there in the next.
        std::filesystem::remove_all(device.Linux("/Flash/Line4/userlog"));
        device.Put(path, c.before);
        const std::size_t messagesBefore = messages.Texts().size();
        UserLogger& log = Start();
        WriteOut(log);
        EXPECT_EQ(Bytes(path), c.before) << "kept as it was";
        EXPECT_EQ(Bytes(FilePath(Today, 1)).substr(0, 2), "\xFF\xFE");
        EXPECT_EQ(Data(FilePath(Today, 1)), std::vector<std::string>{"\t<Info>\t<Start Logging at Startup>"});
        const std::vector<std::string> texts = messages.Texts();
        // The recorder goes on collecting over the cases, so the count is compared with the one
        // taken before this start: exactly one message for each damaged file.
        ASSERT_EQ(texts.size(), messagesBefore + 1);
        EXPECT_NE(texts.back().find("damaged"), std::string::npos) << texts.back();
        Stop();
    }
}

// A stick's driver answered a write with success but never made it: the log file's size says 4
// bytes more than can be read. The log starts and closes on it (its lines were counted by reading
// the lying end for good, and the close waited for that), keeps the file as it is with every line
// it holds, says what it found, and goes on in a new file.
TEST_F(UserLog, ALogWhoseSizeSaysMoreThanCanBeReadIsKeptAndTheLogCloses)
{
    const std::string path = FilePath(Today, 0);
    std::u16string text = u"Log File :\tx\r\nProject :\ty\r\nProgram Version :\tz\r\n"
                          u"Timestamp \tUser\tEvent\tTag/Function Name\told Value\tnew Value\tUnit/Text\r\n"
                          u"2019-03-07 09:00:00\tanna\t<Info>\t<one>\t\t\t\r\n"
                          u"2019-03-07 09:00:01\tanna\t<Info>\t<two>\t\t\t\r\n";
    std::string before = "\xFF\xFE";
    // Writes each unit low byte first behind the FF FE mark, the byte order in which Lines reads
    // it back.
    for (char16_t unit : text) {
        before.push_back(static_cast<char>(unit & 0xFF));
        before.push_back(static_cast<char>(unit >> 8));
    }
    device.Put(path, before);
    const TestSupport::LyingSize lie("LINE4_2019-03-07_000.csv");
    // Stop belongs inside the time limit, since closing waits for the writer. Should reading at
    // the false end go on for good, the helper ends the run after 30 seconds instead of letting
    // the test hang.
    TestSupport::EndsOrQuit(
        [this] {
            UserLogger& log = Start();
            log.LogText("after");
            WriteOut(log);
            Stop();
        },
        std::chrono::seconds(30), "the log on a file whose size says more than it holds");

    EXPECT_EQ(Bytes(path), before) << "kept as it was";
    const std::vector<std::string> data = Data(FilePath(Today, 1));
    // At least two lines, since Stop has run and closing adds a line of its own behind these.
    ASSERT_GE(data.size(), 2u);
    EXPECT_EQ(data[0], "\t<Info>\t<Start Logging at Startup>");
    EXPECT_EQ(data[1], "\t<Info>\t<after>\t\t\t");
    const std::vector<std::string> texts = messages.Texts();
    ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
    // The size in the message is the one the system lists, the real length plus the 4 bytes that
    // do not exist.
    EXPECT_NE(texts[0].find("LINE4_2019-03-07_000.csv is listed as " + std::to_string(before.size() + 4) +
                            " bytes, but its end cannot be read"),
              std::string::npos)
        << texts[0];
}

TEST_F(UserLog, NoFreeIndexContinuesTheNewestFileInsteadOfReplacingOne)
{
    project->settings.maxLines = 1;
    device.MakeFolder("/Flash/Line4/userlog");
    for (int i = 0; i < 1000; ++i) {
        // Indexes 0 to 999 use up the three digits. The last file holds just a UTF-16 mark, so it
        // can be continued as an empty log, while "keep" in the others would show an overwrite.
        device.Put(FilePath(Today, i).c_str(), i == 999 ? "\xFF\xFE" : "keep");
    }
    UserLogger& log = Start();
    log.LogText("one");
    log.LogText("two");
    WriteOut(log);
    EXPECT_EQ(Bytes(FilePath(Today, 0)), "keep");
    // The start line and both texts go into file 999 despite the limit of one line a file. Data
    // counts behind four header lines, so the file with nothing but a mark was given a header
    // first.
    EXPECT_EQ(Data(FilePath(Today, 999)).size(), 3u);
}

TEST_F(UserLog, ARefusedDirectoryIsReportedAndNoFileIsMade)
{
    // Refuses whatever directory it is asked about. The log has to ask before it creates the
    // folder, as the check for the missing userlog folder shows.
    project->settings.isProtectedPath = [](const std::string&) { return true; };
    UserLogger& log = Start();
    log.LogText("lost");
    WriteOut(log);
    EXPECT_FALSE(Exists("/Flash/Line4/userlog"));
    ASSERT_FALSE(messages.Texts().empty());
    EXPECT_EQ(messages.Texts().front(), "Protected or invalid path defined (Logger: /Flash/Line4/userlog/) !");
    // A later start from the operator only repeats the message.
    EXPECT_EQ(log.StartLogging(false), 0);
}

TEST_F(UserLog, ARelativeDirectoryMayNotClimbOutOfTheProjectFolder)
{
    // Joined to the project directory this leads to /Flash/elsewhere. The message shows the path
    // as joined, with the ".." still in it.
    project->logDirectory = "../elsewhere";
    UserLogger& log = Start();
    log.LogText("lost");
    WriteOut(log);
    EXPECT_FALSE(Exists("/Flash/elsewhere"));
    ASSERT_FALSE(messages.Texts().empty());
    EXPECT_EQ(messages.Texts().front(), "Protected or invalid path defined (Logger: /Flash/Line4/../elsewhere/) !");
}

// The working folder for a part of a test. A project folder given on the command line outside the
// working folder reaches the runtime relative to it, with leading "..".
class WorkingFolder {
public:
    // The old folder is remembered before the change. The current folder belongs to the whole
    // process, so other relative paths in use during this object's life are affected too.
    explicit WorkingFolder(const std::filesystem::path& folder) : m_previous(std::filesystem::current_path())
    {
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
    }
    ~WorkingFolder()
    {
        std::error_code error;
        // The overload with an error code does not throw, which a destructor must not do while a
        // failed test is being unwound.
        std::filesystem::current_path(m_previous, error);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    std::filesystem::path m_previous;
};

TEST_F(UserLog, AProjectFolderRelativeToTheWorkingFolderKeepsItsFilesInItsUserlogFolder)
{
    // Seen from the "work" folder this is the sandbox's Flash/Line4. A leading ".." is accepted in
    // the project directory, unlike in the log directory of the test on climbing out.
    project->directory = "../Flash/Line4/";
    project->settings.maxLines = 2;
    project->settings.fileCount = 2;
    {
        WorkingFolder inside(device.Root() / "work");
        UserLogger& log = Start();
        // Two lines a file: start and "a" in 000, "b" and "c" in 001, "d" and "e" in 002, the
        // closing line in 003. With two files kept, 000 and 001 are gone at the end.
        for (const char* text : {"a", "b", "c", "d", "e"}) { // with the start and closing lines: four files
            log.LogText(text);
        }
        WriteOut(log);
        Stop(); // while the relative paths still lead to the project
    }
    // Nothing is made anywhere else, and two files are kept: the oldest went as new ones came,
    // the last holds the closing line.
    std::vector<std::string> made;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(device.Root())) {
        made.push_back(entry.path().lexically_relative(device.Root()).generic_string());
    }
    // The directory iterator gives no fixed order, so the names are sorted before they are
    // compared.
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::string>{"Flash", "Flash/Line4", "Flash/Line4/userlog",
                                              "Flash/Line4/userlog/LINE4_2019-03-07_002.csv",
                                              "Flash/Line4/userlog/LINE4_2019-03-07_003.csv", "work"}));
    // The path is spelled out because FilePath would start from the relative project directory,
    // which no longer leads to the project.
    EXPECT_EQ(Data("/Flash/Line4/userlog/LINE4_2019-03-07_002.csv"),
              (std::vector<std::string>{"\t<Info>\t<d>\t\t\t", "\t<Info>\t<e>\t\t\t"}));
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
}

TEST_F(UserLog, AFileFailureSwitchesTheLogOffAndSaysSo)
{
    // 4096 MB is 4096 x 1048576 = 4294967296 bytes, one more than 32 bits can hold. Computed in 32
    // bits the demand would wrap to 0 and be met by a full disk.
    project->settings.minFreeMb = 4096; // beyond 32 bits of bytes
    UserLogger& log = Start();
    ASSERT_TRUE(project->activeSetting);
    ASSERT_TRUE(project->shown);
    Os::SetDiskSpaceQuery([](const std::string&, uint64_t& free, uint64_t& total, uint64_t& totalFree) {
        // 4095 MB is free, one short of the demand. The query is set after Start because the space
        // matters when the queue is written, not when the log starts.
        free = totalFree = 4095ull << 20;
        total = 1ull << 40;
        return true;
    });
    log.LogText("lost");
    WriteOut(log);
    EXPECT_FALSE(log.IsActive());
    EXPECT_FALSE(project->activeSetting);
    EXPECT_FALSE(project->shown);
    const std::vector<std::string> texts = messages.Texts();
    // Looks for the message by its beginning and anywhere in the list, so other messages and the
    // rest of its wording may change.
    EXPECT_NE(std::find_if(texts.begin(), texts.end(),
                           [](const std::string& t) { return t.find("Not enough Diskspace available") == 0; }),
              texts.end());
    EXPECT_FALSE(Exists(FilePath(Today, 0)));
}

TEST_F(UserLog, AMediumThatReportsNoSizeTakesTheLog)
{
    // A FAT32 stick through the FAT driver in user space answers 0 total and 0 free blocks.
    project->settings.minFreeMb = 5;
    Os::SetDiskSpaceQuery([](const std::string&, uint64_t& free, uint64_t& total, uint64_t& totalFree) {
        // A total of 0 means that the size is unknown, not that the medium is full; compared
        // plainly, 0 free bytes would fail the 5 MB demand and switch the log off.
        free = total = totalFree = 0;
        return true;
    });
    UserLogger& log = Start();
    log.LogText("on the stick");
    WriteOut(log);
    EXPECT_TRUE(log.IsActive());
    ASSERT_FALSE(Data(FilePath(Today, 0)).empty());
    EXPECT_EQ(Data(FilePath(Today, 0)).back(), "\t<Info>\t<on the stick>\t\t\t");
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
}

TEST_F(UserLog, TemporariesOfItsKilledWritesGoAtTheStartAndNothingElse)
{
    const std::string folder = "/Flash/Line4/userlog/";
    const std::string own = "LINE4_2019-03-06_000.csv";
    // A temporary is a dot, the log file's name, ".tmp-" and six letters or digits. The rejected
    // names miss this pattern in one respect each, so a looser match would delete a file that is
    // not the log's to remove.
    const struct {
        std::string name;
        bool removed;
    } files[] = {
        {"." + own + ".tmp-Ab12Cd", true},
        {".line4_2019-03-07_001.CSV.tmp-zzzzzz", true}, // the listing takes any letter case
        {"." + own + ".tmp-Ab12C", false},              // one letter short
        {"." + own + ".tmp-Ab12Cde", false},            // one letter more
        {"." + own + ".tmp-Ab_2Cd", false},             // a letter the writer never picks
        {".LINE4_2019-03-06_000.txt.tmp-Ab12Cd", false}, // another file's
        {".OTHER_2019-03-06_000.csv.tmp-Ab12Cd", false}, // another log's
        {".notes.csv.tmp-Ab12Cd", false},
        {own, false},
    };
    for (const auto& file : files) {
        device.Put(folder + file.name, "x");
    }
    // Start alone has to do the cleaning: nothing is flushed before the check.
    Start();
    for (const auto& file : files) {
        EXPECT_EQ(Exists(folder + file.name), !file.removed) << file.name;
    }
}

TEST_F(UserLog, StartStopAndCloseWriteTheirLinesOnce)
{
    // With the stored setting off, Start makes the log but does not run it, so the first line is
    // "<Start Logging>" from the explicit call and not "<Start Logging at Startup>".
    project->activeSetting = false;
    UserLogger& log = Start();
    EXPECT_FALSE(log.IsActive());
    EXPECT_EQ(log.StartLogging(false), 1);
    EXPECT_TRUE(project->activeSetting);
    EXPECT_EQ(log.StartLogging(false), 1); // running already: nothing more
    // Suppression drops the text without stopping the log, while StopLogging ends it and leaves a
    // line. Neither "suppressed" nor "stopped" may appear later, so such texts are discarded and
    // not held back.
    log.SetSuppression(2);
    log.LogText("suppressed");
    log.SetSuppression(0);
    log.StopLogging(false);
    log.LogText("stopped");
    EXPECT_EQ(log.StartLogging(false), 1);
    log.Close(true);
    log.Close(true);
    EXPECT_EQ(Data(FilePath(Today, 0)),
              (std::vector<std::string>{"\t<Info>\t<Start Logging>", "\t<Info>\t<Stop Logging>",
                                        "\t<Info>\t<Start Logging>", "\t<Info>\t<Runtime Closed>"}));
}

TEST_F(UserLog, EventsTagsAlarmsAndMessagesFillTheirColumns)
{
    project->errorMessage = 11;
    StringTagValue password(20, DataModel::StrEncoding::Utf8);
    password.SetFlag4(true);
    password.SetSensitive(true);
    NumericValue<std::int16_t> speed(5);
    project->AddTag(7, password, "Login.Password");
    project->AddTag(8, speed, "Motor1.Speed");
    UserLogger& log = Start();
    log.LogUserLogin("anna");
    // The same user again leaves no second line, and neither does the second logout below. The
    // login line still has an empty user column, as the name applies from the next line on; the
    // logout line still carries it.
    log.LogUserLogin("anna");
    log.LogRenameRecipe("old", "new");
    log.LogChangeGroup("bob", 2);
    log.LogPersistentOnConnection(1, false);
    // Setting the text logs a change by itself, without a call to the log. Both columns show ****
    // for this sensitive tag, so neither the old nor the new text reaches the file.
    ASSERT_TRUE(password.SetText("secret"));
    log.LogStringTag(password);
    speed.SetFromInt16(7);
    // Of the three entries one becomes a line. The second differs in its second flag, which is
    // false, and the third has its first flag set; either is enough to leave the entry out.
    log.LogAlarmEntry({false, true, 1, "Tank.High", "1", "Tank full"});
    log.LogAlarmEntry({false, false, 1, "Tank.Low", "1", "not logged"});
    log.LogAlarmEntry({true, true, 0, "System", "1", "system entry"});
    // Number 11 is the one the project counts as an error, so it goes to the error log. Number 500
    // is not, and is still logged as an ordinary message.
    log.LogSystemMessage(11, "Can't write");
    log.LogSystemMessage(500, "Beyond the table");
    log.LogUserLogout();
    log.LogUserLogout();
    WriteOut(log);
    EXPECT_EQ(Data(FilePath(Today, 0)),
              (std::vector<std::string>{
                  "\t<Info>\t<Start Logging at Startup>",
                  "\t<Function>\t<User Login>\t\tanna",
                  "anna\t<Function>\t<Rename Recipe>\told\tnew",
                  "anna\t<Function>\t<Change Group>\t\tbob (Group 2)",
                  "anna\t<Function>\t<Persistent on Connection>\t\t 1 (Off)",
                  "anna\t<Tag Change>\tLogin.Password\t****\t****",
                  "anna\t<Tag Log>\tLogin.Password\t\t****",
                  "anna\t<Tag Change>\tMotor1.Speed\t5\t7\t",
                  "anna\t<Warning Log>\tTank.High\t\t1\tTank full",
                  "anna\t<Error Log>\tCan't write",
                  "anna\t<Message Log>\tBeyond the table",
                  "anna\t<Function>\t<User Logout>",
              }));
}

// A value that is no tag of the project (it has no name) leaves no line.
TEST_F(UserLog, ANamelessValueLeavesNoLine)
{
    NumericValue<std::int16_t> speed(5);
    NumericValue<std::int16_t> nameless(1);
    // The flag is set by hand because Start does not know this value. What keeps it out is the
    // empty path name the project returns; the change to speed beside it shows that logging itself
    // works.
    nameless.SetFlag4(true);
    project->AddTag(8, speed, "Motor1.Speed");
    UserLogger& log = Start();
    log.LogUserLogin("anna");
    speed.SetFromInt16(6);
    nameless.SetFromInt16(2);
    WriteOut(log);
    EXPECT_EQ(Data(FilePath(Today, 0)),
              (std::vector<std::string>{"\t<Info>\t<Start Logging at Startup>", "\t<Function>\t<User Login>\t\tanna",
                                        "anna\t<Tag Change>\tMotor1.Speed\t5\t6\t"}));
}

// The unit texts of the project's first text table, for the display formats.
class UnitTexts final : public RunnerTextsAbs {
public:
    UnitTexts() { RunnerTextsSlot::Install(this); }
    ~UnitTexts() override { RunnerTextsSlot::Remove(this); }
    UnitTexts(const UnitTexts&) = delete;
    UnitTexts& operator=(const UnitTexts&) = delete;
    // Number 101 gives the Celsius unit and other numbers the Fahrenheit one. The literals are
    // split because "C" and "F" are hex digits that would be read into the escape \xB0.
    std::string GetText(std::int32_t number) const override { return number == 101 ? "\xC2\xB0" "C" : "\xC2\xB0" "F"; }
    std::uint32_t GetImage(std::uint16_t, bool) override { return 0; }
};

TEST_F(UserLog, TagLinesShowTheValueThroughTheTagsDisplayBinding)
{
    // Format group 0: Celsius, or Fahrenheit (x 18 / 10 + 32), with one decimal.
    UnitTexts units;
    DisplayFormat celsius;
    celsius.decimals = 1;
    celsius.unitTextId = 101;
    DisplayFormat fahrenheit = celsius;
    fahrenheit.scalingKind = DisplayFormat::ScalingOffsetAfter;
    fahrenheit.numerator = 18;
    fahrenheit.denominator = 10;
    fahrenheit.offset = 32;
    fahrenheit.unitTextId = 102;
    project->formats.formats.push_back(std::make_unique<DisplayFormat>(celsius));
    project->formats.formats.push_back(std::make_unique<DisplayFormat>(fahrenheit));
    // The selector holds the two format indexes, 0 and 1, and starts at the first. Moving it on
    // switches what is bound to group 0 from Celsius to Fahrenheit.
    project->formats.selectors.push_back(std::make_unique<IndexCycler>(std::vector<std::uint16_t>{0, 1}));

    NumericValue<float> oven(0.0f);
    NumericValue<float> unbound(0.0f);
    StringTagValue pin(8, DataModel::StrEncoding::Utf8);
    pin.SetFlag4(true);
    project->AddTag(1, oven, "Oven.Temperature");
    project->AddTag(2, unbound, "Oven.Raw");
    project->AddTag(3, pin, "Door.Pin");
    project->bindings[&oven] = {0, 0};
    // The pin is not marked sensitive as the password in the columns test is; it has just this
    // binding, and its lines show **** all the same.
    project->bindings[&pin] = {0xFFFF, 7};
    UserLogger& log = Start();
    oven.SetFromFloat(12.5f);
    unbound.SetFromFloat(12.5f);
    // The first oven line is still queued here and yet appears in Celsius, so a line takes its
    // format when it is logged, not when it is written. The next one shows both values in the new
    // format: 12.5 x 1.8 + 32 = 54.5 and 100 x 1.8 + 32 = 212.
    project->formats.GetSelector(0)->Next();
    oven.SetFromFloat(100.0f);
    log.LogTagValue(oven);
    ASSERT_TRUE(pin.SetText("4711"));
    log.LogStringTag(pin);
    WriteOut(log);
    EXPECT_EQ(Data(FilePath(Today, 0)),
              (std::vector<std::string>{
                  "\t<Info>\t<Start Logging at Startup>",
                  "\t<Tag Change>\tOven.Temperature\t0.0\t12.5\t\xC2\xB0" "C",
                  "\t<Tag Change>\tOven.Raw\t0\t12.5\t", // without a format: never rounded
                  "\t<Tag Change>\tOven.Temperature\t54.5\t212.0\t\xC2\xB0" "F",
                  "\t<Tag Log>\tOven.Temperature\t\t212.0\t\xC2\xB0" "F",
                  "\t<Tag Change>\tDoor.Pin\t****\t****",
                  "\t<Tag Log>\tDoor.Pin\t\t****",
              }));
}

TEST_F(UserLog, ThreadsLoggingDuringBatchesLoseNoLineAndDoubleNone)
{
    UserLogger& log = Start();
    constexpr int Threads = 4;
    constexpr int PerThread = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&log, t] {
            for (int i = 0; i < PerThread; ++i) {
                log.LogText(std::to_string(t) + "-" + std::to_string(i));
                // True for i = 0, 97, 194 and 291, so each thread asks for four writes while the
                // others go on logging, besides the writes that fifty queued lines set off.
                if (i % 97 == 0) {
                    log.Flush(true);
                }
            }
        });
    }
    // The threads must be done before the last WriteOut, or lines logged after it would be missing
    // from the count.
    for (std::thread& thread : threads) {
        thread.join();
    }
    WriteOut(log);
    std::vector<std::string> data = Data(FilePath(Today, 0));
    // The start line and 4 x 300 texts make 1201. The count alone could hide a lost line behind a
    // doubled one; since each text is unique, sorting and looking for equal neighbours rules that
    // out.
    ASSERT_EQ(data.size(), 1u + Threads * PerThread);
    std::sort(data.begin(), data.end());
    EXPECT_EQ(std::adjacent_find(data.begin(), data.end()), data.end());
}

// Both the limit and the result's length are in bytes, not characters.
struct TruncateCase {
    const char* name;
    std::string text;
    std::size_t limit;
    std::string expected;
};

TEST(UserLogText, LongTextsAreCutOnWholeCharactersWithAnEllipsis)
{
    // The ellipsis takes three bytes in UTF-8, so a limit of 30 leaves at most 27 for the text.
    const std::string e = "\xE2\x80\xA6";
    const std::string umlaut = "\xC3\xA4";
    // A text as long as the limit is already cut: 29 bytes stay, 30 become 27 and the ellipsis. In
    // the fourth case 29 + 2 = 31 bytes are too long, so the character across the limit goes
    // whole. In the last, 40 bytes come down to twelve characters, 24 bytes, and with the ellipsis
    // to 27.
    for (const TruncateCase& c : {
             TruncateCase{"shorter", std::string(29, 'a'), 30, std::string(29, 'a')},
             TruncateCase{"exactly the limit", std::string(30, 'a'), 30, std::string(27, 'a') + e},
             TruncateCase{"longer", std::string(250, 'b'), 200, std::string(197, 'b') + e},
             TruncateCase{"a character across the limit", std::string(29, 'a') + umlaut, 30,
                          std::string(27, 'a') + e},
             TruncateCase{"two-byte characters", [&] { std::string s; for (int i = 0; i < 20; ++i) s += umlaut; return s; }(),
                          30, [&] { std::string s; for (int i = 0; i < 12; ++i) s += umlaut; return s + e; }()},
         }) {
        SCOPED_TRACE(c.name);
        const std::string cut = UserLogTruncate(c.text, c.limit);
        EXPECT_EQ(cut, c.expected);
        // Checked apart from the expected text, so a mistake in a case's own expectation cannot
        // let a result above the limit pass.
        EXPECT_LE(cut.size(), c.limit);
    }
}

} // namespace
