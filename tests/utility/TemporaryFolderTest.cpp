/*
 * Checks the names of temporary folders and the creation of a data folder, each in its own device
 * sandbox. Asking for a name also sets up the private folder it lies in; if that cannot be had,
 * the name is empty.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/fixtures/files/DeviceSandbox.h"
#include "utility/TemporaryFolder.h"

using namespace KTN::Utility;

TEST(TemporaryFolder, NamesBelowThePrivateTemporaryFolder)
{
    TestSupport::DeviceSandbox device;
    TemporaryFolderName perProcess(true);
    EXPECT_TRUE(perProcess.perProcess);
    EXPECT_EQ(perProcess.path, "/Temp/VRN_TEMP_" + std::to_string(::getpid()) + "/");
    TemporaryFolderName simulation(false);
    EXPECT_EQ(simulation.path, "/Temp/VRN_SIMULATOR_DATA/");
    // Only this user may enter the folder the names lie in.
    struct stat info {};
    // lstat does not follow links, so a link in this place would fail the directory check below.
    ASSERT_EQ(::lstat(device.Linux("\\Temp").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(TemporaryFolder, NoTemporaryFolderGivesEmptyNames)
{
    TestSupport::DeviceSandbox device;
    // The link's target exists, so only the refusal to follow it can make the names empty.
    device.MakeFolder("\\other");
    // A link planted in the temporary folder's place is never followed.
    std::filesystem::create_directory_symlink(device.Linux("\\other"), device.Linux("\\Temp"));
    EXPECT_EQ(TemporaryFolderName(true).path, "");
    EXPECT_EQ(TemporaryFolderName(false).path, "");
}

TEST(TemporaryFolder, CreatesOnlyTheLastLevelSilently)
{
    TestSupport::DeviceSandbox device;
    TemporaryFolder data(false, "\\Flash");
    EXPECT_EQ(data.created, 1);
    EXPECT_TRUE(std::filesystem::is_directory(device.Linux("\\Flash")));
    TemporaryFolder again(true, "\\Flash");
    EXPECT_TRUE(again.simulation);
    EXPECT_TRUE(again.name.perProcess);
    // The parent is missing, so nothing is created and the constructor does not throw.
    TemporaryFolder deep(false, "\\missing\\data");
    EXPECT_FALSE(std::filesystem::exists(device.Linux("\\missing")));
}
