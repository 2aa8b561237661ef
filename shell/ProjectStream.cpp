#include "shell/ProjectStream.h"

bool ProjectStream::Open(const std::string& path)
{
    m_size = 0;
    if (!m_file.Open(path, KTN::Utility::LowLevelMode::Read | KTN::Utility::LowLevelMode::OpenExisting |
                               KTN::Utility::LowLevelMode::ShareRead)) {
        return false;
    }
    if (!m_file.GetSize(m_size)) {
        m_file.Close();
        return false;
    }
    return true;
}

bool ProjectStream::Read(void* destination, uint32_t count)
{
    auto* out = static_cast<uint8_t*>(destination);
    uint32_t done = 0;
    while (done < count) {
        uint32_t got = 0;
        if (!m_file.Read(out + done, count - done, &got) || got == 0) {
            return false;
        }
        done += got;
    }
    return true;
}

bool ProjectStream::ReadAt(void* destination, uint32_t count, uint64_t position)
{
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
    if (position > m_size) {
        return false;
    }
    if (recordSize != 0 && count > (m_size - position) / recordSize) {
        return false;
    }
    return true;
}
