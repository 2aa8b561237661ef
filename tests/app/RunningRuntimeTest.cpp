// The runtime on a project until it is closed: the demo project, a second runtime beside a
// running one (in the same runtime folder, or on the same project from another), and the close
// requests of the process.

#include "tests/app/DemoInWindow.h"
#include "tests/app/VrnProcess.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "utility/CharsetConversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <thread>

using TestSupport::VrnProcess;

namespace {

// The demo project as the build generated it, copied so that the run writes only its copy.
std::filesystem::path CopyOfDemo(const TestSupport::TempDir& dir)
{
    const std::filesystem::path demo = std::filesystem::path(HMI_BINARY_DIR) / "examples" / "demo" / "project";
    const std::filesystem::path copy = dir / "demo";
    std::filesystem::copy(demo, copy, std::filesystem::copy_options::recursive);
    // What an earlier run of the demo stored would make the start look done before it is.
    std::filesystem::remove_all(copy / "data");
    return copy;
}

bool Started(const std::filesystem::path& project)
{
    return std::filesystem::exists(project / "data" / "AppState");
}

} // namespace

TEST(RunningRuntimeTest, DemoProjectRunsUntilClosedAndEndsWithZero)
{
    for (int closeSignal : {SIGTERM, SIGINT}) {
        TestSupport::TempDir dir;
        const auto demo = CopyOfDemo(dir);
        ASSERT_TRUE(std::filesystem::exists(demo / "appl" / "Demo@Local.vpj"));
        VrnProcess vrn({"-project", demo.string()});
        vrn.Start();
        ASSERT_TRUE(TestSupport::WaitFor([&] { return Started(demo); })) << vrn.Stderr();
        EXPECT_TRUE(vrn.IsRunning()) << vrn.Stderr();
        vrn.Signal(closeSignal);
        EXPECT_EQ(vrn.Wait(std::chrono::seconds(30)), 0) << vrn.Stderr();
    }
}

TEST(RunningRuntimeTest, SecondRuntimeIsRefusedAndTheFirstRunsOn)
{
    TestSupport::TempDir dir;
    ProjectWriter::ProjectFolder project("Line1");
    project.Write(dir / "one");
    project.Write(dir / "two");

    VrnProcess first({"-project", (dir / "one").string()});
    first.Start();
    ASSERT_TRUE(TestSupport::WaitFor([&] { return Started(dir / "one"); })) << first.Stderr();

    VrnProcess second({"-project", (dir / "two").string()});
    second.ShareEnvironmentWith(first);
    EXPECT_EQ(second.Run(), 5);
    EXPECT_EQ(second.Stderr(),
              "Fatal Application Error: An unrecoverable error occurred 'VRN already running'. Executing clean "
              "shutdown.\n");
    EXPECT_TRUE(first.IsRunning());

    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(std::chrono::seconds(30)), 0) << first.Stderr();

    // Once the first has ended, a new start succeeds.
    VrnProcess third({"-project", (dir / "two").string(), "-readonly", "1"});
    third.ShareEnvironmentWith(first);
    EXPECT_EQ(third.Run(), 0) << third.Stderr();
}

// Two runtime folders (as two users, or two XDG_RUNTIME_DIR, have), one project: the second
// runtime stops before it touches the project's files, and the first one's log stays its own.
TEST(RunningRuntimeTest, ASecondRuntimeOnTheSameProjectIsRefusedWhateverItsRuntimeFolder)
{
    TestSupport::TempDir dir;
    const auto demo = CopyOfDemo(dir);
    VrnProcess first({"-project", demo.string()});
    first.Start();
    ASSERT_TRUE(TestSupport::WaitFor([&] { return Started(demo); })) << first.Stderr();

    VrnProcess second({"-project", demo.string()});
    ASSERT_NE(second.RunFolder(), first.RunFolder());
    second.Start();
    const std::optional<int> refused = second.Wait(std::chrono::seconds(30));
    if (!refused) {
        second.Signal(SIGTERM);
        second.Wait(std::chrono::seconds(30));
    }
    EXPECT_EQ(refused, 5) << second.Stderr();
    EXPECT_EQ(second.Stderr(),
              "Fatal Application Error: An unrecoverable error occurred 'VRN already running'. Executing clean "
              "shutdown.\n");

    // The first one runs on after the refusal.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(first.IsRunning());
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(std::chrono::seconds(30)), 0) << first.Stderr();

    const std::vector<std::string> lines = TestSupport::UserLogLines(demo / "userlog");
    const std::string all = TestSupport::UserLogText(demo / "userlog");
    const auto count = [&lines](const std::string& part) {
        return std::count_if(lines.begin(), lines.end(),
                             [&part](const std::string& line) { return line.find(part) != std::string::npos; });
    };
    EXPECT_EQ(count("<Start Logging"), 1) << all;
    EXPECT_EQ(count("<Runtime Closed>"), 1) << all;
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("<Runtime Closed>"), std::string::npos) << all;
    // Time order: the timestamps ("YYYY-MM-DD hh:mm:ss") of the entries never go back.
    std::string last;
    for (const std::string& line : lines) {
        if (line.size() > 19 && line[4] == '-' && line[10] == ' ') {
            EXPECT_GE(line.substr(0, 19), last) << all;
            last = line.substr(0, 19);
        }
    }
}

// A project lock that cannot be taken (a link, even a dangling one, a FIFO, a folder, a file with
// a second name) stops every start with a message that names it: no runtime ever runs unlocked
// beside another, the user log gets no start, and a file behind a second name keeps its mode.
TEST(RunningRuntimeTest, ALockThatCannotBeTakenStopsEveryStartAndNamesTheFile)
{
    namespace fs = std::filesystem;
    const struct {
        const char* what;
        std::function<void(const fs::path& lock, const fs::path& elsewhere)> plant;
        const char* fault;
    } traps[] = {
        {"a link", [](const fs::path& lock, const fs::path& elsewhere) { fs::create_symlink(elsewhere, lock); },
         "it is a link"},
        {"a dangling link",
         [](const fs::path& lock, const fs::path& elsewhere) { fs::create_symlink(elsewhere / "nx", lock); },
         "it is a link"},
        {"a FIFO", [](const fs::path& lock, const fs::path&) { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); },
         "it is not a plain file"},
        {"a folder", [](const fs::path& lock, const fs::path&) { fs::create_directory(lock); }, "it is a folder"},
        {"a second name", [](const fs::path& lock, const fs::path& elsewhere) { fs::create_hard_link(elsewhere, lock); },
         "it has more than one name"},
    };
    for (const auto& trap : traps) {
        SCOPED_TRACE(trap.what);
        TestSupport::TempDir dir;
        ProjectWriter::ProjectFolder("Line1").Write(dir / "p");
        fs::create_directories(dir / "p" / "data");
        std::ofstream(dir / "elsewhere") << "not a lock";
        fs::permissions(dir / "elsewhere", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                               fs::perms::others_read);
        const fs::path lock = dir / "p" / "data" / ".vrn.lock";
        trap.plant(lock, dir / "elsewhere");

        VrnProcess first({"-project", (dir / "p").string()});
        VrnProcess second({"-project", (dir / "p").string()});
        first.Start();
        second.Start();
        for (VrnProcess* vrn : {&first, &second}) {
            const std::optional<int> code = vrn->Wait(std::chrono::seconds(30));
            if (!code) {
                vrn->Signal(SIGTERM);
                vrn->Wait(std::chrono::seconds(30));
            }
            EXPECT_EQ(code, 5) << vrn->Stderr();
            EXPECT_EQ(vrn->Stderr(), "Fatal Application Error: An unrecoverable error occurred 'The project lock file '" +
                                         fs::canonical(dir / "p" / "data").string() + "/.vrn.lock" + "' cannot be used: " +
                                         trap.fault + "'. Executing clean shutdown.\n");
        }
        EXPECT_FALSE(Started(dir / "p"));
        EXPECT_TRUE(TestSupport::UserLogLines(dir / "p" / "userlog").empty());
        EXPECT_EQ(TestSupport::ReadFile(dir / "elsewhere"), "not a lock");
        EXPECT_EQ(fs::status(dir / "elsewhere").permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    }
}

// A project named through an absolute link, and with a "." part: the runtime writes its files there
// as it writes them anywhere else, and its state is kept across a restart (the user data it writes
// there: UserManagementWiringTest).
TEST(RunningRuntimeTest, AProjectThroughALinkOrWithADotPartKeepsItsState)
{
    namespace fs = std::filesystem;
    TestSupport::TempDir dir;
    const fs::path demo = CopyOfDemo(dir);
    fs::create_directory_symlink(demo, dir / "link");
    const std::string throughLink = (dir / "link").string();
    const std::string withDot = (dir / "." / "link").string();
    for (const std::string& project : {throughLink, withDot}) {
        SCOPED_TRACE(project);
        fs::remove(demo / "data" / "AppState");
        VrnProcess vrn({"-project", project});
        vrn.Start();
        ASSERT_TRUE(TestSupport::WaitFor([&] { return Started(demo); })) << vrn.Stderr();
        vrn.Signal(SIGTERM);
        EXPECT_EQ(vrn.Wait(std::chrono::seconds(30)), 0) << vrn.Stderr();
        EXPECT_TRUE(fs::is_regular_file(demo / "data" / "AppState"));
        EXPECT_FALSE(fs::exists(demo / "data" / "AppState.bad"));
    }
    // The state of the last run is read again by the next one, whichever way the project is named.
    const std::string state = TestSupport::ReadFile(demo / "data" / "AppState");
    ASSERT_FALSE(state.empty());
    VrnProcess again({"-project", withDot});
    again.Start();
    ASSERT_TRUE(TestSupport::WaitFor([&] { return again.IsRunning(); }));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    again.Signal(SIGTERM);
    EXPECT_EQ(again.Wait(std::chrono::seconds(30)), 0) << again.Stderr();
    EXPECT_FALSE(fs::exists(demo / "data" / "AppState.bad"));
    EXPECT_EQ(again.Stderr().find("AppState"), std::string::npos) << again.Stderr();
}

// The user action log is appended to its own file only: a link (symbolic or a second name) planted
// in the place of today's log file carries no line into the file elsewhere. An existing log goes
// on in the encoding its byte-order mark names (a UTF-8 or an 8-bit log of an earlier tool or
// version included); a log whose mark is damaged is kept as it is while the log goes on in a new
// file.
TEST(RunningRuntimeTest, TheUserLogNeverWritesThroughAPlantedLinkNorIntoADamagedFile)
{
    namespace fs = std::filesystem;
    const auto runOnce = [](const fs::path& demo) {
        VrnProcess vrn({"-project", demo.string()});
        vrn.Start();
        EXPECT_TRUE(TestSupport::WaitFor([&] { return Started(demo); })) << vrn.Stderr();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        vrn.Signal(SIGTERM);
        EXPECT_EQ(vrn.Wait(std::chrono::seconds(30)), 0) << vrn.Stderr();
        fs::remove(demo / "data" / "AppState");
    };
    const auto logFiles = [](const fs::path& demo) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(demo / "userlog")) {
            files.push_back(entry.path());
        }
        return files;
    };
    const struct {
        const char* what;
        std::function<void(const fs::path& log, const fs::path& elsewhere)> plant;
    } traps[] = {
        {"a symbolic link", [](const fs::path& log, const fs::path& elsewhere) { fs::create_symlink(elsewhere, log); }},
        {"a second name", [](const fs::path& log, const fs::path& elsewhere) { fs::create_hard_link(elsewhere, log); }},
    };
    for (const auto& trap : traps) {
        SCOPED_TRACE(trap.what);
        TestSupport::TempDir dir;
        const fs::path demo = CopyOfDemo(dir);
        runOnce(demo);
        const std::vector<fs::path> logs = logFiles(demo);
        ASSERT_EQ(logs.size(), 1u);
        const std::string was = TestSupport::ReadFile(logs[0]);
        fs::rename(logs[0], dir / "elsewhere.csv");
        trap.plant(logs[0], dir / "elsewhere.csv");
        runOnce(demo);
        EXPECT_EQ(TestSupport::ReadFile(dir / "elsewhere.csv"), was);
    }

    // The text of a UTF-16LE log with its mark, as UTF-8.
    const auto utf8Of = [](const std::string& utf16) {
        std::u16string wide;
        for (std::size_t i = 2; i + 1 < utf16.size(); i += 2) {
            wide.push_back(static_cast<char16_t>(static_cast<uint8_t>(utf16[i]) | (static_cast<uint8_t>(utf16[i + 1]) << 8)));
        }
        return KTN::Utility::WideToUtf8(wide);
    };
    const struct {
        const char* what;
        std::function<std::string(const std::string& utf16)> rewrite;
        bool continued;
    } earlier[] = {
        {"a UTF-8 log", [&](const std::string& utf16) { return "\xEF\xBB\xBF" + utf8Of(utf16); }, true},
        {"an 8-bit log", [&](const std::string& utf16) { return utf8Of(utf16); }, true},
        {"a UTF-16 log without its mark", [](const std::string& utf16) { return utf16.substr(2); }, false},
    };
    for (const auto& log : earlier) {
        SCOPED_TRACE(log.what);
        TestSupport::TempDir dir;
        const fs::path demo = CopyOfDemo(dir);
        runOnce(demo);
        const std::vector<fs::path> logs = logFiles(demo);
        ASSERT_EQ(logs.size(), 1u);
        const std::string before = log.rewrite(TestSupport::ReadFile(logs[0]));
        std::ofstream(logs[0], std::ios::binary | std::ios::trunc) << before;
        runOnce(demo);
        const std::string after = TestSupport::ReadFile(logs[0]);
        if (log.continued) {
            EXPECT_EQ(logFiles(demo).size(), 1u) << "the log goes on in its file";
            ASSERT_GT(after.size(), before.size());
            EXPECT_EQ(after.substr(0, before.size()), before);
            const std::string added = after.substr(before.size());
            EXPECT_NE(added.find("\t<Info>\t<Start Logging at Startup>"), std::string::npos) << added;
            EXPECT_EQ(added.find('\0'), std::string::npos) << "new lines in the file's own encoding";
        } else {
            EXPECT_EQ(after, before) << "the damaged file is kept as it was";
            EXPECT_EQ(logFiles(demo).size(), 2u) << "the log goes on in a new file";
        }
    }
}
