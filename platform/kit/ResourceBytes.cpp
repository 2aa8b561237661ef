/*
 * Maps a regular file read-only and hands it out as a shared object; the mapping lasts until the
 * last reference goes and the destructor unmaps it.
 */
#include "platform/kit/ResourceBytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

ResourceBytes::~ResourceBytes()
{
    if (m_mapped != nullptr) {
        munmap(const_cast<uint8_t*>(m_mapped), m_mappedSize);
    }
}

std::shared_ptr<const ResourceBytes> ResourceBytes::MapFile(const std::string& path, std::string& reason)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return nullptr;
    }
    struct stat info {};
    void* mapping = MAP_FAILED;
    if (fstat(fd, &info) != 0) {
        reason = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode) || info.st_size <= 0) {
        // Also keeps a zero length from mmap, which rejects it.
        reason = "not a file with content";
    } else {
        mapping = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapping == MAP_FAILED) {
            reason = std::strerror(errno);
        }
    }
    // The mapping stays valid without the descriptor, and reason was filled before close could
    // change errno.
    close(fd);
    if (mapping == MAP_FAILED) {
        return nullptr;
    }
    // The constructor is private, so make_shared could not call it.
    return std::shared_ptr<const ResourceBytes>(
        new ResourceBytes(static_cast<const uint8_t*>(mapping), static_cast<std::size_t>(info.st_size)));
}
