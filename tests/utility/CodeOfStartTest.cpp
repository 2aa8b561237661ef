// What a start runs as code and what it only reads, over the ways a project names a start.

#include "utility/CodeOfStart.h"
#include "utility/ProcessStart.h"
#include "tests/fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace {

TEST(CodeOfStart, TheProgramAndWhatItRunsAreCodeEveryOtherArgumentIsData)
{
    struct Case {
        const char* program;
        const char* arguments;
        std::vector<std::string> programs;
        std::vector<std::string> scripts;
        std::vector<std::string> classPath = {};
    };
    const Case cases[] = {
        // Exports handed to programs: only the program is code.
        {"sh", "tools/mail.sh data/hist.csv", {"sh"}, {"tools/mail.sh"}},
        {"viewer", "data/hist.txt", {"viewer"}, {}},
        {"cp", "data/hist.txt /media/usb0/hist.txt", {"cp"}, {}},
        {"xdg-open", "data/hist.csv", {"xdg-open"}, {}},
        {"tools/run", "tools/x.sh data/a.csv", {"tools/run"}, {}},
        {"data/hist.csv", "", {"data/hist.csv"}, {}},
        // An interpreter's options before its script, by any name of the interpreter.
        {"/usr/bin/python3.11", "-u tools/x.py data/a.csv", {"/usr/bin/python3.11"}, {"tools/x.py"}},
        {"python3", "-W ignore tools/x.py", {"python3"}, {"tools/x.py"}},
        {"python3", "-Wignore tools/x.py", {"python3"}, {"tools/x.py"}},
        {"bash", "-o pipefail -e run.sh data/a.csv", {"bash"}, {"run.sh"}},
        {"sh", "+o nounset run.sh", {"sh"}, {"run.sh"}},
        {"perl", "-w tools/x.pl data/a.csv", {"perl"}, {"tools/x.pl"}},
        {"sh", "-- -odd.sh", {"sh"}, {"-odd.sh"}},
        // A command text or the standard input: no file is code.
        {"sh", "-c \"cat data/hist.csv\"", {"sh"}, {}},
        {"bash", "-ec \"x data/hist.csv\"", {"bash"}, {}},
        {"python3", "-m http.server data", {"python3"}, {}},
        {"perl", "-e print data/hist.csv", {"perl"}, {}},
        {"node", "--eval=x data/hist.csv", {"node"}, {}},
        {"sh", "- data/hist.csv", {"sh"}, {}},
        {"sh", "", {"sh"}, {}},
        // "env" hands on to the program it names, past its options and variables.
        {"env", "LANG=C python3 tools/x.py data/a.csv", {"env", "python3"}, {"tools/x.py"}},
        {"/usr/bin/env", "-u HOME sh t.sh data/a.csv", {"/usr/bin/env", "sh"}, {"t.sh"}},
        {"env", "viewer data/a.csv", {"env", "viewer"}, {}},
        // Options that take the next word, letters and long words, before the script.
        {"perl", "-I lib tools/x.pl data/a.csv", {"perl"}, {"tools/x.pl"}},
        {"perl", "-Ilib -w tools/x.pl", {"perl"}, {"tools/x.pl"}},
        {"bash", "--rcfile f s.sh data/a.csv", {"bash"}, {"s.sh"}},
        {"bash", "--rcfile=f s.sh", {"bash"}, {"s.sh"}},
        {"php", "tools/x.php data/a.csv", {"php"}, {"tools/x.php"}},
        {"php", "-c php.ini -f tools/x.php", {"php"}, {"tools/x.php"}},
        {"php", "-r \"echo 1;\" data/a.csv", {"php"}, {}},
        {"java", "-jar tools/x.jar data/a.csv", {"java"}, {"tools/x.jar"}},
        {"java", "-cp lib -jar tools/x.jar", {"java"}, {"tools/x.jar"}, {"lib"}},
        {"java", "-m app/main data/a.csv", {"java"}, {}},
        // java's class path: jars and folders of code, the main class after it.
        {"java", "-cp tools/app.jar com.acme.Main data/a.csv", {"java"}, {"com.acme.Main"}, {"tools/app.jar"}},
        {"java", "-classpath classes:tools/app.jar::lib/* com.acme.Main", {"java"}, {"com.acme.Main"},
         {"classes", "tools/app.jar", "lib/*"}},
        {"java", "--class-path=tools/app.jar -jar tools/x.jar", {"java"}, {"tools/x.jar"}, {"tools/app.jar"}},
        // awk runs the files of -f; without one its first operand is a program text.
        {"awk", "-f tools/x.awk data/a.csv", {"awk"}, {"tools/x.awk"}},
        {"/usr/bin/gawk", "-F ; -f tools/a.awk --file=tools/b.awk data/a.csv", {"/usr/bin/gawk"},
         {"tools/a.awk", "tools/b.awk"}},
        {"awk", "-v x=1 {print} data/a.csv", {"awk"}, {}},
        // Wrappers hand on to the program they name, past their options and leading operands.
        // busybox's applets run inside it: each shell applet's script, a wrapper applet's program.
        {"busybox", "sh tools/s.sh data/a.csv", {"busybox"}, {"tools/s.sh"}},
        {"busybox", "ash tools/s.sh data/a.csv", {"busybox"}, {"tools/s.sh"}},
        {"/bin/busybox", "hush -e tools/s.sh", {"/bin/busybox"}, {"tools/s.sh"}},
        {"busybox", "bash -c \"x tools/s.sh\"", {"busybox"}, {}},
        {"busybox", "nohup tools/s.sh data/a.csv", {"busybox", "tools/s.sh"}, {}},
        {"busybox", "cat tools/s.sh", {"busybox"}, {}},
        {"ash", "tools/s.sh", {"ash"}, {"tools/s.sh"}},
        // wine runs the program it is given; what follows is that program's.
        {"wine", "tools/viewer.exe data/a.csv", {"wine", "tools/viewer.exe"}, {}},
        {"/usr/bin/wine64", "tools/viewer.exe", {"/usr/bin/wine64", "tools/viewer.exe"}, {}},
        // A script without "#!" handed to a wrapper is its program (execvp runs it as shell).
        {"nohup", "tools/s.sh data/a.csv", {"nohup", "tools/s.sh"}, {}},
        {"nohup", "tools/gone.sh", {"nohup", "tools/gone.sh"}, {}},
        {"nohup", "sh tools/x.sh", {"nohup", "sh"}, {"tools/x.sh"}},
        {"nice", "-n 5 python3 tools/x.py", {"nice", "python3"}, {"tools/x.py"}},
        {"timeout", "60 sh tools/x.sh", {"timeout", "sh"}, {"tools/x.sh"}},
        {"timeout", "-s KILL --kill-after 5 60 tools/run data/a.csv", {"timeout", "tools/run"}, {}},
        {"sudo", "-u operator LANG=C perl tools/x.pl", {"sudo", "perl"}, {"tools/x.pl"}},
        {"xterm", "-title log -e sh tools/x.sh", {"xterm", "sh"}, {"tools/x.sh"}},
        {"xterm", "-title tools/t.sh", {"xterm"}, {}},
        {"stdbuf", "-o L sh tools/x.sh", {"stdbuf", "sh"}, {"tools/x.sh"}},
        {"setsid", "-f nohup tools/run", {"setsid", "nohup", "tools/run"}, {}},
        // Names that only look like an interpreter's.
        {"shred", "data/a.csv", {"shred"}, {}},
        {"tools/bash-report", "data/a.csv", {"tools/bash-report"}, {}},
    };
    for (const Case& c : cases) {
        const StartCode code = CodeOfStart(c.program, SplitCommandLine(c.arguments));
        EXPECT_EQ(code.programs, c.programs) << c.program << " " << c.arguments;
        EXPECT_EQ(code.scripts, c.scripts) << c.program << " " << c.arguments;
        EXPECT_EQ(code.classPath, c.classPath) << c.program << " " << c.arguments;
    }
}

// A file is code by what it begins with, whatever its name and mode: an executable image or a
// "#!" script. Exports, texts and pictures never begin so.
TEST(CodeOfStart, AFileIsCodeByItsFirstBytes)
{
    const TestSupport::TempDir dir;
    const struct {
        const char* name;
        std::string bytes;
        bool code;
    } cases[] = {
        {"image", std::string("\x7f" "ELF\x02\x01", 6), true},
        {"script.sh", "#!/bin/sh\necho\n", true},
        {"bare", "#!", true},
        {"hist.csv", "Date;Time;Text\n", false},
        {"shifted.txt", " #!/bin/sh\n", false},
        {"short", std::string("\x7f" "EL", 3), false},
        {"picture.jpg", std::string("\xff\xd8\xff\xe0", 4), false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        std::ofstream(dir / c.name, std::ios::binary) << c.bytes;
        EXPECT_EQ(BeginsAsCode(c.bytes), c.code) << c.name;
        const int fd = ::open((dir / c.name).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(HoldsCode(fd), c.code) << c.name;
        ::close(fd);
    }
    const int folder = ::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_FALSE(HoldsCode(folder)) << "a folder is no file";
    ::close(folder);
}

TEST(CodeOfStart, AProgramsFamilyLeavesOutItsFolderAndVersion)
{
    EXPECT_EQ(ProgramFamily("/usr/bin/python3.11"), "python");
    EXPECT_EQ(ProgramFamily("perl5.36.0"), "perl");
    EXPECT_EQ(ProgramFamily("tools/sh"), "sh");
    EXPECT_EQ(ProgramFamily("bash-report"), "bash-report");
    EXPECT_EQ(ProgramFamily("2024"), "");
}

} // namespace
