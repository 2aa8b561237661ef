/*
 * Loads the whole project file into memory on opening and serves every later read from that copy.
 * Both ways of opening close the stream first and mark it open only after a complete load, so a
 * failure leaves it closed and empty. Sequential reads advance a shared position, which ReadAt
 * also moves; code mixing the two must seek again. Contains lets callers test a range before they
 * allocate or read.
 */
#include "shell/ProjectStream.h"

#include "platform/os/SystemCall.h"
#include "utility/LowLevelFile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The whole file in as few system reads as it takes; false when a read fails. A read that returns
// nothing is the end, whatever the size said: the bytes read until then are the file.
bool ReadWholeFile(KTN::Utility::LowLevelFile& file, std::vector<uint8_t>& bytes)
{
    uint64_t size = 0;
    if (!file.GetSize(size) || size > std::numeric_limits<size_t>::max()) {
        return false;
    }
    // The buffer gets its full size up front, and the loop fills it because a single read may
    // return fewer bytes than asked.
    bytes.resize(static_cast<size_t>(size));
    size_t done = 0;
    while (done < bytes.size()) {
        const size_t left = bytes.size() - done;
        // The count passed to Read is 32 bits wide, so a request is capped at 1 GiB; a 3 GiB file
        // takes at least three reads.
        const auto chunk = static_cast<uint32_t>(std::min<size_t>(left, 1u << 30));
        uint32_t got = 0;
        if (!file.Read(bytes.data() + done, chunk, &got)) {
            return false;
        }
        if (got == 0) {
            // Shrinking the buffer to the bytes read also ends the loop, as done then equals its
            // size.
            bytes.resize(done);
        }
        done += got;
    }
    return true;
}

// The same for a descriptor.
bool ReadWholeFile(int fd, std::vector<uint8_t>& bytes)
{
    struct stat status {};
    // Only for a regular file does st_size tell the length of the content, so pipes, devices and
    // directories are refused.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<uint64_t>(status.st_size) > std::numeric_limits<size_t>::max()) {
        return false;
    }
    bytes.resize(static_cast<size_t>(status.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        // Reading starts at the descriptor's current offset, so the caller must pass one that
        // stands at the start of the file.
        const auto got = Os::SystemCall([&] { return ::read(fd, bytes.data() + done, bytes.size() - done); });
        if (!got) {
            return false;
        }
        if (got.value == 0) {
            bytes.resize(done);
        }
        done += static_cast<size_t>(got.value);
    }
    return true;
}

} // namespace

bool ProjectStream::Open(KTN::Utility::FileHandle file, const std::string& path)
{
    Close();
    m_path = path;
    // The shared lock is taken before the first byte is read and does not wait: if another process
    // holds an exclusive lock, opening fails at once.
    if (file.IsNull() || !Os::SystemCall([&] { return ::flock(file.Get(), LOCK_SH | LOCK_NB); }, {EWOULDBLOCK}) ||
        !ReadWholeFile(file.Get(), m_bytes)) {
        // A failed load may leave part of the file in the buffer, which must not remain as
        // content.
        m_bytes.clear();
        return false;
    }
    m_open = true;
    return true;
}

bool ProjectStream::Open(const std::string& path)
{
    Close();
    m_path = path;
    KTN::Utility::LowLevelFile file;
    if (!file.Open(path, KTN::Utility::LowLevelMode::Read | KTN::Utility::LowLevelMode::OpenExisting |
                             KTN::Utility::LowLevelMode::ShareRead)) {
        return false;
    }
    if (!ReadWholeFile(file, m_bytes)) {
        m_bytes.clear();
        return false;
    }
    m_open = true;
    return true;
}

void ProjectStream::Close()
{
    // The path is kept, so it still names the last file after closing or after a failed opening.
    m_open = false;
    m_position = 0;
    m_bytes.clear();
}

bool ProjectStream::Seek(uint64_t position)
{
    if (!m_open) {
        return false;
    }
    // A position past the end is accepted here; the next Read of one or more bytes refuses it.
    m_position = position;
    return true;
}

bool ProjectStream::Tell(uint64_t& position)
{
    if (!m_open) {
        return false;
    }
    position = m_position;
    return true;
}

bool ProjectStream::Read(void* destination, uint32_t count)
{
    if (count == 0) {
        return true;
    }
    // The position is compared first because the unsigned subtraction would wrap. With 656 bytes
    // and position 650, 6 bytes can be read and a request for 8 fails whole, leaving the position
    // unchanged.
    if (!m_open || m_position > m_bytes.size() || count > m_bytes.size() - m_position) {
        return false;
    }
    std::memcpy(destination, m_bytes.data() + m_position, count);
    m_position += count;
    return true;
}

bool ProjectStream::ReadAt(void* destination, uint32_t count, uint64_t position)
{
    // If the read fails, the position stays at the requested place, not at the earlier one.
    return Seek(position) && Read(destination, count);
}

bool ProjectStream::ReadU16(uint16_t& value)
{
    uint8_t bytes[2];
    if (!Read(bytes, 2)) {
        return false;
    }
    value = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    return true;
}

bool ProjectStream::ReadU32(uint32_t& value)
{
    uint8_t bytes[4];
    if (!Read(bytes, 4)) {
        return false;
    }
    value = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
            (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    return true;
}

bool ProjectStream::Contains(uint64_t position, uint64_t count, uint64_t recordSize) const
{
    const uint64_t size = m_bytes.size();
    if (position > size) {
        return false;
    }
    // Dividing the remaining space avoids the overflow that count * recordSize could cause. With
    // 656 bytes, position 600 and 12-byte records, 56 / 12 gives 4, so 4 records fit and 5 do not.
    // A record size of 0 checks the position alone.
    if (recordSize != 0 && count > (size - position) / recordSize) {
        return false;
    }
    return true;
}
