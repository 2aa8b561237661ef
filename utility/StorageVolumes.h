#pragma once
// What the runtime knows about the places it stores data: the mount folders of removable media,
// whether the medium of a path is present, the free space and size of a volume, and whether the
// server of a network path answers.

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "utility/Handle.h"

namespace KTN::Utility {

// The mount folders of removable media ("\" + folder, lower case), from the device's registry:
// PC card, USB mass storage, internal flash disk and SD card, each also with "2" appended for a
// second medium of the kind. Built once, on first use, read-only afterwards.
class StorageFolderMap {
public:
    static const StorageFolderMap& Instance();
    // The set as the registry gives it now (tests, and the instance's first use).
    static std::set<std::string> BuildFromRegistry();
    // Tests that change the registry make the instance read it again.
    static void ReloadForTests();

    bool Contains(const std::string& folder) const { return m_folders.count(folder) != 0; }
    const std::set<std::string>& Folders() const { return m_folders; }

private:
    std::set<std::string> m_folders;
};

// Exactly "\usbstorage" or "\storagecard", in any case ('/usbstorage' does not match).
bool IsStorageMediumRoot(const std::string& path);
// The known mount folder a path starts with ('\StorageCard\data\x.csv' gives '\storagecard');
// false for network paths and paths on no medium.
bool GetStorageFolderOfPath(const std::string& path, std::string& folder);
// The medium's volume device (folder + "\VOL:"); -1 when the medium is absent.
FileHandle OpenVolumeDevice(const std::string& folder);
// True unless the path lies on a known medium that is absent.
bool IsPathVolumeAvailable(const std::string& path);

// Free to the caller, total and total free bytes of the volume of the path; all 0 and false when
// the query fails.
bool GetDiskFreeSpaceValues(const std::string& path, uint64_t& freeToCaller, uint64_t& total, uint64_t& totalFree);
// Free bytes for the caller at the nearest existing folder of the path; 0 on failure.
uint64_t GetFreeDiskSpace(const std::string& path);
// The same, but nothing when the volume reports no size at all (0 total bytes, as a FAT driver in
// user space answers): its room is unknown, not nil. 0 on failure.
std::optional<uint64_t> GetKnownFreeDiskSpace(const std::string& path);
// At least `required` bytes free at the path, or a volume of unknown size: the write is tried and
// reports what fails.
bool HasRoomFor(const std::string& path, uint64_t required);
// Total bytes of the volume of the path ('\\server\share', '\storagecard' ...); 0 on failure.
uint64_t GetDiskCapacity(const std::string& path);
// The shortened path GetDiskCapacity asks about.
std::string DiskCapacityQueryPath(const std::string& path);
// True when HasRoomFor; otherwise posts "Not enough Diskspace available (<required/1024> kB)"
// and returns false.
bool CheckFreeDiskSpace(const std::string& path, uint64_t required);

// A UNC path's server answers on the file-sharing port (445) within the time-out.
bool ConnectNetworkPath(const std::string& path, uint32_t timeoutMs);
// The server name ConnectNetworkPath probes; "" when the path is no UNC path.
std::string NetworkPathServer(const std::string& path);

} // namespace KTN::Utility
