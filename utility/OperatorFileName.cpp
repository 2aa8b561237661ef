#include "utility/OperatorFileName.h"

#include "platform/os/PathMapping.h"
#include "utility/Path.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace KTN::Utility {

namespace {

// Links that lead to links: more than this is a loop.
constexpr int MaxLinkSteps = 40;

// The place of a Linux path with every link resolved; for a file that does not exist yet, the
// links of the part that does. A link that leads nowhere yet is followed too: writing the file
// would create it where the link points.
std::optional<std::filesystem::path> RealLinuxPlace(const std::filesystem::path& path, int steps)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) {
        return std::nullopt;
    }
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(absolute, error))) {
        if (steps >= MaxLinkSteps) {
            return std::nullopt;
        }
        const std::filesystem::path target = std::filesystem::read_symlink(absolute, error);
        if (error) {
            return std::nullopt;
        }
        return RealLinuxPlace(target.is_absolute() ? target : absolute.parent_path() / target, steps + 1);
    }
    std::filesystem::path real = std::filesystem::weakly_canonical(absolute, error);
    if (error) {
        return std::nullopt;
    }
    return real.lexically_normal();
}

// The place on the Linux file system of a path as the runtime writes it.
std::optional<std::filesystem::path> RealPlace(std::string_view runtimePath)
{
    const std::optional<std::string> mapped = Os::MapDevicePath(runtimePath.empty() ? "." : runtimePath);
    if (!mapped) {
        return std::nullopt;
    }
    return RealLinuxPlace(*mapped, 0);
}

// Component-wise, so that "/p/data" does not hold "/p/database/x".
bool IsBelow(const std::filesystem::path& folder, const std::filesystem::path& file)
{
    auto part = file.begin();
    for (const std::filesystem::path& folderPart : folder) {
        if (folderPart.empty()) {
            break; // the folder's trailing separator
        }
        if (part == file.end() || *part != folderPart) {
            return false;
        }
        ++part;
    }
    return part != file.end();
}

bool StaysBelowThroughLinks(std::string_view folder, std::string_view path)
{
    const std::optional<std::filesystem::path> realFolder = RealPlace(folder);
    const std::optional<std::filesystem::path> realFile = RealPlace(path);
    return realFolder && realFile && IsBelow(*realFolder, *realFile);
}

} // namespace

bool HasControlCharacter(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

std::optional<std::string> PlaceOperatorFileName(std::string_view folder, std::string_view name)
{
    if (name.empty() || HasControlCharacter(name)) {
        return std::nullopt;
    }
    switch (Os::ClassifyDevicePath(name)) {
    case Os::DevicePathKind::Network:
    case Os::DevicePathKind::Drive:
        return std::string(name);
    case Os::DevicePathKind::Rooted:
        if (!StaysBelowThroughLinks("/", name)) {
            return std::nullopt;
        }
        return std::string(name);
    case Os::DevicePathKind::Relative:
        break;
    }
    if (!RelativeNameStaysInside(name)) {
        return std::nullopt;
    }
    std::string path(folder);
    if (!path.empty() && path.back() != '/' && path.back() != '\\') {
        path += '/';
    }
    path += name;
    if (!StaysBelowThroughLinks(folder, path)) {
        return std::nullopt;
    }
    return path;
}

} // namespace KTN::Utility
