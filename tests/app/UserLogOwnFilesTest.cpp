// The user log kept in the data folder, where exports go, run with the module factory's wiring:
// the file it writes is the runtime's own, a file its rotation removed is free again, and the
// places kept stay as many however many files the log makes.

#include "gui/RunnerGUIImpl.h"
#include "tests/app/ActingRuntime.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "userlog/UserLogger.h"
#include "utility/RuntimeOwnFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

// A named namespace: the suite's files are compiled together.
namespace UserLogOwnFiles {

namespace fs = std::filesystem;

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
    settings.maxLines = 2;
    settings.fileCount = 2;
    settings.directory = "data";
    project.SetUserLog(settings);
    project.Write(dir / "p");
    const fs::path data = dir / "p" / "data";

    TestSupport::ActingRuntime application({"/opt/vrn", "-project", (dir / "p").string()}, [&](RunnerGUIImpl&) {
        UserLogger* log = UserLogger::Get();
        const KTN::Utility::RuntimeOwnFiles* own = KTN::Utility::RuntimeOwnFilesSlot::Installed();
        ASSERT_NE(log, nullptr);
        ASSERT_NE(own, nullptr);
        const auto write = [log](int lines) {
            for (int i = 0; i < lines; ++i) {
                log->LogText("line " + std::to_string(i));
            }
            log->Flush(true);
            log->WaitWritten();
        };
        write(4);
        const std::set<std::string> first = LogFiles(data);
        const std::size_t places = own->Count();
        write(20);
        EXPECT_EQ(own->Count(), places);

        const std::set<std::string> now = LogFiles(data);
        const int folder = ::open(data.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(folder, 0);
        std::size_t removed = 0;
        for (const std::string& name : first) {
            if (!now.contains(name)) {
                ++removed;
                EXPECT_FALSE(own->Reaches(folder, name)) << name;
            }
        }
        EXPECT_GT(removed, 0u) << "the rotation removed a file";
        EXPECT_TRUE(own->Reaches(folder, fs::path(log->GetCurrentFileName()).filename().string()));
        ::close(folder);
    });
    EXPECT_EQ(application.Run(), 0);
    EXPECT_TRUE(application.acted);
}

} // namespace UserLogOwnFiles
