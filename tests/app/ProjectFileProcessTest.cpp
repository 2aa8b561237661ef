// Finding and checking the project file, run on the built runtime with generated projects.

#include "tests/app/VrnProcess.h"
#include "tools/projectwriter/ProjectFolder.h"

#include <gtest/gtest.h>

using TestSupport::VrnProcess;

namespace {

std::vector<std::string> ProjectArguments(const std::filesystem::path& folder)
{
    return {"-project", folder.string(), "-readonly", "1"};
}

} // namespace

// The cases use separate subfolders of one temporary directory, so each search sees just the
// project files meant for it.
TEST(ProjectFileProcessTest, ProjectFileSearch)
{
    TestSupport::TempDir dir;
    // None (or no "appl/" at all): message 5 names the pattern and stops the runtime.
    std::filesystem::create_directories(dir / "empty" / "appl");
    // One folder has an empty "appl", the other does not exist at all; both must give the same
    // message and exit code.
    for (const char* folder : {"empty", "absent"}) {
        VrnProcess none(ProjectArguments(dir / folder));
        EXPECT_EQ(none.Run(), 5) << folder;
        EXPECT_NE(none.Stderr().find("Fatal Error: No matching file found ("), std::string::npos) << none.Stderr();
        EXPECT_NE(none.Stderr().find("/" + std::string(folder) + "/appl/*@Local.vpj) !"), std::string::npos)
            << none.Stderr();
    }

    // One, in upper case.
    ProjectWriter::ProjectFolder upper("Upper");
    upper.Write(dir / "upper");
    // Renamed after writing, so the upper-case extension is the sole match and the search has to
    // ignore case to find it.
    std::filesystem::rename(upper.ProjectFilePath(dir / "upper"), dir / "upper" / "appl" / "Upper@Local.VPJ");
    VrnProcess one(ProjectArguments(dir / "upper"));
    EXPECT_EQ(one.Run(), 0) << one.Stderr();

    // Two: message 1 names both, and the first one is read.
    ProjectWriter::ProjectFolder first("Line1");
    first.Write(dir / "two");
    ProjectWriter::ProjectFolder second("Line2");
    // A data directory of its own shows which project was read: the run creates "data" for Line1,
    // while "data2" would mean Line2 was taken.
    second.SetDataDirectory("data2");
    second.Write(dir / "two");
    VrnProcess two(ProjectArguments(dir / "two"));
    EXPECT_EQ(two.Run(), 0) << two.Stderr();
    EXPECT_NE(two.Stderr().find(" More than 1 project in directory (Line1@Local.vpj, Line2@Local.vpj,.. )"),
              std::string::npos)
        << two.Stderr();
    EXPECT_TRUE(std::filesystem::exists(dir / "two" / "data" / "AppState"));
    EXPECT_FALSE(std::filesystem::exists(dir / "two" / "data2"));

    // Another visualisation's file is not a project of this one.
    VrnProcess other({"-project", (dir / "two").string(), "-readonly", "1", "-visu", "Group@Other"});
    // The folder still holds the two "@Local" files from above, so exit code 5 shows that the name
    // after the "@" takes part in the search.
    EXPECT_EQ(other.Run(), 5) << other.Stderr();
}

TEST(ProjectFileProcessTest, WithoutTextsForItsStartLanguageTheRuntimeStops)
{
    TestSupport::TempDir dir;
    ProjectWriter::ProjectFolder project("Line1");
    // Language 0 is taken out and language 1 added with no texts, so the project still has a
    // language, but no file matching "_00.xml".
    project.RemoveLanguage(0);
    project.SetLanguageTexts(1, {});
    project.Write(dir.Path());
    VrnProcess vrn({"-project", dir.Path().string()});
    EXPECT_EQ(vrn.Run(), 5) << vrn.Stderr();
    const std::string pattern = "/appl/lang/*_00.xml) !";
    // Once as a notice, then once more as the message that stops the runtime.
    const auto noticeAt = vrn.Stderr().find("\nNo matching file found (");
    const auto fatalAt = vrn.Stderr().find("Fatal Error: No matching file found (");
    ASSERT_NE(noticeAt, std::string::npos) << vrn.Stderr();
    ASSERT_NE(fatalAt, std::string::npos) << vrn.Stderr();
    EXPECT_LT(noticeAt, fatalAt);
    // The first pattern found from the notice on is also the first in the whole output, so nothing
    // names it before the notice.
    EXPECT_EQ(vrn.Stderr().find(pattern, noticeAt), vrn.Stderr().find(pattern));
    EXPECT_NE(vrn.Stderr().find(pattern, fatalAt), std::string::npos) << vrn.Stderr();
}

TEST(ProjectFileProcessTest, AProjectFileIsReadAndAReadOnlyRunEndsWithZero)
{
    TestSupport::TempDir dir;
    ProjectWriter::ProjectFolder project("Line1");
    project.Write(dir.Path());
    VrnProcess vrn(ProjectArguments(dir.Path()));
    EXPECT_EQ(vrn.Run(), 0) << vrn.Stderr();
    // The data folder is set up even in a read-only run.
    EXPECT_TRUE(std::filesystem::exists(dir / "data" / "AppState"));
}

// Each case changes one thing in an otherwise good project and expects its own detail text between
// the brackets of the same fatal message.
TEST(ProjectFileProcessTest, DamagedFileHeadersShowTheFatalBoxAndEndWithFive)
{
    struct Case {
        const char* name;
        std::function<void(ProjectWriter::ProjectFolder&)> damage;
        std::string detail;
    };
    // The compiler version packs three numbers into one: 10005001 is 10 million, 5 thousand and 1,
    // shown as 10.5 [1], and 10006027 likewise gives 10.6 [27]. The expected text holds the
    // runtime's own version, so it has to change along with that.
    const Case cases[] = {
        {"signature", [](ProjectWriter::ProjectFolder& p) { p.File().FileHeader().signature = "PRJVP2"; }, "Signature"},
        {"size", [](ProjectWriter::ProjectFolder& p) { p.File().OverrideFileSize(100000); }, "File Size"},
        {"compiler",
         [](ProjectWriter::ProjectFolder& p) { p.File().FileHeader().compilerVersion = 10005001; },
         "\nProject compiler version: 10.5 [1] (10005001)\nRuntime compiler version: 10.6 [27] (10006027)"},
    };
    for (const Case& c : cases) {
        // A new folder and project for each case, so that one damage does not carry over into the
        // next.
        TestSupport::TempDir dir;
        ProjectWriter::ProjectFolder project("Line1");
        // The damage is set on the project in memory and reaches the file through the write that
        // follows.
        c.damage(project);
        project.Write(dir.Path());
        VrnProcess vrn(ProjectArguments(dir.Path()));
        EXPECT_EQ(vrn.Run(), 5) << c.name;
        EXPECT_NE(vrn.Stderr().find("Fatal Error: Header information in file is invalid (" + c.detail + ") !"),
                  std::string::npos)
            << c.name << ": " << vrn.Stderr();
    }
}
