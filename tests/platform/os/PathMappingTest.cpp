/*
 * Checks the translation between backslash device paths and Linux paths below a sandbox root.
 * Mapping is tested first, without any files in place; resolving then looks up existing entries
 * ignoring case, and the stored-path calls give back the spelling that the folders list. A path
 * that cannot be mapped gives an empty optional, with the reason in the last error. The tests
 * build their own sandbox, and its root is the base of the expected paths.
 */
#include <gtest/gtest.h>

#include "platform/os/LastError.h"
#include "platform/os/PathMapping.h"
#include "tests/fixtures/files/DeviceSandbox.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

struct MapCase {
    const char* device;
    const char* below; // expected part below the root; nullptr: the mapping fails
};

} // namespace

TEST(PathMapping, MapsDevicePathsBelowTheRoot)
{
    TestSupport::DeviceSandbox device;
    const std::string root = device.Root().string();
    const MapCase cases[] = {
        {"\\Storage Card\\data\\x.csv", "/Storage Card/data/x.csv"},
        {"/Flash/proj", "/Flash/proj"},
        {"\\Flash/mixed\\sep/", "/Flash/mixed/sep"},
        {"\\", ""},
        {"\\a\\.\\b\\..\\c", "/a/c"},
        {"\\..\\..\\etc\\passwd", "/etc/passwd"}, // ".." never climbs above the root
        {"\\\\server\\share\\x", nullptr},
        {"//server/share", nullptr},
        {"C:\\data", nullptr},
    };
    for (const auto& c : cases) {
        std::optional<std::string> mapped = Os::MapDevicePath(c.device);
        if (c.below == nullptr) {
            EXPECT_FALSE(mapped) << c.device;
        } else {
            // Stops the test here, because the next line dereferences the optional.
            ASSERT_TRUE(mapped) << c.device;
            // An empty expectation stands for the root itself: a lone backslash maps to the root
            // without a trailing slash.
            EXPECT_EQ(*mapped, c.below[0] == '\0' ? root : root + c.below) << c.device;
        }
    }
    // A relative path gets no root in front; only its separators change.
    EXPECT_EQ(Os::MapDevicePath("rel\\x.txt").value(), "rel/x.txt");
    // Drive letters and network paths both fail, but with different codes, so a caller can tell
    // them apart.
    EXPECT_FALSE(Os::MapDevicePath("C:\\x"));
    EXPECT_EQ(Os::GetLastError(), Os::Error::PathNotFound);
    EXPECT_FALSE(Os::MapDevicePath("\\\\srv\\s"));
    EXPECT_EQ(Os::GetLastError(), Os::ErrorBadNetPath);
}

TEST(PathMapping, LinuxPathInsideTheRootIsKept)
{
    TestSupport::DeviceSandbox device;
    const std::string inside = (device.Root() / "Flash" / "proj").string();
    // A path that already lies below the root is not put below it a second time.
    EXPECT_EQ(Os::MapDevicePath(inside).value(), inside);
    EXPECT_EQ(Os::LinuxToDevicePath(inside).value(), "\\Flash\\proj");
    EXPECT_EQ(Os::LinuxToDevicePath(device.Root().string()).value(), "\\");
    EXPECT_FALSE(Os::LinuxToDevicePath("/elsewhere/x"));
}

TEST(PathMapping, MissingComponentsAreFoundIgnoringCase)
{
    TestSupport::DeviceSandbox device;
    device.Put("\\Flash\\Appl\\LASER.PCL", "x");
    const std::string root = device.Root().string();
    // The request is all lower case, yet each component is found and comes back in its stored
    // spelling.
    EXPECT_EQ(Os::ResolveDevicePath(std::string_view("\\flash\\appl\\laser.pcl")).value(),
              root + "/Flash/Appl/LASER.PCL");
    // A new name keeps its case below the existing folders it was found in.
    EXPECT_EQ(Os::ResolveDevicePath(std::string_view("\\FLASH\\appl\\New\\File.txt")).value(),
              root + "/Flash/Appl/New/File.txt");
}

// Every part that exists as its folder lists it; where two entries differ only in case, the one
// named exactly. From the first missing part on, the rest as given.
TEST(PathMapping, StoredPathsSpellEveryPartAsItsFolderListsIt)
{
    TestSupport::DeviceSandbox device;
    device.Put("\\Flash\\Appl\\LASER.PCL", "x");
    // Appl and appl are two separate folders here, so the exact spelling in a request has to
    // decide between them.
    device.Put("\\Flash\\appl\\other.pcl", "x");
    const std::string root = device.Root().string();
    const struct {
        const char* given;
        const char* stored; // below the root
    } cases[] = {
        {"\\flash\\Appl\\laser.pcl", "/Flash/Appl/LASER.PCL"},
        {"\\FLASH\\appl\\OTHER.PCL", "/Flash/appl/other.pcl"},
        {"\\Flash\\Appl\\New\\laser.pcl", "/Flash/Appl/New/laser.pcl"},
        {"\\Flash\\Appl\\..\\appl\\x~1", "/Flash/appl/x~1"},
    };
    // In the second row FLASH has no exact entry and becomes Flash, appl matches exactly and is
    // preferred to Appl, and OTHER.PCL becomes other.pcl.
    for (const auto& c : cases) {
        EXPECT_EQ(Os::StoredDevicePath(c.given).value(), root + c.stored) << c.given;
    }
    EXPECT_EQ(Os::StoredLinuxPath(root + "/FLASH/Appl/laser.pcl").value(), root + "/Flash/Appl/LASER.PCL");
    EXPECT_EQ(Os::StoredLinuxPath("FLASH").value(), "FLASH") << "relative to the working folder, missing there";

    // An O_PATH descriptor refers to the folder but cannot be read from, so the lookup has to work
    // without listing through it directly.
    const int flash = ::open((device.Root() / "Flash").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(flash, 0);
    EXPECT_EQ(Os::StoredNameIn(flash, "appl").name, "appl");
    // APPL equals neither Appl nor appl, but an entry that differs only in case is enough for
    // Listed.
    EXPECT_EQ(Os::StoredNameIn(flash, "APPL").found, Os::StoredName::Found::Listed);
    EXPECT_EQ(Os::StoredNameIn(flash, "nothing").found, Os::StoredName::Found::Missing);
    ::close(flash);
}

TEST(PathMapping, InvalidUtf16PathFails)
{
    TestSupport::DeviceSandbox device;
    // 0xD800 is the first half of a surrogate pair, and the b after it is no second half.
    const char16_t lone[] = {u'\\', u'a', 0xD800, u'b', 0};
    EXPECT_FALSE(Os::ResolveDevicePath(std::u16string_view(lone)));
    EXPECT_EQ(Os::GetLastError(), Os::ErrorInvalidName);
    const char16_t zero[] = {u'\\', u'a', 0, u'b'};
    // The length is passed explicitly, because a view made from the pointer alone would end at the
    // zero and hide the b behind it.
    EXPECT_FALSE(Os::ResolveDevicePath(std::u16string_view(zero, 4)));
    std::u16string wide;
    EXPECT_TRUE(Os::Utf8PathToWide("\\M\xC3\xBC" "ll\xF0\x9F\x98\x80", wide));
    EXPECT_EQ(wide, u"\\Müll\U0001F600");
    // C3 opens a two-byte sequence, but the string ends before the second byte.
    EXPECT_FALSE(Os::Utf8PathToWide("\\bad\xC3", wide));
    // C0 AF is a two-byte spelling of the slash, which UTF-8 forbids; accepting it would let a
    // separator pass unnoticed.
    EXPECT_FALSE(Os::Utf8PathToWide("\\overlong\xC0\xAF", wide));
}
