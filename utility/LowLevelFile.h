#pragma once
// The thin owner of one open system file: UTF-8 path, a few mode bits, 64-bit positions, bool
// results. The buffered text file and the bitmap jobs stand on it. It has no buffer and never
// throws; the caller decides what to report.

#include <cstdint>
#include <string>

#include "utility/Handle.h"

namespace KTN::Utility {

namespace LowLevelMode {
inline constexpr uint32_t Read = 0x01;
inline constexpr uint32_t Write = 0x02;
inline constexpr uint32_t SeekToEnd = 0x04;     // after the open; failing to move fails the open
inline constexpr uint32_t CreateAlways = 0x08;  // new, or an existing file cut to zero
inline constexpr uint32_t OpenExisting = 0x10;  // wins over CreateAlways
inline constexpr uint32_t ShareRead = 0x20;     // others may read meanwhile; else not shared
inline constexpr uint32_t CreateNew = 0x40;     // a new file only: fails on anything at the name, a link too
} // namespace LowLevelMode

class LowLevelFile {
public:
    LowLevelFile() = default;
    LowLevelFile(LowLevelFile&&) = default;
    LowLevelFile& operator=(LowLevelFile&&) = default;
    LowLevelFile(const LowLevelFile&) = delete;
    LowLevelFile& operator=(const LowLevelFile&) = delete;
    // Releases the file; never throws.
    ~LowLevelFile() noexcept;

    // One of CreateAlways, CreateNew and OpenExisting must be given. A path that is not valid UTF-8 fails
    // (last error 123) without opening anything. The handle held before is released either way.
    bool Open(const std::string& path, uint32_t mode);
    // One system read: true also when fewer bytes (or none, at the end) were read.
    bool Read(void* destination, uint32_t count, uint32_t* countRead);
    // True only when every byte was written.
    bool WriteAll(const void* source, uint32_t count);
    // From the start of the file; true only at exactly that position (past the end is allowed).
    bool Seek(uint64_t position);
    bool SeekToEnd();
    bool Tell(uint64_t& position);
    // The size; the position stays where it was.
    bool GetSize(uint64_t& size);
    // All `count` bytes at `position`; a count of 0 succeeds at once.
    bool ReadAt(void* destination, uint32_t count, uint64_t position);
    // At or beyond the end; false also when position or size cannot be read.
    bool IsAtEnd();
    bool IsClosed() const { return m_handle.IsNull(); }
    void Close();

    const std::string& Path() const { return m_path; }
    int NativeHandle() const { return m_handle.Get(); }

private:
    // One move of the system file pointer; nothing on failure.
    bool Move(int64_t distance, uint32_t method, uint64_t& newPosition);

    std::string m_path;
    FileHandle m_handle;
};

} // namespace KTN::Utility
