// The user log kept in the data folder, where exports go, run with the module factory's wiring:
// the file it writes is the runtime's own, a file its rotation removed is free again, and the
// places kept stay as many however many files the log makes. A log in a folder of its own, on a
// stick too, keeps its files and leaves the folder to the exports.

#include "gui/RunnerGUIImpl.h"
#include "project/ProjectRoot.h"
#include "tests/app/ActingRuntime.h"
#include "tests/app/MountedMedium.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "userlog/UserLogger.h"
#include "tests/fixtures/files/ExportOfAName.h"
#include "utility/RuntimeOwnFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <unistd.h>

// A named namespace: the suite's files are compiled together.
namespace UserLogOwnFiles {

namespace fs = std::filesystem;

// Takes the names directly in `folder`, not those in subfolders, as a set that can be compared
// between two moments. Only the last extension counts, so "a.csv.tmp-x" is left out. A missing
// folder throws, so the log must have written before this is called.
std::set<std::string> LogFiles(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".csv") {
            names.insert(entry.path().filename().string());
        }
    }
    return names;
}

class UserLogOwnFilesTest : public TestSupport::ActingRuntimeTest {};

TEST_F(UserLogOwnFilesTest, ALogInTheDataFolderKeepsTheFilesItHasAndFreesTheOnesItRemoved)
{
    ProjectWriter::ProjectFolder project("Line1");
    ProjectWriter::ProjectFolder::UserLogSettings settings;
    // Limits this small make a few lines enough to rotate: at two lines a file, the 20 lines
    // written later need ten files where two are kept.
    settings.maxLines = 2;
    settings.fileCount = 2;
    settings.directory = "data";
    project.SetUserLog(settings);
    project.Write(dir / "p");
    const fs::path data = dir / "p" / "data";

    TestSupport::ActingRuntime application({"/opt/vrn", "-project", (dir / "p").string()}, [&](RunnerGUIImpl&) {
        UserLogger* log = UserLogger::Get();
        // The registry comes from the runtime's start-up; the test only looks it up and does not
        // install one of its own.
        const KTN::Utility::RuntimeOwnFiles* own = KTN::Utility::RuntimeOwnFilesSlot::Installed();
        ASSERT_NE(log, nullptr);
        ASSERT_NE(own, nullptr);
        // Returns only when the writer is done, so that the file listing and the count of places
        // taken afterwards belong to the same state.
        const auto write = [log](int lines) {
            for (int i = 0; i < lines; ++i) {
                log->LogText("line " + std::to_string(i));
            }
            log->Flush(true);
            log->WaitWritten();
        };
        // Four lines at two a file reach the limit of two files, so the count taken next is that
        // of a full log.
        write(4);
        const std::set<std::string> first = LogFiles(data);
        const std::size_t places = own->Count();
        write(20);
        // Many more files have been made by now. The count stays the same only if each removed
        // file gave its place back.
        EXPECT_EQ(own->Count(), places);

        const std::set<std::string> now = LogFiles(data);
        // Reaches() takes an open folder and a name in it, not a path. O_DIRECTORY makes the open
        // fail if the path is anything but a folder.
        const int folder = ::open(data.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(folder, 0);
        std::size_t removed = 0;
        // A name in the first listing that is missing from the second belongs to a file the
        // rotation removed, and the runtime must no longer claim it.
        for (const std::string& name : first) {
            if (!now.contains(name)) {
                ++removed;
                EXPECT_FALSE(own->Reaches(folder, name)) << name;
            }
        }
        // Had nothing been removed, the loop above would have passed without checking a single
        // name.
        EXPECT_GT(removed, 0u) << "the rotation removed a file";
        // The counterpart to the loop: the file being written is still claimed. Only its last part
        // is passed, as the folder is given by the descriptor.
        EXPECT_TRUE(own->Reaches(folder, fs::path(log->GetCurrentFileName()).filename().string()));
        ::close(folder);
    });
    EXPECT_EQ(application.Run(), 0);
    EXPECT_TRUE(application.acted);
}

// Where the log's own folder lies: on this machine, or on a FAT stick.
enum class LogMedium { FolderOfThisMachine, FatStick };

class UserLogFolderTest : public TestSupport::ActingRuntimeTest, public ::testing::WithParamInterface<LogMedium> {};

TEST_P(UserLogFolderTest, AnExportIntoTheLogsFolderLandsAndTheLogsFilesStayItsOwn)
{
    ProjectWriter::ProjectFolder project("Line1");
    ProjectWriter::ProjectFolder::UserLogSettings settings;
    settings.directory = "userlog";
    project.SetUserLog(settings);
    const fs::path folder = dir / "p";
    project.Write(folder);
    // Stays empty for the folder on this machine. It is declared outside the `if` so that the
    // medium outlives the runtime, which is created after it and destroyed before it.
    std::optional<TestSupport::MountedMedium> stick;
    if (GetParam() == LogMedium::FatStick) {
        // Only the log's folder lies on the stick; the rest of the project stays on this machine.
        stick.emplace(TestSupport::MediumKind::Fat, dir / "stick.img", folder / "userlog");
        if (!stick->Reason().empty()) {
            GTEST_SKIP() << stick->Reason();
        }
    }

    TestSupport::ActingRuntime application({"/opt/vrn", "-project", folder.string()}, [&](RunnerGUIImpl& runner) {
        UserLogger* log = UserLogger::Get();
        ASSERT_NE(log, nullptr);
        const std::string& projectFolder = runner.GetProject().GetProjectDirectory();
        log->LogText("a line");
        log->Flush(true);
        log->WaitWritten();
        const std::set<std::string> files = LogFiles(folder / "userlog");
        // An ASSERT, because *files.begin() on an empty set would be undefined.
        ASSERT_EQ(files.size(), 1u);
        const fs::path own = folder / "userlog" / *files.begin();
        // The content before any export, to compare with at the end; no log line is written by the
        // test in between.
        const std::string kept = TestSupport::ReadFile(own);
        // The first round creates export.txt and the second replaces it, so a file left by an
        // earlier export must not block the next one.
        for (const char* text : {"first", "second"}) {
            EXPECT_TRUE(TestSupport::ExportOfAName(projectFolder, "userlog/export.txt", text)) << text;
            EXPECT_EQ(TestSupport::ReadFile(folder / "userlog" / "export.txt"), text);
        }
        // The same folder, but under the name of the log's own file: the export has to be refused,
        // and the log has to keep its content.
        EXPECT_FALSE(TestSupport::ExportOfAName(projectFolder, "userlog/" + *files.begin(), "over the log"));
        EXPECT_EQ(TestSupport::ReadFile(own), kept);
    });
    EXPECT_EQ(application.Run(), 0);
    EXPECT_TRUE(application.acted);
}

// The last argument names the instances, so a failure reads "/FatStick" instead of "/1".
// GoogleTest accepts only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(EachMedium, UserLogFolderTest,
                         ::testing::Values(LogMedium::FolderOfThisMachine, LogMedium::FatStick),
                         [](const ::testing::TestParamInfo<LogMedium>& p) {
                             return p.param == LogMedium::FatStick ? std::string("FatStick")
                                                                   : std::string("FolderOfThisMachine");
                         });

} // namespace UserLogOwnFiles
