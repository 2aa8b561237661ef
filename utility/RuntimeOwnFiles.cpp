#include "utility/RuntimeOwnFiles.h"

#include "platform/os/PathMapping.h"
#include "utility/Handle.h"
#include "utility/StringUtilities.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace KTN::Utility {

namespace {

// Deeper than any real folder tree: a walk up that goes on longer has lost its way.
constexpr int kMaxDepth = 512;

// A folder named with a trailing separator, without it.
std::filesystem::path WithoutTrailingSeparator(const std::filesystem::path& path)
{
    return !path.has_filename() && path.has_parent_path() ? path.parent_path() : path;
}

FileHandle LookAt(const std::string& folder)
{
    return FileHandle(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC), [](int fd) { ::close(fd); });
}

} // namespace

void RuntimeOwnFiles::Add(const std::filesystem::path& path, bool ownFolder)
{
    std::error_code error;
    const std::filesystem::path linuxPath = std::filesystem::absolute(WithoutTrailingSeparator(path), error);
    if (error || !linuxPath.has_filename() || !linuxPath.has_parent_path()) {
        return;
    }
    const std::string name = linuxPath.filename().string();
    std::lock_guard lock(m_lock);
    std::map<std::string, Place>& names = m_places[linuxPath.parent_path().string()];
    Place& place = names.try_emplace(StringToLower(name), Place{name}).first->second;
    place.ownFolder = place.ownFolder || ownFolder;
}

void RuntimeOwnFiles::AddFile(const std::filesystem::path& linuxPath)
{
    Add(linuxPath, false);
}

void RuntimeOwnFiles::AddFolder(const std::filesystem::path& linuxPath)
{
    Add(linuxPath, true);
}

std::size_t RuntimeOwnFiles::Count() const
{
    std::lock_guard lock(m_lock);
    std::size_t count = 0;
    for (const auto& [folder, names] : m_places) {
        count += names.size();
    }
    return count;
}

RuntimeOwnFiles::Now RuntimeOwnFiles::Resolve(const Identity& folder, const std::string& lowered,
                                              const std::vector<Identity>& entry) const
{
    Now now;
    const auto isEntry = [&entry](const struct stat& info) {
        return std::find(entry.begin(), entry.end(), Identity(info.st_dev, info.st_ino)) != entry.end();
    };
    for (const auto& [folderPath, names] : m_places) {
        // Opened for looking only, through every link on its path as the runtime's own opening goes.
        const FileHandle at = LookAt(folderPath);
        struct stat info {};
        if (!at || ::fstat(at.Get(), &info) != 0) {
            continue;
        }
        if (Identity(info.st_dev, info.st_ino) == folder && names.contains(lowered)) {
            now.reached = true;
            return now;
        }
        for (const auto& [small, place] : names) {
            if (place.ownFolder && ::fstatat(at.Get(), place.name.c_str(), &info, 0) == 0 && S_ISDIR(info.st_mode)) {
                now.folders.emplace_back(info.st_dev, info.st_ino);
            }
            // The file itself and what it leads to, when a link holds the place.
            for (const int flags : {AT_SYMLINK_NOFOLLOW, 0}) {
                if (!entry.empty() && ::fstatat(at.Get(), place.name.c_str(), &info, flags) == 0 && isEntry(info)) {
                    now.reached = true;
                    return now;
                }
            }
        }
    }
    return now;
}

bool RuntimeOwnFiles::InOwnFolder(int folderFd, const std::vector<Identity>& ownFolders)
{
    if (ownFolders.empty()) {
        return false;
    }
    // The folder and every folder above it, as the file system links them (not as a path names
    // them): a link inside that leads into an own folder is found as well.
    int current = ::openat(folderFd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    Identity last{};
    bool own = false;
    for (int depth = 0; current >= 0 && depth < kMaxDepth && !own; ++depth) {
        struct stat info {};
        if (::fstat(current, &info) != 0 || Identity(info.st_dev, info.st_ino) == last) {
            break;
        }
        last = {info.st_dev, info.st_ino};
        own = std::find(ownFolders.begin(), ownFolders.end(), last) != ownFolders.end();
        const int parent = ::openat(current, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        ::close(current);
        current = parent;
    }
    if (current >= 0) {
        ::close(current);
    }
    return own;
}

bool RuntimeOwnFiles::Reaches(int folderFd, std::string_view name) const
{
    struct stat folder {};
    if (::fstat(folderFd, &folder) != 0) {
        return true;
    }
    // What lies at the name now: the entry itself, and what a link there leads to.
    const std::string entryName(name);
    std::vector<Identity> entry;
    struct stat info {};
    for (const int flags : {AT_SYMLINK_NOFOLLOW, 0}) {
        if (!entryName.empty() && ::fstatat(folderFd, entryName.c_str(), &info, flags) == 0) {
            entry.emplace_back(info.st_dev, info.st_ino);
        }
    }
    std::lock_guard lock(m_lock);
    if (m_places.empty()) {
        return false;
    }
    const Now now = Resolve({folder.st_dev, folder.st_ino}, StringToLower(entryName), entry);
    return now.reached || InOwnFolder(folderFd, now.folders);
}

void KeepAsRuntimeFile(const std::filesystem::path& linuxPath)
{
    if (RuntimeOwnFiles* files = RuntimeOwnFilesSlot::Installed()) {
        files->AddFile(linuxPath);
    }
}

void KeepAsRuntimeFolder(const std::filesystem::path& linuxPath)
{
    if (RuntimeOwnFiles* files = RuntimeOwnFilesSlot::Installed()) {
        files->AddFolder(linuxPath);
    }
}

void KeepDevicePathAsRuntimeFile(const std::string& runtimePath)
{
    if (const std::optional<std::string> place = Os::ResolveDevicePath(runtimePath)) {
        KeepAsRuntimeFile(*place);
    }
}

void KeepDevicePathAsRuntimeFolder(const std::string& runtimePath)
{
    if (const std::optional<std::string> place = Os::ResolveDevicePath(runtimePath)) {
        KeepAsRuntimeFolder(*place);
    }
}

bool ReachesRuntimeOwnFile(int folderFd, std::string_view name)
{
    const RuntimeOwnFiles* files = RuntimeOwnFilesSlot::Installed();
    return files != nullptr && files->Reaches(folderFd, name);
}

} // namespace KTN::Utility
