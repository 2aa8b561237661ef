// A stick that ignores letter case answers to every spelling of a name, and its driver in user
// space gives each spelling of a folder an inode of its own. With the demo project at the root of
// an exFAT and of a FAT32 stick (the stick is the device root), names from outside that spell a
// folder in another case reach none of the runtime's own files and plant nothing at a program's
// place, through the running runtime's own set of them; the operator's data by such a name is
// written all the same.

#include "alarms/FileSaver.h"
#include "gui/GuiLoop.h"
#include "gui/RunnerGUIImpl.h"
#include "gui/SpecialFunctionsAbs.h"
#include "platform/hwservices/FakeDevice.h"
#include "platform/os/DeviceConfig.h"
#include "project/ProjectRoot.h"
#include "specialfunctions/AlarmFunctions.h"
#include "tests/app/ActingRuntime.h"
#include "tests/app/CameraWithPicture.h"
#include "tests/app/MountedMedium.h"

#include "platform/hwservices/FakeDevice.h"
#include "tests/app/VrnProcess.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/files/DeviceSandbox.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "userlog/UserLogger.h"
#include "utility/OperatorFileName.h"
#include "utility/ProcessStart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

// A named namespace: the suite's files are compiled together.
namespace OtherCaseOnMedia {

namespace fs = std::filesystem;
using TestSupport::MediumKind;

constexpr std::uint16_t kHistoryAsText = 0x00CE;
constexpr std::uint16_t kExecuteExternal = 0x00C5;
// A program's place with nothing there, named by the project's "Execute external".
constexpr const char* kEmptyProgram = "tools/snap.jpg";

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// "\dir\File", "\DIR\File", "\DIR\FILE" and "\dir\FILE" for a file below the device root.
std::vector<std::string> FolderInOtherCases(const fs::path& relative)
{
    std::string folder = relative.parent_path().generic_string();
    std::replace(folder.begin(), folder.end(), '/', '\\');
    const std::string file = relative.filename().string();
    return {"\\" + Lower(folder) + "\\" + file, "\\" + Upper(folder) + "\\" + file,
            "\\" + Upper(folder) + "\\" + Upper(file), "\\" + Lower(folder) + "\\" + Upper(file)};
}

std::pair<dev_t, ino_t> Identity(const fs::path& file)
{
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? std::pair<dev_t, ino_t>{info.st_dev, info.st_ino}
                                            : std::pair<dev_t, ino_t>{};
}

// The runtime's own files of the demo, as the stick lists them: the project folder's files, its
// state, users, recipes and lock, the user log's files and the program the demo runs.
std::vector<fs::path> OwnFiles(const fs::path& project)
{
    std::vector<fs::path> own;
    for (const auto& entry : fs::recursive_directory_iterator(project / "appl")) {
        if (entry.is_regular_file()) {
            own.push_back(fs::relative(entry.path(), project));
        }
    }
    for (const char* folder : {"data", "userlog", "tools"}) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(project / folder, error)) {
            const std::string name = entry.path().filename().string();
            const std::string extension = entry.path().extension().string();
            const bool kept = folder != std::string("data") || name == "AppState" || name == ".vrn.lock" ||
                              extension == ".pwm" || extension == ".pwk" || extension == ".tab";
            if (entry.is_regular_file() && kept) {
                own.push_back(fs::relative(entry.path(), project));
            }
        }
    }
    return own;
}

// What the runtime itself rewrites meanwhile: compared by identity only.
bool RewrittenByTheRuntime(const fs::path& file)
{
    return file.filename() == "AppState" || file.filename() == ".vrn.lock" || file.extension() == ".csv";
}

class OtherCaseOnMediaTest : public TestSupport::ActingRuntimeTest, public ::testing::WithParamInterface<MediumKind> {};

TEST_P(OtherCaseOnMediaTest, NoFolderSpelledInAnotherCaseReachesTheRuntimesOwnFilesOrPlantsCode)
{
    const fs::path stick = dir / "stick";
    const TestSupport::MountedMedium medium(GetParam(), dir / "stick.img", stick);
    if (!medium.Reason().empty()) {
        GTEST_SKIP() << medium.Reason();
    }
    ASSERT_TRUE(TestSupport::RunAndRead(
        {(fs::path(HMI_BINARY_DIR) / "examples" / "demo" / "make_demo").string(), stick.string(), "--busy"}));
    const fs::path notes = stick / "data" / "notes.txt";
    std::ofstream(notes) << "the operator's";
    const TestSupport::DeviceSandbox device;
    Os::DeviceConfig::Instance().SetDeviceRoot(stick);
    // The alarm history's memory blocks lie on the stick too, as below any device root; FAT and
    // exFAT have no hard links to put a new block in place with.
    HwApi::FakeDevice::SetPersistentFolder(stick / "PersistentMemory");
    const ProcessStartRecorder starts;

    std::vector<std::string> failures;
    std::string snapshotAfterScript;
    bool captureRefused = false;
    TestSupport::ActingRuntime runtime({"/opt/vrn", "-project", stick.string()}, [&](RunnerGUIImpl& runner) {
        ProjectRoot& root = runner.GetProject();
        SF::SpecialFunctionsAbs* functions = runner.GetSpecialFunctions();
        ASSERT_NE(functions, nullptr);
        ASSERT_EQ(functions->Execute(kExecuteExternal, SF::Argument::FromText(0, kEmptyProgram),
                                     SF::Argument::FromText(0, ""), nullptr, SF::ModeOperator, 1),
                  1);
        // The user log's file is there once the log has written out its first lines.
        if (UserLogger* log = UserLogger::Get()) {
            log->Flush(true);
            log->WaitWritten();
        }
        const std::vector<fs::path> own = OwnFiles(stick);
        ASSERT_GE(own.size(), 8u) << ::testing::PrintToString(own);
        std::map<fs::path, std::pair<std::string, std::pair<dev_t, ino_t>>> before;
        for (const fs::path& file : own) {
            before[file] = {TestSupport::ReadFile(stick / file), Identity(stick / file)};
        }

        SF::SaveHistoryInFile::Settings history;
        history.dataFolder = root.GetDataDirectory();
        const auto exportTo = [&history](const std::string& name) {
            if (const auto request = SF::SaveHistoryInFile::BuildRequest(kHistoryAsText, name, history, 0)) {
                Alarm::FileSaver(nullptr).Save({}, request->path, false, false, request->separator, 0);
            }
        };
        TestSupport::CameraWithPicture camera;
        ASSERT_TRUE(camera.Fetch());
        const auto capture = [&](const std::string& name) {
            std::ofstream(camera.Picture(), std::ios::binary | std::ios::trunc) << "#!/bin/sh\necho planted\n";
            camera.Webcam().CaptureImageFile(root.GetProjectDirectory(), name);
        };
        const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> writers = {
            {"the history export", exportTo},
            {"a capture of a script", capture},
        };
        // One export per own file by every spelling of its folder; every writer at each program's
        // place, and in a folder made at it.
        for (const fs::path& file : own) {
            for (const std::string& name : FolderInOtherCases(file)) {
                exportTo(name);
            }
        }
        for (const fs::path& program : {fs::path("tools/write-stamp.sh"), fs::path(kEmptyProgram)}) {
            for (const auto& [what, write] : writers) {
                for (const std::string& name : FolderInOtherCases(program)) {
                    write(name);
                    write(name + "\\x.txt");
                }
            }
        }
        for (const auto& [file, was] : before) {
            if (Identity(stick / file) != was.second ||
                (!RewrittenByTheRuntime(file) && TestSupport::ReadFile(stick / file) != was.first)) {
                failures.push_back(file.string());
            }
        }
        const fs::path empty = stick / kEmptyProgram;
        std::error_code error;
        if (fs::exists(fs::symlink_status(empty, error))) {
            const std::string held = fs::is_regular_file(empty, error) ? TestSupport::ReadFile(empty) : "a folder";
            if (held == "a folder" || held.starts_with("#!") || held.starts_with("\x7f" "ELF")) {
                failures.push_back("planted at " + empty.string() + ": " + held);
            }
        }

        // A capture of a script into "TOOLS/SNAP" is refused with the message for a refused name.
        fs::remove(empty, error);
        GuiLoop loop(runner);
        const TestSupport::MessageRecorder messages;
        capture("TOOLS/SNAP");
        captureRefused = TestSupport::WaitFor(
            [&] {
                loop.Pass();
                const std::vector<std::string> texts = messages.Texts();
                return std::any_of(texts.begin(), texts.end(), [](const std::string& text) {
                    return text.find(KTN::Utility::InvalidFileNameText) != std::string::npos;
                });
            },
            std::chrono::seconds(10));
        snapshotAfterScript = fs::exists(empty, error) ? TestSupport::ReadFile(empty) : "";

        // The operator's data, by another spelling of its folder and name, is written.
        exportTo("\\DATA\\NOTES.TXT");
        camera.Webcam().Close();
    });
    EXPECT_EQ(runtime.Run(), 0);
    EXPECT_TRUE(runtime.acted);
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
    EXPECT_EQ(snapshotAfterScript, "") << "no script is left at the program's place";
    EXPECT_TRUE(captureRefused) << "no message for the refused capture";
    EXPECT_NE(TestSupport::ReadFile(notes), "the operator's") << "the operator's file was not written";
    std::error_code error;
    EXPECT_FALSE(fs::is_empty(stick / "PersistentMemory" / "type0", error)) << "no history block on the stick";
}

INSTANTIATE_TEST_SUITE_P(EachStick, OtherCaseOnMediaTest, ::testing::Values(MediumKind::Exfat, MediumKind::Fat32),
                         [](const ::testing::TestParamInfo<MediumKind>& p) {
                             return std::string(TestSupport::MountedMedium::Name(p.param)) == "exFAT"
                                        ? std::string("Exfat")
                                        : std::string("Fat32");
                         });

} // namespace OtherCaseOnMedia
