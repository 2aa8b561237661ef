/*
 * Assembles the project file from a fixed-size header and a list of sections. Setters write into a
 * header buffer held by the object, while sections are only kept by pointer until the build. The
 * build copies the header, appends each section in list order, fills in its position and count,
 * and writes the common file header last, when the total size is known. Because it works on a
 * copy, it can be repeated after further changes.
 */
#include "tools/projectwriter/ProjectFile.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace ProjectWriter {

namespace {

// The default look of the controls, as the runtime's project root starts with it, so that a
// generated project describes the same defaults unless a test changes them.
void PutControlDefaults(ProjectFile& file)
{
    static constexpr uint32_t kColours[9] = {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFF000000,
                                             0xFFFFFFFF, 0xFFC0C0C0, 0xFF808080, 0xFF00FF00};
    static constexpr uint8_t kBytes[6] = {2, 1, 1, 1, 3, 3};
    // Colours and header fields are paired by index, so the order of the values matters.
    for (int i = 0; i < 9; ++i) {
        file.Set(Layout::ControlDefaultColours[i], kColours[i]);
    }
    for (int i = 0; i < 6; ++i) {
        file.Set(Layout::ControlDefaultBytes[i], kBytes[i]);
    }
}

// Writes the count in the width the slot asks for and throws rather than cut it short: 255 fits an
// 8-bit field, 256 does not. A width of 0 means the slot has no count field, and the count is
// dropped.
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

// The defaults go in through the ordinary setter, so a later call for the same field replaces
// them.
ProjectFile::ProjectFile() : m_header(kHeaderSize), m_fileHeader(BinaryFileHeader::For(FileKind::Project))
{
    Set(Layout::BuildNumber, 1);
    Set(Layout::DisplayWidth, 800);
    Set(Layout::DisplayHeight, 480);
    // Double-click and long-press times in tenths of a second, as a project leaves them by
    // default; 0 would make every touch a long press.
    Set(Layout::TouchTimeA, 5);
    Set(Layout::TouchTimeB, 5);
    PutControlDefaults(*this);
}

// Throws before touching the header when the value is too large for the field. Any width other
// than 1 or 2 is written as 32 bits.
void ProjectFile::Set(Layout::Field field, uint32_t value)
{
    switch (field.width) {
    case 1:
        if (value > 0xFF) throw std::length_error("header value does not fit its 8-bit field");
        m_header.PutU8(field.offset, static_cast<uint8_t>(value));
        return;
    case 2:
        if (value > 0xFFFF) throw std::length_error("header value does not fit its 16-bit field");
        m_header.PutU16(field.offset, static_cast<uint16_t>(value));
        return;
    default:
        m_header.PutU32(field.offset, value);
    }
}

uint32_t ProjectFile::Get(Layout::Field field) const
{
    switch (field.width) {
    case 1: return m_header.U8(field.offset);
    case 2: return m_header.U16(field.offset);
    default: return m_header.U32(field.offset);
    }
}

// A slot is identified by its position offset alone. Setting it again replaces the section but
// keeps its place in the file order. The section is shared, not copied, and must not be null,
// because the build reads its count and bytes through the pointer.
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

std::shared_ptr<const Section> ProjectFile::FindSection(const SectionSlot& slot) const
{
    const auto it = std::find_if(m_sections.begin(), m_sections.end(),
                                 [&](const Placed& p) { return p.slot.positionOffset == slot.positionOffset; });
    // Null means that no section was placed in this slot.
    return it == m_sections.end() ? nullptr : it->section;
}

std::vector<uint8_t> ProjectFile::Build() const
{
    // Section data starts directly behind the header, so its size must be exact before anything is
    // appended.
    if (m_header.Size() != kHeaderSize) {
        throw std::logic_error("a header setting was written beyond the 656-byte project header");
    }
    ByteBuffer file;
    file.PutBytes(0, m_header.Bytes().data(), kHeaderSize);
    for (const Placed& placed : m_sections) {
        // Taken before the append, so it is where the section will start. The header field and the
        // section's own absolute positions both rely on this value.
        const auto position = static_cast<uint32_t>(file.Size());
        file.PutU32(placed.slot.positionOffset, position);
        PutCount(file, placed.slot, placed.section->Count());
        file.Append(placed.section->Bytes(position));
    }
    if (file.Size() > std::numeric_limits<uint32_t>::max()) {
        throw std::length_error("project file larger than 4 GiB");
    }
    // An override changes only the size recorded in the header, not the number of bytes returned.
    const uint32_t size = m_sizeOverride.value_or(static_cast<uint32_t>(file.Size()));
    // The build count shares offset 16 with the file header's unchecked word.
    BinaryFileHeader fileHeader = m_fileHeader;
    // Without this the file header would overwrite the build count copied in with the project
    // header.
    fileHeader.word16 = m_header.U32(kBuildCountOffset);
    PutBinaryFileHeader(file, fileHeader, size);
    return file.Take();
}

void ProjectFile::SetAlarmSettings(const AlarmHeaderSettings& settings)
{
    Set(Layout::AlarmHistoryCapacity, settings.historyCapacity);
    Set(Layout::AlarmEraseHistoryAtStart, settings.eraseHistoryAtStart ? 1 : 0);
    Set(Layout::AlarmActiveAcknowledgement, settings.activeAcknowledgement ? 1 : 0);
    Set(Layout::AlarmExportSeverityColumn, settings.exportSeverityColumn ? 1 : 0);
    // Stored one higher than the id, so tag 0 is written as 1 and stays distinct from a field of
    // 0.
    Set(Layout::AlarmPendingTagIdPlusOne, settings.pendingTagId + 1);
}

} // namespace ProjectWriter

