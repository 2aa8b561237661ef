#include "utility/RuntimeOwnFiles.h"

#include "platform/os/PathMapping.h"
#include "utility/CodeOfStart.h"
#include "utility/Handle.h"
#include "utility/StringUtilities.h"

#include <algorithm>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace KTN::Utility {

namespace {

// Deeper than any real folder tree: a walk up that goes on longer has lost its way.
constexpr int kMaxDepth = 512;

// A place as the set keys it: absolute, without a trailing separator, and without "." parts or
// doubled separators where that changes nothing (a ".." part may pass a link, and stays).
std::optional<std::filesystem::path> PlaceOf(const std::filesystem::path& path)
{
    std::error_code error;
    std::filesystem::path place = std::filesystem::absolute(path, error);
    if (error) {
        return std::nullopt;
    }
    if (std::none_of(place.begin(), place.end(), [](const std::filesystem::path& part) { return part == ".."; })) {
        place = place.lexically_normal();
    }
    if (!place.has_filename() && place.has_parent_path()) {
        place = place.parent_path();
    }
    if (!place.has_filename() || !place.has_parent_path() || place.filename() == "..") {
        return std::nullopt;
    }
    return place;
}

std::string Join(const std::string& folder, const std::string& name)
{
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

FileHandle LookAt(const std::string& folder)
{
    return FileHandle(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC), [](int fd) { ::close(fd); });
}

bool IsLink(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Whether what lies at `name` in `folderFd` (through a link there when `follow`) is code; a file
// that cannot be read is taken for code (the system may still run it).
bool CodeLiesAt(int folderFd, const std::string& name, bool follow)
{
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW);
    const FileHandle file(::openat(folderFd, name.c_str(), flags), [](int fd) { ::close(fd); });
    return !file || HoldsCode(file.Get());
}

} // namespace

std::filesystem::path RuntimeOwnFiles::Stored(const std::filesystem::path& place, bool withName)
{
    const std::string given = (withName ? place : place.parent_path()).string();
    const auto spelled = [&](const std::string& folder) {
        return withName ? std::filesystem::path(folder) : std::filesystem::path(folder) / place.filename();
    };
    {
        std::lock_guard lock(m_lock);
        if (const auto known = m_storedFolders.find(given); known != m_storedFolders.end()) {
            return spelled(known->second);
        }
    }
    const std::optional<std::string> stored = Os::StoredLinuxPath(given);
    if (!stored) {
        return place;
    }
    // Kept only once the folder is there: a folder made later takes the spelling it is made in.
    struct stat info {};
    if (::stat(stored->c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::lock_guard lock(m_lock);
        m_storedFolders.emplace(given, *stored);
    }
    return spelled(*stored);
}

void RuntimeOwnFiles::Add(const std::filesystem::path& path, Kind kind)
{
    const bool ownFolder = kind == Kind::Folder;
    const std::optional<std::filesystem::path> given = PlaceOf(path);
    if (!given) {
        return;
    }
    const std::filesystem::path place = Stored(*given, ownFolder);
    const std::string folder = place.parent_path().string();
    const std::string name = place.filename().string();
    const std::string full = place.string();
    const std::string lowered = StringToLower(name);
    const bool link = IsLink(full);
    std::lock_guard lock(m_lock);
    // A file in an own folder is its own already; one a link holds is kept, for what it leads to.
    if (!ownFolder && !link && m_ownFolders.contains(folder)) {
        return;
    }
    if (link) {
        m_links.insert(full);
    }
    Place& kept = m_places[folder].try_emplace(lowered, Place{name, false, kind == Kind::Program}).first->second;
    kept.ownFolder = kept.ownFolder || ownFolder;
    // Kept as a file or a folder too, the place is kept whatever it holds.
    kept.program = kept.program && kind == Kind::Program && !kept.ownFolder;
    m_foldersByName[lowered].insert(folder);
    if (!ownFolder || !m_ownFolders.insert(full).second) {
        return;
    }
    const auto inside = m_places.find(full);
    if (inside == m_places.end()) {
        return;
    }
    std::vector<std::string> covered;
    for (const auto& [small, held] : inside->second) {
        if (!held.ownFolder && !m_links.contains(Join(full, held.name))) {
            covered.push_back(small);
        }
    }
    for (const std::string& small : covered) {
        Erase(full, small, false);
    }
}

void RuntimeOwnFiles::Erase(const std::string& folder, const std::string& lowered, bool fileOnly)
{
    const auto names = m_places.find(folder);
    if (names == m_places.end()) {
        return;
    }
    const auto held = names->second.find(lowered);
    if (held == names->second.end() || (fileOnly && held->second.ownFolder)) {
        return;
    }
    const std::string full = Join(folder, held->second.name);
    m_links.erase(full);
    if (held->second.ownFolder) {
        m_ownFolders.erase(full);
    }
    names->second.erase(held);
    if (names->second.empty()) {
        m_places.erase(names);
    }
    const auto folders = m_foldersByName.find(lowered);
    if (folders != m_foldersByName.end()) {
        folders->second.erase(folder);
        if (folders->second.empty()) {
            m_foldersByName.erase(folders);
        }
    }
}

void RuntimeOwnFiles::AddFile(const std::filesystem::path& linuxPath)
{
    Add(linuxPath, Kind::File);
}

void RuntimeOwnFiles::AddFolder(const std::filesystem::path& linuxPath)
{
    Add(linuxPath, Kind::Folder);
}

void RuntimeOwnFiles::AddProgram(const std::filesystem::path& linuxPath)
{
    Add(linuxPath, Kind::Program);
}

void RuntimeOwnFiles::DropFile(const std::filesystem::path& linuxPath)
{
    const std::optional<std::filesystem::path> given = PlaceOf(linuxPath);
    if (!given) {
        return;
    }
    const std::filesystem::path place = Stored(*given, false);
    const std::string folder = place.parent_path().string();
    const std::string lowered = StringToLower(place.filename().string());
    std::lock_guard lock(m_lock);
    Erase(folder, lowered, true);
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

PlaceRule RuntimeOwnFiles::NamedIn(const Identity& folder, const std::string& lowered) const
{
    const auto folders = m_foldersByName.find(lowered);
    if (folders == m_foldersByName.end()) {
        return PlaceRule::Free;
    }
    // Each folder through every link on its path, as the runtime's own opening goes.
    PlaceRule rule = PlaceRule::Free;
    struct stat info {};
    for (const std::string& path : folders->second) {
        if (::stat(path.c_str(), &info) != 0 || Identity(info.st_dev, info.st_ino) != folder) {
            continue;
        }
        if (!m_places.at(path).at(lowered).program) {
            return PlaceRule::Kept;
        }
        rule = PlaceRule::NoCode;
    }
    return rule;
}

bool RuntimeOwnFiles::InOwnFolder(int folderFd, const Identity& folder) const
{
    std::vector<Identity> ownFolders;
    struct stat info {};
    for (const std::string& path : m_ownFolders) {
        if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            ownFolders.emplace_back(info.st_dev, info.st_ino);
        }
    }
    const auto own = [&ownFolders](const Identity& identity) {
        return std::find(ownFolders.begin(), ownFolders.end(), identity) != ownFolders.end();
    };
    if (ownFolders.empty() || own(folder)) {
        return !ownFolders.empty();
    }
    // Every folder above it, as the file system links them (not as a path names them): a link
    // inside that leads into an own folder is found as well.
    std::string up = "..";
    Identity last = folder;
    for (int depth = 0; depth < kMaxDepth; ++depth, up += "/..") {
        if (::fstatat(folderFd, up.c_str(), &info, 0) != 0 || Identity(info.st_dev, info.st_ino) == last) {
            return false;
        }
        last = {info.st_dev, info.st_ino};
        if (own(last)) {
            return true;
        }
    }
    return false;
}

bool RuntimeOwnFiles::LinkLeadsTo(const Identity& file) const
{
    struct stat info {};
    return std::any_of(m_links.begin(), m_links.end(), [&](const std::string& path) {
        if (::stat(path.c_str(), &info) != 0 || Identity(info.st_dev, info.st_ino) != file) {
            return false;
        }
        // A program's place holds what its link leads to as its own only while that is code.
        const std::filesystem::path link(path);
        const Place* place = PlaceAt(link.parent_path().string(), link.filename().string());
        if (place == nullptr || !place->program) {
            return true;
        }
        const FileHandle at = LookAt(link.parent_path().string());
        return !at || CodeLiesAt(at.Get(), place->name, true);
    });
}

const RuntimeOwnFiles::Place* RuntimeOwnFiles::PlaceAt(const std::string& folder, const std::string& name) const
{
    const auto names = m_places.find(folder);
    if (names == m_places.end()) {
        return nullptr;
    }
    const auto held = names->second.find(StringToLower(name));
    return held != names->second.end() ? &held->second : nullptr;
}

bool RuntimeOwnFiles::AnyPlaceHolds(const std::vector<Identity>& entry) const
{
    const auto isEntry = [&entry](const struct stat& info) {
        return std::find(entry.begin(), entry.end(), Identity(info.st_dev, info.st_ino)) != entry.end();
    };
    for (const auto& [folderPath, names] : m_places) {
        // Opened for looking only, through every link on its path as the runtime's own opening goes.
        const FileHandle at = LookAt(folderPath);
        if (!at) {
            continue;
        }
        for (const auto& [small, place] : names) {
            // The place itself and what it leads to, when a link holds it.
            struct stat info {};
            if (::fstatat(at.Get(), place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
                continue;
            }
            if (S_ISLNK(info.st_mode)) {
                m_links.insert(Join(folderPath, place.name));
            }
            const bool holds = isEntry(info) || (S_ISLNK(info.st_mode) &&
                                                 ::fstatat(at.Get(), place.name.c_str(), &info, 0) == 0 && isEntry(info));
            // A program's place holds it as its own only while it is code.
            if (holds && (!place.program || CodeLiesAt(at.Get(), place.name, true))) {
                return true;
            }
        }
    }
    return false;
}

PlaceRule RuntimeOwnFiles::RuleAt(int folderFd, std::string_view name) const
{
    struct stat folder {};
    if (::fstat(folderFd, &folder) != 0) {
        return PlaceRule::Kept;
    }
    const std::string entryName(name);
    const Identity folderIdentity(folder.st_dev, folder.st_ino);
    std::lock_guard lock(m_lock);
    if (m_places.empty()) {
        return PlaceRule::Free;
    }
    const PlaceRule named = NamedIn(folderIdentity, StringToLower(entryName));
    if (named == PlaceRule::Kept || InOwnFolder(folderFd, folderIdentity)) {
        return PlaceRule::Kept;
    }
    // What lies at the name now: the entry itself, and what a link there leads to.
    struct stat info {};
    if (entryName.empty() || ::fstatat(folderFd, entryName.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return named;
    }
    // At a program's place only a document is free: code, a link or a folder there is kept.
    if (named == PlaceRule::NoCode && (!S_ISREG(info.st_mode) || CodeLiesAt(folderFd, entryName, false))) {
        return PlaceRule::Kept;
    }
    // A regular file with this one name: no place but a link's leads to it.
    bool reached = false;
    if (S_ISREG(info.st_mode) && info.st_nlink == 1) {
        reached = LinkLeadsTo({info.st_dev, info.st_ino});
    } else {
        std::vector<Identity> entry{{info.st_dev, info.st_ino}};
        if (S_ISLNK(info.st_mode) && ::fstatat(folderFd, entryName.c_str(), &info, 0) == 0) {
            entry.emplace_back(info.st_dev, info.st_ino);
        }
        reached = AnyPlaceHolds(entry);
    }
    return reached ? PlaceRule::Kept : named;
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

void KeepAsRuntimeProgram(const std::filesystem::path& linuxPath)
{
    if (RuntimeOwnFiles* files = RuntimeOwnFilesSlot::Installed()) {
        files->AddProgram(linuxPath);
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

void ForgetDevicePathAsRuntimeFile(const std::string& runtimePath)
{
    RuntimeOwnFiles* files = RuntimeOwnFilesSlot::Installed();
    const std::optional<std::string> place = files != nullptr ? Os::ResolveDevicePath(runtimePath) : std::nullopt;
    if (place) {
        files->DropFile(*place);
    }
}

bool ReachesRuntimeOwnFile(int folderFd, std::string_view name)
{
    return RuntimeOwnPlaceRule(folderFd, name) == PlaceRule::Kept;
}

PlaceRule RuntimeOwnPlaceRule(int folderFd, std::string_view name)
{
    const RuntimeOwnFiles* files = RuntimeOwnFilesSlot::Installed();
    return files != nullptr ? files->RuleAt(folderFd, name) : PlaceRule::Free;
}

} // namespace KTN::Utility
