/*
 * Wraps the system's UTF-16 file calls for UTF-8 callers. Paths pass through PathForSystemCall
 * first, and when it refuses one, the system call is skipped and the function reports failure.
 */
#include "utility/FileUtf8.h"

#include <stdexcept>

#include "platform/os/FileCalls.h"
#include "platform/os/LastError.h"
#include "platform/os/PathMapping.h"
#include "utility/CharsetConversion.h"

namespace KTN::Utility {

std::optional<std::u16string> PathForSystemCall(std::string_view path)
{
    std::optional<std::u16string> wide = TryUtf8ToWide(path);
    // Empty text is refused separately from text that fails to convert, each with its own last
    // error for callers that query it.
    if (!wide || path.empty()) {
        Os::SetLastError(path.empty() ? Os::Error::PathNotFound : Os::ErrorInvalidName);
        return std::nullopt;
    }
    return wide;
}

bool CopyFileUtf8(const std::string& source, const std::string& target)
{
    std::optional<std::u16string> from = PathForSystemCall(source);
    // The target is converted only after the source succeeded, so the last error belongs to the
    // first path that failed.
    std::optional<std::u16string> to = from ? PathForSystemCall(target) : std::nullopt;
    return to && Os::CopyFile(*from, *to, false);
}

bool DeleteFileUtf8(const std::string& path)
{
    std::optional<std::u16string> wide = PathForSystemCall(path);
    return wide && Os::DeleteFile(*wide);
}

bool FileExists(const std::string& path)
{
    std::optional<std::u16string> wide = PathForSystemCall(path);
    // Attributes exist for folders as well, so a folder also yields true.
    return wide && Os::GetFileAttributes(*wide) != Os::InvalidFileAttributes;
}

FILE* OpenCFileUtf8(const std::string& path, const std::string& mode)
{
    std::optional<std::u16string> wide = PathForSystemCall(path);
    std::optional<std::u16string> wideMode = TryUtf8ToWide(mode);
    if (!wide || !wideMode) {
        return nullptr;
    }
    return Os::OpenCFile(*wide, *wideMode);
}

std::u16string TmpDirPath()
{
    char16_t buffer[260] = {};
    uint32_t length = Os::GetTempPath(260, buffer);
    // The returned length can exceed the buffer: 262 throws, while 261 is cut to 260.
    if (length > 261) {
        throw std::runtime_error("TmpDirPath: length too large");
    }
    // 260 or 261 (a path that did not fit): only what the buffer holds.
    if (length > 260) {
        length = 260;
    }
    return std::u16string(buffer, length);
}

std::string TmpDirPathUtf8()
{
    return WideToUtf8(TmpDirPath());
}

} // namespace KTN::Utility
