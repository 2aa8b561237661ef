#pragma once
// A section of the project file: a block of records somewhere after the header, found through a
// position field and a count field of the header. Sections are laid out when the file is built,
// so a section that refers to its own bytes (a name table pointing at its texts) is told where it
// will lie. Each subsystem's records (tag definitions, communications, screens, ...) add their own
// Section implementation beside this one.

#include "shell/ProjectHeaderLayout.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ProjectWriter {

// Where the header keeps a section's position and count: the runtime's own layout table.
using SectionSlot = ::ProjectHeaderLayout::SectionSlot;
namespace Slot = ::ProjectHeaderLayout::Slot;
namespace Layout = ::ProjectHeaderLayout;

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


} // namespace ProjectWriter
