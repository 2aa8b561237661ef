/*
 * Splits a path into its folder and the name below it, then opens that name relative to a
 * descriptor of the folder.
 */
#include "utility/FileBelowFolder.h"

#include "platform/os/PathMapping.h"
#include "utility/FolderBeneath.h"
#include "utility/Path.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <string>
#include <unistd.h>

namespace KTN::Utility {

FileHandle OpenFileBelowFolder(std::string_view folder, std::string_view path)
{
    // The prefix must match byte for byte, letter case included, and something must follow it.
    if (path.size() <= folder.size() || path.substr(0, folder.size()) != folder ||
        !IsNameBelowFolder(path.substr(folder.size()))) {
        errno = EXDEV;
        return FileHandle();
    }
    std::string name(path.substr(folder.size()));
    std::replace(name.begin(), name.end(), '\\', '/');
    const std::optional<std::string> placedFolder = Os::ResolveDevicePath(folder);
    const std::optional<FolderBeneath> beneath = placedFolder ? FolderBeneath::Open(*placedFolder) : std::nullopt;
    if (!beneath) {
        return FileHandle();
    }
    int fd = beneath->OpenFile(name, O_RDONLY);
    // Only ENOENT earns a second try with the name as Spelled returns it; any other error is
    // final.
    if (fd < 0 && errno == ENOENT) {
        fd = beneath->OpenFile(beneath->Spelled(name), O_RDONLY);
    }
    if (fd < 0) {
        return FileHandle();
    }
    return FileHandle(fd, [](int held) { ::close(held); });
}

} // namespace KTN::Utility
