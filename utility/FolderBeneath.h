#pragma once
// A descriptor of a folder that names from outside are opened beneath. Every path below it is
// resolved by the kernel at the moment of opening (openat2 with RESOLVE_BENEATH): "..", an
// absolute link or a link that leads out is refused, in any letter case and after any missing
// folder, while links that stay inside keep working. Nothing is checked first and opened later,
// so nothing can be swapped in between.
//
// On a kernel without openat2 (or one whose filter refuses it with EPERM) every path that passes
// through a link is refused instead (the debug log says so once).
//
// A folder made here and a file removed here are never one of the runtime's own files, nor
// inside one of its own folders (utility/RuntimeOwnFiles.h): refused with EXDEV. A program's
// place gets no folder; a document there may be removed, code may not. What a file is
// comes from those places alone, never from its mode bits: a medium that keeps no modes shows
// every file as executable, and each of them is the operator's to replace or remove.
//
// Paths given here are relative, "/"-separated and already placed (no device mapping is done).

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace KTN::Utility {

class FolderBeneath {
public:
    // The trusted folder itself (the project's data folder, the device root), opened as it is.
    // Nothing, with errno set, when it is not a folder.
    static std::optional<FolderBeneath> Open(const std::string& linuxPath);

    FolderBeneath(FolderBeneath&& other) noexcept;
    FolderBeneath& operator=(FolderBeneath&& other) noexcept;
    FolderBeneath(const FolderBeneath&) = delete;
    FolderBeneath& operator=(const FolderBeneath&) = delete;
    ~FolderBeneath();

    int Fd() const { return m_fd; }

    // The folder `relative` below this one ("" is this one again). With `create`, the folders
    // missing on the way are made one by one (mode 0755 less the umask; EXDEV in the place of
    // one of the runtime's own files) beneath this one.
    // Nothing, with errno set (EXDEV or ELOOP for a way out), on failure.
    std::optional<FolderBeneath> Folder(std::string_view relative, bool create = false) const;
    // A file descriptor of `relative` opened with `flags` (and `mode` when created); -1 with
    // errno set on failure. The caller closes it.
    int OpenFile(std::string_view relative, int flags, mode_t mode = 0) const;
    // Removes the file `relative` (never a folder, never the target of a final link).
    bool Unlink(std::string_view relative) const;
    // `relative` with each part that exists spelled as its folder lists it (Os::StoredNameIn), every
    // look-up made beneath this folder; from the first part found in no listed spelling on, the
    // rest as given.
    std::string Spelled(std::string_view relative) const;
    // The names in the folder `relative` ("." and ".." left out); nothing when it cannot be read.
    std::optional<std::vector<std::string>> List(std::string_view relative) const;

private:
    explicit FolderBeneath(int fd) : m_fd(fd) {}

    int m_fd = -1;
};

// The folder part and the last name of a placed relative path: "a/b/c" gives "a/b" and "c".
std::pair<std::string, std::string> SplitPlacedPath(std::string_view relative);

// openat2(folder, relative, flags, mode, RESOLVE_BENEATH) with the fallback described above.
int OpenBeneath(int folder, std::string_view relative, int flags, mode_t mode);

} // namespace KTN::Utility
