/*
 * Turns error codes into text for messages and logs. A code is tried first against a fixed table,
 * then as a wrapped errno value, then as one special out-of-memory code, and at last is printed in
 * hexadecimal. Results of the hardware services take a separate path through their own name
 * lookup. A small character-code mapping at the end is independent of the rest.
 */
#include "utility/SystemErrorText.h"

#include "platform/hwservices/HwApi.h"
#include "platform/os/LastError.h"
#include "utility/CharsetConversion.h"

#include <cstdio>
#include <cstring>
#include <string.h>

namespace {

struct CodeText {
    uint32_t code;
    const char* text;
};

// The codes this platform sets (platform/os/LastError.h).
constexpr CodeText SystemTexts[] = {
    {Os::Error::Success, "The operation completed successfully."},
    {Os::Error::FileNotFound, "The file cannot be found."},
    {Os::Error::PathNotFound, "The path cannot be found."},
    {Os::Error::AccessDenied, "Access is denied."},
    {Os::Error::InvalidHandle, "The handle is not valid."},
    {Os::Error::NotEnoughMemory, "There is not enough memory for this operation."},
    {Os::Error::NoMoreFiles, "There are no more files."},
    {Os::Error::SharingViolation, "The file is in use by another process."},
    {Os::Error::FileExists, "The file already exists."},
    {Os::Error::InvalidParameter, "A parameter is not valid."},
    {Os::Error::BufferOverflow, "The buffer is too small."},
    {Os::Error::DiskFull, "There is not enough space on the disk."},
    {Os::Error::InsufficientBuffer, "The data area given to the system call is too small."},
    {Os::Error::AlreadyExists, "The object already exists."},
    {Os::Error::WaitTimeout, "The wait timed out."},
    {Os::Error::NotOwner, "The calling thread does not own the mutex."},
    {Os::Error::TooManyPosts, "The semaphore cannot take more posts."},
    {Os::Error::ClassAlreadyExists, "The window class already exists."},
    {Os::Error::WouldBlock, "The operation would block."},
    {Os::Error::AlreadyConnected, "The socket is already connected."},
    {Os::Error::InternetTimeout, "The request timed out."},
};

// Codes made from errno values carry this bit (platform/os/LastError.cpp).
constexpr uint32_t OwnCodeFlag = 0x20000000;

// Leaves text untouched when it returns false. The table is searched before the flag is tested, so
// a listed code keeps its fixed wording.
bool LookUpText(uint32_t code, std::string& text) {
    for (const CodeText& entry : SystemTexts) {
        if (entry.code == code) {
            text = entry.text;
            return true;
        }
    }
    if ((code & OwnCodeFlag) != 0) {
        // Clearing the flag gives back the errno value: 0x20000002 becomes 2, the missing-file
        // error on Linux.
        const int errnoValue = static_cast<int>(code & ~OwnCodeFlag);
        char buffer[256] = {};
        // GNU strerror_r: the text may or may not be in the buffer.
        const char* message = strerror_r(errnoValue, buffer, sizeof buffer);
        // The library answers unknown numbers with a text starting with these 13 characters;
        // rejecting it lets the caller fall back to the hexadecimal form.
        if (message != nullptr && std::strncmp(message, "Unknown error", 13) != 0) {
            text = message;
            return true;
        }
    }
    return false;
}

} // namespace

bool FormatSystemError(uint32_t code, std::string& text) {
    if (LookUpText(code, text)) {
        return true;
    }
    if (code == Os::Error::OutOfMemory) {
        text = "Not enough storage is available to complete this operation";
        return true;
    }
    // The longest result, "0x" with eight digits and the terminating zero, takes 11 bytes.
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%x", code);
    // The spelling is the product's own; logs and tests look for it.
    text = std::string("Unknow error (") + hex + ")";
    return false;
}

std::string GetLastErrorText() {
    std::string text;
    // The return value can be ignored, because text is filled in either case.
    FormatSystemError(Os::GetLastError(), text);
    return text;
}

std::string SystemErrorText(uint32_t hwResult) {
    return KTN::Utility::WideToUtf8(HwApi::GetResultName(hwResult));
}

// Adds 0x20 to the codes of Latin-1 capital letters, so 0x41 gives 0x61 and 0xC0 gives 0xE0. Codes
// from 256 up are returned unchanged.
uint32_t CharToUpper(uint32_t code) {
    if (code >= 256) {
        return code;
    }
    if (code >= 'A' && code <= 'Z') {
        return code + 0x20;
    }
    // 0xD7 is the multiplication sign, which sits among the letters but has no case.
    if (code >= 0xC0 && code <= 0xDE && code != 0xD7) {
        return code + 0x20;
    }
    return code;
}
