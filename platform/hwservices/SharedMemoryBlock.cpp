/*
 * Maps named shared memory into the process and hands it out as an object that unmaps it when
 * destroyed. OpenExisting accepts a segment only after checking its owner, mode and size, and
 * reports the reason for a refusal; Create makes or resets one under the same name mapping.
 * Destroying an object leaves the name in place, and only Unlink removes it.
 */
#include "platform/hwservices/SharedMemoryBlock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace HwApi {

// Yields one leading slash and none after it, as shm_open expects: "a/b" becomes "/a_b". Different
// names can therefore meet, since "a_b" gives the same result, and SharedEvent draws its names
// from here too.
std::string SharedMemoryBlock::SystemName(const std::string& name) {
    std::string system = "/";
    for (const char c : name) {
        system += (c == '/' || c == '\\' || c == '\0') ? '_' : c;
    }
    return system;
}

SharedMemoryBlock::~SharedMemoryBlock() {
    if (m_data != nullptr) {
        ::munmap(m_data, m_size);
    }
}

std::unique_ptr<SharedMemoryBlock> SharedMemoryBlock::OpenExisting(const std::string& name, size_t minimumSize,
                                                                   OpenError* error) {
    OpenError ignored = OpenError::None;
    OpenError& why = error != nullptr ? *error : ignored;
    const int fd = ::shm_open(SystemName(name).c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0) {
        why = errno == ENOENT ? OpenError::Missing : OpenError::SystemError;
        return nullptr;
    }
    struct stat status {};
    // The checks look at the opened descriptor rather than the name, so they describe the very
    // segment that is mapped below.
    const bool known = ::fstat(fd, &status) == 0;
    if (!known) {
        why = OpenError::SystemError;
    } else if (status.st_uid != ::geteuid()) {
        why = OpenError::ForeignOwner;
    } else if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        // Negative sizes are ruled out before the cast, which would turn them into huge values.
        // Zero is refused even for a minimum of 0, as an empty mapping is not possible.
        why = OpenError::WritableByOthers;
    } else if (status.st_size < 0 || static_cast<size_t>(status.st_size) < minimumSize || status.st_size == 0) {
        why = OpenError::TooSmall;
    } else {
        why = OpenError::None;
    }
    if (why != OpenError::None) {
        ::close(fd);
        return nullptr;
    }
    // The whole segment is mapped, which may be more than minimumSize.
    const auto size = static_cast<size_t>(status.st_size);
    void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (data == MAP_FAILED) {
        why = OpenError::SystemError;
        return nullptr;
    }
    return std::unique_ptr<SharedMemoryBlock>(new SharedMemoryBlock(static_cast<uint8_t*>(data), size));
}

std::unique_ptr<SharedMemoryBlock> SharedMemoryBlock::Create(const std::string& name, size_t size) {
    const int fd = ::shm_open(SystemName(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        return nullptr;
    }
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    // Shrinking to 0 first discards old contents, so the block reads as zeros after growing to its
    // size.
    if (::ftruncate(fd, 0) != 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        ::close(fd);
        return nullptr;
    }
    void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    // A size of 0 also ends here, because mmap rejects an empty length.
    if (data == MAP_FAILED) {
        return nullptr;
    }
    return std::unique_ptr<SharedMemoryBlock>(new SharedMemoryBlock(static_cast<uint8_t*>(data), size));
}

// Existing mappings stay usable; only later opens by this name are affected.
void SharedMemoryBlock::Unlink(const std::string& name) {
    ::shm_unlink(SystemName(name).c_str());
}

} // namespace HwApi
