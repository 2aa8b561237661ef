/*
 * Checks when a storage medium counts as present. The rule in the Storage section, the folder in
 * the sandbox and the switch set by SetMediumPresent decide together, and the switch goes before
 * the other two. Medium names match regardless of case, and opening the volume device follows the
 * same presence.
 */
#include <gtest/gtest.h>

#include "platform/os/FileCalls.h"
#include "platform/os/StorageMedia.h"
#include "tests/fixtures/files/DeviceSandbox.h"

TEST(StorageMedia, PresenceFollowsRuleFolderAndSwitch)
{
    TestSupport::DeviceSandbox device("[Storage]\n\\StorageCard=folder\n\\USBStorage=absent\n");
    // Configured as a plain folder: present exactly while the folder exists.
    EXPECT_FALSE(Os::IsMediumPresent("\\storagecard"));
    device.MakeFolder("\\StorageCard");
    EXPECT_TRUE(Os::IsMediumPresent("\\storagecard"));
    // The folder still exists, so the switch alone makes the medium absent; nullopt lifts the
    // switch and the rule counts again.
    Os::SetMediumPresent("\\StorageCard", false);
    EXPECT_FALSE(Os::IsMediumPresent("\\storagecard"));
    Os::SetMediumPresent("\\StorageCard", std::nullopt);
    EXPECT_TRUE(Os::IsMediumPresent("\\storagecard"));

    device.MakeFolder("\\USBStorage");
    // The absent rule holds although the folder exists, until the switch overrides it.
    EXPECT_FALSE(Os::IsMediumPresent("\\usbstorage"));
    Os::SetMediumPresent("\\usbstorage", true);
    EXPECT_TRUE(Os::IsMediumPresent("\\USBStorage"));
}

TEST(StorageMedia, UnconfiguredMediumNeedsAMountPoint)
{
    TestSupport::DeviceSandbox device;
    device.MakeFolder("\\SDCard");
    EXPECT_FALSE(Os::IsMediumPresent("\\SDCard")); // a plain folder is no inserted card
    // On Linux /proc is a mounted file system, so no mount has to be prepared.
    EXPECT_TRUE(Os::IsMountPoint("/proc"));
    EXPECT_FALSE(Os::IsMountPoint(device.Linux("\\SDCard").string()));
}

TEST(StorageMedia, VolumeDeviceOpensOnlyWhilePresent)
{
    TestSupport::DeviceSandbox device("[Storage]\n\\StorageCard=folder\n");
    auto open = [] {
        Os::FileHandle volume = Os::CreateFile(u"\\storagecard\\VOL:", Os::FileAccess::Read | Os::FileAccess::Write, 0,
                                               Os::FileDisposition::OpenExisting, 0);
        if (volume != Os::InvalidFileHandle) {
            Os::CloseFile(volume);
            return true;
        }
        return false;
    };
    EXPECT_FALSE(open());
    device.MakeFolder("\\StorageCard");
    // No file named VOL: was created; the folder of the medium is enough for the open to succeed.
    EXPECT_TRUE(open());
}
