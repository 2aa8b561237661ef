#pragma once
// Single-file calls on UTF-8 paths. Each converts its path to UTF-16 for the system call; a
// path that does not convert fails the call (last error 123) and never acts on part of it.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace KTN::Utility {

// Copies, replacing an existing target (written aside and renamed over it).
bool CopyFileUtf8(const std::string& source, const std::string& target);
bool DeleteFileUtf8(const std::string& path);
// A file or a folder.
bool FileExists(const std::string& path);
// A C stream with the mode text ("rb", "w", ...); null on failure.
FILE* OpenCFileUtf8(const std::string& path, const std::string& mode);

// The system's temporary folder. Throws std::runtime_error "TmpDirPath: length too large" when
// the system reports more than 261 units; empty when there is none.
std::u16string TmpDirPath();
std::string TmpDirPathUtf8();

// The UTF-16 form of a path for a system call; nothing (last error 123) when it does not convert.
std::optional<std::u16string> PathForSystemCall(std::string_view path);

} // namespace KTN::Utility
