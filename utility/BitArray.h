#pragma once
// Bit operations on a packed bit array held in bytes: bit n lives in byte n / 8 under the mask
// 1 << (n mod 8). No bounds checks: the caller owns enough bytes for the bit index.

#include <cstdint>

namespace KTN::Utility {

bool BitArrayTest(const uint8_t* bytes, uint32_t bit);
void BitArraySet(uint8_t* bytes, uint32_t bit);
void BitArrayClear(uint8_t* bytes, uint32_t bit);
void BitArrayToggle(uint8_t* bytes, uint32_t bit);

} // namespace KTN::Utility
