#pragma once
// Operations on whole files and folders: folder trees, making sure a folder or a network path
// is usable before writing, copying, moving and deleting single files, and a file's time of
// last change. All report failure by their result; none throws.

#include <cstdint>
#include <string>

#include "utility/SystemTimeRecord.h"

namespace KTN::Utility {

// One folder; false when it exists already or its parent is missing.
bool CreateSingleDirectory(const std::string& path);
// The folder and its missing parents (split at "\" only), from the root down. Refuses to create
// the mount folder of a removable medium.
bool CreateDirectoryTree(const std::string& path);
bool CreateDirectories(const std::string& path);
// prefix + folder (relative folders below baseFolder), when its medium is present.
bool CreateFolderIn(const std::string& folder, const std::string& prefix, const std::string& baseFolder);
// A UNC path: its server answers; otherwise the folder (tree) exists or was created. Drive
// paths are refused.
bool EnsurePathAvailable(const std::string& path, uint32_t timeoutMs);
// Copies, creating the destination's folder; an existing destination is replaced. Paths equal
// but for case are one file. Posts "Cannot create path '<folder>'!" when the folder cannot be made.
bool CopyFileToPath(const std::string& source, const std::string& destination);
// Copy, then delete the source (works across volumes).
bool MoveFileByCopy(const std::string& source, const std::string& destination);
// Deletes a file (never a folder).
bool DeleteFilePath(const std::string& path);
// Local time of the last write, milliseconds 0; an all-zero record when it cannot be read.
SystemTimeRecord GetFileModificationTime(const std::string& path);

} // namespace KTN::Utility
