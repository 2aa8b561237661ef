#pragma once
// The open project file as the section readers read it: positions are absolute byte offsets,
// numbers are little-endian, and every read either delivers all its bytes or reports false, so
// that a truncated file can never be read as zeros.

#include "utility/LowLevelFile.h"

#include <cstdint>
#include <string>

class ProjectStream {
public:
    bool Open(const std::string& path);
    void Close() { m_file.Close(); }
    bool IsOpen() const { return !m_file.IsClosed(); }
    const std::string& Path() const { return m_file.Path(); }

    // The file's size in bytes, taken when it was opened.
    uint64_t Size() const { return m_size; }
    bool Seek(uint64_t position) { return m_file.Seek(position); }
    bool Tell(uint64_t& position) { return m_file.Tell(position); }

    // All `count` bytes from the current position; false when the file ends first.
    bool Read(void* destination, uint32_t count);
    bool ReadAt(void* destination, uint32_t count, uint64_t position);
    bool ReadU8(uint8_t& value) { return Read(&value, 1); }
    bool ReadU16(uint16_t& value);
    bool ReadU32(uint32_t& value);
    // Whether `count` records of `recordSize` bytes at `position` lie inside the file.
    bool Contains(uint64_t position, uint64_t count, uint64_t recordSize) const;

private:
    KTN::Utility::LowLevelFile m_file;
    uint64_t m_size = 0;
};
