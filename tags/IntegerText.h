#pragma once
// Decimal texts of integers without streams: two digits per division by 100 through a table of
// the pairs "00".."99".
//
// The Append forms write the digits into target at position (right-aligned so that they end at
// position + width when width is not 0). With keepLength false the target's length becomes the
// text's length first; with keepLength true the caller guarantees that the field lies within
// the target and is wide enough.

#include <cstddef>
#include <cstdint>
#include <string>

void AppendInt64Text(std::int64_t value, std::string& target, std::size_t position, std::size_t width, bool keepLength);
void AppendUInt64Text(std::uint64_t value, std::string& target, std::size_t position, std::size_t width, bool keepLength);
void AppendInt32Text(std::int32_t value, std::string& target, std::size_t position, std::size_t width, bool keepLength);
void AppendUInt32Text(std::uint32_t value, std::string& target, std::size_t position, std::size_t width, bool keepLength);
void AppendInt16Text(std::int16_t value, std::string& target, std::size_t position, std::size_t width, bool keepLength);
void AppendUInt16Text(std::uint16_t value, std::string& target, std::size_t position, std::size_t width, bool keepLength);
void AppendInt8Text(std::int8_t value, std::string& target, std::size_t position, std::size_t width, bool keepLength);
void AppendUInt8Text(std::uint8_t value, std::string& target, std::size_t position, std::size_t width, bool keepLength);

std::string Int64ToString(std::int64_t value);
std::string UInt64ToString(std::uint64_t value);
std::string Int32ToString(std::int32_t value);
std::string UInt32ToString(std::uint32_t value);
std::string Int16ToString(std::int16_t value);
std::string UInt16ToString(std::uint16_t value);
std::string Int8ToString(std::int8_t value);
std::string UInt8ToString(std::uint8_t value);
