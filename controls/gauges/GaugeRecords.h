#pragma once
// The records of bar graphs (type id 1006) and gauges (1017) as their readers hand them on, with
// the value type code of the tag they show, by which the controls choose their class.

#include "project/RecordParts.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// A limit of a bar graph: a tag, or a 64-bit constant (low word first).
struct BargraphOperand {
    bool isTag = false;
    std::uint32_t tagId = 0xFFFFFFFF;
    bool isUnsigned = false;
    std::uint64_t constant = 0;

    std::int64_t SignedConstant() const { return static_cast<std::int64_t>(constant); }
    static BargraphOperand Decode(const std::uint8_t* bytes, bool isTag, bool isUnsigned);
};

struct BargraphRecord {
    static constexpr std::uint32_t kSize = 60;
    static constexpr std::uint32_t kNoBargraph = 0xFFFFFFFF;
    static constexpr std::uint8_t kDirections = 4;
    static constexpr std::uint8_t kScalePositions = 3;

    std::array<std::uint8_t, kSize> raw{};
    std::uint32_t tagId = kNoBargraph;
    std::uint8_t direction = 0;     // 0-3
    std::uint8_t scalePosition = 0; // 0-2
    Rgba barColour;
    std::uint16_t keyboardIndex = 0; // entry of the project's keyboard table
    std::uint8_t limitFlags = 0;
    // Limit flags bit 6: the tag's own limits and initial value stand for the operands.
    bool useTagLimits = false;
    BargraphOperand minimum, base, maximum;
    std::uint32_t formatId = 0;
    // The value type code of the tag.
    int valueType = 0;

    static BargraphRecord Decode(const std::array<std::uint8_t, kSize>& bytes);
};

struct GaugeRecord {
    static constexpr std::uint32_t kType1Size = 184;
    static constexpr std::uint32_t kType2Size = 208;
    static constexpr std::uint32_t kLabelSize = 36;

    // The item kind of the record header: 1 or 2.
    std::uint8_t gaugeType = 0;
    std::vector<std::uint8_t> raw;
    std::uint32_t tagId = 0xFFFFFFFF;
    TextStyleRecord style1, style2; // at 48 and 116
    // Byte 159 as a 16.16 fraction (value / 100).
    std::int32_t fraction = 0;
    std::uint32_t labelCount = 0;
    // Type 1: the background's colour.
    Rgba backgroundColour;
    // Type 2: the background's control style.
    std::optional<ControlStyleRecord> backgroundStyle;
    // The label records as read, and their ids, each once in the order of first use.
    std::vector<std::array<std::uint8_t, kLabelSize>> labels;
    std::vector<std::uint16_t> labelIds;
    // The value type code of the tag.
    int valueType = 0;

    static constexpr bool KnownType(std::uint8_t type) { return type == 1 || type == 2; }
    static constexpr std::uint32_t RecordSize(std::uint8_t type) { return type == 1 ? kType1Size : kType2Size; }
    static GaugeRecord Decode(std::uint8_t gaugeType, const std::vector<std::uint8_t>& bytes);
};
