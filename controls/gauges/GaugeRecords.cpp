/*
 * Decodes the bytes of bar graph, scale and gauge records into plain structs by fixed offsets.
 * Nothing here checks lengths, so a caller must pass a complete record of the right type. The bar
 * graph and gauge records also keep their undecoded bytes. The value type and the gauge's label
 * lists are not filled here; the reader adds them afterwards.
 */
#include "controls/gauges/GaugeRecords.h"

#include <bit>
#include <cstring>

namespace {

template <class Record>
Record GaugePartAt(const std::uint8_t* bytes)
{
    std::uint8_t part[Record::kSize];
    std::memcpy(part, bytes, sizeof part);
    return Record::Decode(part);
}

// Takes the bits as they are, without converting the number: 0x3F800000 gives 1.0.
float LoadFloat(const std::uint8_t* p) { return std::bit_cast<float>(LoadU32(p)); }

GaugeTickLevel TickLevelAt(const std::uint8_t* p)
{
    // A level counts as shown only when its first byte is exactly 1. Byte 3 is not read, and the
    // colour starts at byte 4.
    return {p[0] == 1, p[1], p[2], LoadU32(p + 4)};
}

} // namespace

double BargraphOperand::DoubleConstant() const { return std::bit_cast<double>(constant); }

BargraphOperand BargraphOperand::Decode(const std::uint8_t* bytes, bool isTag, bool isUnsigned)
{
    BargraphOperand operand;
    operand.isTag = isTag;
    operand.isUnsigned = isUnsigned;
    // Either kind has an 8-byte slot. A tag id uses the first 4 bytes and leaves the constant 0; a
    // constant leaves the tag id at its default.
    if (isTag) {
        operand.tagId = LoadU32(bytes);
    } else {
        operand.constant = LoadU64(bytes);
    }
    return operand;
}

BargraphRecord BargraphRecord::Decode(const std::array<std::uint8_t, kSize>& bytes)
{
    const std::uint8_t* p = bytes.data();
    BargraphRecord record;
    record.raw = bytes;
    record.tagId = LoadU32(p);
    record.direction = p[4];
    record.scalePosition = p[5];
    record.divisionCount = p[6];
    record.lineColour = LoadU32(p + 8);
    record.backgroundColour = LoadU32(p + 12);
    record.colourAbove = LoadU32(p + 16);
    record.colourWithin = LoadU32(p + 20);
    record.colourBelow = LoadU32(p + 24);
    record.keyboardIndex = LoadU16(p + 28);
    record.blinkFlags = p[30];
    record.limitFlags = p[31];
    record.useTagLimits = (record.limitFlags & 0x40) != 0;
    // Each operand has two flag bits, first tag, then unsigned. Flags of 0x11 make minimum and
    // maximum tags and the base a signed constant. With the tag's own limits the three operands
    // keep their defaults and their bytes stay only in raw.
    if (!record.useTagLimits) {
        const std::uint8_t f = record.limitFlags;
        record.minimum = BargraphOperand::Decode(p + 32, (f & 0x01) != 0, (f & 0x02) != 0);
        record.base = BargraphOperand::Decode(p + 40, (f & 0x04) != 0, (f & 0x08) != 0);
        record.maximum = BargraphOperand::Decode(p + 48, (f & 0x10) != 0, (f & 0x20) != 0);
    }
    record.formatId = LoadU32(p + 56);
    return record;
}

GaugeScaleRecord GaugeScaleRecord::Decode(const std::uint8_t* p)
{
    GaugeScaleRecord record;
    record.id = LoadU16(p);
    record.flags = p[2];
    record.decimals = p[3];
    record.minimum = LoadU64(p + 4);
    record.maximum = LoadU64(p + 12);
    record.labelStep = LoadFloat(p + 20);
    // The three steps lie at 24, 28 and 32 and end at byte 36, the record's size.
    for (std::size_t i = 0; i < record.tickSteps.size(); ++i) {
        record.tickSteps[i] = LoadFloat(p + 24 + 4 * i);
    }
    return record;
}

GaugeRecord GaugeRecord::Decode(std::uint8_t gaugeType, const std::vector<std::uint8_t>& bytes)
{
    const std::uint8_t* p = bytes.data();
    GaugeRecord record;
    record.gaugeType = gaugeType;
    record.raw = bytes;
    record.tagId = LoadU32(p);
    record.formatIndex = LoadU16(p + 6);
    record.startAngle = LoadFloat(p + 8);
    record.sweep = LoadFloat(p + 12);
    record.direction = p[16];
    record.scaleArcShown = p[20] == 1;
    record.scaleArcWidth = p[21];
    record.scaleArcColour = LoadU32(p + 24);
    record.rangeArcWidth = p[28];
    record.rangesOutside = p[29] == 1;
    // The range flags are single bytes from 32, their colours words from 36 to 47, and the tick
    // levels 8 bytes each at 84, 92 and 100.
    for (std::size_t i = 0; i < 3; ++i) {
        record.rangeArcShown[i] = p[32 + i] == 1;
        record.rangeArcColour[i] = LoadU32(p + 36 + 4 * i);
        record.ticks[i] = TickLevelAt(p + 84 + 8 * i);
    }
    record.style1 = GaugePartAt<TextStyleRecord>(p + 48);
    record.labelsShown = p[80] == 1;
    record.labelsOutside = p[81] == 1;
    // The byte is signed, so 0xFE means -2.
    record.labelDistance = static_cast<std::int8_t>(p[82]);
    record.ticksOutside = p[108] == 1;
    record.readoutShown = p[112] == 1;
    record.readoutPosition = p[113];
    record.readoutAlignment = p[114];
    record.style2 = GaugePartAt<TextStyleRecord>(p + 116);
    record.hubDiameter = LoadU16(p + 148);
    record.hubColour = LoadU32(p + 152);
    record.needleShape = p[156];
    record.needleWidth = p[157];
    record.needleOverhang = static_cast<std::int8_t>(p[158]);
    record.tailPercent = p[159];
    // The multiplication comes first, so the whole-number division loses only the last fraction:
    // 25 gives 16384, a quarter, and 10 gives 6553.
    record.fraction = static_cast<std::int32_t>(p[159] * 65536 / 100);
    record.needleColour = LoadU32(p + 160);
    record.needlePicture = LoadU32(p + 164);
    record.labelCount = LoadU32(p + 168);
    // The same offset holds a colour in type 1 and a whole style in type 2, so the type passed in
    // must match the bytes. Type 1 leaves the style empty, and type 2 leaves the colour at 0.
    if (gaugeType == 1) {
        record.backgroundColour = LoadU32(p + 172);
    } else {
        record.backgroundStyle = GaugePartAt<ControlStyleRecord>(p + 172);
    }
    return record;
}
