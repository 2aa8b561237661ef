/*
 * Pairs system values with the function that releases them. Values that need no closing, the
 * pseudo-handle and the thread id, still get an empty deleter, because Handle::Reset throws for a
 * held value without one.
 */
#include "utility/Handle.h"

#include "platform/os/FileCalls.h"
#include "platform/os/LastError.h"
#include "platform/os/Mutex.h"
#include "platform/os/Thread.h"
#include "utility/CharsetConversion.h"

#include <optional>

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
    Os::CloseFile(fd);
}

} // namespace

FileHandle OpenFileHandle(const std::string& path, uint32_t access, uint32_t shareMode, void* /*security*/,
                          uint32_t disposition, uint32_t flagsAndAttributes, void* /*templateFile*/) {
    // A path that does not convert must fail here: acting on a cut-off path could touch
    // another file.
    std::optional<std::u16string> wide =
        path.empty() || path.find('\0') != std::string::npos ? std::nullopt : TryUtf8ToWide(path);
    // A zero is valid UTF-8, so it is looked for apart from the conversion. These refusals happen
    // before any system call and must set the last error themselves.
    if (!wide) {
        Os::SetLastError(Os::Error::InvalidParameter);
        return FileHandle();
    }
    const Os::FileHandle file = Os::CreateFile(*wide, access, shareMode, disposition, flagsAndAttributes);
    // The empty handle holds -1 and has no deleter; the last error stays as CreateFile left it.
    if (file == Os::InvalidFileHandle) {
        return FileHandle();
    }
    return FileHandle(static_cast<int>(file), &CloseFile);
}

} // namespace KTN::Utility
