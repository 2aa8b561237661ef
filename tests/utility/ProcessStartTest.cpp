#include "platform/os/LastError.h"
#include "platform/os/Process.h"
#include "tests/fixtures/TempDir.h"
#include "utility/ProcessStart.h"

#include <gtest/gtest.h>

#include <filesystem>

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

} // namespace
