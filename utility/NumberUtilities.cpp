#include "utility/NumberUtilities.h"

namespace KTN::Utility {

unsigned CountDecimalDigits(int32_t value) {
    // Through 64 bits, so that the magnitude of INT32_MIN does not overflow.
    uint64_t magnitude = value < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(value)) : static_cast<uint64_t>(value);
    unsigned digits = 1;
    while (magnitude >= 10) {
        magnitude /= 10;
        ++digits;
    }
    return digits;
}

bool IsWithin24Bits(uint32_t value) {
    return value <= 0xFFFFFFu;
}

} // namespace KTN::Utility
