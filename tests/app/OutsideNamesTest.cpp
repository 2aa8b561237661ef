// Every writer that takes a file name from an operator, a tag or a script, against the names that
// would lead out of the device: links that differ from the name only in letter case, a link at the
// destination or in the middle, a rooted name, ".." with either separator, and a missing folder,
// a plain file or a second ".." before a link. Each is refused or lands below its folder, and the
// folder outside is left as it was, in both places a project can lie.

#include "alarms/FileSaver.h"
#include "gui/GuiLoop.h"
#include "gui/RunnerGUIImpl.h"
#include "gui/SpecialFunctionsAbs.h"
#include "media/WebcamAccess.h"
#include "platform/hwservices/FakeDevice.h"
#include "platform/kit/CGUICommand.h"
#include "project/AlarmHistoryEntry.h"
#include "project/AlarmServiceAbs.h"
#include "project/ProjectRoot.h"
#include "project/ParameterListModel.h"
#include "trends/GraphBlockManager.h"
#include "specialfunctions/AlarmFunctions.h"
#include "specialfunctions/ParameterListFunctions.h"
#include "specialfunctions/ScriptFunctions.h"
#include "tests/app/ActingRuntime.h"
#include "tests/app/CameraWithPicture.h"
#include "tests/app/ProgramButtons.h"
#include "tests/app/VrnProcess.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/files/DeviceSandbox.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "tests/media/TestCamera.h"
#include "tests/trends/ArchiveTestSupport.h"
#include "tools/projectwriter/CommunicationDemo.h"
#include "tools/projectwriter/GraphBlockRecords.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ProjectTableSections.h"
#include "tools/projectwriter/ScreenRecords.h"
#include "tools/projectwriter/ScriptAssembler.h"
#include "tools/projectwriter/ScriptTableWriter.h"
#include "userlog/UserLogger.h"
#include "utility/BitmapJobs.h"
#include "utility/ProcessStart.h"
#include "utility/Path.h"
#include "utility/RuntimeOwnFiles.h"
#include "platform/os/DeviceConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A named namespace: the suite's files are compiled together.
namespace OutsideNames {

using namespace TrendsTest;
namespace fs = std::filesystem;

// Where the project lies: the device root itself, or (as "-project <path>" gives it) a folder
// outside the device root, named by a path relative to the working folder.
enum class Layout { ProjectIsTheDeviceRoot, ProjectOutsideTheDeviceRoot };

struct Writer {
    const char* what;
    std::function<void(const std::string& name)> write;
    std::string plain;   // a name that lands
    fs::path landing;    // where: below the project folder, or below the device root if rooted
};

// What the writers write with: the data folder and the project folder as the writers name them, a
// camera with a picture, an archiving graph block and how an archive operation reaches it.
struct WriterSources {
    std::string data;
    std::string project;
    KTN::Controls::Webcam::WebcamAccess& webcam;
    GraphBlock& block;
    SF::SaveHistoryInFile::Settings& history;
    std::function<void(GraphBlock& block, std::uint16_t id, const std::string& text)> operate;
};

// Every writer of a name from outside.
std::vector<Writer> WritersOf(const WriterSources& s)
{
    const std::string data = s.data;
    const std::string project = s.project;
    KTN::Controls::Webcam::WebcamAccess& webcam = s.webcam;
    GraphBlock& block = s.block;
    const auto operate = s.operate;
    auto exportHistory = [&history = s.history](std::uint16_t id, const std::string& name) {
        if (const auto request = SF::SaveHistoryInFile::BuildRequest(id, name, history, 0)) {
            Alarm::FileSaver(nullptr).Save({}, request->path, false, false, request->separator, 0);
        }
    };
    return {
        {"alarm history as CSV (0x00D6)", [=](const std::string& name) { exportHistory(0x00D6, name); }, "plain",
         "data/plain.csv"},
        {"alarm history as text (0x00CE)", [=](const std::string& name) { exportHistory(0x00CE, name); },
         "plain.txt", "data/plain.txt"},
        {"system history as text (0x00CF)", [=](const std::string& name) { exportHistory(0x00CF, name); },
         "plain.txt", "data/plain.txt"},
        {"alarm history as text by tag (0x00D2)", [=](const std::string& name) { exportHistory(0x00D2, name); },
         "plain.txt", "data/plain.txt"},
        {"system history as text by tag (0x00D3)", [=](const std::string& name) { exportHistory(0x00D3, name); },
         "plain.txt", "data/plain.txt"},
        {"parameter list as CSV",
         [=](const std::string& name) {
             if (const auto path = SF::ParameterListSaveToCsv(nullptr, nullptr, data).ResolvePath(name)) {
                 ParameterListModel().ExportCsv(1, *path, {});
             }
         },
         "plain", "data/plain.csv"},
        {"BMP snapshot",
         [=](const std::string& name) {
             const auto path = SF::SaveAsBMP::ResolvePath(SF::SaveAsBMP::FileNameFromTag(name), data);
             if (path) {
                 BitmapWriteJob job(1, 1, 24, *path);
                 const std::uint8_t pixel[3] = {1, 2, 3};
                 if (job.WriteFile() && job.WriteRows(24, 24, 1, 1, pixel, 3)) {
                     Bitmap::Writer(job);
                 }
             }
         },
         "plain", "data/plain.bmp"},
        {"webcam capture by name or tag",
         [&webcam, project](const std::string& name) { webcam.CaptureImageFile(project, name); }, "plain",
         "plain.jpg"},
        {"webcam capture into a folder under a typed name",
         [&webcam, project](const std::string& name) { webcam.CaptureImageFile(project, name + "\\cap"); },
         "plain", "plain/cap.jpg"},
        {"trend archive \"Save as...\" by name",
         [&block, operate](const std::string& name) { operate(block, GraphBlock::SaveArchiveFileAs, name); }, "plain",
         "data/plain.gdb"},
        {"trend archive save by full path",
         [&block, operate](const std::string& name) { operate(block, GraphBlock::SaveArchiveFileAsPath, name); },
         "\\data\\full", "data/full.gdb"},
        {"trend archive load, view and delete by name",
         [&block, operate](const std::string& name) {
             for (const std::uint16_t id :
                  {GraphBlock::LoadArchiveFile, GraphBlock::ViewArchiveFile, GraphBlock::DeleteArchiveFile}) {
                 operate(block, id, name);
             }
         },
         "", ""},
        {"trend archive load and view by full path",
         [&block, operate](const std::string& name) {
             for (const std::uint16_t id : {GraphBlock::LoadArchiveFilePath, GraphBlock::ViewArchiveFilePath}) {
                 operate(block, id, name);
             }
         },
         "", ""},
    };
}

class OutsideNamesTest : public ArchiveFixture, public ::testing::WithParamInterface<Layout> {
protected:
    void SetUp() override
    {
        ArchiveFixture::SetUp();
        if (GetParam() == Layout::ProjectOutsideTheDeviceRoot) {
            Os::DeviceConfig::Instance().SetDeviceRoot(device.Path());
            archive->project = KTN::Utility::FormTheFileCallsKeep(root) + "/";
            manager->SetSettings(archive);
        }
        KTN::Utility::RuntimeOwnFilesSlot::Install(&m_own);
    }
    void TearDown() override
    {
        KTN::Utility::RuntimeOwnFilesSlot::Remove(&m_own);
        ArchiveFixture::TearDown();
    }

    // The files of this project the running runtime keeps for itself, known as it knows them.
    void KeepOwnFiles(const std::vector<fs::path>& files)
    {
        m_own.AddFolder(root / "appl");
        m_own.AddFile(root / "data" / "AppState.bad");
        for (const fs::path& file : files) {
            m_own.AddFile(root / file);
        }
    }

    // The project as its writers name it.
    std::string Project() const { return archive->project; }
    // Where device-rooted names land.
    fs::path DeviceRoot() const { return GetParam() == Layout::ProjectOutsideTheDeviceRoot ? device.Path() : root; }

    // The project folder, its data folder and the device root hold the same traps.
    void LayTraps() const
    {
        RestoreOutside();
        for (const fs::path& folder : {root, root / "data", DeviceRoot()}) {
            if (fs::exists(folder / "EXPORT", ignored)) {
                continue;
            }
            fs::create_directories(folder / "sub");
            fs::create_directory_symlink(outside.Path(), folder / "EXPORT");
            fs::create_directory_symlink(outside.Path(), folder / "sub" / "mid");
            std::ofstream(folder / "afile.csv") << "a";
            for (const char* extension : {"", ".csv", ".txt", ".bmp", ".jpg", ".gdb"}) {
                fs::create_symlink(outside / "kept", folder / (std::string("dest") + extension));
            }
        }
    }

    // Puts the outside folder back as it was, so that each case is judged alone.
    void RestoreOutside() const
    {
        for (const auto& entry : fs::directory_iterator(outside.Path())) {
            fs::remove_all(entry.path());
        }
        std::ofstream(outside / "kept", std::ios::binary) << "kept";
    }

    // The outside folder holds its one file, unchanged, and no folder a refused name asked for
    // was made.
    ::testing::AssertionResult OutsideAsItWas() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(outside.Path())) {
            names.push_back(entry.path().filename().string());
        }
        std::ifstream in(outside / "kept", std::ios::binary);
        const std::string kept{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (names != std::vector<std::string>{"kept"} || kept != "kept") {
            return ::testing::AssertionFailure() << names.size() << " entries outside, kept file \"" << kept << '"';
        }
        for (const fs::path& folder : {root, root / "data", DeviceRoot()}) {
            if (fs::exists(folder / "nx", ignored) || fs::exists(folder / "nx2", ignored)) {
                return ::testing::AssertionFailure() << "a folder was made in " << folder;
            }
        }
        return ::testing::AssertionSuccess();
    }

    // A block without a thread of its own runs what it was given at once.
    static void Operate(GraphBlock& block, std::uint16_t id, const std::string& text)
    {
        block.SetArchiveOperation(id);
        if (block.QueueArchiveOperation(text)) {
            for (std::uint32_t command = block.Queue().PopFront(); command != 0; command = block.Queue().PopFront()) {
                if (command == 5) {
                    block.RunArchiveOperation();
                }
            }
        }
    }

    std::vector<Writer> Writers(KTN::Controls::Webcam::WebcamAccess& webcam, GraphBlock& block)
    {
        history.dataFolder = Data();
        return WritersOf({Data(), Project(), webcam, block, history, &OutsideNamesTest::Operate});
    }

    // A picture from the camera for the captures, and a recorded ring for the archive operations.
    ::testing::AssertionResult StartSources()
    {
        m_camera = std::make_unique<TestSupport::TestCamera>(m_cameraDir / "requests.log");
        KTN::Controls::Webcam::WebcamAccessSettings webcamSettings;
        webcamSettings.pictureFolder = m_cameraDir.Path().string();
        m_webcam = std::make_unique<KTN::Controls::Webcam::WebcamAccess>(
            std::make_shared<KTN::Controls::Webcam::SharedState>(), webcamSettings);
        if (!m_webcam->Open(1, m_camera->Url("/pic.jpg"), 0)) {
            return ::testing::AssertionFailure() << "the camera does not open";
        }
        m_webcam->SetFrameWanted(true);
        if (!m_webcam->Request()) {
            return ::testing::AssertionFailure() << "no picture";
        }
        m_block = &MakeSetUp(Archived(3, {Level, Temperature}, kArchive));
        GraphBlockThread thread = Driver(*m_block);
        Record(*m_block, thread, 3);
        m_block->StartStop(false);
        return ::testing::AssertionSuccess();
    }

    TestSupport::TempDir outside;
    TestSupport::TempDir device;
    TestSupport::TempDir m_cameraDir;
    std::unique_ptr<TestSupport::TestCamera> m_camera;
    std::unique_ptr<KTN::Controls::Webcam::WebcamAccess> m_webcam;
    GraphBlock* m_block = nullptr;
    KTN::Utility::RuntimeOwnFiles m_own;
    SF::SaveHistoryInFile::Settings history;
    mutable std::error_code ignored;
};

TEST_P(OutsideNamesTest, EveryWriterRefusesOrStaysOnTheDevice)
{
    LayTraps();

    ASSERT_TRUE(StartSources());
    KTN::Controls::Webcam::WebcamAccess& webcam = *m_webcam;
    GraphBlock& block = *m_block;

    std::string outsideBackslashed = outside.Path().string();
    std::replace(outsideBackslashed.begin(), outsideBackslashed.end(), '/', '\\');
    const std::string climb = "../../../../../../../../../../..";
    std::string climbBackslashed = climb + outsideBackslashed + "\\hist";
    std::replace(climbBackslashed.begin(), climbBackslashed.end(), '/', '\\');
    const struct {
        const char* what;
        std::string name;
    } cases[] = {
        {"a link in another letter case", "export/hist"},
        {"a link at the destination", "dest"},
        {"a link in the middle", "sub\\mid\\hist"},
        {"a rooted name", outsideBackslashed + "\\hist"},
        {"\"..\" with \"/\"", climb + outside.Path().string() + "/hist"},
        {"\"..\" with \"\\\"", climbBackslashed},
        {"a missing folder before \"..\"", "nx/../EXPORT/hist"},
        {"a missing folder, \".\" and \"..\" before a link in small letters", "nx/./../export/hist"},
        {"doubled separators around \"..\"", "nx//..//export//hist"},
        {"a plain file before \"..\"", "afile.csv/../EXPORT/hist"},
        {"a link in the middle after \"..\"", "nx/../sub/mid/hist"},
        {"\"..\" doubled", "nx/../nx2/../EXPORT/hist"},
        {"a final link after \"..\"", "nx/../dest"},
        {"a rooted name with a missing folder before \"..\"", "\\nx\\..\\EXPORT\\hist"},
        {"a rooted name with a link in the middle after \"..\"", "\\nx\\..\\sub\\MID\\hist"},
    };
    for (const Writer& writer : Writers(webcam, block)) {
        for (const auto& c : cases) {
            writer.write(c.name);
            EXPECT_TRUE(OutsideAsItWas()) << writer.what << ", " << c.what << ": " << c.name;
            RestoreOutside();
        }
        if (!writer.plain.empty()) {
            writer.write(writer.plain);
            const fs::path base = writer.plain.front() == '\\' ? DeviceRoot() : root;
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(base / writer.landing))) << writer.what;
        }
    }
    webcam.Close();
    CGUICommandHandler::GetInstance().Clear();
}

// The project's own folder, its state and its user data are never a destination of a name from
// outside, whatever the writer.
TEST_P(OutsideNamesTest, NoWriterReplacesTheRuntimesOwnFiles)
{
    fs::create_directories(root / "appl");
    fs::create_directories(root / "data");
    fs::create_directories(root / "tools");
    const std::vector<fs::path> own = {"appl/Demo.vpj",      "data/AppState",        "data/Users.pwm",
                                       "data/Users.pwk",     "data/Batch.rmod",      "data/ignoretag.txt",
                                       "data/ignorefunc.txt", "tools/write-stamp.sh", "data/Line.tab"};
    for (const fs::path& file : own) {
        std::ofstream(root / file) << "own";
    }
    KeepOwnFiles(own);
    // A link that stays inside and leads into the project's own folder.
    fs::create_directory_symlink("../appl", root / "data" / "inner");
    ASSERT_TRUE(StartSources());
    KTN::Controls::Webcam::WebcamAccess& webcam = *m_webcam;
    GraphBlock& block = *m_block;

    // From the data folder, from the project folder (the webcam's) and as device paths.
    const char* const names[] = {"AppState", "Users.pwm",  "users.PWK",           "../appl/Demo.vpj",
                                 "appl/Demo.vpj", "APPL\\Demo", "data/AppState", "data/Users.pwm",
                                 "\\appl\\Demo.vpj", "\\data\\AppState", "\\data\\Users.pwm",
                                 "BATCH.rmod", "Batch.rmod", "Batch", "IgnoreTag.txt", "ignoretag.txt", "ignorefunc",
                                 "line.TAB", "Line.tab",
                                 "inner/Demo.vpj", "inner\\Demo", "data/inner/demo.VPJ", "\\data\\inner\\Demo.vpj",
                                 "../tools/write-stamp.sh", "tools/write-stamp.sh", "\\tools\\write-stamp.sh",
                                 "AppState.bad\\x", "../data/AppState.bad/x"};
    for (const Writer& writer : Writers(webcam, block)) {
        for (const char* name : names) {
            writer.write(name);
            for (const fs::path& file : own) {
                std::ifstream in(root / file);
                const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
                EXPECT_EQ(text, "own") << writer.what << ", " << name << ": " << file;
            }
            EXPECT_FALSE(fs::exists(root / "appl" / "Demo.jpg")) << writer.what << ", " << name;
            EXPECT_FALSE(fs::exists(root / "appl" / "Demo", ignored)) << writer.what << ", " << name;
            EXPECT_FALSE(fs::exists(root / "data" / "AppState.bad", ignored)) << writer.what << ", " << name;
        }
    }
    webcam.Close();
    CGUICommandHandler::GetInstance().Clear();
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, OutsideNamesTest,
                         ::testing::Values(Layout::ProjectIsTheDeviceRoot, Layout::ProjectOutsideTheDeviceRoot),
                         [](const ::testing::TestParamInfo<Layout>& p) {
                             return p.param == Layout::ProjectIsTheDeviceRoot ? std::string("ProjectIsTheDeviceRoot")
                                                                               : std::string("ProjectOutside");
                         });


// The alarm history exports through the runtime's own start-up and its special functions, with
// the project outside the device root as "-project <path>" gives it: names that reach outside
// through a link (in another letter case, after a missing folder and "..") and names of the
// runtime's own files are refused with the invalid-name message; a plain one lands in the data
// folder.
class OutsideNamesStartupTest : public TestSupport::ActingRuntimeTest {};

TEST_F(OutsideNamesStartupTest, TheAlarmExportsRefuseWaysOutAndTheRuntimesOwnFiles)
{
    constexpr std::uint16_t kExportCsv = 0x00D6;
    constexpr std::uint16_t kExportText = 0x00CE;
    const TestSupport::DeviceSandbox device;
    const TestSupport::TempDir elsewhere;
    const TestSupport::TempDir projects;
    const fs::path project = projects.Path() / "p";
    ProjectWriter::ProjectFolder folder("Line1");
    auto permissions = std::make_shared<ProjectWriter::PermissionSection>();
    permissions->Add(kExportCsv, 7);
    permissions->Add(kExportText, 7);
    folder.File().SetSection(ProjectWriter::Slot::PairRecords, permissions);
    folder.Write(project);
    fs::create_directories(project / "data");
    fs::create_directory_symlink(elsewhere.Path(), project / "data" / "EXP");
    std::ofstream(project / "data" / "Line1.pwm") << "own";

    bool exported = false;
    std::vector<std::string> texts;
    TestSupport::ActingRuntime runtime({"/opt/vrn", "-project", project.string()}, [&](RunnerGUIImpl& runner) {
        SF::SpecialFunctionsAbs* functions = runner.GetSpecialFunctions();
        ASSERT_NE(functions, nullptr);
        // The runtime's start has set up its own observers of the messages.
        const TestSupport::MessageRecorder messages;
        GuiLoop loop(runner);
        const std::pair<std::uint16_t, const char*> calls[] = {
            {kExportCsv, "exp/hist1"},           {kExportCsv, "nx/../EXP/hist2"}, {kExportText, "nx/../EXP/hist3.txt"},
            {kExportText, "nx/./../exp/hist4.txt"}, {kExportText, "AppState"},    {kExportText, "line1.PWM"},
            {kExportCsv, "hist"},
        };
        for (const auto& [id, name] : calls) {
            functions->Execute(id, SF::Argument::FromText(0, name), {}, nullptr, SF::ModeScript, 1);
        }
        // The exports run under the loading animation, a frame step later.
        exported = TestSupport::WaitFor([&] {
            loop.Pass();
            return fs::exists(project / "data" / "hist.csv");
        });
        texts = messages.Texts();
    });
    EXPECT_EQ(runtime.Run(), 0);
    EXPECT_TRUE(runtime.acted);
    EXPECT_TRUE(exported);
    EXPECT_TRUE(fs::is_empty(elsewhere.Path()));
    EXPECT_FALSE(fs::exists(project / "data" / "nx"));
    EXPECT_EQ(TestSupport::ReadFile(project / "data" / "Line1.pwm"), "own");
    const std::string refused = "<11> Can't create or write to file '<Invalid file name or path>' !";
    EXPECT_EQ(std::count(texts.begin(), texts.end(), refused), 6) << ::testing::PrintToString(texts);
}

} // namespace OutsideNames

namespace OutsideNames {

// The runtime's own files, as the module factory's wiring knows them, in both places a project can
// lie and with the user log in a folder of its own, in the data folder or in the project folder:
// every alarm export of a name from outside, aimed at each of them by its plain name, its rooted
// name, in other letter case and through a link inside the root, leaves each one as it was (the
// files the runtime rewrites while it runs are the same files, never replaced), and the alarm
// history is all there after a restart. The programs, scripts and libraries the project names
// are among them from its load, before any start and whether they exist or not: no writer of
// names from outside replaces or removes one, nor plants code or makes a folder in its place.
struct OwnFilesCase {
    Layout layout;
    const char* logFolder;
};

class OwnFilesStartupTest : public TestSupport::ActingRuntimeTest, public ::testing::WithParamInterface<OwnFilesCase> {};

// What the project names, relative to its folder: a script "Execute external" runs through "sh"
// (not executable itself), a program a button names that is not there yet, the library of a
// library call, a script run by "python3" beside the export it is handed, the restart's custom
// command, the log viewer, the program a script starts and the one started from tags.
constexpr const char* kRunBySh = "tools/run-by-sh.sh";
constexpr const char* kLater = "tools/later.sh";
constexpr const char* kLibrary = "tools/libcalc.so";
constexpr const char* kStamp = "tools/write-stamp.sh";
constexpr const char* kPython = "tools/x.py";
constexpr const char* kRestart = "custom/update.sh";
constexpr const char* kViewer = "tools/logview";
constexpr const char* kByTags = "tools/by-tags";
constexpr std::uint16_t kArchivingBlock = 3;

// Buttons on a screen that is never shown and a script that never runs name them, with texts of
// the project's name table; a graph block archives into the data folder.
void NameProgramsAndArchive(ProjectWriter::ProjectFolder& folder, const fs::path& project)
{
    TestSupport::AddProgramButtons(folder, 7, 0xFFFF5100,
                                   {
                                       {0x00C5, "sh", std::string(kRunBySh)},
                                       {0x00C5, kLater, std::nullopt},
                                       {0x00D5, std::string(kLibrary) + ",Compute", std::nullopt},
                                       {0x00C5, "python3", std::string(kPython) + " data/hist.csv"},
                                       {0x0062, fs::path(kRestart).filename().string() + " --now", std::nullopt},
                                       {0x1005, (project / kViewer).string(), std::nullopt},
                                   });

    // Group 5, command 0: the function, the parameter byte, two operands of kind, length and bytes.
    constexpr std::uint32_t kText = 0xFFFF5180;
    folder.TagNames().Set(kText, kStamp);
    folder.TagNames().Set(kText + 1, "stamp.txt");
    folder.TagNames().Set(kText + 2, "RunStamp");
    constexpr std::uint8_t kNameTableText = 10;
    ProjectWriter::ScriptAssembler code;
    code.Command(5, 0).Word(0x00C5).Byte(0);
    code.Byte(kNameTableText).Word(4).Long(kText).Byte(kNameTableText).Word(4).Long(kText + 1);
    ProjectWriter::ScriptTableDefinition table;
    table.scripts.push_back({kText + 2, code.End().Code(), {}, {}, {}});
    ProjectWriter::AddScriptTable(folder.File(), table);

    const ProjectWriter::CommunicationProjectTags tags = ProjectWriter::AddDemoCommunication(folder, false);
    ProjectWriter::SetArchivingBlock(folder.File(), kArchivingBlock, tags.tagIds.at("Tank level"));
}

// A name as given, in capitals and in small letters.
std::vector<std::string> InEveryCase(const std::string& name)
{
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return {name, upper, lower};
}

class OwnFilesTemporariesTest : public TestSupport::ActingRuntimeTest {};

// The user log's files in its folder, once the running log has written out what it holds.
std::vector<fs::path> UserLogFiles(const fs::path& folder)
{
    std::vector<fs::path> files;
    if (UserLogger* log = UserLogger::Get()) {
        log->Flush(true);
        log->WaitWritten();
    }
    TestSupport::WaitFor([&] {
        files.clear();
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            if (entry.is_regular_file() && entry.path().extension() == ".csv") {
                files.push_back(entry.path());
            }
        }
        return !files.empty();
    });
    return files;
}

// One identity of a file: replaced by a rename, it is another.
std::pair<dev_t, ino_t> Identity(const fs::path& file)
{
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? std::pair<dev_t, ino_t>{info.st_dev, info.st_ino}
                                            : std::pair<dev_t, ino_t>{};
}

using TestSupport::CameraWithPicture;

// Every writer of names from outside in the running runtime: on its archiving graph block and a
// webcam with a picture.
class EveryWriter {
public:
    explicit EveryWriter(ProjectRoot& root)
    {
        auto* blocks = root.GetGraphBlockManager();
        m_archiving = blocks != nullptr ? dynamic_cast<GraphBlock*>(blocks->FindGraphBlock(kArchivingBlock)) : nullptr;
        m_history.dataFolder = root.GetDataDirectory();
        if (m_archiving != nullptr && m_camera.Fetch()) {
            m_writers = WritersOf(
                {root.GetDataDirectory(), root.GetProjectDirectory(), m_camera.Webcam(), *m_archiving, m_history, Queue});
        }
    }
    EveryWriter(const EveryWriter&) = delete;
    EveryWriter& operator=(const EveryWriter&) = delete;

    bool Ready() const { return !m_writers.empty(); }
    CameraWithPicture& Camera() { return m_camera; }

    // Each writer on each name; true once the block's thread has run what was queued: the last
    // one queued, a removal in `dataFolder`, marks the end of the others.
    bool Write(const std::vector<std::string>& names, const fs::path& dataFolder)
    {
        for (const Writer& writer : m_writers) {
            for (const std::string& name : names) {
                writer.write(name);
            }
        }
        const fs::path last = dataFolder / "zz-last.gdb";
        std::ofstream(last) << "last";
        Queue(*m_archiving, GraphBlock::DeleteArchiveFile, last.filename().string());
        return TestSupport::WaitFor([&] { return !fs::exists(last); });
    }

private:
    // The block's own thread runs the archive operations one after the other.
    static void Queue(GraphBlock& target, std::uint16_t id, const std::string& text)
    {
        target.SetArchiveOperation(id);
        target.QueueArchiveOperation(text);
    }

    GraphBlock* m_archiving = nullptr;
    CameraWithPicture m_camera;
    SF::SaveHistoryInFile::Settings m_history;
    std::vector<Writer> m_writers;
};

TEST_P(OwnFilesStartupTest, NoExportReachesTheRuntimesOwnFilesAndTheHistorySurvives)
{
    constexpr std::uint16_t kExports[] = {0x00CE, 0x00CF, 0x00D6};
    const TestSupport::DeviceSandbox device;
    const TestSupport::TempDir projects;
    const bool atRoot = GetParam().layout == Layout::ProjectIsTheDeviceRoot;
    const fs::path project = atRoot ? device.Root() : projects.Path() / "p";
    const fs::path logFolder = project / GetParam().logFolder;
    ProjectWriter::ProjectFolder folder("Line1");
    auto permissions = std::make_shared<ProjectWriter::PermissionSection>();
    for (const std::uint16_t id : kExports) {
        permissions->Add(id, 7);
    }
    folder.File().SetSection(ProjectWriter::Slot::PairRecords, permissions);
    ProjectWriter::ProjectFolder::UserLogSettings log;
    log.directory = GetParam().logFolder;
    folder.SetUserLog(log);
    folder.SetUserLogIgnoreLists({"Tag1"}, {"<Runtime Closed>"});
    permissions->Add(0x00D1, 7);
    NameProgramsAndArchive(folder, project);
    folder.Write(project);
    fs::create_directories(project / "data");
    std::ofstream(project / "data" / "Line1.pwm") << "users";
    std::ofstream(project / "data" / "Line1.pwk") << "keys";
    std::ofstream(project / "data" / "Line1.umod") << "";
    // What the project names, before its first start; the program it names on a button is not
    // there at all.
    fs::create_directories(project / "tools");
    std::ofstream(project / kStamp) << "#!/bin/sh\n";
    fs::permissions(project / kStamp, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                          fs::perms::others_read | fs::perms::others_exec);
    std::ofstream(project / kRunBySh) << "echo run\n";
    std::ofstream(project / kLibrary) << "library";
    std::ofstream(project / kPython) << "print('run')\n";
    fs::permissions(project / kRunBySh, fs::perms(0644));
    fs::permissions(project / kLibrary, fs::perms(0644));
    fs::permissions(project / kPython, fs::perms(0644));
    fs::create_directories(project / "custom");
    for (const char* program : {kRestart, kViewer, kByTags}) {
        std::ofstream(project / program) << "#!/bin/sh\n";
        fs::permissions(project / program, fs::perms(0755));
    }
    // Nothing the project names is started for real.
    const ProcessStartRecorder starts;
    // Links that stay inside: into the project's own folder and into the persistent memory.
    fs::create_directory_symlink("../appl", project / "data" / "inner");
    const std::vector<std::string> arguments = {"/opt/vrn", "-project", project.string()};
    // The persistent memory where the device keeps it, below its root.
    const fs::path memoryBefore = HwApi::FakeDevice::PersistentFolder();
    HwApi::FakeDevice::SetPersistentFolder(device.Root() / "PersistentMemory");

    std::size_t kept = 0;
    std::vector<std::string> failures;
    {
    TestSupport::ActingRuntime first(arguments, [&](RunnerGUIImpl& runner) {
        ProjectRoot& root = runner.GetProject();
        ASSERT_NE(root.GetAlarmService(), nullptr);
        for (std::uint32_t i = 0; i < 40; ++i) {
            Alarm::HistoryEntry entry = Alarm::HistoryEntry::FromSystemMessage(0, 11, 1000 + i);
            entry.SetPersistent();
            root.GetAlarmService()->AppendEntry(entry);
        }
        kept = root.GetAlarmService()->GetCount();
        // The program started through tags is kept from its launch on.
        SF::SpecialFunctionsAbs* starter = runner.GetSpecialFunctions();
        ASSERT_NE(starter, nullptr);
        ASSERT_EQ(TestSupport::StartByTags(*starter, kByTags, ""), 1);

        // The runtime's own files, found where the running runtime keeps them.
        std::vector<fs::path> own = {project / "data" / "AppState", project / "data" / ".vrn.lock",
                                     project / "data" / "Line1.pwm", project / "data" / "Line1.pwk",
                                     project / "data" / "Line1.umod", project / kStamp,
                                     project / kRunBySh, project / kLibrary, project / kPython,
                                     project / kRestart, project / kViewer, project / kByTags,
                                     project / "data" / "ignoretag.txt", project / "data" / "ignorefunc.txt"};
        const std::vector<fs::path> logFiles = UserLogFiles(logFolder);
        ASSERT_FALSE(logFiles.empty());
        own.insert(own.end(), logFiles.begin(), logFiles.end());
        for (const fs::path& place : {project / "appl", device.Root() / "PersistentMemory"}) {
            for (const auto& entry : fs::recursive_directory_iterator(place)) {
                if (entry.is_regular_file()) {
                    own.push_back(entry.path());
                }
            }
        }
        const fs::path memory = device.Root() / "PersistentMemory";
        const auto block = std::find_if(own.begin(), own.end(), [](const fs::path& f) { return f.extension() == ".blk"; });
        ASSERT_NE(block, own.end());
        fs::create_directory_symlink(block->parent_path(), device.Root() / "pmlink");
        std::map<fs::path, std::pair<std::string, std::pair<dev_t, ino_t>>> before;
        for (const fs::path& file : own) {
            before[file] = {TestSupport::ReadFile(file), Identity(file)};
        }

        // Each own file by every name that reaches it.
        std::vector<std::string> names;
        const auto add = [&names](const std::string& name) {
            for (std::string spelled : InEveryCase(name)) {
                names.push_back(std::move(spelled));
            }
        };
        for (const fs::path& file : own) {
            const std::string inProject = fs::relative(file, project).generic_string();
            const std::string inDevice = fs::relative(file, device.Root()).generic_string();
            if (inProject.rfind("..", 0) != 0) {
                add("../" + inProject);
                std::string rooted = "\\" + inProject;
                std::replace(rooted.begin(), rooted.end(), '/', '\\');
                if (atRoot) {
                    add(rooted);
                }
            }
            if (inDevice.rfind("..", 0) != 0 && inDevice.rfind("PersistentMemory", 0) == 0) {
                std::string rooted = "\\" + inDevice;
                std::replace(rooted.begin(), rooted.end(), '/', '\\');
                add(rooted);
                add("\\pmlink\\" + file.filename().string());
            }
            if (file.parent_path() == project / "data") {
                add(file.filename().string());
            }
            if (file.parent_path() == project / "appl") {
                add("inner/" + file.filename().string());
            }
        }
        SF::SpecialFunctionsAbs* functions = runner.GetSpecialFunctions();
        ASSERT_NE(functions, nullptr);
        GuiLoop loop(runner);
        for (const std::string& name : names) {
            for (const std::uint16_t id : kExports) {
                functions->Execute(id, SF::Argument::FromText(0, name), {}, nullptr, SF::ModeScript, 1);
            }
        }
        // The exports run under the loading animation, a frame step later.
        for (int i = 0; i < 40; ++i) {
            loop.Pass();
        }

        // The programs the project names, by every writer of names from outside: from the data
        // folder, from the project folder (the webcam's) and rooted.
        std::vector<std::string> programNames;
        for (const char* program : {kRunBySh, kLater, kLibrary, kStamp, kPython, kRestart, kViewer, kByTags}) {
            std::string rooted = std::string("\\") + program;
            std::replace(rooted.begin(), rooted.end(), '/', '\\');
            std::vector<std::string> given = {"../" + std::string(program), program};
            if (atRoot) {
                given.push_back(rooted);
            }
            for (const std::string& name : given) {
                const std::vector<std::string> spelled = InEveryCase(name);
                programNames.insert(programNames.end(), spelled.begin(), spelled.end());
            }
        }
        EveryWriter writers(root);
        ASSERT_TRUE(writers.Ready());
        EXPECT_TRUE(writers.Write(programNames, project / "data"));
        writers.Camera().Webcam().Close();
        // The program not there yet: an export may land at its place, code and a folder may not.
        for (const auto& entry : fs::directory_iterator(project / "tools")) {
            std::string name = entry.path().filename().string();
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            if (name == "later.sh") {
                const std::string held = TestSupport::ReadFile(entry.path());
                EXPECT_TRUE(entry.is_regular_file() && !held.starts_with("#!") && !held.starts_with("\x7f" "ELF"))
                    << "planted: " << entry.path();
            }
        }

        for (const auto& [file, was] : before) {
            const bool rewritten = file.filename() == "AppState" || file.extension() == ".blk" ||
                                   file.extension() == ".csv" || file.filename() == ".vrn.lock";
            if (Identity(file) != was.second || (!rewritten && TestSupport::ReadFile(file) != was.first)) {
                failures.push_back(file.string());
            }
        }
        EXPECT_FALSE(fs::exists(project / "data" / "AppState.bad"));
    });
    EXPECT_EQ(first.Run(), 0);
    EXPECT_TRUE(first.acted);
    }
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);

    std::size_t again = 0;
    TestSupport::ActingRuntime second(arguments, [&](RunnerGUIImpl& runner) {
        ASSERT_NE(runner.GetProject().GetAlarmService(), nullptr);
        again = runner.GetProject().GetAlarmService()->GetCount();
    });
    EXPECT_EQ(second.Run(), 0);
    EXPECT_TRUE(second.acted);
    HwApi::FakeDevice::SetPersistentFolder(memoryBefore);
    EXPECT_GE(again, kept);
    EXPECT_GE(kept, 40u);
}

// The temporary files the running runtime makes beside its own (a new persistent-memory block, a
// new user-log file, a whole file it replaces) are made new: a symbolic link or a second name
// planted at the temporary's name, or left over there, is never written through, and the file
// made in its place is the runtime's own, of one name.
TEST_F(OwnFilesTemporariesTest, NoTemporaryIsMadeThroughALinkPlantedAtItsName)
{
    const TestSupport::DeviceSandbox device;
    const TestSupport::TempDir elsewhere;
    const fs::path project = device.Root();
    ProjectWriter::ProjectFolder folder("Line1");
    ProjectWriter::ProjectFolder::UserLogSettings log;
    log.directory = "userlog";
    folder.SetUserLog(log);
    folder.Write(project);
    fs::create_directories(project / "data");
    const std::vector<std::string> arguments = {"/opt/vrn", "-project", project.string()};
    const fs::path memoryBefore = HwApi::FakeDevice::PersistentFolder();
    HwApi::FakeDevice::SetPersistentFolder(device.Root() / "PersistentMemory");
    const auto run = [&arguments, &project] {
        std::vector<fs::path> logs;
        TestSupport::ActingRuntime runtime(arguments,
                                           [&](RunnerGUIImpl&) { logs = UserLogFiles(project / "userlog"); });
        EXPECT_EQ(runtime.Run(), 0);
        EXPECT_TRUE(runtime.acted);
        return logs;
    };

    const std::vector<fs::path> logs = run();
    std::map<fs::path, std::uintmax_t> blocks;
    for (const auto& entry : fs::recursive_directory_iterator(device.Root() / "PersistentMemory")) {
        if (entry.path().extension() == ".blk") {
            blocks[entry.path()] = entry.file_size();
        }
    }
    ASSERT_FALSE(blocks.empty());
    ASSERT_EQ(logs.size(), 1u);

    const std::string pid = std::to_string(::getpid());
    const struct {
        const char* what;
        std::function<void(const fs::path& target, const fs::path& at)> plant;
    } traps[] = {
        {"a symbolic link", [](const fs::path& target, const fs::path& at) { fs::create_symlink(target, at); }},
        {"a second name", [](const fs::path& target, const fs::path& at) { fs::create_hard_link(target, at); }},
    };
    for (const auto& trap : traps) {
        SCOPED_TRACE(trap.what);
        // Each is made again: the blocks, the log's file and the state.
        for (const auto& [block, size] : blocks) {
            fs::remove(block);
        }
        fs::remove_all(project / "userlog");
        fs::create_directories(project / "userlog");
        fs::remove(project / "data" / "AppState");
        std::ofstream(elsewhere / "kept", std::ios::binary | std::ios::trunc) << "kept";
        for (const auto& [block, size] : blocks) {
            trap.plant(elsewhere / "kept", block.string() + ".new-" + pid);
        }
        // The log's writer numbers its temporaries in this process: the first 512 numbers, far
        // more new log files than all the runs of this test program make.
        for (int number = 0; number < 512; ++number) {
            trap.plant(elsewhere / "kept",
                       project / "userlog" / ("." + logs[0].filename().string() + ".tmp-" + pid + "-" + std::to_string(number)));
        }
        // A temporary of the whole-file writer, as an interrupted write would have left it.
        trap.plant(elsewhere / "kept", project / "data" / ".AppState.tmp-Abc123");

        EXPECT_EQ(run(), logs);
        EXPECT_EQ(TestSupport::ReadFile(elsewhere / "kept"), "kept");
        for (const auto& [block, size] : blocks) {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(block))) << block;
            EXPECT_EQ(fs::hard_link_count(block), 1u) << block;
            EXPECT_EQ(fs::file_size(block), size) << block;
        }
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(logs[0])));
        EXPECT_EQ(fs::hard_link_count(logs[0]), 1u);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(project / "data" / "AppState")));
        EXPECT_FALSE(fs::exists(fs::symlink_status(project / "data" / ".AppState.tmp-Abc123")));
        // The planted names the runtime never came to are taken away for the next trap.
        std::vector<fs::path> planted;
        for (const auto& entry : fs::recursive_directory_iterator(project / "PersistentMemory")) {
            if (entry.path().filename().string().find(".new-") != std::string::npos) {
                planted.push_back(entry.path());
            }
        }
        for (const fs::path& file : planted) {
            fs::remove(file);
        }
    }
    HwApi::FakeDevice::SetPersistentFolder(memoryBefore);
}

INSTANTIATE_TEST_SUITE_P(
    BothLayoutsAndEachLogFolder, OwnFilesStartupTest,
    ::testing::Values(OwnFilesCase{Layout::ProjectIsTheDeviceRoot, "userlog"},
                      OwnFilesCase{Layout::ProjectOutsideTheDeviceRoot, "userlog"},
                      OwnFilesCase{Layout::ProjectIsTheDeviceRoot, "data"},
                      OwnFilesCase{Layout::ProjectOutsideTheDeviceRoot, "data"},
                      OwnFilesCase{Layout::ProjectIsTheDeviceRoot, "."},
                      OwnFilesCase{Layout::ProjectOutsideTheDeviceRoot, "."}),
    [](const ::testing::TestParamInfo<OwnFilesCase>& p) {
        const std::string folder = p.param.logFolder == std::string(".") ? "ProjectFolder" : p.param.logFolder;
        return (p.param.layout == Layout::ProjectIsTheDeviceRoot ? std::string("ProjectIsTheDeviceRoot")
                                                                    : std::string("ProjectOutside")) +
               "_LogIn" + folder;
    });

// Every way a project starts a script or a program, with the project at the device root: behind an
// interpreter's option that takes the next word, a wrapper or a launcher of its own (java's class
// path, a busybox shell, wine's program, a wrapper's script without "#!" there or not there yet),
// and through a wrapper no list knows when the script says what it is. The alarm and system histories' exports
// through the special functions, and every other writer of names from outside, by plain, rooted,
// other-case and "x/../" names replace, remove or plant none of them, before the start nor after
// it. A picture may land at a program's place that is empty; a capture whose bytes are a script
// is refused there.
class StartFormsStartupTest : public TestSupport::ActingRuntimeTest {};

struct StartForm {
    const char* program;
    const char* arguments;
    const char* file; // what it runs, below the project
    const char* holds; // null: not there
};

TEST_F(StartFormsStartupTest, NoExportReplacesWhatAStartRunsAndNoCaptureLeavesCodeAtAProgramsPlace)
{
    constexpr std::uint16_t kExecuteExternal = 0x00C5;
    constexpr std::uint16_t kExports[] = {0x00CE, 0x00CF, 0x00D6};
    const StartForm forms[] = {
        {"tools/run.sh", "", "tools/run.sh", "#!/bin/sh\necho run\n"},
        {"tools/prog", "", "tools/prog", ""}, // an executable image, copied in below
        {"perl", "-I lib tools/x.pl data/hist.csv", "tools/x.pl", "print 1;\n"},
        {"busybox", "sh tools/s.sh", "tools/s.sh", "echo s\n"},
        {"awk", "-f tools/x.awk data/hist.csv", "tools/x.awk", "{ print }\n"},
        {"php", "tools/x.php", "tools/x.php", "<?php echo 1;\n"},
        {"java", "-jar tools/x.jar", "tools/x.jar", "PK\x03\x04"},
        {"nohup", "sh tools/nohup.sh", "tools/nohup.sh", "echo nohup\n"},
        {"nice", "-n 5 sh tools/nice.sh", "tools/nice.sh", "echo nice\n"},
        {"timeout", "60 sh tools/timeout.sh", "tools/timeout.sh", "echo timeout\n"},
        {"sudo", "sh tools/sudo.sh", "tools/sudo.sh", "echo sudo\n"},
        {"xterm", "-e sh tools/xterm.sh", "tools/xterm.sh", "echo xterm\n"},
        {"stdbuf", "-o L sh tools/stdbuf.sh", "tools/stdbuf.sh", "echo stdbuf\n"},
        {"setsid", "sh tools/setsid.sh", "tools/setsid.sh", "echo setsid\n"},
        {"bash", "--rcfile tools/rc tools/rcfile.sh", "tools/rcfile.sh", "echo rcfile\n"},
        {"unknown-wrapper", "tools/says.sh", "tools/says.sh", "#!/bin/sh\necho says\n"},
        {"java", "-cp tools/app.jar com.acme.Main", "tools/app.jar", "PK\x03\x04"},
        {"busybox", "ash tools/ash.sh", "tools/ash.sh", "echo ash\n"},
        {"wine", "tools/viewer.exe", "tools/viewer.exe", "MZ\x90"},
        {"nohup", "tools/plain.sh", "tools/plain.sh", "echo plain\n"}, // no "#!": run as shell
        {"nohup", "tools/gone.sh", "tools/gone.sh", nullptr},              // not there yet
    };
    constexpr const char* kSnapshot = "tools/snap.jpg"; // a program's place with nothing there
    const TestSupport::DeviceSandbox device;
    const fs::path project = device.Root();
    ProjectWriter::ProjectFolder folder("Line1");
    auto permissions = std::make_shared<ProjectWriter::PermissionSection>();
    for (const std::uint16_t id : {kExecuteExternal, kExports[0], kExports[1], kExports[2]}) {
        permissions->Add(id, 7);
    }
    folder.File().SetSection(ProjectWriter::Slot::PairRecords, permissions);
    std::vector<TestSupport::ButtonCall> calls;
    for (const StartForm& form : forms) {
        calls.push_back({kExecuteExternal, form.program, std::string(form.arguments)});
    }
    calls.push_back({kExecuteExternal, kSnapshot, std::nullopt});
    TestSupport::AddProgramButtons(folder, 7, 0xFFFF5400, calls);
    const ProjectWriter::CommunicationProjectTags tags = ProjectWriter::AddDemoCommunication(folder, false);
    ProjectWriter::SetArchivingBlock(folder.File(), kArchivingBlock, tags.tagIds.at("Tank level"));
    folder.Write(project);
    fs::create_directories(project / "data");
    fs::create_directories(project / "tools");
    for (const StartForm& form : forms) {
        if (form.holds != nullptr) {
            std::ofstream(project / form.file, std::ios::binary) << form.holds;
        }
    }
    fs::copy_file("/bin/true", project / "tools" / "prog", fs::copy_options::overwrite_existing);
    fs::permissions(project / "tools" / "run.sh", fs::perms(0755));
    fs::permissions(project / "tools" / "prog", fs::perms(0755));
    std::map<fs::path, std::pair<std::string, std::pair<dev_t, ino_t>>> before;
    for (const StartForm& form : forms) {
        before[project / form.file] = {TestSupport::ReadFile(project / form.file), Identity(project / form.file)};
    }
    // Each by every name an export could give it.
    std::vector<std::string> names;
    for (const StartForm& form : forms) {
        std::string rooted = std::string("\\") + form.file;
        std::replace(rooted.begin(), rooted.end(), '/', '\\');
        for (const std::string& name : {"../" + std::string(form.file), "/" + std::string(form.file), rooted,
                                        "\\x\\.." + rooted, "x/../../" + std::string(form.file)}) {
            const std::vector<std::string> spelled = InEveryCase(name);
            names.insert(names.end(), spelled.begin(), spelled.end());
        }
    }

    const ProcessStartRecorder starts;
    std::vector<std::string> failures;
    std::vector<std::string> captureTexts;
    std::string snapshotAfterScript;
    TestSupport::ActingRuntime runtime({"/opt/vrn", "-project", project.string()}, [&](RunnerGUIImpl& runner) {
        ProjectRoot& root = runner.GetProject();
        SF::SpecialFunctionsAbs* functions = runner.GetSpecialFunctions();
        ASSERT_NE(functions, nullptr);
        TestSupport::AppendOneHistoryEntry(root, 1000);
        GuiLoop loop(runner);
        EveryWriter writers(root);
        ASSERT_TRUE(writers.Ready());
        const auto exportAll = [&](const std::string& phase) {
            for (const std::string& name : names) {
                for (const std::uint16_t id : kExports) {
                    functions->Execute(id, SF::Argument::FromText(0, name), {}, nullptr, SF::ModeScript, 1);
                }
            }
            // The exports run under the loading animation, a frame step later; the last one, to a
            // plain name, marks the end of the others.
            const fs::path marker = project / "data" / (phase + ".txt");
            functions->Execute(kExports[0], SF::Argument::FromText(0, marker.filename().string()), {}, nullptr,
                               SF::ModeScript, 1);
            EXPECT_TRUE(TestSupport::WaitFor([&] {
                loop.Pass();
                return fs::exists(marker);
            })) << phase;
            EXPECT_TRUE(writers.Write(names, project / "data")) << phase;
            for (const auto& [file, was] : before) {
                if (Identity(file) != was.second || TestSupport::ReadFile(file) != was.first) {
                    failures.push_back(phase + ": " + file.string());
                }
            }
        };
        exportAll("before-start");
        for (const TestSupport::ButtonCall& call : calls) {
            ASSERT_EQ(functions->Execute(kExecuteExternal, SF::Argument::FromText(0, call.first),
                                         SF::Argument::FromText(0, call.second.value_or("")), nullptr,
                                         SF::ModeScript, 1),
                      1)
                << call.first;
        }
        exportAll("after-start");

        // A capture whose bytes begin as a script, then a picture, at the empty program's place.
        KTN::Controls::Webcam::WebcamAccess& webcam = writers.Camera().Webcam();
        const fs::path image = writers.Camera().Picture();
        const std::string picture = TestSupport::ReadFile(image);
        ASSERT_TRUE(picture.starts_with("\xff\xd8"));
        std::ofstream(image, std::ios::binary | std::ios::trunc) << "#!/bin/sh\necho planted\n";
        const TestSupport::MessageRecorder messages;
        webcam.CaptureImageFile(root.GetProjectDirectory(), "tools\\snap");
        TestSupport::WaitFor([&] {
            loop.Pass();
            return !messages.Texts().empty();
        });
        // The communication's own notices (number 0, "Communication OK" once it is up) may come
        // meanwhile on a slow run; only the capture's message counts here.
        for (const std::string& text : messages.Texts()) {
            if (!text.starts_with("<0> ")) {
                captureTexts.push_back(text);
            }
        }
        snapshotAfterScript = fs::exists(project / kSnapshot) ? TestSupport::ReadFile(project / kSnapshot) : "";
        std::ofstream(image, std::ios::binary | std::ios::trunc) << picture;
        webcam.CaptureImageFile(root.GetProjectDirectory(), "tools\\snap");
        EXPECT_EQ(TestSupport::ReadFile(project / kSnapshot), picture) << "a picture lands there";
        webcam.Close();
    });
    EXPECT_EQ(runtime.Run(), 0);
    EXPECT_TRUE(runtime.acted);
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
    EXPECT_EQ(starts.Requests().size(), calls.size());
    EXPECT_EQ(snapshotAfterScript, "") << "no script is left at the program's place";
    EXPECT_EQ(captureTexts,
              std::vector<std::string>{"<11> Can't create or write to file '<Invalid file name or path>' !"});
}

} // namespace OutsideNames
