#include "tools/projectwriter/ProjectFile.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace ProjectWriter {

namespace {

// The default look of the controls, as the runtime's project root starts with it, so that a
// generated project describes the same defaults unless a test changes them.
void PutControlDefaults(ByteBuffer& header)
{
    header.PutU8(77, 3);
    header.PutU8(78, 3);
    header.PutU8(79, 1);
    header.PutU8(80, 1);
    header.PutU8(81, 2);
    header.PutU8(82, 1);
    header.PutU32(84, 0xFF000000);
    header.PutU32(88, 0xFFFFFFFF);
    header.PutU32(92, 0xFF808080);
    header.PutU32(96, 0xFF000000);
    header.PutU32(100, 0xFFFFFFFF);
    header.PutU32(104, 0xFF000000);
    header.PutU32(108, 0xFFC0C0C0);
    header.PutU32(112, 0xFFFFFFFF);
    header.PutU32(116, 0xFF00FF00);
}

void PutCount(ByteBuffer& header, const SectionSlot& slot, uint32_t count)
{
    switch (slot.countWidth) {
    case 0:
        return;
    case 1:
        if (count > 0xFF) throw std::length_error("section count does not fit its 8-bit field");
        header.PutU8(slot.countOffset, static_cast<uint8_t>(count));
        return;
    case 2:
        if (count > 0xFFFF) throw std::length_error("section count does not fit its 16-bit field");
        header.PutU16(slot.countOffset, static_cast<uint16_t>(count));
        return;
    case 4:
        header.PutU32(slot.countOffset, count);
        return;
    default:
        throw std::invalid_argument("section count width must be 0, 1, 2 or 4");
    }
}

} // namespace

ProjectFile::ProjectFile() : m_header(kHeaderSize), m_fileHeader(BinaryFileHeader::For(FileKind::Project))
{
    m_header.PutU32(kBuildCountOffset, 1);
    m_header.PutU16(kDisplayWidthOffset, 800);
    m_header.PutU16(kDisplayHeightOffset, 480);
    PutControlDefaults(m_header);
}

void ProjectFile::SetSection(const SectionSlot& slot, std::shared_ptr<const Section> section)
{
    auto it = std::find_if(m_sections.begin(), m_sections.end(),
                           [&](const Placed& p) { return p.slot.positionOffset == slot.positionOffset; });
    if (it != m_sections.end()) {
        it->section = std::move(section);
        it->slot = slot;
    } else {
        m_sections.push_back({slot, std::move(section)});
    }
}

std::vector<uint8_t> ProjectFile::Build() const
{
    if (m_header.Size() != kHeaderSize) {
        throw std::logic_error("a header setting was written beyond the 656-byte project header");
    }
    ByteBuffer file;
    file.PutBytes(0, m_header.Bytes().data(), kHeaderSize);
    for (const Placed& placed : m_sections) {
        const auto position = static_cast<uint32_t>(file.Size());
        file.PutU32(placed.slot.positionOffset, position);
        PutCount(file, placed.slot, placed.section->Count());
        file.Append(placed.section->Bytes(position));
    }
    if (file.Size() > std::numeric_limits<uint32_t>::max()) {
        throw std::length_error("project file larger than 4 GiB");
    }
    const uint32_t size = m_sizeOverride.value_or(static_cast<uint32_t>(file.Size()));
    // The build count shares offset 16 with the file header's unchecked word.
    BinaryFileHeader fileHeader = m_fileHeader;
    fileHeader.word16 = m_header.U32(kBuildCountOffset);
    PutBinaryFileHeader(file, fileHeader, size);
    return file.Take();
}

} // namespace ProjectWriter
