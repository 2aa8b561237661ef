/*
 * Builds damage steps as closures over a project file's bytes. Making a step touches nothing;
 * positions are looked up when it runs, so a step sees what earlier steps did to the same bytes.
 * Numbers are stored low byte first, and a place outside the file ends in std::out_of_range.
 */
#include "tests/app/ProjectFileDamage.h"

#include <algorithm>
#include <stdexcept>

namespace TestSupport {

namespace {

// Header fields that hold the position of a section the runtime reads.
constexpr std::uint32_t kPositionFields[] = {232, 240, 276, 280, 284, 292, 352, 428, 448, 464, 472, 480, 488, 648};
constexpr std::size_t kFileSizeOffset = 8;

// Where the section at `start` ends: at the next section, or at the end of the file.
std::uint32_t SectionEnd(const ProjectFileDamage::Bytes& bytes, std::uint32_t start)
{
    // Takes the nearest position above start. With start 1000, other positions 700, 1500 and 2000
    // and a file of 3000 bytes, the end is 1500. Fields equal to start or below it are skipped, so
    // two fields naming the same section do not make it empty.
    auto end = static_cast<std::uint32_t>(bytes.size());
    for (const std::uint32_t field : kPositionFields) {
        const std::uint32_t other = ProjectFileDamage::U32(bytes, field);
        if (other > start && other < end) {
            end = other;
        }
    }
    return end;
}

} // namespace

std::uint32_t ProjectFileDamage::U32(const Bytes& bytes, std::size_t offset)
{
    // Each byte is widened before its shift, since a plain byte would become a signed int and
    // shifting it by 24 could reach the sign bit.
    return std::uint32_t(bytes.at(offset)) | std::uint32_t(bytes.at(offset + 1)) << 8 |
        std::uint32_t(bytes.at(offset + 2)) << 16 | std::uint32_t(bytes.at(offset + 3)) << 24;
}

void ProjectFileDamage::PutU32(Bytes& bytes, std::size_t offset, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i) {
        bytes.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

void ProjectFileDamage::PutU16(Bytes& bytes, std::size_t offset, std::uint16_t value)
{
    bytes.at(offset) = static_cast<std::uint8_t>(value);
    bytes.at(offset + 1) = static_cast<std::uint8_t>(value >> 8);
}

ProjectFileDamage::Step ProjectFileDamage::HeaderU32(std::uint32_t offset, std::uint32_t value)
{
    return [=](Bytes& bytes) { PutU32(bytes, offset, value); };
}

ProjectFileDamage::Step ProjectFileDamage::HeaderU16(std::uint32_t offset, std::uint16_t value)
{
    return [=](Bytes& bytes) { PutU16(bytes, offset, value); };
}

ProjectFileDamage::Step ProjectFileDamage::HeaderU8(std::uint32_t offset, std::uint8_t value)
{
    return [=](Bytes& bytes) { bytes.at(offset) = value; };
}

ProjectFileDamage::Step ProjectFileDamage::InSection(std::uint32_t positionOffset, std::uint32_t offset, Bytes values)
{
    return [=](Bytes& bytes) {
        const std::uint32_t start = SectionStart(bytes, positionOffset) + offset;
        // The copy below goes through unchecked iterators, so the range is tested first.
        if (start + values.size() > bytes.size()) {
            throw std::out_of_range("the damage lies past the end of the file");
        }
        std::copy(values.begin(), values.end(), bytes.begin() + start);
    };
}

ProjectFileDamage::Step ProjectFileDamage::WordInSection(std::uint32_t positionOffset, std::uint32_t offset,
                                                         std::uint32_t value)
{
    return InSection(positionOffset, offset,
                     {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                      static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)});
}

ProjectFileDamage::Step ProjectFileDamage::CutSection(std::uint32_t positionOffset, std::uint32_t keep)
{
    return [=](Bytes& bytes) {
        // Start and end are measured while the header still holds the old position.
        const std::uint32_t start = SectionStart(bytes, positionOffset);
        const std::uint32_t end = SectionEnd(bytes, start);
        // Keeping the whole section would cut nothing, so keep must be smaller than its length.
        if (keep >= end - start) {
            throw std::out_of_range("the cut lies past the end of the section");
        }
        // A separate copy, because inserting a vector's own range into itself is not allowed and
        // growth would invalidate the iterators.
        const Bytes section(bytes.begin() + start, bytes.begin() + end);
        // The size before the insert is where the copy will start. A section at 1000 to 1500 in a
        // file of 3000 bytes, with keep 100, moves to 3000 and the file size becomes 3100. The old
        // bytes stay, so other sections keep their positions.
        PutU32(bytes, positionOffset, static_cast<std::uint32_t>(bytes.size()));
        bytes.insert(bytes.end(), section.begin(), section.begin() + keep);
        PutU32(bytes, kFileSizeOffset, static_cast<std::uint32_t>(bytes.size()));
    };
}

ProjectFileDamage::Step ProjectFileDamage::CutFile(std::uint32_t length)
{
    return [=](Bytes& bytes) {
        bytes.resize(length);
        // The size field takes bytes 8 to 11, so a length below 12 throws here.
        PutU32(bytes, kFileSizeOffset, length);
    };
}

} // namespace TestSupport
