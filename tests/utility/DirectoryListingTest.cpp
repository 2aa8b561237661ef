/*
 * Exercises folder listing, deletion and size totals on a sandboxed device tree. Each test builds
 * its own sandbox and fills it through device paths, so no test depends on files left by another.
 * A listing has to be opened or read first: Open is enough to delete an entry, while names and
 * entries are checked after a Read, whose patterns and last argument decide what is listed.
 */
#include <gtest/gtest.h>

#include <array>
#include <fcntl.h>
#include <sys/stat.h>

#include "tests/fixtures/files/DeviceSandbox.h"
#include "utility/DirectoryListing.h"

using namespace KTN::Utility;

namespace {

std::vector<std::string> Names(const DirectoryListing& listing)
{
    std::vector<std::string> names;
    EXPECT_TRUE(listing.GetNames(names));
    return names;
}

// Sets access and modification time to the same whole second, so the sort order does not depend on
// how fast the files were made.
void SetTime(const std::filesystem::path& path, time_t seconds)
{
    const timespec when{seconds, 0};
    std::array<timespec, 2> times{when, when};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times.data(), 0), 0);
}

} // namespace

TEST(DirectoryListing, OpenAndReadOnFilesFoldersAndEmptyFolders)
{
    TestSupport::DeviceSandbox device;
    device.Put("\\d\\file.txt", "x");
    DirectoryListing listing;
    EXPECT_FALSE(listing.Open("\\d\\file.txt"));
    EXPECT_FALSE(listing.IsFolder());
    EXPECT_FALSE(listing.IsReady());
    EXPECT_FALSE(listing.Read("\\missing", {"*"}, true));

    device.MakeFolder("\\empty");
    EXPECT_TRUE(FolderCanBeSearched("\\empty"));
    EXPECT_TRUE(listing.Read("\\empty", {"*"}, true));
    EXPECT_TRUE(listing.IsReady());
    EXPECT_TRUE(listing.Entries().empty());
    // No patterns match nothing, although the folder holds file.txt; the read itself still
    // succeeds.
    EXPECT_TRUE(listing.Read("\\d", {}, true));
    EXPECT_TRUE(listing.Entries().empty());
    EXPECT_TRUE(DirectoryExists("\\D"));
    EXPECT_FALSE(DirectoryExists("\\d\\file.txt"));
}

TEST(DirectoryListing, PatternsListEachFileOnceSortedByName)
{
    TestSupport::DeviceSandbox device;
    device.Put("\\r\\b.tab", "bb");
    device.Put("\\r\\A.tab", "a");
    device.Put("\\r\\c.act", "ccc");
    device.MakeFolder("\\r\\sub.tab");
    DirectoryListing listing;
    // A.tab and b.tab match both patterns yet appear once, and false as the last argument keeps
    // the folder sub.tab out.
    ASSERT_TRUE(listing.Read("\\r", {"*.tab", "*"}, false));
    EXPECT_EQ(Names(listing), (std::vector<std::string>{"A.tab", "b.tab", "c.act"}));
    EXPECT_TRUE(listing.EntriesRead());
    EXPECT_EQ(listing.Entries()[2].size, 3u);
    ASSERT_TRUE(listing.Read("\\r", {"*.TAB"}, true));
    EXPECT_EQ(Names(listing), (std::vector<std::string>{"A.tab", "b.tab", "sub.tab"}));
    EXPECT_TRUE(listing.Entries()[2].isFolder);
}

TEST(DirectoryListing, SortByNameAndTime)
{
    TestSupport::DeviceSandbox device;
    device.Put("\\s\\b", "");
    device.Put("\\s\\a", "");
    device.Put("\\s\\C", "");
    device.Put("\\s\\old", "");
    SetTime(device.Linux("\\s\\b"), 2000);
    SetTime(device.Linux("\\s\\a"), 2000);
    SetTime(device.Linux("\\s\\C"), 3000);
    SetTime(device.Linux("\\s\\old"), 1000);
    DirectoryListing listing;
    ASSERT_TRUE(listing.Read("\\s", {"*"}, false));
    // Descending by name without regard to case; a plain byte comparison would put C last.
    listing.Sort(false, true);
    EXPECT_EQ(Names(listing), (std::vector<std::string>{"old", "C", "b", "a"}));
    // Ascending by time: a and b share second 2000, so their names decide, and descending order
    // below reverses that tie too.
    listing.Sort(true, false);
    EXPECT_EQ(Names(listing), (std::vector<std::string>{"old", "a", "b", "C"}));
    listing.Sort(false, false);
    EXPECT_EQ(Names(listing), (std::vector<std::string>{"C", "b", "a", "old"}));
    // Times count 100 ns steps from 1601, which lies 11644473600 seconds before the Unix epoch.
    EXPECT_EQ(listing.Entries()[0].LastWriteTime(), (3000ULL + 11644473600ULL) * 10000000ULL);
}

TEST(DirectoryListing, DeleteEntryAfterOpenAndAfterRead)
{
    TestSupport::DeviceSandbox device;
    device.Put("\\d\\one", "1");
    device.Put("\\d\\two", "2");
    device.MakeFolder("\\d\\folder");
    DirectoryListing listing;
    EXPECT_FALSE(listing.DeleteEntry("one")) << "not ready";
    ASSERT_TRUE(listing.Open("\\d"));
    EXPECT_TRUE(listing.DeleteEntry("one"));
    EXPECT_FALSE(std::filesystem::exists(device.Linux("\\d\\one")));
    ASSERT_TRUE(listing.Read("\\d", {"*"}, true));
    EXPECT_FALSE(listing.DeleteEntry("nothing"));
    EXPECT_FALSE(listing.DeleteEntry("folder"));
    EXPECT_TRUE(listing.DeleteEntry("two"));
    // The deleted file has also left the entries read earlier, without another Read.
    EXPECT_EQ(Names(listing), (std::vector<std::string>{"folder"}));
    // In the root the entry path must stay a device path, not turn into "\\name".
    device.Put("\\rootfile", "r");
    ASSERT_TRUE(listing.Open("\\"));
    EXPECT_TRUE(listing.DeleteEntry("rootfile"));
}

TEST(DirectoryListing, FolderContentSize)
{
    TestSupport::DeviceSandbox device;
    device.Put("\\f\\a", "0123456789");
    device.Put("\\f\\sub\\b", "01234");
    // Subfolders count as well: 10 bytes in a plus 5 in sub\b. The pattern "a" further down leaves
    // only the 10.
    EXPECT_EQ(GetFolderContentSize("\\f", {"*"}), 15u);
    EXPECT_EQ(GetFolderContentSize("/f/", {"*"}), 15u);
    EXPECT_EQ(GetFolderContentSize("\\f", {"a"}), 10u);
    EXPECT_EQ(GetFolderContentSize("", {"*"}), 0u);
    EXPECT_EQ(GetFolderContentSize("\\none", {"*"}), 0u);
}
