#include "controls/gauges/GaugeRecords.h"

#include <cstring>

namespace {

template <class Record>
Record GaugePartAt(const std::uint8_t* bytes)
{
    std::uint8_t part[Record::kSize];
    std::memcpy(part, bytes, sizeof part);
    return Record::Decode(part);
}

} // namespace

BargraphOperand BargraphOperand::Decode(const std::uint8_t* bytes, bool isTag, bool isUnsigned)
{
    BargraphOperand operand;
    operand.isTag = isTag;
    operand.isUnsigned = isUnsigned;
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
    record.barColour = Rgba::From(p + 8);
    record.keyboardIndex = LoadU16(p + 28);
    record.limitFlags = p[31];
    record.useTagLimits = (record.limitFlags & 0x40) != 0;
    if (!record.useTagLimits) {
        const std::uint8_t f = record.limitFlags;
        record.minimum = BargraphOperand::Decode(p + 32, (f & 0x01) != 0, (f & 0x02) != 0);
        record.base = BargraphOperand::Decode(p + 40, (f & 0x04) != 0, (f & 0x08) != 0);
        record.maximum = BargraphOperand::Decode(p + 48, (f & 0x10) != 0, (f & 0x20) != 0);
    }
    record.formatId = LoadU32(p + 56);
    return record;
}

GaugeRecord GaugeRecord::Decode(std::uint8_t gaugeType, const std::vector<std::uint8_t>& bytes)
{
    const std::uint8_t* p = bytes.data();
    GaugeRecord record;
    record.gaugeType = gaugeType;
    record.raw = bytes;
    record.tagId = LoadU32(p);
    record.style1 = GaugePartAt<TextStyleRecord>(p + 48);
    record.style2 = GaugePartAt<TextStyleRecord>(p + 116);
    record.fraction = static_cast<std::int32_t>(p[159] * 65536 / 100);
    record.labelCount = LoadU32(p + 168);
    if (gaugeType == 1) {
        record.backgroundColour = Rgba::From(p + 172);
    } else {
        record.backgroundStyle = GaugePartAt<ControlStyleRecord>(p + 172);
    }
    return record;
}
