// Every writer that takes a file name from an operator, a tag or a script, against the names that
// would lead out of the device: links that differ from the name only in letter case, a link at the
// destination or in the middle, a rooted name, ".." with either separator. Each is refused or
// lands below the device root, and the folder outside is left as it was.

#include "alarms/FileSaver.h"
#include "gui/GuiLoop.h"
#include "gui/RunnerGUIImpl.h"
#include "gui/SpecialFunctionsAbs.h"
#include "media/WebcamAccess.h"
#include "platform/kit/CGUICommand.h"
#include "project/ParameterListModel.h"
#include "specialfunctions/AlarmFunctions.h"
#include "specialfunctions/ParameterListFunctions.h"
#include "specialfunctions/ScriptFunctions.h"
#include "tests/app/ActingRuntime.h"
#include "tests/app/VrnProcess.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/files/DeviceSandbox.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "tests/media/TestCamera.h"
#include "tests/trends/ArchiveTestSupport.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ProjectTableSections.h"
#include "utility/BitmapJobs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// A named namespace: the suite's files are compiled together.
namespace OutsideNames {

using namespace TrendsTest;
namespace fs = std::filesystem;

class OutsideNamesTest : public ArchiveFixture {
protected:
    // The project folder is the device root; its data folder and itself hold the same traps.
    void LayTraps() const
    {
        RestoreOutside();
        for (const fs::path& folder : {root, root / "data"}) {
            fs::create_directories(folder / "sub");
            fs::create_directory_symlink(outside.Path(), folder / "EXPORT");
            fs::create_directory_symlink(outside.Path(), folder / "sub" / "mid");
            for (const char* extension : {".csv", ".txt", ".bmp", ".jpg", ".gdb"}) {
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

    // The outside folder holds its one file, unchanged.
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
        return ::testing::AssertionSuccess();
    }

    void Operate(GraphBlock& block, std::uint16_t id, const std::string& text) const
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

    TestSupport::TempDir outside;
};

TEST_F(OutsideNamesTest, EveryWriterRefusesOrStaysOnTheDevice)
{
    LayTraps();
    const std::string data = Data();

    // A picture from the camera for the captures.
    const TestSupport::TempDir cameraDir;
    TestSupport::TestCamera camera(cameraDir / "requests.log");
    auto state = std::make_shared<KTN::Controls::Webcam::SharedState>();
    KTN::Controls::Webcam::WebcamAccessSettings cameraSettings;
    cameraSettings.pictureFolder = cameraDir.Path().string();
    KTN::Controls::Webcam::WebcamAccess webcam(state, cameraSettings);
    ASSERT_TRUE(webcam.Open(1, camera.Url("/pic.jpg"), 0));
    webcam.SetFrameWanted(true);
    ASSERT_TRUE(webcam.Request());

    // A recorded ring for the archive operations.
    GraphBlock& block = MakeSetUp(Archived(3, {Level, Temperature}, kArchive));
    GraphBlockThread thread = Driver(block);
    Record(block, thread, 3);
    block.StartStop(false);

    SF::SaveHistoryInFile::Settings history;
    history.dataFolder = data;
    auto exportHistory = [&](std::uint16_t id, const std::string& name) {
        if (const auto request = SF::SaveHistoryInFile::BuildRequest(id, name, history, 0)) {
            Alarm::FileSaver(nullptr).Save({}, request->path, false, false, request->separator, 0);
        }
    };
    struct Writer {
        const char* what;
        std::function<void(const std::string& name)> write;
        std::string plain;   // a name that lands
        fs::path landing;    // where, below the device root
    };
    const Writer writers[] = {
        {"alarm history as CSV", [&](const std::string& name) { exportHistory(0x00D6, name); }, "plain",
         "data/plain.csv"},
        {"alarm history as text", [&](const std::string& name) { exportHistory(0x00CE, name + ".txt"); }, "plain",
         "data/plain.txt"},
        {"parameter list as CSV",
         [&](const std::string& name) {
             if (const auto path = SF::ParameterListSaveToCsv(nullptr, nullptr, data).ResolvePath(name)) {
                 ParameterListModel().ExportCsv(1, *path, {});
             }
         },
         "plain", "data/plain.csv"},
        {"BMP snapshot",
         [&](const std::string& name) {
             const std::string path = SF::SaveAsBMP::ResolvePath(SF::SaveAsBMP::FileNameFromTag(name), data);
             if (!path.empty()) {
                 BitmapWriteJob job(1, 1, 24, path);
                 const std::uint8_t pixel[3] = {1, 2, 3};
                 if (job.WriteFile() && job.WriteRows(24, 24, 1, 1, pixel, 3)) {
                     Bitmap::Writer(job);
                 }
             }
         },
         "plain", "data/plain.bmp"},
        {"webcam capture by name or tag",
         [&](const std::string& name) { webcam.CaptureImageFile(root.string(), name); }, "plain", "plain.jpg"},
        {"webcam capture into a folder under a typed name",
         [&](const std::string& name) { webcam.CaptureImageFile(root.string(), name + "\\cap"); }, "plain",
         "plain/cap.jpg"},
        {"trend archive \"Save as...\" by name",
         [&](const std::string& name) { Operate(block, GraphBlock::SaveArchiveFileAs, name); }, "plain",
         "data/plain.gdb"},
        {"trend archive save by full path",
         [&](const std::string& name) { Operate(block, GraphBlock::SaveArchiveFileAsPath, name); }, "\\data\\full",
         "data/full.gdb"},
    };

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
    };
    for (const Writer& writer : writers) {
        for (const auto& c : cases) {
            writer.write(c.name);
            EXPECT_TRUE(OutsideAsItWas()) << writer.what << ", " << c.what << ": " << c.name;
            RestoreOutside();
        }
        writer.write(writer.plain);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(root / writer.landing))) << writer.what;
    }
    webcam.Close();
    CGUICommandHandler::GetInstance().Clear();
}


// The alarm history export through the runtime's own start-up and its special functions: a name
// that reaches outside through a link in another letter case is refused with the invalid-name
// message, a plain one lands in the data folder.
class OutsideNamesStartupTest : public TestSupport::ActingRuntimeTest {};

TEST_F(OutsideNamesStartupTest, TheAlarmExportRefusesALinkInAnotherLetterCase)
{
    constexpr std::uint16_t kExportCsv = 0x00D6;
    const TestSupport::DeviceSandbox device;
    const TestSupport::TempDir elsewhere;
    const fs::path project = device.Root() / "p";
    ProjectWriter::ProjectFolder folder("Line1");
    auto permissions = std::make_shared<ProjectWriter::PermissionSection>();
    permissions->Add(kExportCsv, 7);
    folder.File().SetSection(ProjectWriter::Slot::PairRecords, permissions);
    folder.Write(project);
    fs::create_directories(project / "data");
    fs::create_directory_symlink(elsewhere.Path(), project / "data" / "EXPORT");

    bool exported = false;
    std::vector<std::string> texts;
    TestSupport::ActingRuntime runtime({"/opt/vrn", "-project", project.string()}, [&](RunnerGUIImpl& runner) {
        SF::SpecialFunctionsAbs* functions = runner.GetSpecialFunctions();
        ASSERT_NE(functions, nullptr);
        // The runtime's start has set up its own observers of the messages.
        const TestSupport::MessageRecorder messages;
        GuiLoop loop(runner);
        for (const char* name : {"export/hist", "hist"}) {
            functions->Execute(kExportCsv, SF::Argument::FromText(0, name), {}, nullptr, SF::ModeScript, 1);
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
    const std::string refused = "<11> Can't create or write to file '<Invalid file name or path>' !";
    EXPECT_EQ(std::count(texts.begin(), texts.end(), refused), 1) << ::testing::PrintToString(texts);
}

} // namespace OutsideNames
