#pragma once
// The project file: the common file header, the 656-byte project header with its settings, and
// the sections, laid out one after another behind the header. Building the file computes every
// section's position and count into the header and the total size into the file header.

#include "tools/projectwriter/BinaryFileHeader.h"
#include "tools/projectwriter/ByteBuffer.h"
#include "tools/projectwriter/Section.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace ProjectWriter {

// The alarm settings of the header.
struct AlarmHeaderSettings {
    uint32_t historyCapacity = 1000;
    bool eraseHistoryAtStart = false;
    bool activeAcknowledgement = false;
    bool exportSeverityColumn = false;
    uint32_t pendingTagId = 0xFFFFFFFF; // none
};

class ProjectFile {
public:
    static constexpr uint32_t kHeaderSize = Layout::kSize;

    // Offsets of the header settings the writer fills by default.
    static constexpr uint32_t kBuildCountOffset = Layout::BuildNumber.offset;
    static constexpr uint32_t kDataDirectoryTextIdOffset = Layout::DataDirectoryTextId.offset;
    static constexpr uint32_t kDisplayWidthOffset = Layout::DisplayWidth.offset;
    static constexpr uint32_t kDisplayHeightOffset = Layout::DisplayHeight.offset;

    ProjectFile();

    // The settings part of the header (offsets 32..655); the file-header part is FileHeader().
    ByteBuffer& Header() { return m_header; }
    const ByteBuffer& Header() const { return m_header; }
    BinaryFileHeader& FileHeader() { return m_fileHeader; }

    // A header setting by its name in the layout table; a value wider than its field throws.
    void Set(Layout::Field field, uint32_t value);
    void Set(Layout::Bit field, bool on) { m_header.SetBit(field.offset, field.bit, on); }
    uint32_t Get(Layout::Field field) const;
    void SetAlarmSettings(const AlarmHeaderSettings& settings);

    // Places a section; a later section for the same slot replaces the earlier one.
    void SetSection(const SectionSlot& slot, std::shared_ptr<const Section> section);
    // The section placed for the slot, or null.
    std::shared_ptr<const Section> FindSection(const SectionSlot& slot) const;

    // A size written into the file header instead of the true one (for damaged-file cases).
    void OverrideFileSize(uint32_t size) { m_sizeOverride = size; }

    std::vector<uint8_t> Build() const;

private:
    struct Placed {
        SectionSlot slot;
        std::shared_ptr<const Section> section;
    };

    ByteBuffer m_header;
    BinaryFileHeader m_fileHeader;
    std::vector<Placed> m_sections;
    std::optional<uint32_t> m_sizeOverride;
};

} // namespace ProjectWriter
