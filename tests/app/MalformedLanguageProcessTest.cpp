// A language file that is not well-formed XML, met by the running runtime: it is refused as a
// whole, and the message names the file and the line of the fault, once however often the file
// is read.

#include "tests/app/VrnProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>

using TestSupport::VrnProcess;

TEST(MalformedLanguageProcessTest, TheMessageNamesTheFileAndTheLine)
{
    TestSupport::TempDir dir;
    const std::filesystem::path demo = std::filesystem::path(HMI_BINARY_DIR) / "examples" / "demo" / "project";
    const std::filesystem::path copy = dir / "demo";
    std::filesystem::copy(demo, copy, std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(copy / "data");

    // A stray '<' at the start of line 4 of the first language.
    const std::filesystem::path language = copy / "appl" / "lang" / "Demo_00.xml";
    std::ifstream in(language);
    ASSERT_TRUE(in);
    std::ostringstream text;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        text << (number == 4 ? "<" : "") << line << '\n';
    }
    in.close();
    std::ofstream(language, std::ios::trunc) << text.str();

    const std::filesystem::path log = dir / "vrn.log";
    VrnProcess vrn({"-project", copy.string(), "-debug", "Test", "-dbglogpath", log.string()});
    vrn.Start();
    // The first screen is up: every reader of the file (the system messages, the fonts, the three
    // text tables) has met the fault by now.
    EXPECT_TRUE(TestSupport::WaitFor(
        [&] { return TestSupport::ReadFile(log).find("Test[ScreenChangeTime]: Overview\t") != std::string::npos; }))
        << vrn.Stderr();
    // Said once in the boot error log and once in the debug log, the path as the project folder
    // was given.
    const std::string place = "/demo/appl/lang/Demo_00.xml (line 4: ";
    EXPECT_EQ(TestSupport::Occurrences(vrn.Stderr(), place), 1u) << vrn.Stderr();
    EXPECT_EQ(TestSupport::Occurrences(TestSupport::ReadFile(log), place), 1u) << TestSupport::ReadFile(log);
    EXPECT_EQ(vrn.Stderr().find("Demo_00.xml' !"), std::string::npos) << vrn.Stderr();
    EXPECT_TRUE(vrn.IsRunning()) << vrn.Stderr();
    vrn.Signal(SIGTERM);
    EXPECT_EQ(vrn.Wait(std::chrono::seconds(30)), 0) << vrn.Stderr();
}
