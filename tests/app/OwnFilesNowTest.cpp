// The runtime's own files are the ones it holds now: a file the runtime replaced leaves its old
// identity behind, and the next file of a name from outside that gets it (the file system hands a
// freed inode out again) is written like any other. On the busy demo the alarm history export
// and the recipe saves run side by side for over a minute, and every export lands.

#include "tests/app/VrnProcess.h"
#include "tests/app/XDisplay.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/files/DeviceSandbox.h"
#include "tests/fixtures/files/ExportOfAName.h"
#include "utility/AtomicFile.h"
#include "utility/Exceptions.h"
#include "utility/OperatorFileName.h"
#include "utility/RuntimeOwnFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <tuple>

// A named namespace: the suite's files are compiled together.
namespace OwnFilesNow {

namespace fs = std::filesystem;

// One state of a file: its identity and when it was last written; another after every rewrite.
using FileState = std::tuple<dev_t, ino_t, long, long>;

std::optional<FileState> StateOf(const fs::path& file)
{
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return FileState{info.st_dev, info.st_ino, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

std::string Contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class OwnFilesNowTest : public ::testing::Test {
protected:
    OwnFilesNowTest()
    {
        fs::create_directories(data);
        KTN::Utility::RuntimeOwnFilesSlot::Install(&own);
    }
    ~OwnFilesNowTest() override { KTN::Utility::RuntimeOwnFilesSlot::Remove(&own); }

    TestSupport::DeviceSandbox device;
    fs::path data = device.Root() / "project" / "data";
    KTN::Utility::RuntimeOwnFiles own;
};

// The export's file holds the identity the recipe table had before a save replaced it (a second
// name of the same inode stands for the inode handed out again): the export is written, while
// the table as it is now, and a second name of it, are still refused.
TEST_F(OwnFilesNowTest, AnExportInTheIdentityOfAReplacedOwnFileIsWritten)
{
    const fs::path table = data / "Batch.tab";
    KTN::Utility::WriteFileAtomically(table, "first");
    own.AddFile(table);
    fs::create_hard_link(table, data / "hist.csv");
    EXPECT_FALSE(TestSupport::ExportOfAName(data.string(), "hist.csv", "refused")) << "a second name of the table as it is now";

    // The save replaces the table, as every save does; its first identity is now only the export's.
    KTN::Utility::WriteFileAtomically(table, "second");
    EXPECT_TRUE(TestSupport::ExportOfAName(data.string(), "hist.csv", "exported"));
    EXPECT_EQ(Contents(data / "hist.csv"), "exported");
    EXPECT_EQ(Contents(table), "second");

    fs::create_hard_link(table, data / "again.csv");
    for (const char* name : {"again.csv", "batch.TAB", "Batch.tab"}) {
        EXPECT_FALSE(TestSupport::ExportOfAName(data.string(), name, "refused")) << name;
    }
    EXPECT_EQ(Contents(table), "second");
}

// The busy demo, run headless with its debug log: the alarm history export every 7 s and the
// recipe save every 4 s. Each export rewrites "data/hist.csv" (a new state each time) for over
// a minute, the recipe table is replaced between them, and no export is refused.
TEST(OwnFilesBusyDemoProcessTest, EveryAlarmHistoryExportLandsBesideTheRecipeSaves)
{
    constexpr int kExports = 10; // 7 s apart: the last one over a minute after the first
    TestSupport::TempDir dir;
    const fs::path project = dir / "busy";
    ASSERT_TRUE(TestSupport::RunAndRead({(fs::path(HMI_BINARY_DIR) / "examples" / "demo" / "make_demo").string(),
                                         project.string(), "--busy"}));
    const fs::path log = dir / "vrn.log";
    TestSupport::VrnProcess vrn({"-project", project.string(), "-debug", "-dbglogpath", log.string()});
    vrn.SetEnvironment("VRN_DEVICE_ROOT", (dir / "device").string());
    vrn.Start();

    const fs::path history = project / "data" / "hist.csv";
    const fs::path table = project / "data" / "Batch.tab";
    std::set<FileState> exports;
    std::set<FileState> tables;
    std::optional<FileState> last;
    const auto note = [&] {
        if (const std::optional<FileState> now = StateOf(table)) {
            tables.insert(*now);
        }
        last = StateOf(history);
        if (last) {
            exports.insert(*last);
        }
    };
    for (int i = 0; i < kExports; ++i) {
        // The next export, a new state of the file; a refused one leaves it as it was.
        const std::optional<FileState> before = last;
        ASSERT_TRUE(TestSupport::WaitFor(
            [&] {
                note();
                return last && last != before;
            },
            std::chrono::seconds(60)))
            << "export " << i + 1 << " did not land\n"
            << vrn.Stderr();
        ASSERT_TRUE(vrn.IsRunning());
    }
    EXPECT_GE(exports.size(), static_cast<std::size_t>(kExports));
    EXPECT_GE(tables.size(), 3u) << "the recipe table was replaced between the exports";
    vrn.Signal(SIGTERM);
    EXPECT_EQ(vrn.Wait(std::chrono::seconds(60)), 0) << vrn.Stderr();
    const std::string text = TestSupport::ReadFile(log);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find(KTN::Utility::InvalidFileNameText), std::string::npos);
}

} // namespace OwnFilesNow
