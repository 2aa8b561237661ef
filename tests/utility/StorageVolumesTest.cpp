/*
 * Checks how device paths are matched to storage media, how free space and capacity are worked
 * out, and how registry keys and TCP servers are reached. The media tests run on a sandboxed
 * device whose configuration text names the media; the folder map is built from that text, so it
 * has to be reloaded when the text changes. Disk sizes come from a query function that a test
 * installs itself, which lets it choose the numbers and see the path asked for.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/fixtures/files/MessageRecorder.h"
#include "tests/fixtures/files/DeviceSandbox.h"
#include "utility/RegistryKey.h"
#include "utility/StorageVolumes.h"
#include "utility/TcpReachabilityProbe.h"

using namespace KTN::Utility;

namespace {

const char* CardConfig = "[Registry]\n"
                         "HKLM\\Drivers\\PCMCIA\\ATADisk\\Folder=Storage Card\n"
                         "HKLM\\System\\StorageManager\\Profiles\\USBHDProfile\\Folder=USBStorage\n"
                         "[Storage]\n"
                         "\\Storage Card=folder\n";

// A device with a card slot named "Storage Card" and a USB port.
class CardDevice : public ::testing::Test {
protected:
    // The member device has loaded the configuration by the time this body runs, so the reload
    // builds the map from CardConfig and not from what an earlier test left.
    CardDevice() : device(CardConfig) { StorageFolderMap::ReloadForTests(); }
    ~CardDevice() override
    {
        // The text is replaced before the reload; the other way round the map would be built from
        // the card's names again.
        Os::DeviceConfig::Instance().LoadFromText("");
        StorageFolderMap::ReloadForTests(); // later tests see the default media again
    }
    TestSupport::DeviceSandbox device;
};

} // namespace

TEST_F(CardDevice, FolderMapHoldsBothNamesOfEachMedium)
{
    // Names are stored in lower case with a leading backslash, and each configured folder gives a
    // second entry with 2 appended.
    EXPECT_EQ(StorageFolderMap::Instance().Folders(),
              (std::set<std::string>{"\\storage card", "\\storage card2", "\\usbstorage", "\\usbstorage2"}));
}

TEST_F(CardDevice, FolderMapFallsBackToThePcmciaProfile)
{
    Os::DeviceConfig::Instance().LoadFromText(
        "[Registry]\nHKLM\\System\\StorageManager\\Profiles\\PCMCIA\\Folder=CF\n"
        "HKLM\\System\\StorageManager\\Profiles\\SDMemory\\Folder=SD Card\n");
    EXPECT_EQ(StorageFolderMap::BuildFromRegistry(),
              (std::set<std::string>{"\\cf", "\\cf2", "\\sd card", "\\sd card2"}));
}

TEST_F(CardDevice, StorageFolderOfPath)
{
    std::string folder;
    EXPECT_TRUE(GetStorageFolderOfPath("\\Storage Card\\data\\x.csv", folder));
    EXPECT_EQ(folder, "\\storage card");
    EXPECT_TRUE(GetStorageFolderOfPath("\\USBSTORAGE2", folder));
    EXPECT_EQ(folder, "\\usbstorage2");
    // Refused are a leading slash, a missing backslash, a folder that is no medium, a network path
    // and a URL. The last one starts with a real medium and is still refused for the ftp: further
    // on.
    const char* none[] = {"/Storage Card/x", "Storage Card\\x", "\\Flash\\x", "\\\\srv\\Storage Card",
                          "http:\\Storage Card", "\\Storage Card\\ftp:x"};
    for (const char* path : none) {
        EXPECT_FALSE(GetStorageFolderOfPath(path, folder)) << path;
    }
    // The spelling without the space counts as the card too, but a root has to be the bare name: a
    // trailing backslash is enough to refuse it.
    EXPECT_TRUE(IsStorageMediumRoot("\\StorageCard"));
    EXPECT_TRUE(IsStorageMediumRoot("\\usbstorage"));
    EXPECT_FALSE(IsStorageMediumRoot("/usbstorage"));
    EXPECT_FALSE(IsStorageMediumRoot("\\usbstorage\\"));
}

TEST_F(CardDevice, VolumeAvailabilityFollowsTheMedium)
{
    // The folder does not exist yet. Once made it counts as available, until the medium is
    // reported absent, which outweighs the folder still being there.
    EXPECT_FALSE(IsPathVolumeAvailable("\\Storage Card\\x"));
    device.MakeFolder("\\Storage Card");
    EXPECT_TRUE(IsPathVolumeAvailable("\\Storage Card\\x"));
    Os::SetMediumPresent("\\storage card", false);
    EXPECT_FALSE(IsPathVolumeAvailable("\\STORAGE CARD\\x"));
    EXPECT_TRUE(IsPathVolumeAvailable("\\Flash\\x")) << "no medium: always available";
    EXPECT_TRUE(IsPathVolumeAvailable("relative\\x"));
}

TEST_F(CardDevice, FreeSpaceWalksUpToAnExistingFolder)
{
    device.MakeFolder("\\storagecard");
    std::vector<std::string> asked;
    // The three sizes differ on purpose: 4096 can only be the caller's share, 8192 the free bytes
    // and 1 << 20 the capacity, so a mix-up shows in the checks below.
    Os::SetDiskSpaceQuery([&](const std::string& path, uint64_t& caller, uint64_t& total, uint64_t& free) {
        asked.push_back(path);
        caller = 4096;
        total = 1 << 20;
        free = 8192;
        return true;
    });
    EXPECT_EQ(GetFreeDiskSpace("/storagecard/a/b"), 4096u);
    // Neither a nor b exists, so the last path asked is the nearest existing folder, in its Linux
    // form.
    EXPECT_EQ(asked.back(), device.Linux("\\storagecard").string());
    uint64_t caller = 0;
    uint64_t total = 0;
    uint64_t free = 0;
    EXPECT_TRUE(GetDiskFreeSpaceValues("\\storagecard", caller, total, free));
    EXPECT_EQ(free, 8192u);
    EXPECT_FALSE(GetDiskFreeSpaceValues("\\\\srv\\share", caller, total, free));
    // The values still held the sizes of the successful call, so a sum of 0 shows that a failure
    // clears them.
    EXPECT_EQ(caller + total + free, 0u);
    EXPECT_EQ(GetDiskCapacity("\\storagecard\\data"), 1u << 20);
}

TEST_F(CardDevice, CheckFreeDiskSpacePostsTheRequiredKilobytes)
{
    device.MakeFolder("\\data");
    Os::SetDiskSpaceQuery([](const std::string&, uint64_t& caller, uint64_t& total, uint64_t& free) {
        caller = 10000;
        total = free = 10000;
        return true;
    });
    TestSupport::MessageRecorder recorder;
    EXPECT_TRUE(CheckFreeDiskSpace("\\data", 0));
    EXPECT_TRUE(CheckFreeDiskSpace("\\data", 10000));
    EXPECT_TRUE(recorder.Messages().empty());
    // Exactly 10000 bytes still fit above. Here 12049 are asked for, and 12049 / 1024 = 11.8 is
    // shown rounded down as 11 kB.
    EXPECT_FALSE(CheckFreeDiskSpace("\\data", 10001 + 2048));
    ASSERT_EQ(recorder.Messages().size(), 1u);
    EXPECT_EQ(recorder.Messages()[0].id, SystemMessage::Id::DiskSpaceLow);
    EXPECT_EQ(recorder.Texts()[0], "Not enough Diskspace available (11 kB)");
}

// A volume that reports 0 total bytes (a FAT32 stick through the FAT driver in user space) has
// room unknown: the write is tried, with no message. A failing query still counts as no room.
TEST_F(CardDevice, AVolumeThatReportsNoSizeIsNotTakenAsFull)
{
    device.MakeFolder("\\data");
    struct Case {
        const char* what;
        bool answers;
        uint64_t total;
        uint64_t free;
        // Empty means the room is unknown, while 0 means there is none; GetFreeDiskSpace returns 0
        // for both and cannot tell them apart.
        std::optional<uint64_t> known;
        bool room;
    };
    const Case cases[] = {
        {"no size", true, 0, 0, std::nullopt, true},
        {"full", true, 1 << 20, 0, 0, false},
        {"room", true, 1 << 20, 4096, 4096, true},
        {"no answer", false, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Os::SetDiskSpaceQuery([&](const std::string&, uint64_t& caller, uint64_t& total, uint64_t& free) {
            caller = free = c.free;
            total = c.total;
            return c.answers;
        });
        // A new recorder for each case, so the message count below starts from zero.
        TestSupport::MessageRecorder recorder;
        EXPECT_EQ(GetKnownFreeDiskSpace("\\data\\x.csv"), c.known);
        EXPECT_EQ(GetFreeDiskSpace("\\data"), c.free);
        EXPECT_EQ(CheckFreeDiskSpace("\\data", 4096), c.room);
        EXPECT_EQ(recorder.Messages().size(), c.room ? 0u : 1u);
    }
}

TEST(StorageVolumes, DiskCapacityQueryPaths)
{
    struct Case {
        const char* path;
        const char* query;
    };
    // The strings are compared exactly, slash direction included. A network path is cut to its
    // share, and a bare share to its server; a single folder stays but changes its slash.
    const Case cases[] = {
        {"\\\\server\\share\\dir\\f", "\\\\server\\share"}, {"\\\\server\\share", "\\\\server"},
        {"\\\\server", "\\\\server"},                       {"\\storagecard\\data", "\\storagecard"},
        {"\\storagecard", "/storagecard"},                  {"/storagecard/data", "\\storagecard"},
        {"data\\x", "/data/x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DiskCapacityQueryPath(c.path), c.query) << c.path;
    }
}

TEST(StorageVolumes, RegistryKeyRetriesAPlainOpenAndReadsTypes)
{
    TestSupport::DeviceSandbox device("[Registry]\nHKLM\\init\\PowerFail\\Values=dword:258\n"
                                      "HKLM\\init\\PowerFail\\Name=text\n");
    RegistryKey created(RegistryLocalMachine, "\\init\\PowerFail", 0x20019, 0, true);
    ASSERT_TRUE(created.IsOpen()) << "a refused create opens the existing key";
    EXPECT_EQ(created.Access(), 0x20019u);
    uint32_t value = 0;
    EXPECT_TRUE(created.ReadDword("Values", value));
    EXPECT_EQ(value, 258u);
    // A value of another type reads as an empty string, the same answer a key that is not open
    // gives below.
    EXPECT_EQ(created.ReadString("Values"), "") << "another type";
    EXPECT_EQ(created.ReadString("Name"), "text");
    RegistryKey missing(RegistryLocalMachine, "\\nothing", 0, 0, true);
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.Access(), 0u);
    EXPECT_EQ(missing.ReadString("x"), "");
}

TEST(TcpReachabilityProbe, DottedAddressParsing)
{
    uint32_t address = 0;
    EXPECT_TRUE(TcpReachabilityProbe::ParseDottedIpv4("10.0.0.5", address));
    EXPECT_EQ(ntohl(address), 0x0A000005u);
    // Parts above 255 are accepted and keep their low byte: 256 becomes 0 and 513 becomes 1, while
    // 007 is read as 7.
    EXPECT_TRUE(TcpReachabilityProbe::ParseDottedIpv4("256.1.513.007", address));
    EXPECT_EQ(ntohl(address), 0x00010107u);
    const char* bad[] = {"10.0.0", "10.0.0.5.1", "10.0.0.5x", "a.b.c.d", "10..0.5", ".1.2.3", "", "1.2.3.-4"};
    for (const char* text : bad) {
        EXPECT_FALSE(TcpReachabilityProbe::ParseDottedIpv4(text, address)) << text;
    }
}

TEST(TcpReachabilityProbe, LoopbackListenerAnswersAndAClosedPortDoesNot)
{
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // No accept is needed: the kernel completes connections waiting in the backlog. The port was
    // left 0 for bind, so the system picks a free one and getsockname reads it back.
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t length = sizeof(address);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const uint16_t port = ntohs(address.sin_port);

    TcpReachabilityProbe probe(port, 5000);
    EXPECT_TRUE(probe.Connect("127.0.0.1"));
    // The name is not looked at while the probe is connected, so even one that cannot be resolved
    // succeeds.
    EXPECT_TRUE(probe.Connect("ignored once connected"));
    probe.Close();
    TcpReachabilityProbe byName(port, 5000);
    EXPECT_TRUE(byName.Connect("localhost"));
    ::close(listener);

    // The listener is closed by now, so the same port refuses the connection.
    TcpReachabilityProbe closed(port, 5000);
    EXPECT_FALSE(closed.Connect("127.0.0.1"));
    EXPECT_FALSE(closed.Connect("127.0.0.1")) << "a failed probe stays failed until closed";
}

TEST(StorageVolumes, NetworkPathServer)
{
    // A dotted address comes back without its backslashes, a server name keeps them, and a path
    // that is not a network path gives an empty string.
    EXPECT_EQ(NetworkPathServer("\\\\10.0.0.5\\share"), "10.0.0.5");
    EXPECT_EQ(NetworkPathServer("\\\\server"), "\\\\server");
    EXPECT_EQ(NetworkPathServer("C:\\x"), "");
    EXPECT_FALSE(ConnectNetworkPath("C:\\x", 100));
    EXPECT_FALSE(ConnectNetworkPath("\\\\bad host name\\share", 100));
}
