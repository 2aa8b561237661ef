#pragma once

#include <cstdint>

namespace KTN::Utility {

// Decimal digits of the magnitude, at least 1 (0 gives 1, -1234 gives 4).
unsigned CountDecimalDigits(int32_t value);

// True when the value fits in 24 bits (its top byte is 0).
bool IsWithin24Bits(uint32_t value);

} // namespace KTN::Utility
