#include "utility/Handle.h"

#include "platform/os/LastError.h"
#include "platform/os/Mutex.h"
#include "platform/os/Thread.h"
#include "utility/Utf8Text.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace KTN::Utility {

void CloseKernelHandle(Os::ObjectHandle handle) {
    Os::CloseHandle(handle);
}

KernelHandle MakeNamedMutexHandle(void* /*security*/, bool initialOwner, const char* name) {
    return KernelHandle(Os::CreateMutex(initialOwner, name), &CloseKernelHandle);
}

KernelHandle MakeFixedValueHandle() {
    return KernelHandle(Os::GetCurrentThread(), [](Os::ObjectHandle) {});
}

ThreadIdHandle MakeHandleFromValue(uint32_t /*access*/, bool /*inherit*/, uint32_t threadId) {
    return ThreadIdHandle(threadId, [](uint32_t) {});
}

namespace {

void CloseFile(int fd) {
    ::close(fd);
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

} // namespace

FileHandle OpenFileHandle(const std::string& path, uint32_t access, uint32_t /*shareMode*/, void* /*security*/,
                          uint32_t disposition, uint32_t /*flagsAndAttributes*/, void* /*templateFile*/) {
    // A path that does not convert must fail here: acting on a cut-off path could touch
    // another file.
    if (path.empty() || path.find('\0') != std::string::npos || !ValidateUtf8(path)) {
        Os::SetLastError(Os::Error::InvalidParameter);
        return FileHandle();
    }
    std::string native = path;
    for (char& c : native) {
        if (c == '\\') {
            c = '/';
        }
    }
    int flags = O_CLOEXEC;
    const bool read = (access & FileOpen::GenericRead) != 0;
    const bool write = (access & FileOpen::GenericWrite) != 0;
    flags |= read && write ? O_RDWR : (write ? O_WRONLY : O_RDONLY);
    bool existed = false;
    switch (disposition) {
    case FileOpen::CreateNew: flags |= O_CREAT | O_EXCL; break;
    case FileOpen::CreateAlways: existed = Exists(native); flags |= O_CREAT | O_TRUNC; break;
    case FileOpen::OpenExisting: break;
    case FileOpen::OpenAlways: existed = Exists(native); flags |= O_CREAT; break;
    case FileOpen::TruncateExisting: flags |= O_TRUNC; break;
    default: Os::SetLastError(Os::Error::InvalidParameter); return FileHandle();
    }
    const int fd = ::open(native.c_str(), flags, 0644);
    if (fd < 0) {
        // A missing folder on the way reports "path not found", a missing file "file not found".
        const int error = errno;
        if (error == ENOENT) {
            const auto slash = native.find_last_of('/');
            const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : native.substr(0, slash));
            Os::SetLastError(Exists(folder) ? Os::Error::FileNotFound : Os::Error::PathNotFound);
        } else {
            Os::SetLastErrorFromErrno(error);
        }
        return FileHandle();
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        // A folder is not a file to open.
        ::close(fd);
        Os::SetLastError(Os::Error::AccessDenied);
        return FileHandle();
    }
    Os::SetLastError(existed ? Os::Error::AlreadyExists : Os::Error::Success);
    return FileHandle(fd, &CloseFile);
}

} // namespace KTN::Utility
