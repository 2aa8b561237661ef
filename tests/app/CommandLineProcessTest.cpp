// "-help", rejected options and "-quit", run on the built runtime.

#include "tests/app/VrnProcess.h"
#include "tools/projectwriter/ProjectFolder.h"

#include <gtest/gtest.h>

#include <csignal>

using TestSupport::VrnProcess;

namespace {

// Shared by the help text and the box for rejected options, both compared in full, so a change to
// the option list is made once, here. The rejection cases below also cover -q2qport and -visu,
// which this list does not name.
const std::string kSyntax =
    "[-project <dir>] [-simulation] [-quit] [-commOff] [-noimageprefetch] [-debug [logLevel]] "
    "[-dbglogpath <filename>] [-logfilter <filterlist>] [-useUngracefulCommShutdown] [-help] [-version]";

} // namespace

TEST(CommandLineProcessTest, HelpPrintsTheHelpTextAndEndsWithZero)
{
    VrnProcess vrn({"-help"});
    EXPECT_EQ(vrn.Run(), 0);
    EXPECT_EQ(vrn.Stdout(),
              "Quendal Runtime System\n"
              "Syntax: " + kSyntax + "\n"
              "\n"
              "-project\t\tPath to Quendal project. If not declared, the parent\n"
              "\t\t\tdirectory will be used\n"
              "-commOff\t\tTurn off all communications\n"
              "-noimageprefetch\tDisable image prefetching at startup\n"
              "-quit\t\tTerminate other running VRN instances\n"
              "-useUngracefulCommShutdown\t\tapply this mode to skip certain procedures in communications at "
              "shutdown (refer communication documentation for details)\n"
              "-help\t\t\tThis help printout\n"
              "-debug\t\t\tActivates the logging output. If a log level is defined\n"
              "\t\t\tlogging up to this level will be used.\n"
              "-dbglogpath\t\tDefines the filename for the logging file\n"
              "-version\t\tDisplay executable and compiler version\n");
}

TEST(CommandLineProcessTest, VersionThenHelpPrintsBothAndEndsWithZero)
{
    VrnProcess vrn({"-version", "-help"});
    EXPECT_EQ(vrn.Run(), 0);
    // With start position 0, rfind can match only at the very beginning, so a result of 0 means
    // that the output starts with this text. The version block comes first and the help title
    // follows it directly; the rest of the help is left to the test above.
    EXPECT_EQ(vrn.Stdout().rfind("\nRuntime version \t:10.6.8 (46693) \nRuntime compiler version: 10.6 [27] (10006027)"
                                 "Quendal Runtime System\n",
                                 0),
              0u)
        << vrn.Stdout();
}

TEST(CommandLineProcessTest, RejectedOptionsShowTheirBoxAndEndWithFour)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // The unknown option comes back in lower case: -Unknown is reported as -unknown. -visu fails
    // in two ways: with nothing after it the value is missing, while Main is a value but lacks the
    // @ of GROUP@VISU.
    const Case cases[] = {
        {{"-Unknown"}, "Invalid argument: -unknown"},
        {{"-project"}, "No directory given for parameter '-project'"},
        {{"-dbglogpath"}, "No path given for parameter '-dbgLogPath'"},
        {{"-logfilter"}, "No filter specified for parameter '-logfilter'"},
        {{"-q2qport"}, "No port given for parameter '-q2qport'"},
        {{"-visu"}, "No value given for parameter '-visu'. Value format GROUP@VISU"},
        {{"-visu", "Main"}, "Invalid argument '-visu' wrong format."},
    };
    for (const Case& c : cases) {
        VrnProcess vrn(c.arguments);
        EXPECT_EQ(vrn.Run(), 4) << c.message;
        // The whole of stderr is compared, so any further output on it fails the case.
        EXPECT_EQ(vrn.Stderr(), "Invalid program argument: " + c.message + "\n\nSyntax: vrn " + kSyntax +
                                    "\n\nThe system will shutdown.\n")
            << c.message;
    }
}

// "-quit" closes the runtime of its runtime folder, whatever the program's file name.
TEST(CommandLineProcessTest, QuitClosesTheRunningRuntimeWhichEndsWithZero)
{
    TestSupport::TempDir dir;
    // A folder below the test's own: the runtime's device root lies beside its program's folder.
    const auto program = dir / "bin" / "vrn-quit-test";
    std::filesystem::create_directories(program.parent_path());
    std::filesystem::copy_file(HMI_VRN_PATH, program);
    ProjectWriter::ProjectFolder project("Line1");
    project.Write(dir / "project");

    VrnProcess runtime({"-project", (dir / "project").string()}, program.string());
    runtime.Start();
    // The AppState file is taken as the sign that the runtime is up. Without this wait, -quit
    // could run before there is a runtime to close.
    ASSERT_TRUE(TestSupport::WaitFor([&] { return std::filesystem::exists(dir / "project" / "data" / "AppState"); }));

    VrnProcess quit({"-quit"}, program.string());
    // Sharing the environment points -quit at the runtime folder of the process started above; the
    // copied program alone would not tie the two together.
    quit.ShareEnvironmentWith(runtime);
    EXPECT_EQ(quit.Run(), 0);
    EXPECT_EQ(runtime.Wait(std::chrono::seconds(30)), 0) << runtime.Stderr();
}

// "-quit" asks only the runtime of its own runtime folder (the one the single-instance rule
// counts): a runtime of another folder, of the same program, runs on; a folder whose runtime has
// gone is said to have none.
TEST(CommandLineProcessTest, QuitEndsOnlyTheRuntimeOfItsOwnRuntimeFolder)
{
    TestSupport::TempDir dir;
    ProjectWriter::ProjectFolder project("Line1");
    project.Write(dir / "first");
    project.Write(dir / "second");
    VrnProcess first({"-project", (dir / "first").string()});
    VrnProcess second({"-project", (dir / "second").string()});
    first.Start();
    second.Start();
    // Both runtimes must be up before the first -quit, or the second one's survival would prove
    // nothing.
    ASSERT_TRUE(TestSupport::WaitFor([&] {
        return std::filesystem::exists(dir / "first" / "data" / "AppState") &&
               std::filesystem::exists(dir / "second" / "data" / "AppState");
    }));

    VrnProcess quit({"-quit"});
    quit.ShareEnvironmentWith(first);
    EXPECT_EQ(quit.Run(), 0);
    // The exit code is 0 whether or not a runtime was found, so the empty stderr is what shows
    // that one was closed.
    EXPECT_EQ(quit.Stderr(), "");
    EXPECT_EQ(first.Wait(std::chrono::seconds(30)), 0) << first.Stderr();

    // Must come after the wait for first: only then is its folder without a runtime. The second
    // runtime is still up at this point, so the message also shows that it is not counted for this
    // folder.
    VrnProcess none({"-quit"});
    none.ShareEnvironmentWith(first);
    EXPECT_EQ(none.Run(), 0);
    EXPECT_EQ(none.Stderr(), "No running VRN instance to terminate\n");
    EXPECT_TRUE(second.IsRunning()) << second.Stderr();

    // Ends the second runtime through its own folder, which shows that it could have been closed
    // all along and was spared only because the earlier calls used the other folder.
    VrnProcess quitSecond({"-quit"});
    quitSecond.ShareEnvironmentWith(second);
    EXPECT_EQ(quitSecond.Run(), 0);
    EXPECT_EQ(quitSecond.Stderr(), "");
    EXPECT_EQ(second.Wait(std::chrono::seconds(30)), 0) << second.Stderr();
}
