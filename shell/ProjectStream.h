#pragma once
// The open project file as the section readers read it: positions are absolute byte offsets,
// numbers are little-endian, and every read either delivers all its bytes or reports false, so
// that a truncated file can never be read as zeros.
//
// The file is read whole when it is opened and every read is served from memory: readers take a
// file field by field, and a system call per field cost more than the reading itself.

#include "utility/Handle.h"

#include <cstdint>
#include <string>
#include <vector>

class ProjectStream {
public:
    bool Open(const std::string& path);
    // The same for a file opened already (beneath its folder); `path` names it in messages. The
    // file is read under a shared lock, as Open takes it; a folder or a file another opener holds
    // exclusively is not read. The file is closed when read.
    bool Open(KTN::Utility::FileHandle file, const std::string& path);
    // Keeps the memory of the bytes for the next Open: a loader that reads one screen after
    // another then allocates nothing per file. The destructor frees it.
    void Close();
    bool IsOpen() const { return m_open; }
    const std::string& Path() const { return m_path; }

    // The file's size in bytes: what could be read of it when it was opened (a read that returns
    // nothing is its end, whatever the size the medium lists).
    uint64_t Size() const { return m_bytes.size(); }
    // Any position of an open stream may be taken (past the end too); reads there fail.
    bool Seek(uint64_t position);
    bool Tell(uint64_t& position);

    // All `count` bytes from the current position; false when the file ends first.
    bool Read(void* destination, uint32_t count);
    bool ReadAt(void* destination, uint32_t count, uint64_t position);
    bool ReadU8(uint8_t& value) { return Read(&value, 1); }
    bool ReadU16(uint16_t& value);
    bool ReadU32(uint32_t& value);
    // Whether `count` records of `recordSize` bytes at `position` lie inside the file.
    bool Contains(uint64_t position, uint64_t count, uint64_t recordSize) const;

private:
    std::string m_path;
    std::vector<uint8_t> m_bytes;
    uint64_t m_position = 0;
    bool m_open = false;
};
