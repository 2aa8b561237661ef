// What a start runs as code and what it only reads, over the ways a project names a start.

#include "utility/CodeOfStart.h"
#include "utility/ProcessStart.h"

#include <gtest/gtest.h>

namespace {

TEST(CodeOfStart, TheProgramAndAnInterpretersScriptAreCodeEveryOtherArgumentIsData)
{
    struct Case {
        const char* program;
        const char* arguments;
        std::vector<std::string> programs;
        std::vector<std::string> scripts;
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
        // Names that only look like an interpreter's.
        {"shred", "data/a.csv", {"shred"}, {}},
        {"tools/bash-report", "data/a.csv", {"tools/bash-report"}, {}},
    };
    for (const Case& c : cases) {
        const StartCode code = CodeOfStart(c.program, SplitCommandLine(c.arguments));
        EXPECT_EQ(code.programs, c.programs) << c.program << " " << c.arguments;
        EXPECT_EQ(code.scripts, c.scripts) << c.program << " " << c.arguments;
    }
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
