/*
 * Pins down how the path helpers treat device paths, which may mix backslashes and slashes, and
 * host paths. Most tests run tables of input and expected text through pure string functions.
 * MakeAbsolutePath also depends on a project directory source shared by the process, which the
 * tests install and then clear. The last two tests use real files and a DeviceSandbox, because the
 * program's location depends on the device root and the containment check has to follow links.
 */
#include <gtest/gtest.h>

#include "tests/fixtures/files/DeviceSandbox.h"
#include "utility/Path.h"

#include <fstream>
#include <optional>
#include <string>

using namespace KTN::Utility;

namespace {

struct KindCase {
    const char* path;
    bool unc;
    bool slash;
    bool drive;
    bool absolute;
};

struct TextCase {
    const char* input;
    const char* expected;
};

} // namespace

TEST(Path, Kinds)
{
    // Two leading backslashes make a UNC path only when a server name follows, so "\\" alone and
    // "\\\x" merely start with a slash. A drive needs a letter, which rules out "1:".
    const KindCase cases[] = {
        {"\\\\server\\share\\dir", true, true, false, true},
        {"\\\\1srv", true, true, false, true},
        {"\\\\", false, true, false, true},
        {"\\\\\\x", false, true, false, true},
        {"\\Storage Card\\x", false, true, false, true},
        {"/x", false, true, false, true},
        {"c:", false, false, true, true},
        {"C:\\data", false, false, true, true},
        {"1:", false, false, false, false},
        {"", false, false, false, false},
        {"data\\x", false, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsUncPath(c.path), c.unc) << c.path;
        EXPECT_EQ(StartsWithSlash(c.path), c.slash) << c.path;
        EXPECT_EQ(IsDrivePath(c.path), c.drive) << c.path;
        EXPECT_EQ(IsAbsolutePath(c.path), c.absolute) << c.path;
    }
}

TEST(Path, Splitting)
{
    // Trailing separators are dropped before the last name is cut off, so "a/b/" gives "a". A path
    // without a separator comes back unchanged, unlike with PathFolderPart below, which gives an
    // empty string.
    const TextCase parents[] = {{"a/b/c", "a/b"}, {"a/b/", "a"}, {"name", "name"}, {"", ""}, {"\\a", ""},
                                {"\\Flash\\rt\\bin\\x.exe", "\\Flash\\rt\\bin"}, {"a\\b//", "a"},
                                {"\\\\srv\\share\\d", "\\\\srv\\share"}, {"\\", ""}};
    for (const auto& c : parents) {
        EXPECT_EQ(GetParentFolder(c.input), c.expected) << c.input;
    }
    const TextCase names[] = {{"a/b.txt", "b.txt"}, {"name", "name"}, {"a\\b\\", ""}, {"\\Flash/x\\y.csv", "y.csv"}};
    for (const auto& c : names) {
        EXPECT_EQ(GetFileName(c.input), c.expected) << c.input;
    }
    // The cut is made at the last separator even when nothing follows it: "a\b\" gives "a\b",
    // where GetParentFolder would go one level higher.
    const TextCase folders[] = {{"a/b.txt", "a"}, {"name", ""}, {"a\\b\\", "a\\b"}, {"\\x", ""}};
    for (const auto& c : folders) {
        EXPECT_EQ(PathFolderPart(c.input), c.expected) << c.input;
    }
    // Only the last dot of the file name counts, so "b.tar.gz" keeps "b.tar" and the dot in the
    // folder "dir.d" is ignored.
    const TextCase stems[] = {{"a/b.tar.gz", "b.tar"}, {"a\\noext", "noext"}, {"x.", "x"}, {"dir.d\\file", "file"}};
    for (const auto& c : stems) {
        EXPECT_EQ(GetFileStem(c.input), c.expected) << c.input;
    }
}

TEST(Path, Joining)
{
    struct JoinCase {
        const char* folder;
        const char* name;
        const char* expected;
    };
    // At most one separator is taken from each side of the joint before a backslash is put in. A
    // folder ending in two therefore still has two in the result.
    const JoinCase cases[] = {
        {"a\\", "\\b", "a\\b"},      {"a\\\\", "b", "a\\\\b"}, {"a/", "/b", "a\\b"}, {"", "b", "b"},
        {"a", "", "a"},              {"\\Storage Card", "data\\x.csv", "\\Storage Card\\data\\x.csv"},
        {"\\\\srv\\share", "f", "\\\\srv\\share\\f"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JoinPath(c.folder, c.name), c.expected) << c.folder << " + " << c.name;
    }
    // Only a backslash counts as the root here, so "/x" gets one in front of its slash. A closing
    // slash is added unless the text already ends in a separator; the empty name gives just the
    // root.
    const TextCase rooted[] = {{"Flash", "\\Flash/"}, {"\\Flash", "\\Flash/"}, {"\\\\srv", "\\\\srv/"},
                               {"x\\", "\\x\\"},      {"/x", "\\/x/"},         {"", "\\"}};
    for (const auto& c : rooted) {
        EXPECT_EQ(MakeRootedFolderPath(c.input), c.expected) << c.input;
    }
}

TEST(Path, Normalising)
{
    // The result ends in a backslash unless it is empty. A ".." with nothing left to remove is
    // dropped, so "..\..\x" becomes "x\". Names such as ".x" and "..." are ordinary: in
    // "a/.x/.../.." the ".." removes "...".
    const TextCase cases[] = {
        {"\\a\\.\\b\\..\\c", "\\a\\c\\"},
        {"a/b", "a\\b\\"},
        {"C:/x", "C:\\x\\"},
        {"/", "\\"},
        {"", ""},
        {".", ""},
        {"\\\\srv\\share\\d", "\\\\srv\\share\\d\\"},
        {"..\\..\\x", "x\\"},
        {"\\..\\x", "\\x\\"},
        {"a/.x/.../..", "a\\.x\\"},
        {"\\Storage Card//data\\\\", "\\Storage Card\\data\\"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NormalizePath(c.input), c.expected) << c.input;
    }
}

TEST(Path, MakeAbsoluteUsesTheProjectDirectoryOnceThereIsOne)
{
    EXPECT_EQ(MakeAbsolutePath("data\\x"), "data\\x\\");
    SetProjectDirectorySource([] { return std::optional<std::string>("\\Flash\\proj/"); });
    EXPECT_EQ(MakeAbsolutePath("data\\..\\log"), "\\Flash\\proj\\log\\");
    EXPECT_EQ(MakeAbsolutePath("\\Storage Card\\x"), "\\Storage Card\\x\\");
    EXPECT_EQ(MakeAbsolutePath("C:x"), "C:x\\");
    // The source is shared by the process; an empty one restores the state in which relative paths
    // stay relative.
    SetProjectDirectorySource({});
    EXPECT_EQ(MakeAbsolutePath("data"), "data\\");
}

TEST(Path, MakeAbsoluteKeepsTheClimbOfARelativeProjectDirectory)
{
    // A host folder outside the working folder is given as a relative project directory with
    // leading ".."; without a project directory a relative path is taken from the working folder.
    struct AbsoluteCase {
        std::optional<std::string> projectDirectory;
        const char* path;
        const char* expected;
    };
    // A ".." first removes folders of the project directory, and what is left over adds to the
    // climb: "../../tmp/plant/" with three ".." loses plant and tmp, then gains a third "..". A
    // rooted project directory stops at its root instead, giving "\x\".
    const AbsoluteCase cases[] = {
        {"../../tmp/plant/", "userlog\\", "..\\..\\tmp\\plant\\userlog\\"},
        {"../../tmp/plant/", "data\\..\\recipes", "..\\..\\tmp\\plant\\recipes\\"},
        {"../../tmp/plant/", "..\\other", "..\\..\\tmp\\other\\"},
        {"../../tmp/plant/", "..\\..\\..\\x", "..\\..\\..\\x\\"},
        {"..\\plant", ".\\data\\.\\print\\", "..\\plant\\data\\print\\"},
        {std::nullopt, "../../tmp/plant/userlog/", "..\\..\\tmp\\plant\\userlog\\"},
        {std::nullopt, "data\\..\\..\\x", "..\\x\\"},
        {"\\Flash\\proj", "..\\..\\..\\x", "\\x\\"},
    };
    for (const AbsoluteCase& c : cases) {
        SetProjectDirectorySource([&c] { return c.projectDirectory; });
        EXPECT_EQ(MakeAbsolutePath(c.path), c.expected) << c.projectDirectory.value_or("(none)") << " + " << c.path;
    }
    // The installed source refers to an element of the local table, so it must be gone before the
    // test returns.
    SetProjectDirectorySource({});
}

TEST(Path, KitWrapperForms)
{
    // Unlike NormalizePath, this form adds no closing separator and keeps a climb that leads above
    // a relative start: "a\..\..\x" becomes "..\x". From a root the extra ".." is still dropped.
    const TextCase normal[] = {{"\\a//b\\.\\c", "\\a\\b\\c"}, {"a/b/", "a\\b"}, {"\\\\srv/share", "\\\\srv\\share"},
                               {"x.txt", "x.txt"}, {"..\\../tmp\\p\\..\\q.csv", "..\\..\\tmp\\q.csv"},
                               {"a\\..\\..\\x", "..\\x"}, {"\\..\\x", "\\x"}};
    for (const auto& c : normal) {
        EXPECT_EQ(NormalizePathViaKit(c.input), c.expected) << c.input;
    }
    // A file directly in the root keeps the root as its folder, while a bare name has an empty
    // one.
    const TextCase folders[] = {{"\\a/b\\c.txt", "\\a\\b"}, {"\\c.txt", "\\"}, {"c.txt", ""},
                                {"../../tmp/p/userlog/L_000.csv", "..\\..\\tmp\\p\\userlog"}};
    for (const auto& c : folders) {
        EXPECT_EQ(GetPathFolderViaKit(c.input), c.expected) << c.input;
    }
}

TEST(Path, ProgramLocation)
{
    const std::string path = GetExecutablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(GetExecutableFileName(), GetFileName(path));
    EXPECT_EQ(GetDefaultProjectFolder(), GetParentFolder(GetParentFolder(path)) + "/");

    // Inside the device root the program is named by its device path.
    TestSupport::DeviceSandbox device;
    // With the program at /b/t/prog the root becomes /b, and the device path is "\t\prog".
    Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path(path).parent_path().parent_path());
    const std::string devicePath = GetExecutablePath();
    EXPECT_EQ(devicePath, "\\" + std::filesystem::path(path).parent_path().filename().string() + "\\" +
                              GetFileName(path));
    // The program at '\<folder>\<program>': the folder above its folder is the root, given as ''.
    EXPECT_EQ(GetDefaultProjectFolder(), "");
    // One level higher, the same program is "\b\t\prog", so the project folder is no longer empty.
    Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path(path).parent_path().parent_path().parent_path());
    const std::string deeper = GetExecutablePath();
    EXPECT_EQ(GetDefaultProjectFolder(), GetParentFolder(GetParentFolder(deeper)) + "/");
    EXPECT_EQ(GetDefaultProjectFolder().front(), '\\');
}

TEST(Path, NamesFromAProjectStayBelowTheirFolder)
{
    // Linux paths below the device root stand for themselves, as a run's project files do.
    TestSupport::DeviceSandbox device;
    const std::filesystem::path& dir = device.Root();
    std::filesystem::create_directories(dir / "project" / "viz" / "en");
    std::filesystem::create_directories(dir / "outside");
    std::ofstream(dir / "outside" / "outside.scr") << "x";
    std::ofstream(dir / "project" / "viz" / "inside.scr") << "x";
    std::filesystem::create_symlink(dir / "outside", dir / "project" / "viz" / "link");
    std::filesystem::create_symlink(dir / "project" / "viz" / "inside.scr", dir / "project" / "viz" / "alias.scr");
    const std::string folder = (dir / "project" / "viz").string() + "/";
    struct BelowCase {
        std::string name;
        // The file need not exist, but its folders are resolved: alias.scr is a link that stays
        // inside, while names below link lead out, present or not. The empty name leaves the
        // folder itself, which is not below itself.
        bool below;
    } const cases[] = {
        {"inside.scr", true},
        {"en/missing.scr", true},
        {"alias.scr", true},
        {"../outside.scr", false},
        {"../../kb", false},
        {"en\\..\\..\\x.scr", false},
        {"/etc/passwd", false},
        {"\\etc\\passwd", false},
        {"C:x.scr", false},
        {"link/outside.scr", false},
        {"link/missing.scr", false},
        {"", false},
    };
    for (const BelowCase& c : cases) {
        EXPECT_EQ(IsFileBelowFolder(folder, folder + c.name), c.below) << c.name;
    }
    // "vizzz" begins with the text "viz", so comparing bare prefixes without the separator would
    // accept it.
    EXPECT_FALSE(IsFileBelowFolder(folder, (dir / "project" / "vizzz" / "a.scr").string())) << "another folder";
}
