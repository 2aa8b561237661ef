// The runtime on a medium that says more than it holds: a stick's driver answered a 4-byte write
// of the user log with success but never made it, so the log's file is listed 4 bytes longer than
// can be read (here a preloaded library adds the 4 bytes to what fstat says of that file). The
// runtime reading that file to its listed end never closed, and no later start did either.

#include "tests/app/DemoInWindow.h"
#include "tests/app/VrnProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using TestSupport::VrnProcess;

namespace {

// Starts the runtime on the project, waits for its first screen and asks it to close; the exit
// code, or nothing when it did not end within 30 s of the request.
std::optional<int> RunUntilClosed(VrnProcess& vrn, const std::filesystem::path& debugLog)
{
    vrn.Start();
    EXPECT_TRUE(TestSupport::WaitFor([&] {
        return TestSupport::ReadFile(debugLog).find("Test[ScreenChangeTime]: Overview\t") != std::string::npos;
    })) << vrn.Stderr();
    vrn.Signal(SIGTERM);
    return vrn.Wait(std::chrono::seconds(30));
}

std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

// The log's file of today, made by a first run and then overstated: the runtime starts on it,
// closes when asked, keeps the file with every line it held, says what it found in its debug log
// and logs on in a new file.
TEST(LyingSizeProcessTest, TheRuntimeClosesOnALogFileWhoseSizeSaysMoreThanItHolds)
{
    TestSupport::TempDir dir;
    const std::filesystem::path demo = dir / "demo";
    std::filesystem::copy(std::filesystem::path(HMI_BINARY_DIR) / "examples" / "demo" / "project", demo,
                          std::filesystem::copy_options::recursive);
    const std::filesystem::path userlog = demo / "userlog";
    std::filesystem::remove_all(userlog);
    const std::vector<std::string> arguments{"-project", demo.string(), "-debug", "Test", "-dbglogpath"};

    std::vector<std::string> first = arguments;
    first.push_back((dir / "first.log").string());
    VrnProcess making(first);
    ASSERT_EQ(RunUntilClosed(making, dir / "first.log"), 0) << making.Stderr();
    const std::vector<std::filesystem::path> made = FilesIn(userlog);
    ASSERT_EQ(made.size(), 1u);
    const std::string before = TestSupport::ReadFile(made[0]);
    ASSERT_EQ(TestSupport::Occurrences(TestSupport::UserLogText(userlog), "<Runtime Closed>"), 1u);

    std::vector<std::string> second = arguments;
    second.push_back((dir / "second.log").string());
    VrnProcess vrn(second);
    vrn.SetEnvironment("LD_PRELOAD", HmiBuildFolders::kLyingSize);
    vrn.SetEnvironment("LYING_SIZE_PART", made[0].filename().string());
    EXPECT_EQ(RunUntilClosed(vrn, dir / "second.log"), 0) << vrn.Stderr();

    EXPECT_EQ(TestSupport::ReadFile(made[0]), before) << "kept as it was";
    const std::vector<std::filesystem::path> files = FilesIn(userlog);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(TestSupport::Occurrences(TestSupport::UserLogText(userlog), "<Runtime Closed>"), 2u)
        << TestSupport::UserLogText(userlog);
    const std::string found = made[0].filename().string() + " is listed as " + std::to_string(before.size() + 4) +
                              " bytes, but its end cannot be read";
    EXPECT_EQ(TestSupport::Occurrences(TestSupport::ReadFile(dir / "second.log"), found), 1u)
        << TestSupport::ReadFile(dir / "second.log");
}
