#pragma once
// A section of the project file: a block of records somewhere after the header, found through a
// position field and a count field of the header. Sections are laid out when the file is built,
// so a section that refers to its own bytes (a name table pointing at its texts) is told where it
// will lie. Each subsystem's records (tag definitions, communications, screens, ...) add their own
// Section implementation beside this one.

#include <cstdint>
#include <memory>
#include <vector>

namespace ProjectWriter {

// Where the header keeps a section's position and entry count. countWidth is 1, 2 or 4 bytes,
// or 0 when the header has no count for the section.
struct SectionSlot {
    uint32_t positionOffset;
    uint32_t countOffset;
    uint8_t countWidth;
};

class Section {
public:
    virtual ~Section() = default;
    // The number the header's count field receives.
    virtual uint32_t Count() const = 0;
    // The section's bytes when it starts at the absolute file position given.
    virtual std::vector<uint8_t> Bytes(uint32_t position) const = 0;
};

// Bytes that do not depend on where they lie.
class RawSection : public Section {
public:
    RawSection(std::vector<uint8_t> bytes, uint32_t count) : m_bytes(std::move(bytes)), m_count(count) {}
    uint32_t Count() const override { return m_count; }
    std::vector<uint8_t> Bytes(uint32_t) const override { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    uint32_t m_count;
};

// The header slots of the sections whose places the header layout fixes.
namespace Slot {
inline constexpr SectionSlot UserSettings{168, 0, 0};
inline constexpr SectionSlot DynamicPassword{172, 0, 0};
inline constexpr SectionSlot GroupRights{176, 0, 0};
inline constexpr SectionSlot RecipeDefinitions{184, 188, 2};
inline constexpr SectionSlot GraphBlockDefinitions{192, 190, 2};
inline constexpr SectionSlot ProjectName{232, 228, 2};
inline constexpr SectionSlot ParameterListTags{268, 266, 2};
inline constexpr SectionSlot TagDefinitions{240, 236, 4};
inline constexpr SectionSlot GatewayPairs{280, 0, 0};
inline constexpr SectionSlot TagReaderNameTable{284, 288, 4};
inline constexpr SectionSlot TagNameTable{292, 296, 4};
inline constexpr SectionSlot GraphBlockRecords{312, 310, 2};
inline constexpr SectionSlot SystemMessageSettings{352, 356, 2};
inline constexpr SectionSlot ScriptKindTable{360, 358, 2};
inline constexpr SectionSlot KeyboardIndexRecords{372, 368, 2};
inline constexpr SectionSlot KeyboardOptionRecords{376, 370, 2};
inline constexpr SectionSlot ScriptTable{392, 384, 2};
inline constexpr SectionSlot EventTriggerHeaders{396, 386, 2};
inline constexpr SectionSlot NameTableB{428, 432, 2};
inline constexpr SectionSlot WordList{436, 434, 2};
inline constexpr SectionSlot Records44{444, 442, 2};
inline constexpr SectionSlot TagReaderSection{448, 452, 1};
inline constexpr SectionSlot TagNameTree{464, 468, 2};
inline constexpr SectionSlot ScreenNameTable{472, 470, 2};
inline constexpr SectionSlot NameTableA{480, 478, 2};
inline constexpr SectionSlot PairRecords{488, 486, 2};
inline constexpr SectionSlot GroupRecords28{496, 494, 2};
inline constexpr SectionSlot GroupEntries{504, 502, 2};
inline constexpr SectionSlot TagReferences{512, 508, 4};
inline constexpr SectionSlot SelectionTables{648, 652, 4};
} // namespace Slot

} // namespace ProjectWriter
