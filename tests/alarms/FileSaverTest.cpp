/*
 * Exercises the export of the alarm history to a text file, and what is left on disk when an
 * export is refused or fails. The tests append entries with fixed times to a service, call
 * ExportHistory on a name in the environment's folder and read the file back byte for byte. The
 * failure tests also look at the environment's log, and those that count messages take the count
 * before the export. The own-file slot and the disk space query live outside the fixture, so the
 * tests that set them put them back.
 */
#include "tests/alarms/AlarmTestSupport.h"

#include "alarms/AlarmEvent.h"
#include "platform/os/FileCalls.h"
#include "utility/AtomicFile.h"
#include "utility/RuntimeOwnFiles.h"
#include "utility/StreamFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <sys/mount.h>
#include <unistd.h>


namespace {

using Alarm::HistoryEntry;
using AlarmTest::Environment;
using AlarmTest::Service;

// ConstructFromParts takes the smallest part first; the order is turned round here so that the
// tests can write dates from year down to second.
uint32_t HistoryTime(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute, uint8_t second)
{
    return KTN::Utility::DateTime::ConstructFromParts(second, minute, hour, day, month, year).ToSortableSeconds();
}

// Binary mode keeps the byte order mark and the \r\n line ends as they are on disk. A file that
// cannot be opened reads as an empty string.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FileSaverTest : public testing::Test {
protected:
    // The service is built from env, so env has to stay declared before s: members are initialised
    // in declaration order. Alarms() is static and needs no finished object.
    FileSaverTest() : env(Alarms()), s(env, 2, 100)
    {
        env.Alarm(0).GetExtension().word3 = 7; // the number the operator knows
        env.Alarm(0).GetExtension().word1 = 1;
        // An entry must stay on one line of the file, so the exports are expected to drop the line
        // break and give "Tank levelhigh", with no blank in its place.
        s.alarmTexts[1] = "Tank level\nhigh";
    }
    // Alarm 0 keeps the default setup and alarm 1 is not persistent, so entries of alarm 1 show
    // what an export leaves out.
    static std::vector<AlarmTest::AlarmSetup> Alarms()
    {
        AlarmTest::AlarmSetup persistent;
        AlarmTest::AlarmSetup transient;
        transient.persistent = false;
        transient.severity = 1;
        return {persistent, transient};
    }
    void Add(uint32_t alarm, uint8_t flags, uint32_t time)
    {
        s.service->AppendEntry(Alarm::Event::FromTag(env.Alarm(alarm), flags, time));
    }
    std::string Path(const std::string& name) const { return (env.Dir() / name).string(); }

    Environment env;
    Service s;
};

TEST_F(FileSaverTest, LinesCarryStateNumberDateTimeAndTheTextOnOneLine)
{
    Add(0, Alarm::Event::Came, HistoryTime(2023, 6, 15, 7, 59, 0));
    Add(0, Alarm::Event::Gone, HistoryTime(2023, 6, 15, 8, 0, 5));
    Add(1, Alarm::Event::Came, HistoryTime(2023, 6, 15, 8, 1, 0)); // not persistent: never exported
    HistoryEntry system = HistoryEntry::FromSystemMessage(1, 11, HistoryTime(2023, 6, 15, 8, 2, 0));
    system.SetPersistent();
    s.service->AppendEntry(system);

    // Day 0 sets no limit to one day. The number 7 is padded to nine digits, Came is written as 1
    // and Gone as 0, and the system entry is absent because the first argument asks for alarms.
    s.service->ExportHistory(false, Path("hist.csv"), ';', 0, false);
    EXPECT_EQ(ReadFile(env.Dir() / "hist.csv"), "\xEF\xBB\xBF"
                                                "1;000000007;15.06.2023;07:59:00;Tank levelhigh\r\n"
                                                "0;000000007;15.06.2023;08:00:05;Tank levelhigh\r\n");
    // The same name again: the new content replaces the old instead of following it. The last
    // argument adds the severity column before the text.
    s.service->ExportHistory(false, Path("hist.csv"), '\t', 0, true);
    EXPECT_EQ(ReadFile(env.Dir() / "hist.csv"), "\xEF\xBB\xBF"
                                                "1\t000000007\t15.06.2023\t07:59:00\tERROR\tTank levelhigh\r\n"
                                                "0\t000000007\t15.06.2023\t08:00:05\tERROR\tTank levelhigh\r\n");
    s.service->ExportHistory(true, Path("system.csv"), ';', 0, true);
    const std::string systemFile = ReadFile(env.Dir() / "system.csv");
    // With start position 0, rfind can match only at the very beginning, so this checks a prefix
    // and leaves the message text open. The literal is split after \xBF because a hex escape
    // swallows the hex digits behind it, and the 1 would become part of it.
    EXPECT_EQ(systemFile.rfind("\xEF\xBB\xBF" "1;000000011;15.06.2023;08:02:00;WARN\t", 0), 0u) << systemFile;
}

TEST_F(FileSaverTest, ADayKeepsOnlyTheEntriesOfThatCalendarDay)
{
    // The entries sit at the edges of 1 March in a leap year: 23:59:59 on 29 February is one
    // second too early, 00:00:00 on 1 March already counts, and 00:00:01 on 2 March is past the
    // end.
    Add(0, Alarm::Event::Came, HistoryTime(2024, 2, 29, 23, 59, 59));
    Add(0, Alarm::Event::Gone, HistoryTime(2024, 3, 1, 0, 0, 0));
    Add(0, Alarm::Event::Came, HistoryTime(2024, 3, 1, 23, 0, 0));
    Add(0, Alarm::Event::Gone, HistoryTime(2024, 3, 2, 0, 0, 1));
    // Noon only names the day; the entry twelve hours earlier is still expected in the file.
    s.service->ExportHistory(false, Path("day.csv"), ';', HistoryTime(2024, 3, 1, 12, 0, 0), false);
    const std::string file = ReadFile(env.Dir() / "day.csv");
    EXPECT_EQ(file, "\xEF\xBB\xBF"
                    "0;000000007;01.03.2024;00:00:00;Tank levelhigh\r\n"
                    "1;000000007;01.03.2024;23:00:00;Tank levelhigh\r\n");
}

TEST_F(FileSaverTest, AFailedExportKeepsWhatWasThereAndSaysSo)
{
    Add(0, Alarm::Event::Came, HistoryTime(2024, 3, 1, 10, 0, 0));
    s.service->ExportHistory(false, Path("hist.csv"), ';', 0, false);
    const std::string first = ReadFile(env.Dir() / "hist.csv");
    // The name is taken by a folder: the new file cannot replace it.
    const std::filesystem::path taken = env.Dir() / "taken.csv";
    std::filesystem::create_directories(taken);
    std::ofstream(taken / "inside") << "old";
    s.service->ExportHistory(false, taken.string(), ';', 0, false);
    EXPECT_EQ(ReadFile(taken / "inside"), "old");
    bool reported = false;
    for (const AlarmTest::Message& m : env.Log().Messages()) {
        // The id alone could belong to another failed write, so the text must also name the path
        // that was refused.
        reported = reported || (m.id == 11 && m.text.find(taken.string()) != std::string::npos);
    }
    EXPECT_TRUE(reported);
    // Nothing half-written is left beside it.
    std::size_t files = 0;
    // The iterator does not descend, so "inside" is not counted and hist.csv is the one file
    // expected. A temporary left beside it would make two.
    for (const auto& entry : std::filesystem::directory_iterator(env.Dir())) {
        files += entry.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(files, 1u);
    EXPECT_EQ(ReadFile(env.Dir() / "hist.csv"), first);
}

// An export cleans what killed exports of its own file left, and only once the own-file rule let
// it write there: at a name the rule refuses (the user log's current file) nothing is cleaned,
// neither a killed write's temporary nor the one of the log's new file being written meanwhile,
// which still takes its name when the log closes it.
TEST_F(FileSaverTest, AnExportCleansOnlyItsOwnLeftoversAndOnlyAtANameItMayWrite)
{
    Add(0, Alarm::Event::Came, HistoryTime(2024, 3, 1, 10, 0, 0));
    const std::filesystem::path dir = env.Dir();
    KTN::Utility::RuntimeOwnFiles own;
    KTN::Utility::RuntimeOwnFilesSlot::Install(&own);
    KTN::Utility::KeepAsRuntimeFile(dir / "LOG_000.csv");
    // One leftover for the refused name, one for the name that is really exported and one for a
    // name that no export here uses. Only the second may vanish.
    for (const char* name : {".LOG_000.csv.tmp-Killed", ".hist.csv.tmp-Killed", ".other.csv.tmp-Killed"}) {
        std::ofstream(dir / name) << "left by a kill";
    }
    KTN::Utility::StreamFile log;
    ASSERT_TRUE(log.Open((dir / "LOG_000.csv").string(), KTN::Utility::StreamFile::ModeCreate,
                         KTN::Utility::StreamFile::Plain));
    ASSERT_TRUE(log.WriteText("line\r\n"));
    // Four letters plus \r\n make six bytes. The log stays open during both exports, so its
    // content is still in a temporary and takes the final name only at Close.
    ASSERT_EQ(log.Flush(), 6u);

    const std::size_t before = env.Log().Messages().size();
    s.service->ExportHistory(false, KTN::Utility::PlacedFile{dir.string(), "LOG_000.csv"}, ';', 0, false);
    s.service->ExportHistory(false, KTN::Utility::PlacedFile{dir.string(), "hist.csv"}, ';', 0, false);

    EXPECT_EQ(env.Log().Messages().size(), before + 1) << "the log's name is refused";
    std::vector<std::string> temporaries;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (KTN::Utility::AtomicWriteTarget(entry.path().filename().string())) {
            temporaries.push_back(entry.path().filename().string());
        }
    }
    const auto kept = [&](const std::string& name) {
        return std::find(temporaries.begin(), temporaries.end(), name) != temporaries.end();
    };
    const auto logs = std::count_if(temporaries.begin(), temporaries.end(),
                                    [](const std::string& name) { return name.rfind(".LOG_000.csv.tmp-", 0) == 0; });
    // Three are left: the killed and the live temporary of LOG_000.csv, and the one of other.csv.
    // The live one has a name chosen at run time, which is why it is counted by prefix.
    EXPECT_EQ(temporaries.size(), 3u) << ::testing::PrintToString(temporaries);
    EXPECT_TRUE(kept(".LOG_000.csv.tmp-Killed")) << "at a refused name nothing is cleaned";
    EXPECT_EQ(logs, 2) << "the log's new file is written on";
    EXPECT_TRUE(kept(".other.csv.tmp-Killed")) << "another file's";
    EXPECT_TRUE(log.Close());
    EXPECT_EQ(ReadFile(dir / "LOG_000.csv"), "line\r\n");
    EXPECT_EQ(ReadFile(dir / "hist.csv").rfind("\xEF\xBB\xBF", 0), 0u);
    // The slot was given the address of a local, so it is cleared before that local ends.
    KTN::Utility::RuntimeOwnFilesSlot::Remove(&own);
}

// A folder on a small file system of its own, filled up: every write there fails with ENOSPC.
// Mounting needs root; Reason() says why it is not there.
class FullFolder {
public:
    explicit FullFolder(const std::filesystem::path& at) : m_at(at)
    {
        std::filesystem::create_directories(at);
        if (::geteuid() != 0 || ::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=64k") != 0) {
            m_reason = "a small file system of its own needs root";
            return;
        }
        m_mounted = true;
        // Written before the filler, while there is still room, so that a file to be kept exists.
        std::ofstream(at / "hist.csv") << "kept";
        std::ofstream filler(at / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        // Flushing after each block hands it to the file system at once, so the lack of room shows
        // in the stream state and ends the loop. 64k hold at most sixteen blocks of 4096 bytes.
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
    }
    ~FullFolder()
    {
        if (m_mounted) {
            ::umount2(m_at.c_str(), MNT_DETACH);
        }
    }
    // A copy would unmount the same folder a second time.
    FullFolder(const FullFolder&) = delete;
    FullFolder& operator=(const FullFolder&) = delete;
    const std::string& Reason() const { return m_reason; }

private:
    std::filesystem::path m_at;
    bool m_mounted = false;
    std::string m_reason;
};

// A medium whose size is unknown (it reports 0 total blocks) gets the export; a full one fails
// the write itself and says so, and a known size too small is refused before any write. In each
// case the file already there is kept when the new one does not land.
TEST_F(FileSaverTest, TheWriteIsTriedWhereTheSizeIsUnknownAndAFullMediumSaysSo)
{
    struct Case {
        const char* what;
        std::uint64_t total;
        std::uint64_t free;
        bool full;
        bool lands;
        std::uint32_t message; // 0: none
    };
    // The figures are bytes: 1 << 20 is 1 MiB in total, with either 100 bytes or 512 KiB free.
    // Refusal by known size gives message 21, a write that fails gives message 11.
    const Case cases[] = {
        {"no size reported", 0, 0, false, true, 0},
        {"no size reported, full", 0, 0, true, false, 11},
        {"a size too small", 1 << 20, 100, false, false, 21},
        {"a size with room", 1 << 20, 1 << 19, false, true, 0},
    };
    Add(0, Alarm::Event::Came, HistoryTime(2024, 3, 1, 10, 0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path folder = env.Dir() / (c.full ? "full" : "medium");
        std::optional<FullFolder> full;
        if (c.full) {
            full.emplace(folder);
            // Without the mount the case is left out with a printed note, and the other cases
            // still run.
            if (!full->Reason().empty()) {
                std::printf("skipped \"%s\": %s\n", c.what, full->Reason().c_str());
                continue;
            }
        } else {
            std::filesystem::create_directories(folder);
            std::ofstream(folder / "hist.csv") << "kept";
        }
        // The query reports the sizes of this case whatever path is asked for. It holds references
        // to loop locals, so it is reset right after the export.
        Os::SetDiskSpaceQuery([&](const std::string&, uint64_t& caller, uint64_t& total, uint64_t& totalFree) {
            caller = totalFree = c.free;
            total = c.total;
            return true;
        });
        const std::size_t before = env.Log().Messages().size();
        s.service->ExportHistory(false, (folder / "hist.csv").string(), ';', 0, false);
        Os::SetDiskSpaceQuery({});
        const std::string file = ReadFile(folder / "hist.csv");
        EXPECT_EQ(file != "kept", c.lands) << file;
        const std::vector<AlarmTest::Message> messages = env.Log().Messages();
        std::vector<std::uint32_t> ids;
        for (std::size_t i = before; i < messages.size(); ++i) {
            ids.push_back(messages[i].id);
        }
        // Comparing the whole list also catches an extra message, not just a missing one.
        EXPECT_EQ(ids, c.message == 0 ? std::vector<std::uint32_t>{} : std::vector<std::uint32_t>{c.message});
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
        }
        // The unmount has to come first, because a folder that is still a mount point cannot be
        // removed.
        full.reset();
        std::filesystem::remove_all(folder);
    }
}

} // namespace
