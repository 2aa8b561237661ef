/*
 * Opens, makes, lists and removes things below one held folder descriptor. Lookups go through
 * OpenBeneath, which has the kernel confine the path in the very call that opens it, and which
 * falls back to OpenWithoutLinks where openat2 is refused. FolderBeneath owns the descriptor and
 * serves as the root of each lookup; Folder hands out further owners, and Unlink and Spelled use
 * those as the parent for a single name.
 */
#include "utility/FolderBeneath.h"

#include "platform/os/PathMapping.h"
#include "utility/Logging.h"
#include "utility/RuntimeOwnFiles.h"

#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace KTN::Utility {

namespace {

// Drops empty parts, so "a//b/" gives "a" and "b", but keeps "." and ".." for the caller to judge.
// The parts are views into the caller's text and must not outlive it.
std::vector<std::string_view> BeneathParts(std::string_view relative)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= relative.size()) {
        // With no further slash, find gives npos, the largest value, and min turns it into the end
        // of the text; start then becomes size + 1, which ends the loop.
        const std::size_t end = std::min(relative.find('/', start), relative.size());
        if (end > start) {
            parts.push_back(relative.substr(start, end - start));
        }
        start = end + 1;
    }
    return parts;
}

void SayOnceThatLinksAreRefused()
{
    static std::atomic<bool> said{false};
    if (!said.exchange(true) && IsLogLineEnabled(lq::Logger::Log::Warning, "Files")) {
        LogLine(lq::Logger::Log::Warning, "Files")
            << "The kernel cannot open a path beneath a folder (no openat2): every name from outside that passes "
               "through a link is refused\n";
    }
}

// Without openat2: one component at a time, none of them a link.
int OpenWithoutLinks(int folder, std::string_view relative, int flags, mode_t mode)
{
    const std::vector<std::string_view> parts = BeneathParts(relative);
    if (parts.empty()) {
        return ::openat(folder, ".", flags | O_CLOEXEC, mode);
    }
    int current = folder;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string part(parts[i]);
        // Refused even where it would stay inside, as in "a/../b". EXDEV is also what
        // RESOLVE_BENEATH reports for a way out, so callers see the same code on either route.
        if (part == "..") {
            if (current != folder) {
                ::close(current);
            }
            errno = EXDEV;
            return -1;
        }
        const bool last = i + 1 == parts.size();
        // O_PATH lets the walk pass through folders that may be searched but not read. O_DIRECTORY
        // is needed beside it: O_PATH with O_NOFOLLOW alone would open a link itself instead of
        // failing.
        const int next = last ? ::openat(current, part.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode)
                              : ::openat(current, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Kept because the close below may overwrite errno. Only descriptors opened by this walk
        // are closed; the caller's folder stays open.
        const int code = errno;
        if (current != folder) {
            ::close(current);
        }
        if (next < 0) {
            errno = code;
            return -1;
        }
        current = next;
    }
    return current;
}

} // namespace

int OpenBeneath(int folder, std::string_view relative, int flags, mode_t mode)
{
    // The kernel answers ENOENT for an empty path, so "" becomes "."; the copy also supplies the
    // terminating zero that a string_view does not promise.
    const std::string path = relative.empty() ? std::string(".") : std::string(relative);
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
    // openat2 fails with EINVAL when a mode comes without a creating flag, where openat would
    // ignore it.
    how.mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    for (;;) {
        const long fd = ::syscall(SYS_openat2, folder, path.c_str(), &how, sizeof how);
        if (fd >= 0) {
            return static_cast<int>(fd);
        }
        // EAGAIN means that a rename or mount change during the lookup kept the kernel from
        // proving that ".." stayed beneath the folder; a new try resolves the path afresh.
        if (errno == EINTR || errno == EAGAIN) {
            continue;
        }
        // EPERM: a seccomp filter that refuses the call it does not know.
        if (errno == ENOSYS || errno == EPERM) {
            SayOnceThatLinksAreRefused();
            return OpenWithoutLinks(folder, relative, flags, mode);
        }
        return -1;
    }
}

// Without a slash the folder part is "", which Folder takes as this folder itself. "a/b/" gives
// "a/b" and an empty name, which Unlink refuses.
std::pair<std::string, std::string> SplitPlacedPath(std::string_view relative)
{
    const std::size_t slash = relative.rfind('/');
    if (slash == std::string_view::npos) {
        return {std::string(), std::string(relative)};
    }
    return {std::string(relative.substr(0, slash)), std::string(relative.substr(slash + 1))};
}

std::optional<FolderBeneath> FolderBeneath::Open(const std::string& linuxPath)
{
    // A plain open, so links in the starting path are followed; confinement begins below this
    // folder.
    const int fd = ::open(linuxPath.empty() ? "." : linuxPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    return FolderBeneath(fd);
}

// The source is left with -1, so only one owner closes the descriptor.
FolderBeneath::FolderBeneath(FolderBeneath&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

FolderBeneath& FolderBeneath::operator=(FolderBeneath&& other) noexcept
{
    // Without this test a self-move would close the descriptor and then keep its number.
    if (this != &other) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

FolderBeneath::~FolderBeneath()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

std::optional<FolderBeneath> FolderBeneath::Folder(std::string_view relative, bool create) const
{
    constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY;
    int fd = OpenBeneath(m_fd, relative, kFolderFlags, 0);
    // Only ENOENT leads on to making folders. Other failures, such as a link that leads out, end
    // here with errno as the kernel set it.
    if (fd >= 0 || !create || errno != ENOENT) {
        return fd >= 0 ? std::optional<FolderBeneath>(FolderBeneath(fd)) : std::nullopt;
    }
    // Made one by one, each in the folder last opened beneath this one, and every step opened
    // from this one again, so that a link met on the way is judged by the kernel before anything
    // is made after it.
    std::optional<FolderBeneath> reached;
    std::string done;
    // For "a/b/c" with only "a" present: "a" opens and becomes the parent, "b" is made in it and
    // "a/b" is opened from this folder, then "c" is made in that one.
    for (const std::string_view part : BeneathParts(relative)) {
        const std::string next = done.empty() ? std::string(part) : done + "/" + std::string(part);
        fd = OpenBeneath(m_fd, next, kFolderFlags, 0);
        if (fd < 0 && errno == ENOENT) {
            const int parent = reached ? reached->Fd() : m_fd;
            // No folder in the place of one of the runtime's own files, nor inside its own folders,
            // nor at a program's place, empty or not.
            if (RuntimeOwnPlaceRule(parent, part) != PlaceRule::Free) {
                errno = EXDEV;
                return std::nullopt;
            }
            // EEXIST is no failure: another process may have made the folder since the lookup. The
            // opening below decides whether what stands there is a folder beneath this one.
            if (::mkdirat(parent, std::string(part).c_str(), 0755) != 0 && errno != EEXIST) {
                return std::nullopt;
            }
            fd = OpenBeneath(m_fd, next, kFolderFlags, 0);
        }
        if (fd < 0) {
            return std::nullopt;
        }
        reached = FolderBeneath(fd);
        done = next;
    }
    return reached;
}

int FolderBeneath::OpenFile(std::string_view relative, int flags, mode_t mode) const
{
    return OpenBeneath(m_fd, relative, flags, mode);
}

bool FolderBeneath::Unlink(std::string_view relative) const
{
    const auto [folder, name] = SplitPlacedPath(relative);
    // The check for the runtime's own files and the removal both use this descriptor, so they
    // concern the same folder even if its path is renamed in between.
    const std::optional<FolderBeneath> parent = Folder(folder);
    if (!parent || name.empty() || name == "." || name == "..") {
        return false;
    }
    if (ReachesRuntimeOwnFile(parent->Fd(), name)) {
        errno = EXDEV;
        return false;
    }
    return ::unlinkat(parent->Fd(), name.c_str(), 0) == 0;
}

std::string FolderBeneath::Spelled(std::string_view relative) const
{
    const std::vector<std::string_view> parts = BeneathParts(relative);
    std::string spelled;
    std::optional<FolderBeneath> at; // the folder the next part lies in, when not this one
    for (std::size_t i = 0; i < parts.size(); ++i) {
        Os::StoredName stored = Os::StoredNameIn(at ? at->Fd() : m_fd, parts[i]);
        if (stored.found == Os::StoredName::Found::Listed && i + 1 < parts.size()) {
            // Opened by its whole path from this folder, not from the previous part, so that links
            // on the way are judged against this root. The last part is not opened, as it may be a
            // file.
            at = Folder(spelled.empty() ? stored.name : spelled + "/" + stored.name);
        }
        // A listed part that cannot be opened as a folder, though more parts follow, ends the
        // search too; it is then given back as the caller wrote it, not as listed.
        if (stored.found != Os::StoredName::Found::Listed || (i + 1 < parts.size() && !at)) {
            for (std::size_t rest = i; rest < parts.size(); ++rest) {
                spelled += (spelled.empty() ? "" : "/") + std::string(parts[rest]);
            }
            return spelled;
        }
        spelled += (spelled.empty() ? "" : "/") + stored.name;
    }
    return spelled;
}

std::optional<std::vector<std::string>> FolderBeneath::List(std::string_view relative) const
{
    const int fd = OpenBeneath(m_fd, relative, O_RDONLY | O_DIRECTORY, 0);
    if (fd < 0) {
        return std::nullopt;
    }
    // On success the stream owns the descriptor and closedir closes it; only after a failure must
    // it be closed here.
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return std::nullopt;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    ::closedir(dir);
    return names;
}

} // namespace KTN::Utility
