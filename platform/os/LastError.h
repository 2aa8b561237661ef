#pragma once
// The calling thread's last error code. Callers of the runtime test these exact values, so the
// stand-in sets them as the codes below rather than as errno values.

#include <cstdint>

namespace Os {

namespace Error {
inline constexpr uint32_t Success = 0;
inline constexpr uint32_t FileNotFound = 2;
inline constexpr uint32_t PathNotFound = 3;
inline constexpr uint32_t AccessDenied = 5;          // restart lock; a registry key retries a plain open
inline constexpr uint32_t InvalidHandle = 6;
inline constexpr uint32_t NotEnoughMemory = 8;
inline constexpr uint32_t OutOfMemory = 14;          // "Not enough storage is available ..."
inline constexpr uint32_t NoMoreFiles = 18;          // an empty folder is still searchable
inline constexpr uint32_t SharingViolation = 32;
inline constexpr uint32_t FileExists = 80;
inline constexpr uint32_t InvalidParameter = 87;     // also the text of a refused clock value
inline constexpr uint32_t BufferOverflow = 111;      // buffer too small (network queries)
inline constexpr uint32_t DiskFull = 112;
inline constexpr uint32_t InsufficientBuffer = 122;  // buffer too small
inline constexpr uint32_t AlreadyExists = 183;
inline constexpr uint32_t WaitTimeout = 258;
inline constexpr uint32_t NotOwner = 288;            // releasing a mutex the thread does not own
inline constexpr uint32_t TooManyPosts = 298;        // semaphore released beyond its maximum
inline constexpr uint32_t ClassAlreadyExists = 1410;
inline constexpr uint32_t WouldBlock = 10035;
inline constexpr uint32_t AlreadyConnected = 10056;
inline constexpr uint32_t InternetTimeout = 12002;
} // namespace Error

uint32_t GetLastError();
void SetLastError(uint32_t code);

// The code above that stands for a POSIX errno value (unknown values pass through unchanged,
// offset so that they cannot be mistaken for one of the codes above).
uint32_t LastErrorFromErrno(int errnoValue);

// Sets the last error from errno and returns it.
uint32_t SetLastErrorFromErrno(int errnoValue);

} // namespace Os
