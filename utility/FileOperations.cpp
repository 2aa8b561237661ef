/*
 * Builds whole-file operations on the UTF-8 file calls, path helpers and DirectoryListing.
 * CreateFolderIn and EnsurePathAvailable first decide whether a path may be created, then both end
 * in CreateDirectoryTree. A move is a copy followed by a delete, and the delete goes through a
 * listing opened on the file's folder.
 */
#include "utility/FileOperations.h"

#include "platform/os/Clock.h"
#include "platform/os/FileCalls.h"
#include "utility/SystemMessagePosters.h"
#include "utility/DirectoryListing.h"
#include "utility/FileUtf8.h"
#include "utility/Path.h"
#include "utility/StorageVolumes.h"
#include "utility/StringUtilities.h"

namespace KTN::Utility {

namespace {

void CloseSystemFile(int fd)
{
    Os::CloseFile(fd);
}

} // namespace

bool CreateSingleDirectory(const std::string& path)
{
    std::optional<std::u16string> wide = PathForSystemCall(path);
    return wide && Os::CreateDirectory(*wide);
}

bool CreateDirectoryTree(const std::string& path)
{
    // Success for an empty path ends the recursion: "\x\y" asks for "\x", which asks for the empty
    // text before its backslash. The folders are then made on the way back, "\x" before "\x\y".
    if (path.empty() || DirectoryExists(path)) {
        return true;
    }
    std::string folder = path;
    // Without this, "x\y\" would be split behind its last separator and name "x\y" as its own
    // parent.
    if (folder.back() == '\\' || folder.back() == '/') {
        folder.pop_back();
    }
    // An absent medium is never replaced by a plain folder of its name.
    if (IsStorageMediumRoot(folder)) {
        return false;
    }
    size_t separator = folder.rfind('\\');
    if (separator != std::string::npos && !CreateDirectoryTree(folder.substr(0, separator))) {
        return false;
    }
    return CreateSingleDirectory(folder);
}

bool CreateDirectories(const std::string& path)
{
    return CreateDirectoryTree(path);
}

bool CreateFolderIn(const std::string& folder, const std::string& prefix, const std::string& baseFolder)
{
    std::string path = prefix + WithTrailingSlash(folder);
    if (path.empty()) {
        return true;
    }
    if (!IsAbsolutePath(path)) {
        path = WithTrailingSlash(baseFolder) + path;
    }
    // The medium is checked before any folder is made.
    if (!IsPathVolumeAvailable(path)) {
        return false;
    }
    return CreateDirectories(MakeAbsolutePath(path));
}

bool EnsurePathAvailable(const std::string& path, uint32_t timeoutMs)
{
    if (IsUncPath(path)) {
        return ConnectNetworkPath(path, timeoutMs);
    }
    std::string absolute = MakeAbsolutePath(path);
    // The test runs on the absolute form, so a relative path that resolves to a drive path is
    // refused too. The timeout matters only to the UNC branch above.
    if (IsDrivePath(absolute)) {
        return false;
    }
    return CreateDirectories(absolute);
}

bool CopyFileToPath(const std::string& source, const std::string& destination)
{
    // Checked before the folder is created, so a missing source leaves no new folder behind.
    if (!FileExists(source)) {
        return false;
    }
    if (StringToUpper(source) == StringToUpper(destination)) {
        return true;
    }
    std::string folder = GetPathFolderViaKit(destination);
    if (!CreateFolderIn(folder, "", "")) {
        SystemMessage::PostError("Cannot create path '" + folder + "'!", SystemMessage::Action::None);
        return false;
    }
    return CopyFileUtf8(source, destination);
}

bool MoveFileByCopy(const std::string& source, const std::string& destination)
{
    // This check must come before the copy: CopyFileToPath reports success for equal paths without
    // copying, and the delete below would then remove the only file.
    if (StringToUpper(MakeAbsolutePath(source)) == StringToUpper(MakeAbsolutePath(destination))) {
        return true;
    }
    if (!CopyFileToPath(source, destination)) {
        return false;
    }
    // If the delete fails, the result is false although the copy at the destination remains.
    return DeleteFilePath(source);
}

bool DeleteFilePath(const std::string& path)
{
    std::string normal = NormalizePathViaKit(path);
    std::string folder = GetPathFolderViaKit(normal);
    std::string name = GetFileName(normal);
    DirectoryListing listing;
    // Open suffices, as DeleteEntry needs just the path. A bare name gets the folder ".", so
    // "x.txt" is deleted as ".\x.txt".
    if (!listing.Open(folder.empty() ? std::string(".") : folder)) {
        return false;
    }
    return listing.DeleteEntry(name);
}

SystemTimeRecord GetFileModificationTime(const std::string& path)
{
    SystemTimeRecord record;
    std::optional<std::u16string> wide = PathForSystemCall(path);
    if (!wide) {
        return record;
    }
    FileHandle file(static_cast<int>(Os::CreateFile(*wide, Os::FileAccess::Read, Os::FileShare::Read,
                                                    Os::FileDisposition::OpenExisting, Os::FileAttribute::Normal)),
                    &CloseSystemFile);
    Os::FileTime lastWrite;
    if (file.IsNull() || !Os::GetFileTime(file.Get(), nullptr, nullptr, &lastWrite)) {
        return record;
    }
    // File time (UTC, 100 ns since 1601) to the device's local broken-down time.
    const int64_t unixMs = static_cast<int64_t>(lastWrite.Value() / 10000) - Os::FileTimeEpochOffsetSeconds * 1000;
    // The division drops fractions of a millisecond. A last write of 116444736000000000 gives 0,
    // the start of 1970 in UTC, which is then shifted to local time.
    Os::SystemTime local = Os::DeviceClock::Instance().ToLocal(unixMs);
    record.FromParts(local.second, local.minute, local.hour, local.day, local.month, local.year);
    return record;
}

} // namespace KTN::Utility
