#pragma once
// The 656-byte header at the start of the project file, kept as read: the common file header,
// the project's settings and the position and count of every section. Multi-byte fields are
// little-endian and unaligned; readers fetch each by its byte offset.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class ProjectSectionHeader {
public:
    static constexpr std::size_t kSize = 656;

    ProjectSectionHeader() { m_bytes.fill(0); }

    uint8_t* Data() { return m_bytes.data(); }
    const uint8_t* Data() const { return m_bytes.data(); }

    uint8_t U8(std::size_t offset) const { return m_bytes.at(offset); }
    uint16_t U16(std::size_t offset) const
    {
        return static_cast<uint16_t>(m_bytes.at(offset) | (m_bytes.at(offset + 1) << 8));
    }
    uint32_t U32(std::size_t offset) const
    {
        return static_cast<uint32_t>(m_bytes.at(offset)) | (static_cast<uint32_t>(m_bytes.at(offset + 1)) << 8) |
               (static_cast<uint32_t>(m_bytes.at(offset + 2)) << 16) |
               (static_cast<uint32_t>(m_bytes.at(offset + 3)) << 24);
    }
    bool Bit(std::size_t offset, unsigned bit) const { return ((U8(offset) >> bit) & 1u) != 0; }

    void SetU8(std::size_t offset, uint8_t value) { m_bytes.at(offset) = value; }
    void SetU16(std::size_t offset, uint16_t value)
    {
        SetU8(offset, static_cast<uint8_t>(value));
        SetU8(offset + 1, static_cast<uint8_t>(value >> 8));
    }
    void SetU32(std::size_t offset, uint32_t value)
    {
        for (std::size_t i = 0; i < 4; ++i) {
            SetU8(offset + i, static_cast<uint8_t>(value >> (8 * i)));
        }
    }

    // The fields the shell itself reads.
    uint32_t BuildCount() const { return U32(16); }
    uint8_t AlarmPriorityAtStart() const { return U8(132); }
    uint16_t RecipeCount() const { return U16(188); }
    uint16_t GraphBlockCount() const { return U16(190); }
    uint8_t StartLanguage() const { return U8(341); }
    uint16_t ConversionEntryCount() const { return U16(494); }
    uint8_t WebServerMode() const { return U8(320); }
    uint16_t DisplayWidth() const { return U16(72); }
    uint16_t DisplayHeight() const { return U16(74); }

private:
    std::array<uint8_t, kSize> m_bytes;
};
