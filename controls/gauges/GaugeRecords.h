#pragma once
// The records of bar graphs (type id 1006) and gauges (1017) as their readers hand them on, with
// the value type code of the tag they show, by which the controls choose their class. Every
// colour of both records is one little-endian ARGB word (bytes blue, green, red, alpha), taken as
// it stands.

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
    double DoubleConstant() const;
    static BargraphOperand Decode(const std::uint8_t* bytes, bool isTag, bool isUnsigned);
};

struct BargraphRecord {
    static constexpr std::uint32_t kSize = 60;
    static constexpr std::uint32_t kNoBargraph = 0xFFFFFFFF;
    static constexpr std::uint8_t kDirections = 4;
    static constexpr std::uint8_t kScalePositions = 3;
    static constexpr std::uint8_t kBlinkAbove = 0x01;
    static constexpr std::uint8_t kBlinkWithin = 0x02;
    static constexpr std::uint8_t kBlinkBelow = 0x04;

    std::array<std::uint8_t, kSize> raw{};
    std::uint32_t tagId = kNoBargraph;
    std::uint8_t direction = 0;     // 0 up, 1 down, 2 right, 3 left
    std::uint8_t scalePosition = 0; // 0 none, 1 before the bar, 2 after it
    std::uint8_t divisionCount = 0; // 0 counts as 1
    std::uint32_t lineColour = 0;   // scale and origin line
    std::uint32_t backgroundColour = 0;
    std::uint32_t colourAbove = 0;
    std::uint32_t colourWithin = 0;
    std::uint32_t colourBelow = 0;
    std::uint16_t keyboardIndex = 0; // entry of the project's keyboard table
    std::uint8_t blinkFlags = 0;
    std::uint8_t limitFlags = 0;
    // Limit flags bit 6: the tag's own limits and initial value stand for the operands.
    bool useTagLimits = false;
    BargraphOperand minimum, base, maximum;
    std::uint32_t formatId = 0;
    // The value type code of the tag.
    int valueType = 0;

    static BargraphRecord Decode(const std::array<std::uint8_t, kSize>& bytes);
};

// One scale of a gauge (36 bytes after the gauge record), chosen by the id of the format entry
// the value is shown with.
struct GaugeScaleRecord {
    static constexpr std::uint32_t kSize = 36;
    static constexpr std::uint8_t kMinimumIsTag = 0x01;
    static constexpr std::uint8_t kMaximumIsTag = 0x02;
    static constexpr std::uint8_t kMinimumUnsigned = 0x04;
    static constexpr std::uint8_t kMaximumUnsigned = 0x08;
    static constexpr std::uint8_t kTagLimits = 0x10;
    static constexpr std::uint8_t kScaledSteps = 0x20;
    static constexpr std::uint8_t kDisplayUnits = 0x40;

    std::uint16_t id = 0;
    std::uint8_t flags = 0;
    std::uint8_t decimals = 0;
    std::uint64_t minimum = 0; // a tag id in the low word, or the constant's bits
    std::uint64_t maximum = 0;
    float labelStep = 0;
    std::array<float, 3> tickSteps{};

    bool Has(std::uint8_t flag) const { return (flags & flag) != 0; }
    static GaugeScaleRecord Decode(const std::uint8_t* bytes);
};

struct GaugeTickLevel {
    bool shown = false;
    std::uint8_t length = 0; // pixels
    std::uint8_t width = 0;  // pixels
    std::uint32_t colour = 0;
};

struct GaugeRecord {
    static constexpr std::uint32_t kType1Size = 184;
    static constexpr std::uint32_t kType2Size = 208;
    static constexpr std::uint32_t kLabelSize = GaugeScaleRecord::kSize;
    static constexpr std::uint8_t kPictureNeedle = 4;

    // The item kind of the record header: 1 or 2.
    std::uint8_t gaugeType = 0;
    std::vector<std::uint8_t> raw;
    std::uint32_t tagId = 0xFFFFFFFF;
    std::uint16_t formatIndex = 0;
    float startAngle = 0; // degrees
    float sweep = 0;      // degrees
    std::uint8_t direction = 0;
    bool scaleArcShown = false;
    std::uint8_t scaleArcWidth = 0;
    std::uint32_t scaleArcColour = 0;
    std::uint8_t rangeArcWidth = 0;
    bool rangesOutside = false;
    std::array<bool, 3> rangeArcShown{};
    std::array<std::uint32_t, 3> rangeArcColour{};
    TextStyleRecord style1, style2; // labels at 48, readout at 116
    bool labelsShown = false;
    bool labelsOutside = false;
    std::int8_t labelDistance = 0;
    std::array<GaugeTickLevel, 3> ticks{};
    bool ticksOutside = false;
    bool readoutShown = false;
    std::uint8_t readoutPosition = 0;
    std::uint8_t readoutAlignment = 0;
    std::uint16_t hubDiameter = 0;
    std::uint32_t hubColour = 0;
    std::uint8_t needleShape = 0;
    std::uint8_t needleWidth = 0;
    std::int8_t needleOverhang = 0;
    std::uint8_t tailPercent = 0;
    // Byte 159 as a 16.16 fraction (value / 100).
    std::int32_t fraction = 0;
    std::uint32_t needleColour = 0;
    std::uint32_t needlePicture = 0;
    std::uint32_t labelCount = 0;
    // Type 1: the background's colour.
    std::uint32_t backgroundColour = 0;
    // Type 2: the background's control style.
    std::optional<ControlStyleRecord> backgroundStyle;
    // The scale records as read, and their ids, each once in the order of first use.
    std::vector<std::array<std::uint8_t, kLabelSize>> labels;
    std::vector<std::uint16_t> labelIds;
    // The value type code of the tag.
    int valueType = 0;

    static constexpr bool KnownType(std::uint8_t type) { return type == 1 || type == 2; }
    static constexpr std::uint32_t RecordSize(std::uint8_t type) { return type == 1 ? kType1Size : kType2Size; }
    static GaugeRecord Decode(std::uint8_t gaugeType, const std::vector<std::uint8_t>& bytes);
};
