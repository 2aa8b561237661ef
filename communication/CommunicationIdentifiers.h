#pragma once
// Numbers from configuration texts and the life-time cycle of a communication's tags.

#include <cstdint>
#include <string>

class CommunicationTable;

// The whole text as an unsigned 16-bit number (an optional "+"); TBX::BadConversion
// "Conversion of '<text>' to numeric type failed" otherwise.
std::uint16_t ParseUInt16(const std::string& text);

// A setting in seconds as an unsigned 32-bit number; TBX::BadConversion as above when the text
// is not a plain number, is negative, or is too large to be counted in milliseconds.
std::uint32_t ParseSecondsSetting(const std::string& text);

// The communication's "LifeTimeCycle"; a bad text is reported and 10 is used.
std::uint16_t GetCommunicationLifeTimeCycle(CommunicationTable& table, std::uint8_t commIndex);
