// A file the runtime does not keep is the operator's, whatever its mode: on a medium that keeps no
// modes (a USB stick or an SD card with FAT or exFAT, a network share) every file shows execute
// bits. Through the runtime's own start-up, an export replaces such a file of its name twice in a
// row, and a removal removes one: in a folder of this machine, and on a real exFAT medium where
// the machine can mount one.

#include "gui/GuiLoop.h"
#include "gui/RunnerGUIImpl.h"
#include "gui/SpecialFunctionsAbs.h"
#include "platform/hwservices/FakeDevice.h"
#include "project/AlarmHistoryEntry.h"
#include "project/AlarmServiceAbs.h"
#include "project/ProjectRoot.h"
#include "tests/app/ActingRuntime.h"
#include "tests/app/VrnProcess.h"
#include "tests/app/XDisplay.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "tools/projectwriter/CommunicationDemo.h"
#include "tools/projectwriter/GraphBlockRecords.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ProjectTableSections.h"
#include "trends/GraphBlockManager.h"
#include "utility/OperatorFileName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// A named namespace: the suite's files are compiled together.
namespace OwnFilesOnMedia {

namespace fs = std::filesystem;

// Runs a program (no shell) with its standard files on /dev/null, so that a daemon it leaves
// behind (the medium's file system) holds nothing of ours open; true when it ended with 0.
bool RunQuietly(const std::vector<std::string>& argv)
{
    std::vector<char*> pointers;
    for (const std::string& argument : argv) {
        pointers.push_back(const_cast<char*>(argument.c_str()));
    }
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return spawned == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// An exFAT image mounted at a folder through a loop device and the file system in user space, as
// the panel's desktop mounts a stick; unmounted and detached again however the test ends. A
// machine that cannot says why.
class ExfatMedium {
public:
    ExfatMedium(const fs::path& image, const fs::path& at) : m_at(at) { m_reason = Mount(image); }
    ~ExfatMedium()
    {
        if (m_mounted && ::umount2(m_at.c_str(), 0) != 0) {
            ::umount2(m_at.c_str(), MNT_DETACH);
        }
        if (!m_device.empty()) {
            if (const std::optional<fs::path> loop = Tool("losetup")) {
                RunQuietly({loop->string(), "-d", m_device});
            }
        }
    }
    ExfatMedium(const ExfatMedium&) = delete;
    ExfatMedium& operator=(const ExfatMedium&) = delete;

    // Empty once the medium is there.
    const std::string& Reason() const { return m_reason; }

private:
    // Why the medium is not there; empty once it is.
    std::string Mount(const fs::path& image)
    {
        const std::optional<fs::path> make = Tool("mkfs.exfat");
        const std::optional<fs::path> mount = Tool("mount.exfat-fuse");
        const std::optional<fs::path> loop = Tool("losetup");
        if (::geteuid() != 0) {
            return "mounting a medium needs root";
        }
        if (!make || !mount || !loop) {
            return "no mkfs.exfat, mount.exfat-fuse or losetup (packages exfatprogs, exfat-fuse)";
        }
        if (::access("/dev/fuse", R_OK | W_OK) != 0) {
            return "no /dev/fuse";
        }
        std::ofstream(image, std::ios::binary).close();
        fs::resize_file(image, 16 << 20);
        if (!RunQuietly({make->string(), image.string()})) {
            return "mkfs.exfat failed";
        }
        const std::optional<std::string> device =
            TestSupport::RunAndRead({loop->string(), "--find", "--show", image.string()});
        if (!device || device->empty()) {
            return "no loop device";
        }
        m_device = device->substr(0, device->find_last_not_of("\n ") + 1);
        m_mounted = RunQuietly({mount->string(), m_device, m_at.string()});
        return m_mounted ? std::string() : "the exFAT mount was refused";
    }

    static std::optional<fs::path> Tool(const char* name)
    {
        for (const char* folder : {"/usr/sbin", "/sbin", "/usr/bin", "/bin"}) {
            const fs::path path = fs::path(folder) / name;
            if (::access(path.c_str(), X_OK) == 0) {
                return path;
            }
        }
        return std::nullopt;
    }

    fs::path m_at;
    std::string m_device;
    bool m_mounted = false;
    std::string m_reason;
};

// The persistent memory (the alarm history's blocks) in a folder of the test's own while it runs.
class PersistentMemoryIn {
public:
    explicit PersistentMemoryIn(const fs::path& folder) : m_before(HwApi::FakeDevice::PersistentFolder())
    {
        HwApi::FakeDevice::SetPersistentFolder(folder);
    }
    ~PersistentMemoryIn() { HwApi::FakeDevice::SetPersistentFolder(m_before); }
    PersistentMemoryIn(const PersistentMemoryIn&) = delete;
    PersistentMemoryIn& operator=(const PersistentMemoryIn&) = delete;

private:
    fs::path m_before;
};

enum class Medium { FolderOfThisMachine, ExfatImage };

class OwnFilesOnMediaTest : public TestSupport::ActingRuntimeTest, public ::testing::WithParamInterface<Medium> {};

constexpr std::uint16_t kSystemHistoryAsText = 0x00CF;
constexpr std::uint16_t kBlock = 3;

TEST_P(OwnFilesOnMediaTest, AnExportReplacesAFileOfEveryModeTwiceAndARemovalRemovesIt)
{
    const fs::path project = dir / "p";
    const PersistentMemoryIn memory(dir / "PersistentMemory");
    ProjectWriter::ProjectFolder folder("Line1");
    auto permissions = std::make_shared<ProjectWriter::PermissionSection>();
    permissions->Add(kSystemHistoryAsText, 7);
    folder.File().SetSection(ProjectWriter::Slot::PairRecords, permissions);
    const ProjectWriter::CommunicationProjectTags tags = ProjectWriter::AddDemoCommunication(folder, false);
    ProjectWriter::SetArchivingBlock(folder.File(), kBlock, tags.tagIds.at("Tank level"));
    folder.Write(project);
    fs::create_directories(project / "data");
    std::optional<ExfatMedium> medium;
    if (GetParam() == Medium::ExfatImage) {
        medium.emplace(dir / "medium.img", project / "data");
        if (!medium->Reason().empty()) {
            GTEST_SKIP() << medium->Reason();
        }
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
        ASSERT_EQ(info.st_mode & 0777, 0777u) << file;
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
                         ::testing::Values(Medium::FolderOfThisMachine, Medium::ExfatImage),
                         [](const ::testing::TestParamInfo<Medium>& p) {
                             return p.param == Medium::ExfatImage ? std::string("ExfatImage")
                                                                  : std::string("FolderOfThisMachine");
                         });

} // namespace OwnFilesOnMedia
