/*
 * Supplies the fallback behaviour of a tag value and the handling of its flag bits. A value class
 * overrides the setters it supports; the rest refuse by answering false, and stepping does
 * nothing.
 */
#include "tags/TagValue.h"

bool TagValue::SetLimitCheck(bool on)
{
    // Read before the change, so that a caller can switch the check off and later restore what it
    // found.
    const bool previous = IsLimitCheckOn();
    SetFlag(FlagLimitCheck, on);
    return previous;
}

bool TagValue::SetFromString(const std::string&) { return false; }
bool TagValue::SetFromDouble(double) { return false; }
bool TagValue::SetFromFloat(float) { return false; }
bool TagValue::SetFromUInt64(std::uint64_t) { return false; }
bool TagValue::SetFromUInt32(std::uint32_t) { return false; }
bool TagValue::SetFromUInt16(std::uint16_t) { return false; }
bool TagValue::SetFromUInt8(std::uint8_t) { return false; }
bool TagValue::SetFromInt64(std::int64_t) { return false; }
bool TagValue::SetFromInt32(std::int32_t) { return false; }
bool TagValue::SetFromInt16(std::int16_t) { return false; }
bool TagValue::SetFromInt8(std::int8_t) { return false; }
bool TagValue::SetFromBool(bool) { return false; }
void TagValue::IncrementBy(std::uint32_t, bool) {}
void TagValue::DecrementBy(std::uint32_t, bool) {}

void TagValue::SetAttributes(std::uint16_t index, std::uint32_t nameNode, std::uint8_t attributeBits)
{
    m_index = index;
    m_nameNode = nameNode;
    // Attribute bits 0 to 2 move to flag bits 3 to 5, and a clear bit also clears its flag: 0x05
    // turns the default flags 0x10 into 0x28. The other flags stay.
    SetFlag(FlagArrayElement, (attributeBits & 0x01) != 0);
    SetFlag(FlagLogChanges, (attributeBits & 0x02) != 0);
    SetFlag(FlagDefinition5, (attributeBits & 0x04) != 0);
}
