/*
 * Wraps one system file handle behind calls that report success as a bool. Open translates the
 * mode bits into access, sharing and disposition values and hands the descriptor to m_handle,
 * which closes it through CloseSystemFile. Seek, SeekToEnd and Tell all go through Move, and
 * ReadAt combines Seek with Read. They share the single file position of the handle, so ReadAt and
 * the sequential calls affect each other.
 */
#include "utility/LowLevelFile.h"

#include "platform/os/FileCalls.h"
#include "platform/os/LastError.h"
#include "platform/os/PathMapping.h"
#include "utility/CharsetConversion.h"

namespace KTN::Utility {

namespace {

void CloseSystemFile(int fd)
{
    Os::CloseFile(fd);
}

} // namespace

LowLevelFile::~LowLevelFile() noexcept
{
    try {
        m_handle.Reset();
    } catch (...) {
        // Only a handle without release function throws, which Open never makes.
    }
}

bool LowLevelFile::Open(const std::string& path, uint32_t mode)
{
    uint32_t access = 0;
    if ((mode & LowLevelMode::Read) != 0) {
        access |= Os::FileAccess::Read;
    }
    if ((mode & LowLevelMode::Write) != 0) {
        access |= Os::FileAccess::Write;
    }
    uint32_t disposition = 0;
    // With several of these bits set, OpenExisting wins over CreateNew, and CreateNew over
    // CreateAlways.
    if ((mode & LowLevelMode::OpenExisting) != 0) {
        disposition = Os::FileDisposition::OpenExisting;
    } else if ((mode & LowLevelMode::CreateNew) != 0) {
        disposition = Os::FileDisposition::CreateNew;
    } else if ((mode & LowLevelMode::CreateAlways) != 0) {
        disposition = Os::FileDisposition::CreateAlways;
    }
    const uint32_t share = (mode & LowLevelMode::ShareRead) != 0 ? Os::FileShare::Read : 0;

    Os::FileHandle fd = Os::InvalidFileHandle;
    if (std::optional<std::u16string> wide = TryUtf8ToWide(path); wide && !path.empty()) {
        fd = Os::CreateFile(*wide, access, share, disposition, Os::FileAttribute::Normal);
    } else {
        Os::SetLastError(Os::ErrorInvalidName);
    }
    // Assigned even when opening failed, so the handle held before is released either way; until
    // this point the earlier file is still open.
    m_handle = FileHandle(static_cast<int>(fd), &CloseSystemFile);
    if (m_handle.IsNull()) {
        return false;
    }
    m_path = path;
    if ((mode & LowLevelMode::SeekToEnd) != 0) {
        return SeekToEnd();
    }
    return true;
}

bool LowLevelFile::Read(void* destination, uint32_t count, uint32_t* countRead)
{
    // Stays 0 on a closed file, so the caller's count is set in that case too.
    uint32_t got = 0;
    bool ok = !IsClosed() && Os::ReadFile(m_handle.Get(), destination, count, &got);
    if (countRead != nullptr) {
        *countRead = got;
    }
    return ok;
}

bool LowLevelFile::WriteAll(const void* source, uint32_t count)
{
    uint32_t written = 0;
    // A partial write counts as failure, although the bytes already written stay in the file.
    return !IsClosed() && Os::WriteFile(m_handle.Get(), source, count, &written) && written == count;
}

bool LowLevelFile::Move(int64_t distance, uint32_t method, uint64_t& newPosition)
{
    if (IsClosed()) {
        return false;
    }
    // The system call takes the distance as two 32-bit halves: 4294967301 becomes high 1 and low
    // 5. It returns the new low half and puts the new high half into the same variable.
    auto high = static_cast<int32_t>(static_cast<uint64_t>(distance) >> 32);
    auto low = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(distance) & 0xFFFFFFFFu));
    uint32_t result = Os::SetFilePointer(m_handle.Get(), low, &high, method);
    // All ones in the low half is a valid position unless the last error says otherwise.
    if (result == Os::InvalidSetFilePointer && Os::GetLastError() != Os::Error::Success) {
        return false;
    }
    newPosition = (static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | result;
    return true;
}

bool LowLevelFile::Seek(uint64_t position)
{
    uint64_t reached = 0;
    return Move(static_cast<int64_t>(position), Os::FileMove::Begin, reached) && reached == position;
}

bool LowLevelFile::SeekToEnd()
{
    uint64_t reached = 0;
    return Move(0, Os::FileMove::End, reached);
}

bool LowLevelFile::Tell(uint64_t& position)
{
    // Moving by 0 from the current place changes nothing and yields the position.
    return Move(0, Os::FileMove::Current, position);
}

bool LowLevelFile::GetSize(uint64_t& size)
{
    return !IsClosed() && Os::GetFileSizeEx(m_handle.Get(), &size);
}

bool LowLevelFile::ReadAt(void* destination, uint32_t count, uint64_t position)
{
    // Returns before the handle is looked at, so this succeeds even on a closed file and leaves
    // the position alone.
    if (count == 0) {
        return true;
    }
    uint32_t got = 0;
    // A short read near the end fails here, though Read itself reports it as success; the position
    // has moved by then.
    return Seek(position) && Read(destination, count, &got) && got == count;
}

bool LowLevelFile::IsAtEnd()
{
    uint64_t position = 0;
    uint64_t size = 0;
    // Seek may go past the end, hence a comparison with >= rather than equality.
    return Tell(position) && GetSize(size) && position >= size;
}

void LowLevelFile::Close()
{
    m_handle.Reset();
}

} // namespace KTN::Utility
