/*
 * Tests and changes single bits by whole-byte access, so threads changing bits of the same byte
 * must share a lock.
 */
#include "utility/BitArray.h"

namespace KTN::Utility {

namespace {

constexpr uint8_t MaskOf(uint32_t bit) {
    // Bit 10 has mask 0x04, in byte 1.
    return static_cast<uint8_t>(1u << (bit % 8));
}

} // namespace

bool BitArrayTest(const uint8_t* bytes, uint32_t bit) {
    return (bytes[bit / 8] & MaskOf(bit)) != 0;
}

void BitArraySet(uint8_t* bytes, uint32_t bit) {
    bytes[bit / 8] |= MaskOf(bit);
}

void BitArrayClear(uint8_t* bytes, uint32_t bit) {
    bytes[bit / 8] &= static_cast<uint8_t>(~MaskOf(bit));
}

void BitArrayToggle(uint8_t* bytes, uint32_t bit) {
    bytes[bit / 8] ^= MaskOf(bit);
}

} // namespace KTN::Utility
