#include <gtest/gtest.h>

#include "tests/fixtures/files/DeviceSandbox.h"
#include "utility/OperatorFileName.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

using namespace KTN::Utility;

namespace {

// A device with a project whose data folder holds a link to a folder outside the project.
class OperatorFileNameTest : public ::testing::Test {
protected:
    OperatorFileNameTest()
    {
        std::filesystem::create_directories(Root() / "project" / "data" / "sub");
        std::filesystem::create_directories(Root() / "outside");
        std::filesystem::create_symlink(Root() / "outside", Root() / "project" / "data" / "link");
        std::filesystem::create_symlink("../../outside", Root() / "project" / "data" / "rel");
        std::filesystem::create_symlink(Root() / "project" / "data" / "sub", Root() / "project" / "data" / "inner");
        // A link to a file that does not exist yet: writing through it would create it outside.
        std::filesystem::create_symlink(Root() / "outside" / "new.csv", Root() / "project" / "data" / "dangling.csv");
        // Names differ from these only in case: the device's file system takes them instead.
        std::filesystem::create_symlink(Root() / "outside", Root() / "project" / "data" / "EXPORT");
        std::filesystem::create_symlink(Root() / "outside" / "x.csv", Root() / "project" / "data" / "Report.CSV");
    }
    const std::filesystem::path& Root() const { return m_device.Root(); }
    std::string DataFolder() const { return (Root() / "project" / "data").string(); }

    TestSupport::DeviceSandbox m_device;
};

TEST_F(OperatorFileNameTest, HostileNamesAreRefused)
{
    const char* const names[] = {
        "",
        "..\\..\\..\\..\\..\\tmp\\x\\cap.jpg",
        "../../../../../tmp/x/cap.jpg",
        "sub/../../x.csv",
        "sub\\..\\..\\x.csv",
        "..",
        ".",
        "sub/..",
        "a\tb",
        "a\nb",
        "cap\r.jpg",
        "x\x7F.csv",
        "link/x.csv",
        "link/new/x.csv",
        "dangling.csv",
        "rel/x.csv",
        "sub/../link/x.csv",
        "\\data\\a\nb",
        "export/hist.csv",
        "Export\\new\\hist.csv",
        "report.csv",
        "C:\\x.csv",
        "\\\\server\\share\\x.csv",
        // A missing folder, a plain file or a link-free folder before ".." is folded away as
        // text, and what is left leads out.
        "nx/../link/x",
        "nx/./../EXPORT/x",
        "nx//..//export//x",
        "hist.csv/../link/x",
        "nx/../nx2/../link/x",
        "nx/../link",
        "sub/../../x",
        "\xff\xfe.csv",
        "a\xC3.csv",
    };
    for (const char* name : names) {
        EXPECT_EQ(PlaceOperatorFileName(DataFolder(), name), std::nullopt) << '"' << name << '"';
    }
}

TEST_F(OperatorFileNameTest, NamesThatStayBelowTheirFolderArePlacedThere)
{
    // The real place, as it is written: separators, ".." and links resolved, and an entry that
    // differs only in case taken as the device's file system takes it.
    std::filesystem::create_directories(Root() / "project" / "data" / "Sub2");
    struct Case {
        const char* name;
        KTN::Utility::PlacedFile expected;
    } const cases[] = {
        {"hist.csv", {DataFolder(), "hist.csv"}},
        {"sub\\hist.csv", {DataFolder(), "sub/hist.csv"}},
        {"sub/../hist.csv", {DataFolder(), "hist.csv"}},
        {"nx/../hist.csv", {DataFolder(), "hist.csv"}},
        {"new/deeper/hist.csv", {DataFolder(), "new/deeper/hist.csv"}},
        // A link that stays inside is kept: the kernel follows it when the file is opened.
        {"inner/hist.csv", {DataFolder(), "inner/hist.csv"}},
        {"SUB2/hist.csv", {DataFolder(), "Sub2/hist.csv"}},
        {"Ärger ü.csv", {DataFolder(), "Ärger ü.csv"}},
        // Device paths lie below the device root.
        {"\\Storage Card\\hist.csv", {Root().string(), "Storage Card/hist.csv"}},
        {"\\..\\..\\hist.csv", {Root().string(), "hist.csv"}},
        {"\\PROJECT\\Data\\SUB\\Hist.csv", {Root().string(), "project/data/sub/Hist.csv"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlaceOperatorFileName(DataFolder(), c.name), c.expected) << c.name;
        EXPECT_EQ(PlaceOperatorFileName(DataFolder() + "/", c.name), c.expected) << c.name << " (folder with separator)";
    }
}

TEST_F(OperatorFileNameTest, DevicePathsMayNotLeaveTheDeviceRootThroughALink)
{
    const TestSupport::TempDir elsewhere;
    std::filesystem::create_symlink(elsewhere.Path(), Root() / "away");
    EXPECT_EQ(PlaceOperatorFileName(DataFolder(), "\\away\\x.csv"), std::nullopt);
    EXPECT_EQ(PlaceOperatorFileName(DataFolder(), "/away/x.csv"), std::nullopt);
    EXPECT_EQ(PlaceOperatorFileName(DataFolder(), "\\"), std::nullopt);
}

// A failed write names the file as the operator knows it, and a way out of the folder (or, without
// openat2, a link on the way) as an invalid name.
TEST_F(OperatorFileNameTest, AMessageNamesThePlacedFileAsTheOperatorKnowsIt)
{
    const std::optional<PlacedFile> placed = PlaceOperatorFileName(DataFolder(), "sub/params.csv");
    ASSERT_TRUE(placed);
    EXPECT_EQ(FileNameForMessage(*placed, EACCES), DataFolder() + "/sub/params.csv");
    for (const int refused : {EXDEV, ELOOP, ENOTDIR}) {
        EXPECT_EQ(FileNameForMessage(*placed, static_cast<std::uint32_t>(refused)), InvalidFileNameText) << refused;
    }
    EXPECT_EQ(FileNameForMessage("/plain/path.csv", 0), "/plain/path.csv");
}

} // namespace
