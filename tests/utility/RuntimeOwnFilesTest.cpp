// The runtime's own files found by what lies at a name now, at a cost that does not depend on how
// many places the set holds: a plain file with one name is judged by its place alone, anything
// else (a second name, a link, a folder) against every place.

#include <gtest/gtest.h>

#include "tests/fixtures/TempDir.h"
#include "utility/RuntimeOwnFiles.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// A named namespace: the suite's files are compiled together.
namespace RuntimeOwnFilesCases {

using namespace KTN::Utility;
namespace fs = std::filesystem;

class RuntimeOwnFilesTest : public ::testing::Test {
protected:
    RuntimeOwnFilesTest()
    {
        for (const char* folder : {"project/appl", "project/data", "project/tools", "project/stores/recipes", "exp"}) {
            fs::create_directories(m_dir / folder);
        }
        for (const char* file : {"project/appl/Demo.vpj", "project/data/Batch.tab", "project/tools/real.sh",
                                 "exp/plain.csv", "exp/other.csv"}) {
            std::ofstream(m_dir / file) << "bytes";
        }
        fs::create_symlink("../tools/real.sh", Project() / "data" / "Prog");
        fs::create_directory_symlink("../stores", Project() / "data" / "Store");
        m_own.AddFolder(Project() / "appl");
        for (const char* file : {"data/Batch.tab", "data/Prog", "data/Store", "data/later.sh"}) {
            m_own.AddFile(Project() / file);
        }
    }
    fs::path Project() const { return m_dir / "project"; }
    // The answer for `name` in the folder `folder` of the temporary folder, opened as a writer opens it.
    bool Reaches(const fs::path& folder, const std::string& name) const
    {
        const int fd = ::open((m_dir / folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        EXPECT_GE(fd, 0) << folder;
        const bool reached = m_own.Reaches(fd, name);
        ::close(fd);
        return reached;
    }

    TestSupport::TempDir m_dir;
    RuntimeOwnFiles m_own;
};

// What lies at an export's name: an own file's second name or a link to it (in the folder or
// elsewhere), a folder an own place's link leads to, and a plain file an own place's link leads
// to are reached; plain files, links and second names of files that are nobody's are not.
TEST_F(RuntimeOwnFilesTest, WhatLiesAtTheNameIsJudgedByWhatItIs)
{
    fs::create_hard_link(Project() / "data" / "Batch.tab", m_dir / "exp" / "hard.csv");
    fs::create_symlink("Batch.tab", Project() / "data" / "soft.csv");
    fs::create_symlink(Project() / "data" / "Batch.tab", m_dir / "exp" / "far.csv");
    fs::create_hard_link(m_dir / "exp" / "other.csv", m_dir / "exp" / "twin.csv");
    fs::create_symlink("plain.csv", m_dir / "exp" / "toplain.csv");
    fs::create_directory(m_dir / "exp" / "folder");
    struct {
        const char* folder;
        const char* name;
        bool reached;
    } const cases[] = {
        {"exp", "hard.csv", true},         {"project/data", "soft.csv", true},
        {"exp", "far.csv", true},          {"project/tools", "real.sh", true}, {"project", "stores", true},
        {"project/data", "BATCH.tab", true}, {"project/data", "Later.sh", true}, {"project/appl", "new.csv", true},
        {"exp", "plain.csv", false},       {"exp", "twin.csv", false},         {"exp", "toplain.csv", false},
        {"exp", "folder", false},          {"exp", "new.csv", false},          {"project/tools", "other.sh", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Reaches(c.folder, c.name), c.reached) << c.folder << "/" << c.name;
    }
}

// A place that held a link and then a file is looked at through what it holds now; a link put
// later at a place that was empty is followed once a check has looked at every place.
TEST_F(RuntimeOwnFilesTest, ALinkAtAPlaceIsFollowedAsItIsNow)
{
    const fs::path prog = Project() / "data" / "Prog";
    fs::remove(prog);
    std::ofstream(prog) << "a file now";
    EXPECT_FALSE(Reaches("project/tools", "real.sh")) << "the link is gone";
    fs::remove(prog);
    fs::create_symlink("../tools/real.sh", prog);
    EXPECT_TRUE(Reaches("project/tools", "real.sh"));

    fs::remove(prog);
    fs::create_symlink("../tools/real.sh", Project() / "data" / "later.sh");
    fs::create_directory(m_dir / "exp" / "folder");
    EXPECT_FALSE(Reaches("exp", "folder"));
    EXPECT_TRUE(Reaches("project/tools", "real.sh"));
}

// A place registered by a folder name of another case than its folder's is registered as the
// folder is stored: an export into that folder, by any spelling of the file, is refused, and so is
// any name inside an own folder named so.
TEST_F(RuntimeOwnFilesTest, APlaceNamedInAnotherCaseIsKeptWhereItsFolderIsStored)
{
    RuntimeOwnFiles own;
    own.AddFile(m_dir / "PROJECT" / "Data" / "AppState");
    own.AddFolder(m_dir / "Project" / "TOOLS");
    const int data = ::open((Project() / "data").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int tools = ::open((Project() / "tools").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_TRUE(own.Reaches(data, "appstate"));
    EXPECT_TRUE(own.Reaches(tools, "new.sh"));
    EXPECT_FALSE(own.Reaches(data, "notes.txt"));
    ::close(data);
    ::close(tools);
    own.DropFile(m_dir / "project" / "DATA" / "AppState");
    EXPECT_EQ(own.Count(), 1u) << "dropped by another spelling too";
}

// Files directly in an own folder are left to it, before and after it is made one; a deeper one,
// and a link in it, keep their places. A dropped file's name is free, an own folder stays.
TEST_F(RuntimeOwnFilesTest, PlacesInAnOwnFolderAreLeftToItAndDroppedFilesAreFree)
{
    RuntimeOwnFiles own;
    const fs::path userlog = Project() / "userlog";
    fs::create_directories(userlog / "sub");
    fs::create_symlink("../data/Batch.tab", userlog / "link.tab");
    for (const char* file : {"a.csv", "sub/b.csv", "link.tab"}) {
        own.AddFile(userlog / file);
    }
    own.AddFolder(userlog / "");
    for (int i = 0; i < 100; ++i) {
        own.AddFile(userlog / ("more" + std::to_string(i) + ".csv"));
        own.AddFile(userlog / "./a.csv");
    }
    EXPECT_EQ(own.Count(), 3u) << "the folder, sub/b.csv and the link";

    own.AddFile(Project() / "data" / "log_001.csv");
    own.DropFile(Project() / "data" / "log_001.csv");
    own.DropFile(userlog);
    EXPECT_EQ(own.Count(), 3u);
    const int data = ::open((Project() / "data").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int log = ::open(userlog.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_FALSE(own.Reaches(data, "log_001.csv"));
    EXPECT_TRUE(own.Reaches(data, "Batch.tab")) << "through the link kept in the own folder";
    EXPECT_TRUE(own.Reaches(log, "a.csv"));
    ::close(data);
    ::close(log);
}

// A program's place is kept while code lies there, by its name in any letter case, by a second
// name or through a link; a document there, or nothing, is free to a change that leaves no code
// (NoCode). A place kept as a file too stays kept whatever it holds.
TEST_F(RuntimeOwnFilesTest, AProgramsPlaceIsKeptWhileCodeLiesThere)
{
    const fs::path data = Project() / "data";
    std::ofstream(Project() / "tools" / "run.sh") << "#!/bin/sh\n";
    std::ofstream(Project() / "tools" / "prog", std::ios::binary) << "\x7f" "ELF\x02\x01";
    std::ofstream(data / "hist.csv") << "Date;Time\n";
    std::ofstream(data / "params.csv") << "a;b\n";
    fs::create_directory(data / "folder");
    fs::create_symlink("hist.csv", data / "link.csv");
    fs::create_hard_link(Project() / "tools" / "prog", m_dir / "exp" / "prog-twin");
    fs::create_hard_link(data / "hist.csv", m_dir / "exp" / "hist-twin.csv");
    for (const char* program : {"tools/run.sh", "tools/prog", "data/hist.csv", "data/new.csv", "data/params.csv",
                                "data/folder", "data/link.csv"}) {
        m_own.AddProgram(Project() / program);
    }
    m_own.AddFile(data / "params.csv");
    m_own.AddProgram(data / "Batch.tab");
    struct {
        const char* folder;
        const char* name;
        PlaceRule rule;
    } const cases[] = {
        {"project/tools", "run.sh", PlaceRule::Kept},      {"project/tools", "prog", PlaceRule::Kept},
        {"exp", "prog-twin", PlaceRule::Kept},             {"project/data", "folder", PlaceRule::Kept},
        {"project/data", "link.csv", PlaceRule::Kept},     {"project/data", "params.csv", PlaceRule::Kept},
        {"project/data", "Batch.tab", PlaceRule::Kept},    {"project/data", "hist.csv", PlaceRule::NoCode},
        {"project/data", "HIST.CSV", PlaceRule::NoCode},   {"project/data", "new.csv", PlaceRule::NoCode},
        {"project/tools", "RUN.SH", PlaceRule::NoCode},    {"exp", "hist-twin.csv", PlaceRule::Free},
        {"project/data", "other.csv", PlaceRule::Free},
    };
    const auto ruleAt = [this](const fs::path& folder, const std::string& name) {
        const int fd = ::open((m_dir / folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const PlaceRule rule = m_own.RuleAt(fd, name);
        ::close(fd);
        return rule;
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ruleAt(c.folder, c.name), c.rule) << c.folder << "/" << c.name;
    }
    // Code put there by other means is kept from then on.
    std::ofstream(data / "hist.csv") << "#!/bin/sh\n";
    EXPECT_EQ(ruleAt("project/data", "hist.csv"), PlaceRule::Kept);
    EXPECT_EQ(ruleAt("exp", "hist-twin.csv"), PlaceRule::Kept);
}

} // namespace RuntimeOwnFilesCases
