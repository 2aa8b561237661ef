#pragma once
// The small conversion tables the screen record readers share: project data type to value type
// code, display format type to the system screen of its value entry, the groups of system
// screens, and the internal bit tags.

#include <cstdint>

// Project data type numbers 0-12 to value type codes; any other number is returned unchanged.
std::uint8_t ProjectTypeToValueType(std::uint8_t projectType);

// The keyboard or entry dialog of a display format type; an id above 65000 names its system
// screen itself and is returned unchanged.
std::uint32_t SystemScreenIdForType(std::uint32_t id, std::uint32_t displayFormatType);

bool IsSystemScreenGroup1(std::uint32_t screenId);
bool IsSystemScreenGroup2(std::uint32_t screenId);
bool IsSystemScreenGroup3(std::uint32_t screenId);

// Group g (0-7) and bit b (0-255) select one of the 64 internal 32-bit tags from 0x1000092 and a
// bit of it. False, with id 0xFFFFFFFF and mask 0, outside that range.
bool InternalBitTagForIndex(std::uint32_t group, std::uint32_t bit, std::uint32_t& tagId, std::uint32_t& mask);
