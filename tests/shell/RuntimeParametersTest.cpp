/*
 * Parses hand-made argument lists and checks four results of each run: the return code, the values
 * behind the getters, the message boxes and the text on standard output. Tests build a list with
 * Args, which puts a program path first, and hand it to Parse, which records boxes and output
 * around a single ParseAndCheck call. The cases cover the defaults, options with required and
 * optional values, rejected options and the printed help and version.
 */
#include "shell/RuntimeParameters.h"

#include "utility/MessageBox.h"

#include <gtest/gtest.h>

namespace {

// Holds all that one parse left behind, so a test can compare the return code with the boxes and
// the output of the same run.
struct Parsed {
    int result;
    RuntimeParameters parameters;
    std::vector<MessageBoxRecorder::Box> boxes;
    std::string output;
};

std::unique_ptr<Parsed> Parse(KTN::Core::ArgumentList arguments)
{
    auto parsed = std::make_unique<Parsed>();
    // The recorder must exist before ParseAndCheck runs, and its boxes are copied out below
    // because it ends with this function.
    MessageBoxRecorder recorder;
    testing::internal::CaptureStdout();
    parsed->result = parsed->parameters.ParseAndCheck(arguments);
    // This call also ends the capture. Google Test allows one stdout capture at a time, so the
    // pair must stay matched for the next Parse to work.
    parsed->output = testing::internal::GetCapturedStdout();
    parsed->boxes = recorder.Boxes();
    return parsed;
}

KTN::Core::ArgumentList Args(std::initializer_list<std::string> rest)
{
    KTN::Core::ArgumentList list{"/opt/hmi/bin/VRN"};
    list.insert(list.end(), rest);
    return list;
}

} // namespace

TEST(RuntimeParametersTest, DefaultsWithoutArguments)
{
    // The list is completely empty here, without even the program path that Args would add.
    auto p = Parse({});
    EXPECT_EQ(p->result, 0);
    const RuntimeParameters& r = p->parameters;
    EXPECT_EQ(r.GetDebugLogPath(), "VrnDebug.log");
    EXPECT_EQ(r.GetLogLevelText(), "Info");
    EXPECT_EQ(r.GetVisuName(), "Local");
    EXPECT_EQ(r.GetVisuGroup(), "Local");
    EXPECT_TRUE(r.IsGuiEnabled());
    EXPECT_FALSE(r.IsDebug() || r.IsQuit() || r.IsHelp() || r.IsReadOnly() || r.IsCommOff() || r.IsSimulation());
    EXPECT_FALSE(r.GetProjectFolder().empty());
    EXPECT_EQ(r.GetProjectFolder().back(), '/');
}

TEST(RuntimeParametersTest, OptionsAreCaseInsensitiveAndValuesKeepTheirCase)
{
    auto p = Parse(Args({"-PROJECT", "/Data/Line1", "-debug", "-commoff", "-readonly", "7", "-q2qport", "70000",
                         "-visu", "Line1@Main", "-dbglogpath", "/tmp/Log.txt", "-logfilter", "Setup,Screen",
                         "-atftest", "-noimageprefetch", "-useUngracefulCommShutdown", "-simulation"}));
    ASSERT_EQ(p->result, 0);
    const RuntimeParameters& r = p->parameters;
    EXPECT_EQ(r.GetProgramName(), "vrn");   // lower case, no ".exe" on this platform
    // The folder gets a closing slash, while the case of the value stays as given.
    EXPECT_EQ(r.GetProjectFolder(), "/Data/Line1/");
    EXPECT_TRUE(r.IsDebug());
    EXPECT_EQ(r.GetLogLevelText(), "Info");  // "-commoff" is not taken as a level
    EXPECT_TRUE(r.IsCommOff());
    EXPECT_TRUE(r.IsReadOnly());
    // The port is kept in 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(r.GetQ2QPort(), 4464);
    // "Line1@Main" is split at the '@', with the group before it and the visualisation name after
    // it.
    EXPECT_EQ(r.GetVisuGroup(), "Line1");
    EXPECT_EQ(r.GetVisuName(), "Main");
    EXPECT_EQ(r.GetDebugLogPath(), "/tmp/Log.txt");
    EXPECT_EQ(r.GetLogFilter(), "Setup,Screen");
    EXPECT_TRUE(r.IsAtfTest());
    EXPECT_TRUE(r.IsNoImagePrefetch());
    EXPECT_TRUE(r.IsUngracefulCommShutdown());
    // "-simulation" is accepted without a box, yet this flag stays off.
    EXPECT_FALSE(r.IsSimulation());
    EXPECT_TRUE(p->boxes.empty());
    EXPECT_NE(r.GetCommandLineText().find("-PROJECT /Data/Line1"), std::string::npos);
}

TEST(RuntimeParametersTest, OptionalValues)
{
    EXPECT_EQ(Parse(Args({"-debug", "Debug4"}))->parameters.GetLogLevelText(), "Debug4");
    // Without a number "-readonly" leaves the flag off, and so does "0" below; the 7 in the test
    // above turned it on.
    EXPECT_FALSE(Parse(Args({"-readonly"}))->parameters.IsReadOnly());
    auto zero = Parse(Args({"-readonly", "0", "-commoff"}));
    EXPECT_FALSE(zero->parameters.IsReadOnly());
    // "-commoff" still takes effect, so the "0" before it was consumed as the value of
    // "-readonly".
    EXPECT_TRUE(zero->parameters.IsCommOff());
    // A folder that already ends in a backslash gets no slash added.
    EXPECT_EQ(Parse(Args({"-project", "C:\\x\\"}))->parameters.GetProjectFolder(), "C:\\x\\");
}

TEST(RuntimeParametersTest, RejectedOptionsShowTheirOwnBox)
{
    // Each rejection text ends with this same tail, so the table below lists just the part that
    // differs.
    const std::string syntax = std::string("\n\nSyntax: vrn ") + RuntimeParametersBase::kSyntaxLine +
                               "\n\nThe system will shutdown.";
    struct Case {
        KTN::Core::ArgumentList arguments;
        std::string message;
    };
    // An unknown option is quoted in lower case ("-Foo" becomes "-foo"), while a known one appears
    // in the message's own spelling, as in '-dbgLogPath'. The last row has a value, but one
    // without '@'.
    const Case cases[] = {
        {Args({"-Foo"}), "Invalid argument: -foo"},
        {Args({"-project"}), "No directory given for parameter '-project'"},
        {Args({"-dbglogpath"}), "No path given for parameter '-dbgLogPath'"},
        {Args({"-logfilter"}), "No filter specified for parameter '-logfilter'"},
        {Args({"-q2qport"}), "No port given for parameter '-q2qport'"},
        {Args({"-visu"}), "No value given for parameter '-visu'. Value format GROUP@VISU"},
        {Args({"-VISU", "Main"}), "Invalid argument '-visu' wrong format."},
    };
    for (const Case& c : cases) {
        auto p = Parse(c.arguments);
        EXPECT_EQ(p->result, 2) << c.message;
        // A fatal check, because boxes[0] is read next.
        ASSERT_EQ(p->boxes.size(), 1u) << c.message;
        EXPECT_EQ(p->boxes[0].caption, "Invalid program argument");
        EXPECT_EQ(p->boxes[0].style, 8u);
        EXPECT_EQ(p->boxes[0].text, c.message + syntax);
    }
}

TEST(RuntimeParametersTest, HelpAndVersionPrintAndParsingGoesOn)
{
    auto p = Parse(Args({"-version", "-help", "-commoff"}));
    EXPECT_EQ(p->result, 0);
    EXPECT_TRUE(p->parameters.IsHelp());
    EXPECT_TRUE(p->parameters.IsCommOff());
    // The version text comes before the help text, in the order of the arguments, and nothing else
    // may be printed between or after them.
    EXPECT_EQ(p->output,
              "\nRuntime version \t:10.6.8 (46693) \nRuntime compiler version: 10.6 [27] (10006027)" +
                  RuntimeParameterHelpText());
    const std::string help = RuntimeParameterHelpText();
    // rfind with start position 0 can match only at the beginning, so this is a "starts with"
    // check.
    EXPECT_EQ(help.rfind("Quendal Runtime System\nSyntax: [-project <dir>]", 0), 0u);
    EXPECT_NE(help.find("[-help] [-version]\n\n-project\t\tPath to Quendal project."), std::string::npos);
    EXPECT_NE(help.find("-version\t\tDisplay executable and compiler version\n"), std::string::npos);
}
