/*
 * Holds the header as a plain byte array and decodes numbers from it on demand, so reading and
 * writing a field never depend on the machine's byte order or alignment. Callers name a field or
 * section slot, Get picks the accessor for its width, and that accessor assembles the bytes. All
 * access by offset is bounds-checked and throws std::out_of_range past the last byte.
 */
#pragma once
// The 656-byte header at the start of the project file, kept as read: the common file header,
// the project's settings and the position and count of every section. Multi-byte fields are
// little-endian and unaligned; readers fetch each by its name in the layout table.

#include "shell/ProjectHeaderLayout.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class ProjectSectionHeader {
public:
    static constexpr std::size_t kSize = ProjectHeaderLayout::kSize;

    // std::array leaves its bytes uninitialised by default; after the fill, each field and count
    // of a fresh header reads 0.
    ProjectSectionHeader() { m_bytes.fill(0); }

    // Raw access for filling or saving the header in one go; a caller must stay within kSize
    // bytes, as nothing checks it here.
    uint8_t* Data() { return m_bytes.data(); }
    const uint8_t* Data() const { return m_bytes.data(); }

    uint8_t U8(std::size_t offset) const { return m_bytes.at(offset); }
    uint16_t U16(std::size_t offset) const
    {
        // The low byte comes first: bytes 0x20 0x03 give 0x0320, which is 800.
        return static_cast<uint16_t>(m_bytes.at(offset) | (m_bytes.at(offset + 1) << 8));
    }
    uint32_t U32(std::size_t offset) const
    {
        // Each byte is widened before the shift; a byte of 0x80 or more shifted by 24 as a signed
        // int would not fit.
        return static_cast<uint32_t>(m_bytes.at(offset)) | (static_cast<uint32_t>(m_bytes.at(offset + 1)) << 8) |
               (static_cast<uint32_t>(m_bytes.at(offset + 2)) << 16) |
               (static_cast<uint32_t>(m_bytes.at(offset + 3)) << 24);
    }
    bool Bit(std::size_t offset, unsigned bit) const { return ((U8(offset) >> bit) & 1u) != 0; }

    void SetU8(std::size_t offset, uint8_t value) { m_bytes.at(offset) = value; }
    void SetU16(std::size_t offset, uint16_t value)
    {
        // The cast keeps the low 8 bits, so 800 is stored as 0x20, then 0x03.
        SetU8(offset, static_cast<uint8_t>(value));
        SetU8(offset + 1, static_cast<uint8_t>(value >> 8));
    }
    void SetU32(std::size_t offset, uint32_t value)
    {
        // Bytes are written one by one, so an offset too near the end throws only after the bytes
        // that fit have been changed.
        for (std::size_t i = 0; i < 4; ++i) {
            SetU8(offset + i, static_cast<uint8_t>(value >> (8 * i)));
        }
    }

    // A field of the layout table, by its width.
    uint32_t Get(ProjectHeaderLayout::Field field) const
    {
        // Any width other than 1 or 2 is read as 4 bytes, so a new width in the layout table needs
        // its own case.
        switch (field.width) {
        case 1: return U8(field.offset);
        case 2: return U16(field.offset);
        default: return U32(field.offset);
        }
    }
    bool Get(ProjectHeaderLayout::Bit field) const { return Bit(field.offset, field.bit); }
    uint32_t Position(const ProjectHeaderLayout::SectionSlot& slot) const { return U32(slot.positionOffset); }
    uint32_t Count(const ProjectHeaderLayout::SectionSlot& slot) const
    {
        // Width 0 must be caught here: Get would treat it as 4 bytes and return whatever stands at
        // offset 0 as a count.
        return slot.countWidth == 0 ? 0 : Get(ProjectHeaderLayout::Field{slot.countOffset, slot.countWidth});
    }

    // The fields the shell itself reads.
    uint32_t BuildCount() const { return Get(ProjectHeaderLayout::BuildNumber); }
    // The narrowing casts here and below lose nothing, since each matches the width its field or
    // slot has in the layout table; widening an entry there means widening the return type too.
    uint8_t AlarmPriorityAtStart() const { return static_cast<uint8_t>(Get(ProjectHeaderLayout::DefaultAlarmPriority)); }
    uint16_t RecipeCount() const { return static_cast<uint16_t>(Count(ProjectHeaderLayout::Slot::RecipeDefinitions)); }
    uint16_t GraphBlockCount() const { return static_cast<uint16_t>(Count(ProjectHeaderLayout::Slot::GraphBlockDefinitions)); }
    uint8_t StartLanguage() const { return static_cast<uint8_t>(Get(ProjectHeaderLayout::StartLanguage)); }
    uint16_t ConversionEntryCount() const { return static_cast<uint16_t>(Count(ProjectHeaderLayout::Slot::GroupRecords28)); }
    uint8_t WebServerMode() const { return static_cast<uint8_t>(Get(ProjectHeaderLayout::WebServerMode)); }
    uint16_t DisplayWidth() const { return static_cast<uint16_t>(Get(ProjectHeaderLayout::DisplayWidth)); }
    uint16_t DisplayHeight() const { return static_cast<uint16_t>(Get(ProjectHeaderLayout::DisplayHeight)); }

private:
    std::array<uint8_t, kSize> m_bytes;
};
