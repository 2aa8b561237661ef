#include "utility/FileBelowFolder.h"

#include "platform/os/DeviceConfig.h"
#include "platform/os/PathMapping.h"
#include "utility/FolderBeneath.h"
#include "utility/Path.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace KTN::Utility {

namespace {

// The name with each part missing as written taken in the case the folder holds it in; from the
// first part found in neither form on, the rest as given. Every look-up stays beneath the folder.
std::string PlaceNameIgnoringCase(const FolderBeneath& folder, std::string_view name)
{
    std::string placed;
    std::size_t start = 0;
    while (start < name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, end - start);
        start = end + 1;
        const std::string trial = placed.empty() ? std::string(part) : placed + "/" + std::string(part);
        if (const int fd = folder.OpenFile(trial, O_PATH); fd >= 0 || errno != ENOENT) {
            if (fd >= 0) {
                ::close(fd);
            }
            placed = trial;
            continue;
        }
        const std::optional<std::vector<std::string>> names = folder.List(placed);
        const auto other = names ? std::find_if(names->begin(), names->end(),
                                                [part](const std::string& n) { return Os::EqualsIgnoreAsciiCase(n, part); })
                                 : std::vector<std::string>::const_iterator();
        if (!names || other == names->end()) {
            return placed.empty() ? std::string(name) : placed + "/" + std::string(name.substr(end - part.size()));
        }
        placed = placed.empty() ? *other : placed + "/" + *other;
    }
    return placed;
}

} // namespace

FileHandle OpenFileBelowFolder(std::string_view folder, std::string_view path)
{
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
    if (fd < 0 && errno == ENOENT) {
        fd = beneath->OpenFile(PlaceNameIgnoringCase(*beneath, name), O_RDONLY);
    }
    if (fd < 0) {
        return FileHandle();
    }
    return FileHandle(fd, [](int held) { ::close(held); });
}

} // namespace KTN::Utility
