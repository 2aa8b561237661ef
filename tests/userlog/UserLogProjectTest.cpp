// The user log's settings and ignore lists as the project writer stores them.

#include "tests/fixtures/TempDir.h"
#include "tools/projectwriter/ProjectFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Reads in binary mode so that CR LF reaches the comparison unchanged on each platform. A file
// that cannot be opened gives an empty string, which then fails the comparison with the expected
// lines.
std::string Text(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(UserLogProject, TheWriterStoresTheSettingsInTheHeaderAndTheIgnoreListsInTheDataFolder)
{
    namespace Layout = ProjectHeaderLayout;
    ProjectWriter::ProjectFolder project("Line4");
    ProjectWriter::ProjectFolder::UserLogSettings log;
    log.newFileDaily = true;
    log.systemMessages = true;
    log.maxLines = 100;
    log.fileCount = 3;
    log.minFreeMb = 5;
    log.directory = "userlog";
    project.SetUserLog(log);
    project.SetUserLogIgnoreLists({"Motor1.Speed"}, {"<User Login>", "<Stop Logging>"});
    TestSupport::TempDir folder;
    project.Write(folder.Path());

    const ProjectWriter::ProjectFile& file = project.File();
    // 0x07 is 1 + 2 + 4. The test sets two of these flags itself; the "present" one comes from
    // storing the settings at all.
    EXPECT_EQ(file.Get(Layout::Field{453, 1}), 0x07u); // present, daily, system messages
    EXPECT_EQ(file.Get(Layout::UserLogMaxLines), 100u);
    EXPECT_EQ(file.Get(Layout::UserLogFileCount), 3u);
    EXPECT_EQ(file.Get(Layout::UserLogMinFreeSpace), 5u);
    // The header holds the id of a project text for the directory, not the word "userlog" itself.
    EXPECT_EQ(file.Get(Layout::UserLogDirectoryId), ProjectWriter::ProjectFolder::kUserLogDirectoryTextId);
    EXPECT_EQ(Text(folder / "data/ignoretag.txt"), "Motor1.Speed\r\n");
    EXPECT_EQ(Text(folder / "data/ignorefunc.txt"), "<User Login>\r\n<Stop Logging>\r\n");
}

} // namespace
