#include "utility/RuntimeOwnFiles.h"

#include "platform/os/PathMapping.h"
#include "utility/StringUtilities.h"

#include <fcntl.h>
#include <sys/stat.h>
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

} // namespace

void RuntimeOwnFiles::AddFile(const std::filesystem::path& path)
{
    const std::filesystem::path linuxPath = WithoutTrailingSeparator(path);
    struct stat info {};
    std::lock_guard lock(m_lock);
    if (::stat(linuxPath.c_str(), &info) == 0) {
        m_things.emplace(info.st_dev, info.st_ino);
    }
    const std::filesystem::path folder = linuxPath.has_parent_path() ? linuxPath.parent_path() : ".";
    if (linuxPath.has_filename() && ::stat(folder.c_str(), &info) == 0) {
        m_places.emplace(info.st_dev, info.st_ino, StringToLower(linuxPath.filename().string()));
    }
}

void RuntimeOwnFiles::AddFolder(const std::filesystem::path& path)
{
    const std::filesystem::path linuxPath = WithoutTrailingSeparator(path);
    AddFile(linuxPath);
    struct stat info {};
    std::lock_guard lock(m_lock);
    if (::stat(linuxPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        m_folders.emplace(info.st_dev, info.st_ino);
    }
}

bool RuntimeOwnFiles::InOwnFolder(int folderFd) const
{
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
        own = m_folders.contains(last);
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
    std::lock_guard lock(m_lock);
    if (m_things.empty() && m_folders.empty() && m_places.empty()) {
        return false;
    }
    if (InOwnFolder(folderFd)) {
        return true;
    }
    if (name.empty()) {
        return false;
    }
    const std::string entry(name);
    if (m_places.contains({folder.st_dev, folder.st_ino, StringToLower(entry)})) {
        return true;
    }
    // The entry itself, and what a link there leads to.
    struct stat info {};
    for (const int flags : {AT_SYMLINK_NOFOLLOW, 0}) {
        if (::fstatat(folderFd, entry.c_str(), &info, flags) == 0 && m_things.contains({info.st_dev, info.st_ino})) {
            return true;
        }
    }
    return false;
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
