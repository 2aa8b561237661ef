#include "utility/OperatorFileName.h"

#include "platform/os/DeviceConfig.h"
#include "platform/os/PathMapping.h"
#include "utility/CharsetConversion.h"
#include "utility/FolderBeneath.h"
#include "utility/Path.h"
#include "utility/StringUtilities.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <array>
#include <vector>

namespace KTN::Utility {

namespace {

// The parts of a name with "." and ".." resolved as text; nothing when ".." climbs above the
// start, unless it stops there (as it does at the device root).
std::optional<std::vector<std::string>> FoldedParts(std::string_view name, bool stopAtTop = false)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find_first_of("/\\", start), name.size());
        const std::string_view part = name.substr(start, end - start);
        if (part == "..") {
            if (parts.empty() && !stopAtTop) {
                return std::nullopt;
            }
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        start = end + 1;
    }
    return parts;
}

std::string WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// The folder without "." parts, runs of "/" or a trailing "/" ("." for the working folder).
std::string FolderWithoutDots(std::string_view folder)
{
    std::string result = !folder.empty() && folder.front() == '/' ? "/" : "";
    std::size_t start = 0;
    while (start <= folder.size()) {
        const std::size_t end = std::min(folder.find('/', start), folder.size());
        const std::string_view part = folder.substr(start, end - start);
        if (!part.empty() && part != ".") {
            if (!result.empty() && result.back() != '/') {
                result += '/';
            }
            result.append(part);
        }
        start = end + 1;
    }
    return result.empty() ? std::string(".") : result;
}

// Names joined by single "/", none of them "." or "..".
bool IsPlainRelativePath(std::string_view relative)
{
    std::size_t start = 0;
    while (start <= relative.size()) {
        const std::size_t end = std::min(relative.find('/', start), relative.size());
        const std::string_view part = relative.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

} // namespace

std::string FileNameForMessage(const FileDestination& file, std::uint32_t errorCode)
{
    return errorCode == EXDEV || errorCode == ELOOP || errorCode == ENOTDIR ? std::string(InvalidFileNameText)
                                                                            : file.Shown();
}

bool OpenForReading(const FileDestination& file, std::ifstream& in)
{
    const std::optional<PlacedFile>& placed = file.Placed();
    if (!placed) {
        in.open(file.RuntimePath(), std::ios::binary);
        return in.good();
    }
    const std::optional<FolderBeneath> folder = FolderBeneath::Open(placed->folder);
    const int fd = folder ? folder->OpenFile(placed->relative, O_RDONLY) : -1;
    if (fd < 0) {
        return false;
    }
    // The file already opened beneath the folder, opened again through its descriptor: the
    // same file, whatever has changed on the way since.
    in.open("/proc/self/fd/" + std::to_string(fd), std::ios::binary);
    ::close(fd);
    return in.good();
}

bool HasControlCharacter(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

std::string PlacedFile::Shown() const
{
    return (folder == "/" ? std::string() : folder) + "/" + relative;
}

namespace {

std::optional<PlacedFile> Place(std::string_view folder, std::string_view name)
{
    if (name.empty() || HasControlCharacter(name) || !TryUtf8ToWide(name)) {
        return std::nullopt;
    }
    const Os::DevicePathKind kind = Os::ClassifyDevicePath(name);
    if (kind == Os::DevicePathKind::Network || kind == Os::DevicePathKind::Drive) {
        return std::nullopt;
    }
    const bool rooted = kind == Os::DevicePathKind::Rooted;
    const std::optional<std::vector<std::string>> parts = FoldedParts(name, rooted);
    if (!parts || parts->empty()) {
        return std::nullopt;
    }
    std::string base = rooted ? std::string("/") : std::string(folder.empty() ? "." : folder);
    std::string joined = base;
    for (const std::string& part : *parts) {
        joined += (joined.back() == '/' || joined.back() == '\\' ? "" : "/") + part;
    }
    // The device mapping places both (device root), each part spelled as its folder lists it:
    // on a medium that ignores case every spelling of a folder exists, and a driver may give each
    // one an identity of its own, which the check of the runtime's own files compares
    // (utility/RuntimeOwnFiles.h registers its places spelled the same way). The file is the part
    // below; a part the folder lists in no spelling (a short alias) is refused.
    const std::optional<std::string> mappedFolder = Os::StoredDevicePath(base);
    const std::optional<std::string> mappedFile = Os::StoredDevicePath(joined);
    if (!mappedFolder || !mappedFile) {
        return std::nullopt;
    }
    PlacedFile placed;
    const std::string mappedBase = WithoutTrailingSlashes(*mappedFolder);
    const std::string prefix = mappedBase == "/" ? mappedBase : mappedBase + "/";
    if (mappedFile->size() <= prefix.size() || mappedFile->compare(0, prefix.size(), prefix) != 0) {
        return std::nullopt;
    }
    placed.folder = FolderWithoutDots(mappedBase);
    placed.relative = mappedFile->substr(prefix.size());
    if (!IsPlainRelativePath(placed.relative)) {
        return std::nullopt;
    }
    const std::optional<std::string> devicePath = Os::LinuxToDevicePath(*mappedFile);
    if (Utf8CharacterCount(devicePath ? *devicePath : *mappedFile) > DevicePathLimit) {
        return std::nullopt;
    }
    return placed;
}

} // namespace

std::optional<PlacedFile> PlaceOperatorFile(std::string_view folder, std::string_view name)
{
    return Place(folder, name);
}

std::optional<PlacedFile> PlaceOperatorFileName(std::string_view folder, std::string_view name)
{
    std::optional<PlacedFile> placed = Place(folder, name);
    if (!placed || !PlaceBelowThroughLinks(placed->folder, placed->Shown())) {
        return std::nullopt;
    }
    return placed;
}

} // namespace KTN::Utility
