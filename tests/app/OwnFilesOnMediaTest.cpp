// A file the runtime does not keep is the operator's, whatever its mode: on a medium that keeps no
// modes (a USB stick or an SD card with FAT or exFAT, a network share) every file shows execute
// bits. Through the runtime's own start-up, an export replaces such a file of its name twice in a
// row, and a removal removes one: in a folder of this machine, and on real exFAT and FAT media
// where the machine can mount them. Where a medium cannot set a mode at all, every file the
// runtime writes lands all the same, each time.

#include "gui/GuiLoop.h"
#include "gui/RunnerGUIImpl.h"
#include "gui/SpecialFunctionsAbs.h"
#include "platform/os/FileMode.h"
#include "project/AlarmHistoryEntry.h"
#include "project/AlarmServiceAbs.h"
#include "project/ProjectRoot.h"
#include "tests/app/ActingRuntime.h"
#include "tests/app/MountedMedium.h"
#include "tests/app/VrnProcess.h"
#include "tests/app/XDisplay.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "tools/projectwriter/CommunicationDemo.h"
#include "tools/projectwriter/GraphBlockRecords.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ProjectTableSections.h"
#include "trends/GraphBlockManager.h"
#include "userlog/UserLogger.h"
#include "utility/OperatorFileName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// A named namespace: the suite's files are compiled together.
namespace OwnFilesOnMedia {

namespace fs = std::filesystem;

enum class Medium { FolderOfThisMachine, ExfatImage, FatImage, Fat32Image };

// The medium a test's folder lies on: a folder of this machine, or a mounted image; empty when the
// folder is there, else why it cannot be.
std::string PutOnMedium(Medium medium, const fs::path& image, const fs::path& at,
                        std::optional<TestSupport::MountedMedium>& mounted)
{
    if (medium == Medium::FolderOfThisMachine) {
        fs::create_directories(at);
        return {};
    }
    const TestSupport::MediumKind kind = medium == Medium::FatImage     ? TestSupport::MediumKind::Fat
                                         : medium == Medium::Fat32Image ? TestSupport::MediumKind::Fat32
                                                                        : TestSupport::MediumKind::Exfat;
    mounted.emplace(kind, image, at);
    return mounted->Reason();
}

std::string MediumName(const ::testing::TestParamInfo<Medium>& p)
{
    switch (p.param) {
    case Medium::ExfatImage:
        return "ExfatImage";
    case Medium::FatImage:
        return "FatImage";
    case Medium::Fat32Image:
        return "Fat32Image";
    default:
        return "FolderOfThisMachine";
    }
}

class OwnFilesOnMediaTest : public TestSupport::ActingRuntimeTest, public ::testing::WithParamInterface<Medium> {};

constexpr std::uint16_t kSystemHistoryAsText = 0x00CF;
constexpr std::uint16_t kBlock = 3;

TEST_P(OwnFilesOnMediaTest, AnExportReplacesAFileOfEveryModeTwiceAndARemovalRemovesIt)
{
    const fs::path project = dir / "p";
    ProjectWriter::ProjectFolder folder("Line1");
    auto permissions = std::make_shared<ProjectWriter::PermissionSection>();
    permissions->Add(kSystemHistoryAsText, 7);
    folder.File().SetSection(ProjectWriter::Slot::PairRecords, permissions);
    const ProjectWriter::CommunicationProjectTags tags = ProjectWriter::AddDemoCommunication(folder, false);
    ProjectWriter::SetArchivingBlock(folder.File(), kBlock, tags.tagIds.at("Tank level"));
    folder.Write(project);
    std::optional<TestSupport::MountedMedium> medium;
    if (const std::string reason = PutOnMedium(GetParam(), dir / "medium.img", project / "data", medium);
        !reason.empty()) {
        GTEST_SKIP() << reason;
    }
    // The operator's files, of mode 0777 (on the medium every file is).
    const fs::path exported = project / "data" / "hist.txt";
    const fs::path archive = project / "data" / "old.gdb";
    for (const fs::path& file : {exported, archive}) {
        std::ofstream(file) << "the operator's";
        std::error_code ignored;
        fs::permissions(file, fs::perms::all, ignored);
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        ASSERT_NE(info.st_mode & 0111, 0u) << file;
    }

    std::vector<std::string> exports;
    bool removed = false;
    std::vector<std::string> texts;
    TestSupport::ActingRuntime runtime({"/opt/vrn", "-project", project.string()}, [&](RunnerGUIImpl& runner) {
        ProjectRoot& root = runner.GetProject();
        ASSERT_NE(root.GetAlarmService(), nullptr);
        SF::SpecialFunctionsAbs* functions = runner.GetSpecialFunctions();
        ASSERT_NE(functions, nullptr);
        const TestSupport::MessageRecorder messages;
        GuiLoop loop(runner);
        // Each export holds one system message more than the one before.
        for (std::uint32_t round = 0; round < 2; ++round) {
            Alarm::HistoryEntry entry = Alarm::HistoryEntry::FromSystemMessage(0, 11, 1000 + round);
            entry.SetPersistent();
            root.GetAlarmService()->AppendEntry(entry);
            const std::string before = TestSupport::ReadFile(exported);
            functions->Execute(kSystemHistoryAsText, SF::Argument::FromText(0, "hist.txt"), {}, nullptr,
                               SF::ModeScript, 1);
            // The export runs under the loading animation, a frame step later.
            TestSupport::WaitFor([&] {
                loop.Pass();
                return TestSupport::ReadFile(exported) != before;
            });
            exports.push_back(TestSupport::ReadFile(exported));
        }
        auto* manager = dynamic_cast<GraphBlockManager*>(root.GetGraphBlockManager());
        GraphBlock* archiving = manager != nullptr ? manager->FindGraphBlock(kBlock) : nullptr;
        ASSERT_NE(archiving, nullptr);
        archiving->SetArchiveOperation(GraphBlock::DeleteArchiveFile);
        ASSERT_TRUE(archiving->QueueArchiveOperation("old.gdb"));
        removed = TestSupport::WaitFor([&] { return !fs::exists(archive); });
        texts = messages.Texts();
    });
    EXPECT_EQ(runtime.Run(), 0);
    EXPECT_TRUE(runtime.acted);
    ASSERT_EQ(exports.size(), 2u);
    EXPECT_NE(exports[0], "the operator's") << "the first export";
    EXPECT_NE(exports[1], exports[0]) << "the second export";
    EXPECT_TRUE(removed);
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](const std::string& text) {
                                return text.find(KTN::Utility::InvalidFileNameText) != std::string::npos;
                            }),
              0)
        << ::testing::PrintToString(texts);
}

INSTANTIATE_TEST_SUITE_P(EachMedium, OwnFilesOnMediaTest,
                         ::testing::Values(Medium::FolderOfThisMachine, Medium::ExfatImage, Medium::FatImage,
                                           Medium::Fat32Image),
                         MediumName);

// How a test's files meet a medium that cannot set modes: a driver stood in for on a folder of
// this machine (every mode set answers ENOSYS, as a FAT driver in user space does), or a real FAT
// image, FAT16 or FAT32 (which also reports no size).
enum class ModesUnset { StoodInForTheDriver, FatImage, Fat32Image };

// While it lives, every mode the runtime sets is refused as such a driver refuses it.
class ModesRefused {
public:
    ModesRefused() : m_before(Os::ReplaceFileModeSetter([](int, mode_t) { return ENOSYS; })) {}
    ~ModesRefused() { Os::ReplaceFileModeSetter(m_before); }
    ModesRefused(const ModesRefused&) = delete;
    ModesRefused& operator=(const ModesRefused&) = delete;

private:
    Os::FileModeSetter m_before;
};

class ModesUnsetTest : public TestSupport::ActingRuntimeTest, public ::testing::WithParamInterface<ModesUnset> {};

// One state of a file: a whole-file write replaces it by another (its identity), a log line adds
// to it (its size).
std::pair<ino_t, off_t> StateOf(const fs::path& file)
{
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? std::pair<ino_t, off_t>{info.st_ino, info.st_size}
                                            : std::pair<ino_t, off_t>{};
}

// What the user log's files in `folder` hold together.
off_t LogSize(const fs::path& folder)
{
    off_t size = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".csv") {
            size += static_cast<off_t>(entry.file_size(error));
        }
    }
    return size;
}

// The busy demo's writers, called twice each through the runtime's own special functions: the
// alarm history export, the recipe save, the unit switch that saves "AppState", and a line of the
// user log written out. Every one of them replaces (or adds to) the file it wrote before, with no
// message.
TEST_P(ModesUnsetTest, EveryFileTheRuntimeWritesLandsEachTime)
{
    constexpr std::uint16_t kExportHistory = 0x00D6;
    constexpr std::uint16_t kSaveRecipeEntry = 0x0801;
    constexpr std::uint16_t kNextConversion = 0x1100;
    constexpr std::uint16_t kTextLog = 0x1004;
    const fs::path project = dir / "p";
    std::optional<TestSupport::MountedMedium> medium;
    std::optional<ModesRefused> refused;
    if (GetParam() != ModesUnset::StoodInForTheDriver) {
        medium.emplace(GetParam() == ModesUnset::FatImage ? TestSupport::MediumKind::Fat : TestSupport::MediumKind::Fat32,
                       dir / "medium.img", project);
        if (!medium->Reason().empty()) {
            GTEST_SKIP() << medium->Reason();
        }
    } else {
        refused.emplace();
    }
    ASSERT_TRUE(TestSupport::RunAndRead({(fs::path(HMI_BINARY_DIR) / "examples" / "demo" / "make_demo").string(),
                                         project.string(), "--busy"}));
    // Each file is there before the first write too: every write replaces one.
    const fs::path history = project / "data" / "hist.csv";
    std::ofstream(history) << "the operator's";

    struct Written {
        const char* what;
        std::vector<std::pair<ino_t, off_t>> states;
    };
    std::vector<Written> written = {{"the history export", {}}, {"the recipe table", {}}, {"AppState", {}},
                                    {"the user log", {}}};
    // The FAT driver in user space cannot make a file longer once it was closed and opened again
    // (its write answers EPERM, where exFAT's writes): the log's lines, which set no mode, are
    // checked where the driver is stood in for.
    const auto checked = [fat = GetParam() != ModesUnset::StoodInForTheDriver](const char* what) {
        return !fat || std::string(what) != "the user log";
    };
    std::vector<int> results;
    std::vector<std::string> texts;
    TestSupport::ActingRuntime runtime({"/opt/vrn", "-project", project.string()}, [&](RunnerGUIImpl& runner) {
        ProjectRoot& root = runner.GetProject();
        SF::SpecialFunctionsAbs* functions = runner.GetSpecialFunctions();
        UserLogger* log = UserLogger::Get();
        ASSERT_NE(functions, nullptr);
        ASSERT_NE(log, nullptr);
        ASSERT_NE(root.GetAlarmService(), nullptr);
        const TestSupport::MessageRecorder messages;
        GuiLoop loop(runner);
        const auto call = [&](std::uint16_t id, const SF::Argument& first, const SF::Argument& second) {
            results.push_back(functions->Execute(id, first, second, nullptr, SF::ModeScript, 1));
        };
        const auto states = [&] {
            return std::vector<std::pair<ino_t, off_t>>{StateOf(history), StateOf(project / "data" / "Batch.tab"),
                                                        StateOf(project / "data" / "AppState"),
                                                        {0, LogSize(project / "userlog")}};
        };
        for (std::uint32_t round = 0; round < 2; ++round) {
            Alarm::HistoryEntry entry = Alarm::HistoryEntry::FromSystemMessage(0, 11, 2000 + round);
            entry.SetPersistent();
            root.GetAlarmService()->AppendEntry(entry);
            const std::vector<std::pair<ino_t, off_t>> before = states();
            call(kExportHistory, SF::Argument::FromText(0, "hist"), {});
            call(kSaveRecipeEntry, SF::Argument::FromValue(SF::Argument::KindWord, 1),
                 SF::Argument::FromValue(SF::Argument::KindWord, 1));
            call(kNextConversion, {}, {});
            call(kTextLog, SF::Argument::FromText(0, "round " + std::to_string(round)), {});
            // What the runner's ten-second step does.
            runner.GetRunnerProject().SaveAppStateIfChanged();
            // The export runs under the loading animation, the state is saved and the log
            // written out a frame step or two later.
            std::vector<std::pair<ino_t, off_t>> now;
            TestSupport::WaitFor([&] {
                loop.Pass();
                log->Flush(true);
                log->WaitWritten();
                now = states();
                for (std::size_t i = 0; i < now.size(); ++i) {
                    if (now[i] == before[i] && checked(written[i].what)) {
                        return false;
                    }
                }
                return true;
            });
            for (std::size_t i = 0; i < written.size(); ++i) {
                written[i].states.push_back(now[i]);
            }
        }
        texts = messages.Texts();
    });
    EXPECT_EQ(runtime.Run(), 0);
    EXPECT_TRUE(runtime.acted);
    EXPECT_EQ(std::count(results.begin(), results.end(), 0), 0) << ::testing::PrintToString(results);
    for (const Written& file : written) {
        if (!checked(file.what)) {
            continue;
        }
        ASSERT_EQ(file.states.size(), 2u) << file.what;
        EXPECT_NE(file.states[0], (std::pair<ino_t, off_t>{})) << file.what << " was not written";
        EXPECT_NE(file.states[1], file.states[0]) << file.what << " was not written again";
    }
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](const std::string& text) { return text.find("file") != std::string::npos; }),
              0)
        << ::testing::PrintToString(texts);
}

INSTANTIATE_TEST_SUITE_P(EachWay, ModesUnsetTest,
                         ::testing::Values(ModesUnset::StoodInForTheDriver, ModesUnset::FatImage,
                                           ModesUnset::Fat32Image),
                         [](const ::testing::TestParamInfo<ModesUnset>& p) {
                             return p.param == ModesUnset::FatImage     ? std::string("FatImage")
                                    : p.param == ModesUnset::Fat32Image ? std::string("Fat32Image")
                                                                        : std::string("StoodInForTheDriver");
                         });

} // namespace OwnFilesOnMedia
