/*
 * Keeps a separate last error for each thread and translates errno values into the codes that
 * callers test. The translation is many-to-one, so the errno cannot always be recovered from the
 * code.
 */
#include "platform/os/LastError.h"

#include <cerrno>

namespace Os {

namespace {
thread_local uint32_t t_lastError = Error::Success;
// Codes of our own (bit 29) for errno values without a counterpart above.
constexpr uint32_t OwnCodeFlag = 0x20000000;
} // namespace

uint32_t GetLastError() {
    return t_lastError;
}

void SetLastError(uint32_t code) {
    t_lastError = code;
}

uint32_t LastErrorFromErrno(int errnoValue) {
    switch (errnoValue) {
    case 0: return Error::Success;
    case ENOENT: return Error::FileNotFound;
    case ENOTDIR: return Error::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return Error::AccessDenied;
    case EBADF: return Error::InvalidHandle;
    case ENOMEM: return Error::NotEnoughMemory;
    case EBUSY:
    case ETXTBSY: return Error::SharingViolation;
    case EEXIST: return Error::FileExists;
    case EINVAL:
    case ENAMETOOLONG: return Error::InvalidParameter;
    case ENOSPC:
    case EDQUOT: return Error::DiskFull;
    case ETIMEDOUT: return Error::WaitTimeout;
    // On Linux EWOULDBLOCK has the same value as EAGAIN, so it lands here too.
    case EAGAIN:
    case EINPROGRESS: return Error::WouldBlock;
    case EISCONN: return Error::AlreadyConnected;
    // The flag keeps raw values apart from the named codes: EIO is 5 on Linux and becomes
    // 0x20000005, not AccessDenied.
    default: return OwnCodeFlag | static_cast<uint32_t>(errnoValue);
    }
}

uint32_t SetLastErrorFromErrno(int errnoValue) {
    const uint32_t code = LastErrorFromErrno(errnoValue);
    SetLastError(code);
    return code;
}

} // namespace Os
