#include "utility/Path.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/os/DeviceConfig.h"
#include "platform/os/FileCalls.h"
#include "platform/os/InstallLayout.h"
#include "platform/os/PathMapping.h"
#include "utility/CharsetConversion.h"
#include "utility/StringUtilities.h"

namespace KTN::Utility {

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

size_t LastSeparator(std::string_view path)
{
    return path.find_last_of("\\/");
}

// Splits at every separator, drops empty parts, resolves "." and "..". A ".." with no name left
// to undo is dropped, or kept where keepClimbing: a relative path's ".." beyond its names climb
// from the folder it is taken against, so dropping them would name another place.
std::vector<std::string_view> ResolvedParts(std::string_view path, bool keepClimbing)
{
    std::vector<std::string_view> stack;
    size_t start = 0;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && !IsSeparator(path[i])) {
            continue;
        }
        std::string_view part = path.substr(start, i - start);
        start = i + 1;
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            if (!stack.empty() && stack.back() != "..") {
                stack.pop_back();
            } else if (keepClimbing) {
                stack.push_back(part);
            }
            continue;
        }
        stack.push_back(part);
    }
    return stack;
}

std::string_view PrefixOf(std::string_view path)
{
    if (IsUncPath(path)) {
        return "\\\\";
    }
    return StartsWithSlash(path) ? "\\" : "";
}

// Every part ends with the separator.
std::string NormalizedFolder(std::string_view path, bool keepClimbing)
{
    std::string result(PrefixOf(path));
    for (std::string_view part : ResolvedParts(path, keepClimbing)) {
        result += part;
        result += PathSeparator;
    }
    return result;
}

std::mutex g_sourceMutex;
ProjectDirectorySource& TheProjectDirectorySource()
{
    static ProjectDirectorySource* source = new ProjectDirectorySource();
    return *source;
}

} // namespace

bool IsUncPath(std::string_view path)
{
    return path.size() >= 3 && path[0] == '\\' && path[1] == '\\' && (IsAsciiLetter(path[2]) || IsAsciiDigit(path[2]));
}

bool StartsWithSlash(std::string_view path)
{
    return !path.empty() && IsSeparator(path[0]);
}

bool IsDrivePath(std::string_view path)
{
    return path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':';
}

bool IsAbsolutePath(std::string_view path)
{
    return IsDrivePath(path) || StartsWithSlash(path);
}

std::string GetParentFolder(std::string_view path)
{
    size_t lastName = path.find_last_not_of("\\/");
    if (lastName == std::string_view::npos) {
        return {};
    }
    std::string_view trimmed = path.substr(0, lastName + 1);
    size_t separator = LastSeparator(trimmed);
    if (separator == std::string_view::npos) {
        return std::string(path);
    }
    return std::string(trimmed.substr(0, separator));
}

std::string GetFileName(std::string_view path)
{
    size_t separator = LastSeparator(path);
    return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

std::string PathFolderPart(std::string_view path)
{
    size_t separator = LastSeparator(path);
    return separator == std::string_view::npos ? std::string() : std::string(path.substr(0, separator));
}

std::string GetFileStem(std::string_view path)
{
    std::string name = GetFileName(path);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string JoinPath(std::string_view folder, std::string_view name)
{
    if (folder.empty()) {
        return std::string(name);
    }
    if (name.empty()) {
        return std::string(folder);
    }
    if (IsSeparator(folder.back())) {
        folder.remove_suffix(1);
    }
    if (IsSeparator(name.front())) {
        name.remove_prefix(1);
    }
    std::string result(folder);
    result += PathSeparator;
    result += name;
    return result;
}

std::string MakeRootedFolderPath(std::string_view path)
{
    std::string result;
    if (path.empty() || path.front() != '\\') {
        result = PathSeparator;
    }
    result += path;
    if (!IsSeparator(result.back())) {
        result = WithTrailingSlash(result);
    }
    return result;
}

std::string NormalizePath(std::string_view path)
{
    return NormalizedFolder(path, false);
}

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

// The file's real place, links resolved, on the Linux file system; nothing where it cannot be
// told (a network or drive path). The path is placed as the file calls place it, an entry that
// differs only in case included, so that the place seen here is the one they would open.
std::optional<std::filesystem::path> PathRealPlace(std::string_view path)
{
    const std::optional<std::string> mapped = Os::ResolveDevicePath(path.empty() ? "." : path);
    if (!mapped) {
        return std::nullopt;
    }
    return RealLinuxPlace(*mapped, 0);
}

// Component-wise, so that "/p/viz" does not hold "/p/vizzz/x".
bool IsBelowRealFolder(const std::filesystem::path& folder, const std::filesystem::path& file)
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

} // namespace

std::string FormTheFileCallsKeep(const std::filesystem::path& real)
{
    const std::string text = real.string();
    const std::optional<std::string> mapped = Os::MapDevicePath(text);
    if (mapped && *mapped == text) {
        return text;
    }
    std::error_code error;
    const std::filesystem::path relative = real.lexically_relative(std::filesystem::current_path(error));
    return error ? std::string() : relative.string();
}

bool IsNameBelowFolder(std::string_view name)
{
    if (name.empty() || name.front() == '/' || name.front() == '\\' || (name.size() > 1 && name[1] == ':')) {
        return false;
    }
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) {
            end = name.size();
        }
        if (name.substr(start, end - start) == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

bool IsFileBelowFolder(std::string_view folder, std::string_view path)
{
    if (path.size() <= folder.size() || path.substr(0, folder.size()) != folder) {
        return false;
    }
    const std::string_view name = path.substr(folder.size());
    if (!IsNameBelowFolder(name)) {
        return false;
    }
    const std::optional<std::filesystem::path> realFolder = PathRealPlace(folder);
    const std::optional<std::filesystem::path> realFile = PathRealPlace(path);
    if (!realFolder || !realFile) {
        return !realFolder && !realFile;
    }
    return IsBelowRealFolder(*realFolder, *realFile);
}

std::optional<std::string> PlaceBelowThroughLinks(std::string_view folder, std::string_view path)
{
    const std::optional<std::filesystem::path> realFolder = PathRealPlace(folder);
    const std::optional<std::filesystem::path> realFile = PathRealPlace(path);
    if (!realFolder || !realFile || !IsBelowRealFolder(*realFolder, *realFile)) {
        return std::nullopt;
    }
    std::string placed = FormTheFileCallsKeep(*realFile);
    // Whatever the file calls would still change about it (an entry of another case made since)
    // would make the written file another than the checked one.
    const std::optional<std::string> reached = placed.empty() ? std::nullopt : Os::ResolveDevicePath(placed);
    if (!reached || *reached != placed) {
        return std::nullopt;
    }
    return placed;
}

void SetProjectDirectorySource(ProjectDirectorySource source)
{
    std::lock_guard lock(g_sourceMutex);
    TheProjectDirectorySource() = std::move(source);
}

std::optional<std::string> CurrentProjectDirectory()
{
    ProjectDirectorySource source;
    {
        std::lock_guard lock(g_sourceMutex);
        source = TheProjectDirectorySource();
    }
    return source ? source() : std::nullopt;
}

std::string MakeAbsolutePath(std::string_view path)
{
    if (IsAbsolutePath(path)) {
        return NormalizePath(path);
    }
    ProjectDirectorySource source;
    {
        std::lock_guard lock(g_sourceMutex);
        source = TheProjectDirectorySource();
    }
    std::optional<std::string> projectDirectory = source ? source() : std::nullopt;
    const std::string joined =
        projectDirectory ? *projectDirectory + std::string(PathSeparator) + std::string(path) : std::string(path);
    // A project folder given as a host folder outside the working folder is relative with leading
    // ".." ("../../tmp/plant/"): those, and any ".." that climbs past them, must stay.
    return NormalizedFolder(joined, !IsAbsolutePath(joined));
}

std::string GetExecutablePath()
{
    char16_t buffer[260] = {};
    uint32_t length = Os::GetModuleFileName(buffer, 260);
    if (length == 0) {
        return {};
    }
    return WideToUtf8(std::u16string_view(buffer, length));
}

std::string GetExecutableFileName()
{
    return GetFileName(GetExecutablePath());
}

std::string GetDefaultProjectFolder()
{
    if (Os::IsInstalledProgram()) {
        // The folder above <prefix>/bin is the prefix, never a project: an installed runtime
        // starts from the root of its device folder.
        const std::string root = Os::DeviceConfig::Instance().DeviceRoot().string();
        return WithTrailingSlash(Os::LinuxToDevicePath(root).value_or(root));
    }
    return WithTrailingSlash(GetParentFolder(GetParentFolder(GetExecutablePath())));
}

std::string NormalizePathViaKit(std::string_view path)
{
    std::string result(PrefixOf(path));
    bool first = true;
    for (std::string_view part : ResolvedParts(path, !IsAbsolutePath(path))) {
        if (!first) {
            result += PathSeparator;
        }
        result += part;
        first = false;
    }
    return result;
}

std::string GetPathFolderViaKit(std::string_view path)
{
    std::string normal = NormalizePathViaKit(path);
    size_t separator = normal.rfind('\\');
    if (separator == std::string::npos) {
        return {};
    }
    if (separator == 0 || (separator == 1 && normal.rfind("\\\\", 0) == 0)) {
        return normal.substr(0, separator + 1); // the root itself
    }
    return normal.substr(0, separator);
}

} // namespace KTN::Utility
