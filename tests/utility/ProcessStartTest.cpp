#include "platform/logger/LogCapture.h"
#include "platform/os/LastError.h"
#include "platform/os/Process.h"
#include "tests/fixtures/ScopedEnv.h"
#include "tests/fixtures/TempDir.h"
#include "utility/Logging.h"
#include "utility/ProcessStart.h"
#include "utility/RuntimeOwnFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

TEST(SplitCommandLine, FollowsTheCommandLineQuotingRules) {
    struct Case {
        std::string text;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"a b\tc", {"a", "b", "c"}},
        {"\"C:\\Program Files\\log.csv\" -readOnly", {"C:\\Program Files\\log.csv", "-readOnly"}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"\"", {""}},
        {"\\\"quoted\\\"", {"\"quoted\""}},
        {"a\\\\\"b c\"", {"a\\b c"}},
        {"a\\b", {"a\\b"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"1234 \"/opt/vrn/vrn\" -project /data/p", {"1234", "/opt/vrn/vrn", "-project", "/data/p"}},
        {"x;rm -rf $(y) | z", {"x;rm", "-rf", "$(y)", "|", "z"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitCommandLine(c.text), c.arguments) << c.text;
    }
}

TEST(ProcessStart, RecorderSeesStartsAndShellOpensWithoutRunningThem) {
    ProcessStartRecorder recorder;
    ProcessInformation information;
    EXPECT_TRUE(StartProcess("/opt/vrn/restartcoordinator", {"42", "/opt/vrn/vrn"}, "", &information));
    EXPECT_TRUE(ShellExecuteOpen(ProcessStartInfo("viewer", "\"log 1.csv\" -readOnly")));
    recorder.SetResult(false);
    EXPECT_FALSE(ShellExecuteOpen(ProcessStartInfo("missing", "")));

    const auto requests = recorder.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].kind, LaunchRequest::Kind::Process);
    EXPECT_EQ(requests[0].program, "/opt/vrn/restartcoordinator");
    EXPECT_EQ(requests[0].arguments, (std::vector<std::string>{"42", "/opt/vrn/vrn"}));
    EXPECT_EQ(requests[1].kind, LaunchRequest::Kind::Shell);
    EXPECT_EQ(requests[1].arguments, (std::vector<std::string>{"log 1.csv", "-readOnly"}));
}

TEST(ProcessStart, RealStartHandsBackAWaitableProcess) {
    TestSupport::TempDir dir;
    ProcessInformation information;
    ASSERT_TRUE(StartProcess("touch", {"made by child"}, dir.Path().string(), &information));
    EXPECT_NE(information.processId, 0u);
    ASSERT_EQ(Os::WaitForSingleObject(information.process.Get(), Os::Infinite), Os::WaitObject0);
    EXPECT_TRUE(std::filesystem::exists(dir / "made by child")) << "one argument, in the working folder";
}

TEST(ProcessStart, MissingProgramFailsWithTheLastError) {
    EXPECT_FALSE(StartProcess("/nonexistent/restartcoordinator", {}, "", nullptr));
    EXPECT_EQ(Os::GetLastError(), Os::Error::FileNotFound);
    EXPECT_FALSE(ShellExecuteOpen(ProcessStartInfo("/nonexistent/tool", "-x")));
}

// A file is started when the system can run it, and opened as a document otherwise: the execute
// bits alone do not tell (every file on a FAT or exFAT stick shows them).
TEST(ProcessStart, AFileIsStartedWhenItIsAProgramAndOpenedOtherwise) {
    namespace fs = std::filesystem;
    TestSupport::TempDir dir;
    const auto make = [&dir](const char* name, const std::string& bytes, fs::perms mode) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        fs::permissions(dir / name, mode);
        return (dir / name).string();
    };
    std::ifstream image("/bin/true", std::ios::binary);
    const std::string elf{std::istreambuf_iterator<char>(image), std::istreambuf_iterator<char>()};
    ASSERT_EQ(elf.compare(0, 4, "\x7f" "ELF"), 0);
    const fs::perms runnable = fs::perms(0755);
    struct Case {
        std::string program;
        LaunchRequest::Kind kind;
        bool opened;
    };
    const Case cases[] = {
        {make("image", elf, runnable), LaunchRequest::Kind::Shell, false},
        {make("script.sh", "#!/bin/sh\necho\n", runnable), LaunchRequest::Kind::Shell, false},
        {make("hist.csv", "a;b\n1;2\n", runnable), LaunchRequest::Kind::Shell, true},
        {make("report.pdf", "%PDF-1.4\n", fs::perms::all), LaunchRequest::Kind::Shell, true},
        {make("empty.txt", "", runnable), LaunchRequest::Kind::Shell, true},
        {make("unset.sh", "#!/bin/sh\necho\n", fs::perms(0644)), LaunchRequest::Kind::Shell, true},
        {make("image-unset", elf, fs::perms(0644)), LaunchRequest::Kind::Shell, true},
        {"viewer-on-the-path", LaunchRequest::Kind::Shell, false},
        {(dir / "hist.csv").string(), LaunchRequest::Kind::Process, false},
    };
    for (const Case& c : cases) {
        LaunchRequest request;
        request.kind = c.kind;
        request.program = c.program;
        EXPECT_EQ(IsDocumentOpened(request), c.opened) << c.program;
    }
}

// What a start keeps: a bare program is the file the search path gives, not a namesake in the
// working folder; an argument that holds code is kept whatever program it is handed to, and the
// data an argument names stays free.
TEST(ProcessStart, AStartKeepsTheFileThatRunsAndEveryArgumentThatIsCode) {
    namespace fs = std::filesystem;
    TestSupport::TempDir dir;
    for (const char* folder : {"bin", "work/data", "work/tools"}) {
        fs::create_directories(dir / folder);
    }
    const auto make = [&dir](const char* name, const char* bytes, fs::perms mode) {
        std::ofstream(dir / name) << bytes;
        fs::permissions(dir / name, mode);
    };
    make("bin/viewer", "#!/bin/sh\n", fs::perms(0755));
    make("work/viewer", "a namesake\n", fs::perms(0755));
    make("work/data/hist.csv", "a;b\n", fs::perms(0755));
    make("work/tools/says.sh", "#!/bin/sh\n", fs::perms(0644));
    KTN::Utility::RuntimeOwnFiles own;
    KTN::Utility::RuntimeOwnFilesSlot::Install(&own);
    {
        const TestSupport::ScopedEnv path("PATH", (dir / "bin").c_str());
        KeepFilesOfStart("viewer", {"data/hist.csv", "tools/says.sh"}, (dir / "work").string());
    }
    KTN::Utility::RuntimeOwnFilesSlot::Remove(&own);
    const struct {
        const char* folder;
        const char* name;
        bool kept;
    } cases[] = {
        {"bin", "viewer", true},
        {"work/tools", "says.sh", true},
        {"work", "viewer", false},
        {"work/data", "hist.csv", false},
    };
    for (const auto& c : cases) {
        const int fd = ::open((dir / c.folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        EXPECT_EQ(own.Reaches(fd, c.name), c.kept) << c.folder << "/" << c.name;
        ::close(fd);
    }
}

// What a wrapper hands on to runs whatever it holds (execvp runs a file without "#!" as shell
// commands), and so do java's class path, a busybox shell's script and wine's program: each is
// kept as it is, there or not there yet. The program started is kept only while code lies there,
// and the data handed to a viewer or an opener stays free.
TEST(ProcessStart, WhatAWrapperOrALauncherRunsIsKeptWhateverItHoldsThereOrNot) {
    namespace fs = std::filesystem;
    using KTN::Utility::PlaceRule;
    TestSupport::TempDir dir;
    for (const char* folder : {"tools", "classes/com/acme", "lib", "data"}) {
        fs::create_directories(dir / folder);
    }
    const auto make = [&dir](const char* name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        fs::permissions(dir / name, fs::perms::all);
    };
    make("tools/s.sh", "echo s\n");
    make("tools/app.jar", std::string("PK\x03\x04", 4));
    make("tools/ash.sh", "echo ash\n");
    make("tools/viewer.exe", "MZ\x90");
    make("classes/com/acme/Main.class", "\xca\xfe\xba\xbe");
    make("lib/a.jar", std::string("PK\x03\x04", 4));
    make("data/hist.csv", "a;b\n");
    make("data/pic.jpg", "\xff\xd8\xff\xe0");
    make("data/report.txt", "report\n");
    KTN::Utility::RuntimeOwnFiles own;
    KTN::Utility::RuntimeOwnFilesSlot::Install(&own);
    const std::pair<const char*, const char*> starts[] = {
        {"nohup", "tools/s.sh data/hist.csv"},
        {"nohup", "tools/gone.sh"},
        {"timeout", "60 tools/later"},
        {"java", "-cp tools/app.jar:classes:lib/* com.acme.Main data/hist.csv"},
        {"java", "-classpath tools/new.jar com.acme.Main"},
        {"busybox", "ash tools/ash.sh data/hist.csv"},
        {"wine", "tools/viewer.exe data/hist.csv"},
        {"xdg-open", "data/pic.jpg"},
        {"data/report.txt", ""},
    };
    for (const auto& [program, arguments] : starts) {
        KeepFilesOfStart(program, SplitCommandLine(arguments), dir.Path().string());
    }
    KTN::Utility::RuntimeOwnFilesSlot::Remove(&own);
    const struct {
        const char* folder;
        const char* name;
        PlaceRule rule;
    } cases[] = {
        {"tools", "s.sh", PlaceRule::Kept},
        {"tools", "gone.sh", PlaceRule::Kept},
        {"tools", "later", PlaceRule::Kept},
        {"tools", "app.jar", PlaceRule::Kept},
        {"tools", "new.jar", PlaceRule::Kept},
        {"classes/com/acme", "Main.class", PlaceRule::Kept},
        {"classes/com/acme", "Other.class", PlaceRule::Kept},
        {"lib", "b.jar", PlaceRule::Kept},
        {"tools", "ash.sh", PlaceRule::Kept},
        {"tools", "viewer.exe", PlaceRule::Kept},
        {"data", "hist.csv", PlaceRule::Free},
        {"data", "pic.jpg", PlaceRule::Free},
        {"data", "report.txt", PlaceRule::NoCode},
    };
    for (const auto& c : cases) {
        const int fd = ::open((dir / c.folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        EXPECT_EQ(own.RuleAt(fd, c.name), c.rule) << c.folder << "/" << c.name;
        ::close(fd);
    }
}

// A start that fails leaves a line in the debug log that says what was started and why not:
// the program is not there, a bare name is not on the search path, a "#!" script's interpreter
// is missing, no desktop opener is there for a document, or the opener could not open it (no
// desktop: it ends with exit status 3, after the start has returned).
TEST(ProcessStart, AFailedStartSaysInTheDebugLogWhatAndWhy) {
    namespace fs = std::filesystem;
    TestSupport::TempDir dir;
    fs::create_directories(dir / "bin");
    fs::create_directories(dir / "no-desktop");
    std::ofstream(dir / "no-desktop" / DocumentOpener) << "#!/bin/sh\nexit 3\n";
    fs::permissions(dir / "no-desktop" / DocumentOpener, fs::perms(0755));
    std::ofstream(dir / "orphan.sh") << "#!/nonexistent/interpreter -e\necho\n";
    fs::permissions(dir / "orphan.sh", fs::perms(0755));
    std::ofstream(dir / "report.csv") << "a;b\n";
    const std::string orphan = (dir / "orphan.sh").string();
    const std::string report = (dir / "report.csv").string();
    // The folder searched for the opener: the system's, the test's empty one, or one whose
    // opener finds no desktop.
    enum class Opener { System, None, NoDesktop };
    struct Case {
        LaunchRequest::Kind kind;
        std::string program;
        std::vector<std::string> arguments;
        Opener opener;
        std::string line;
    };
    const Case cases[] = {
        {LaunchRequest::Kind::Shell, "/nonexistent/tool", {"-x", "a b"}, Opener::System,
         "Could not start \"/nonexistent/tool\" \"-x\" \"a b\": "},
        {LaunchRequest::Kind::Process, "no-such-program-on-the-path", {}, Opener::System,
         "Could not start \"no-such-program-on-the-path\": \"no-such-program-on-the-path\" is not on the search path"},
        {LaunchRequest::Kind::Shell, orphan, {}, Opener::System,
         "Could not start \"" + orphan + "\": its interpreter \"/nonexistent/interpreter\" is not there"},
        {LaunchRequest::Kind::Shell, report, {}, Opener::None,
         "Could not open \"" + report + "\" with the desktop's opener \"" + DocumentOpener + "\": \"" + DocumentOpener +
             "\" is not on the search path"},
        {LaunchRequest::Kind::Shell, report, {}, Opener::NoDesktop,
         "Could not open \"" + report + "\" with the desktop's opener \"" + DocumentOpener +
             "\": it ended with exit status 3"},
    };
    lq::Logger::LogCapture capture;
    lq::Logger::Filter::ClearForTest();
    SetLogOutput("VrnDebug.log");
    SetLogReportingLevel(lq::Logger::Log::Error);
    for (const Case& c : cases) {
        capture.Clear();
        LaunchRequest request;
        request.kind = c.kind;
        request.program = c.program;
        request.arguments = c.arguments;
        bool started = true;
        {
            // Only the test's empty folder is searched: no opener there.
            const TestSupport::ScopedEnv path("PATH");
            if (c.opener != Opener::System) {
                ::setenv("PATH", (dir / (c.opener == Opener::None ? "bin" : "no-desktop")).c_str(), 1);
            }
            started = DefaultProcessLauncher(request, nullptr);
        }
        // The opener's start succeeds; its failure comes when it ends.
        EXPECT_EQ(started, c.opener == Opener::NoDesktop) << c.program;
        std::vector<std::string> lines = capture.Lines();
        for (int waited = 0; lines.empty() && waited < 1000; ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            lines = capture.Lines();
        }
        ASSERT_EQ(lines.size(), 1u) << c.program << ": " << ::testing::PrintToString(lines);
        const std::string prefix = "Error[Process]: ";
        const std::size_t at = lines[0].find(prefix);
        ASSERT_NE(at, std::string::npos) << lines[0];
        const std::string text = lines[0].substr(at + prefix.size());
        // A line that ends in ": " goes on with the system's own word for the failure.
        if (c.line.ends_with(": ")) {
            EXPECT_TRUE(text.starts_with(c.line) && text.size() > c.line.size() + 1 && text.ends_with("\n")) << text;
        } else {
            EXPECT_EQ(text, c.line + "\n");
        }
    }
    CloseLogOutput();
    lq::Logger::Filter::ClearForTest();
}

} // namespace
