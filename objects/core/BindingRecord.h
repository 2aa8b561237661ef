#pragma once
// The 74-byte binding record of a screen object header (little-endian): its position and size
// tags and its up to four state and four visibility conditions.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

struct BindingRecord {
    static constexpr std::size_t kSize = 74;
    static constexpr int32_t kNoTag = -1;

    int32_t xTag = kNoTag;
    int32_t yTag = kNoTag;
    int32_t widthTag = kNoTag;
    int32_t heightTag = kNoTag;
    std::array<int32_t, 4> stateTags{kNoTag, kNoTag, kNoTag, kNoTag};
    std::array<int32_t, 4> visibilityTags{kNoTag, kNoTag, kNoTag, kNoTag};
    // Bit 6 inverts state condition i, bit 7 visibility condition i.
    std::array<uint8_t, 4> flags{};
    std::array<int32_t, 4> stateValues{};
    std::array<uint8_t, 4> stateKinds{};
    uint8_t stateCount = 0;
    uint8_t visibilityCount = 0;

    bool StateInverted(std::size_t i) const { return (flags[i] & 0x40) != 0; }
    bool VisibilityInverted(std::size_t i) const { return (flags[i] & 0x80) != 0; }

    // Decodes the record; counts above 4 are taken as 4. A shorter span gives an empty record.
    static BindingRecord FromBytes(std::span<const uint8_t> bytes);
};

// The project's setting whether geometry tags are offsets from the designed size and position.
struct GeometrySettings {
    bool sizeRelative = false;
    bool positionRelative = false;
};
