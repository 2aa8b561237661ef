/*
 * Answers questions about the volume behind a path. The mount folders read from the registry
 * decide whether a path lies on a removable medium, and opening that folder's volume device tells
 * whether the medium is there. The space queries first shorten the path to something the system
 * can be asked about, then go through GetDiskFreeSpaceValues. Network paths are recognised by a
 * double backslash and their server is probed over TCP.
 */
#include "utility/StorageVolumes.h"

#include <mutex>

#include "platform/os/FileCalls.h"
#include "utility/SystemMessagePosters.h"
#include "utility/DirectoryListing.h"
#include "utility/FileUtf8.h"
#include "utility/RegistryKey.h"
#include "utility/StringUtilities.h"
#include "utility/TcpReachabilityProbe.h"

namespace KTN::Utility {

namespace {

// Gives the system's close call the signature that FileHandle takes as its closer.
void CloseSystemFile(int fd)
{
    Os::CloseFile(fd);
}

std::string ReadFolderValue(const char* keyPath)
{
    RegistryKey key(RegistryLocalMachine, keyPath, 0, 0, false);
    return key.ReadString("Folder");
}

std::mutex g_mapMutex;
// Made on first use and not deleted here, so the reference Instance returns stays valid until the
// process ends.
StorageFolderMap* g_map = nullptr;

} // namespace

std::set<std::string> StorageFolderMap::BuildFromRegistry()
{
    std::string pcCard = ReadFolderValue("\\Drivers\\PCMCIA\\ATADisk");
    // The storage manager's profile is asked only when the driver key names no folder.
    if (pcCard.empty()) {
        pcCard = ReadFolderValue("\\System\\StorageManager\\Profiles\\PCMCIA");
    }
    const std::string names[] = {
        pcCard,
        ReadFolderValue("\\System\\StorageManager\\Profiles\\USBHDProfile"),
        ReadFolderValue("\\System\\StorageManager\\Profiles\\FlashDisk"),
        ReadFolderValue("\\System\\StorageManager\\Profiles\\SDMemory"),
    };
    std::set<std::string> folders;
    for (const auto& name : names) {
        if (!name.empty()) {
            // A registry value "StorageCard" adds "\storagecard" and "\storagecard2"; lookups must
            // therefore be made in lower case with the leading backslash.
            std::string folder = "\\" + StringToLower(name);
            folders.insert(folder);
            folders.insert(folder + "2");
        }
    }
    return folders;
}

const StorageFolderMap& StorageFolderMap::Instance()
{
    std::lock_guard lock(g_mapMutex);
    if (g_map == nullptr) {
        g_map = new StorageFolderMap();
        g_map->m_folders = BuildFromRegistry();
    }
    return *g_map;
}

void StorageFolderMap::ReloadForTests()
{
    // The registry is read before the lock is taken, so the lock is held only to put the new set
    // in place.
    std::set<std::string> folders = BuildFromRegistry();
    std::lock_guard lock(g_mapMutex);
    if (g_map == nullptr) {
        g_map = new StorageFolderMap();
    }
    g_map->m_folders = std::move(folders);
}

bool IsStorageMediumRoot(const std::string& path)
{
    std::string lower = StringToLower(path);
    return lower == "\\usbstorage" || lower == "\\storagecard";
}

bool GetStorageFolderOfPath(const std::string& path, std::string& folder)
{
    if (path.find("\\\\") != std::string::npos || path.find("http:") != std::string::npos ||
        path.find("ftp:") != std::string::npos) {
        return false;
    }
    // The search starts at 1 to pass over the leading backslash, so the cut falls behind the first
    // folder name. The output folder is written only on success.
    size_t cut = path.find('\\', 1);
    std::string candidate = StringToLower(cut == std::string::npos ? path : path.substr(0, cut));
    if (!StorageFolderMap::Instance().Contains(candidate)) {
        return false;
    }
    folder = candidate;
    return true;
}

FileHandle OpenVolumeDevice(const std::string& folder)
{
    std::optional<std::u16string> wide = PathForSystemCall(folder + "\\VOL:");
    Os::FileHandle fd = wide ? Os::CreateFile(*wide, Os::FileAccess::Read | Os::FileAccess::Write, 0,
                                              Os::FileDisposition::OpenExisting, Os::FileAttribute::Normal)
                             : Os::InvalidFileHandle;
    return FileHandle(static_cast<int>(fd), &CloseSystemFile);
}

// A path on no known medium counts as available without anything being opened. For the others the
// device is opened just to see whether that works, and the handle closes on return.
bool IsPathVolumeAvailable(const std::string& path)
{
    std::string folder;
    if (!GetStorageFolderOfPath(path, folder)) {
        return true;
    }
    FileHandle volume = OpenVolumeDevice(folder);
    return !volume.IsNull();
}

bool GetDiskFreeSpaceValues(const std::string& path, uint64_t& freeToCaller, uint64_t& total, uint64_t& totalFree)
{
    std::optional<std::u16string> wide = PathForSystemCall(path);
    if (!wide || !Os::GetDiskFreeSpaceEx(*wide, &freeToCaller, &total, &totalFree)) {
        freeToCaller = 0;
        total = 0;
        totalFree = 0;
        return false;
    }
    return true;
}

uint64_t GetFreeDiskSpace(const std::string& path)
{
    return GetKnownFreeDiskSpace(path).value_or(0);
}

std::optional<uint64_t> GetKnownFreeDiskSpace(const std::string& path)
{
    std::string folder = StringReplaceAll(path, "/", "\\");
    // Climbs to the nearest folder that exists, since a file about to be written may have no
    // folder yet: "/StorageCard/a/b.csv" is tried as "\StorageCard\a\b.csv", "\StorageCard\a" and
    // "\StorageCard". The climb stops before the leading backslash would be cut off.
    while (!DirectoryExists(folder)) {
        size_t cut = folder.rfind('\\');
        if (cut == std::string::npos || cut == 0) {
            break;
        }
        folder.resize(cut);
    }
    uint64_t freeToCaller = 0;
    uint64_t total = 0;
    uint64_t totalFree = 0;
    // Only a query that succeeded and reported a total of 0 means unknown; a failed one also
    // leaves total at 0 but falls through and returns 0 bytes free.
    if (GetDiskFreeSpaceValues(folder, freeToCaller, total, totalFree) && total == 0) {
        return std::nullopt;
    }
    return freeToCaller;
}

bool HasRoomFor(const std::string& path, uint64_t required)
{
    const std::optional<uint64_t> free = GetKnownFreeDiskSpace(path);
    return !free || *free >= required;
}

std::string DiskCapacityQueryPath(const std::string& path)
{
    std::string text = StringReplaceAll(path, "/", "\\");
    if (text.find("\\\\") != std::string::npos) {
        size_t start = text.find("\\\\") + 2;
        size_t afterServer = text.find('\\', start);
        if (afterServer == std::string::npos) {
            return text;
        }
        // For "\\server\share\dir" the server ends at 8 and the share at 14, which leaves
        // "\\server\share".
        size_t afterShare = text.find('\\', afterServer + 1);
        return text.substr(0, afterShare == std::string::npos ? afterServer : afterShare);
    }
    if (!text.empty() && text[0] == '\\') {
        size_t second = text.find('\\', 1);
        if (second != std::string::npos) {
            return text.substr(0, second);
        }
        return StringReplaceAll(text, "\\", "/");
    }
    // A path without a leading backslash is taken from the root: "data\x" becomes "/data/x".
    return "/" + StringReplaceAll(text, "\\", "/");
}

uint64_t GetDiskCapacity(const std::string& path)
{
    uint64_t freeToCaller = 0;
    uint64_t total = 0;
    uint64_t totalFree = 0;
    GetDiskFreeSpaceValues(DiskCapacityQueryPath(path), freeToCaller, total, totalFree);
    return total;
}

bool CheckFreeDiskSpace(const std::string& path, uint64_t required)
{
    if (HasRoomFor(path, required)) {
        return true;
    }
    // The message gives whole kB, rounded down: 2500 bytes are shown as 2.
    SystemMessage::PostDiskSpaceLow(static_cast<uint32_t>(required / 1024), SystemMessage::Action::None);
    return false;
}

std::string NetworkPathServer(const std::string& path)
{
    if (path.rfind("\\\\", 0) != 0) {
        return {};
    }
    // Position 2 is the first character of the server name: in "\\server\share" the next backslash
    // is at 8, so six characters from 2 give "server".
    size_t end = path.find('\\', 2);
    return end == std::string::npos ? path : path.substr(2, end - 2);
}

bool ConnectNetworkPath(const std::string& path, uint32_t timeoutMs)
{
    if (path.rfind("\\\\", 0) != 0) {
        return false;
    }
    TcpReachabilityProbe probe(445, timeoutMs);
    bool reached = probe.Connect(NetworkPathServer(path));
    probe.Close();
    return reached;
}

} // namespace KTN::Utility
