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

TEST(ProjectFileProcessTest, NoProjectFileOrTwoEndWithSix)
{
    TestSupport::TempDir dir;
    std::filesystem::create_directories(dir / "empty" / "appl");
    VrnProcess none(ProjectArguments(dir / "empty"));
    EXPECT_EQ(none.Run(), 6);
    EXPECT_NE(none.Stderr().find("No matching file found"), std::string::npos) << none.Stderr();

    VrnProcess missingFolder(ProjectArguments(dir / "absent"));
    EXPECT_EQ(missingFolder.Run(), 6);

    ProjectWriter::ProjectFolder first("Line1");
    first.Write(dir / "two");
    ProjectWriter::ProjectFolder second("Line2");
    second.Write(dir / "two");
    VrnProcess two(ProjectArguments(dir / "two"));
    EXPECT_EQ(two.Run(), 6);
    EXPECT_NE(two.Stderr().find(" More than 1 project in directory (Line1@Local.vpj, Line2@Local.vpj,.. )"),
              std::string::npos)
        << two.Stderr();
}

TEST(ProjectFileProcessTest, AProjectFileIsReadAndAReadOnlyRunEndsWithZero)
{
    TestSupport::TempDir dir;
    ProjectWriter::ProjectFolder project("Line1");
    project.Write(dir.Path());
    VrnProcess vrn(ProjectArguments(dir.Path()));
    EXPECT_EQ(vrn.Run(), 0) << vrn.Stderr();
    EXPECT_TRUE(std::filesystem::exists(dir / "data" / "AppState"));
}

TEST(ProjectFileProcessTest, DamagedFileHeadersShowTheFatalBoxAndEndWithFive)
{
    struct Case {
        const char* name;
        std::function<void(ProjectWriter::ProjectFolder&)> damage;
        std::string detail;
    };
    const Case cases[] = {
        {"signature", [](ProjectWriter::ProjectFolder& p) { p.File().FileHeader().signature = "PRJVP2"; }, "Signature"},
        {"size", [](ProjectWriter::ProjectFolder& p) { p.File().OverrideFileSize(100000); }, "File Size"},
        {"compiler",
         [](ProjectWriter::ProjectFolder& p) { p.File().FileHeader().compilerVersion = 10005001; },
         "\nProject compiler version: 10.5 [1] (10005001)\nRuntime compiler version: 10.6 [27] (10006027)"},
    };
    for (const Case& c : cases) {
        TestSupport::TempDir dir;
        ProjectWriter::ProjectFolder project("Line1");
        c.damage(project);
        project.Write(dir.Path());
        VrnProcess vrn(ProjectArguments(dir.Path()));
        EXPECT_EQ(vrn.Run(), 5) << c.name;
        EXPECT_NE(vrn.Stderr().find("Fatal Error: Header information in file is invalid (" + c.detail + ") !"),
                  std::string::npos)
            << c.name << ": " << vrn.Stderr();
    }
}
