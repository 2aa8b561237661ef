#pragma once
// Damage done to a project file that the project writer wrote, described by the section it hits
// (through the header field that holds the section's position), so that a recorded damage stays
// meaningful when the writer lays the file out anew.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace TestSupport {

class ProjectFileDamage {
public:
    using Bytes = std::vector<std::uint8_t>;
    using Step = std::function<void(Bytes&)>;

    static std::uint32_t U32(const Bytes& bytes, std::size_t offset);
    static void PutU32(Bytes& bytes, std::size_t offset, std::uint32_t value);
    static void PutU16(Bytes& bytes, std::size_t offset, std::uint16_t value);
    // The position a header field holds.
    static std::uint32_t SectionStart(const Bytes& bytes, std::uint32_t positionOffset)
    {
        return U32(bytes, positionOffset);
    }

    // A header field set to a value (a count too large, a position past the end).
    static Step HeaderU32(std::uint32_t offset, std::uint32_t value);
    static Step HeaderU16(std::uint32_t offset, std::uint16_t value);
    static Step HeaderU8(std::uint32_t offset, std::uint8_t value);
    // Bytes inside a section, at an offset from its start.
    static Step InSection(std::uint32_t positionOffset, std::uint32_t offset, Bytes values);
    static Step WordInSection(std::uint32_t positionOffset, std::uint32_t offset, std::uint32_t value);
    // The section copied to the end of the file (its header position follows it) and the file
    // cut `keep` bytes into it, the file header's size field set to the new size: the file ends
    // inside this section and nowhere else.
    static Step CutSection(std::uint32_t positionOffset, std::uint32_t keep);
    // The file cut to `length` bytes, with the size field set to match.
    static Step CutFile(std::uint32_t length);
};

} // namespace TestSupport
