#pragma once
// 16.16 fixed point as every position, size, line width, scale and alpha factor of the kit uses
// it: a signed 32-bit value where 0x10000 is one pixel (or 1.0). Products and quotients go
// through 64 bits; these helpers are the one place that does it, so rounding is the same
// everywhere.

#include <algorithm>
#include <cstdint>

namespace Fixed16 {

inline constexpr int32_t kOne = 0x10000;
inline constexpr int32_t kHalf = 0x8000;
// The whole pixels a coordinate or size can have: a number from a file or a tag is cut to this
// range where it is read, so that its conversion to 16.16 cannot overflow.
inline constexpr int32_t kLargestPixels = 0x7FFF;
inline constexpr int32_t kSmallestPixels = -0x8000;

constexpr int32_t ClampPixels(int64_t pixels) {
    return static_cast<int32_t>(std::clamp<int64_t>(pixels, kSmallestPixels, kLargestPixels));
}
// A 64-bit intermediate cut to what 32 bits hold: sums and differences of positions and sizes go
// through these, so that a far position stops at the edge instead of wrapping round.
constexpr int32_t Saturate(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }
constexpr int32_t Add(int32_t a, int32_t b) { return Saturate(int64_t{a} + b); }
constexpr int32_t Sub(int32_t a, int32_t b) { return Saturate(int64_t{a} - b); }

constexpr int32_t FromPixels(int32_t pixels) { return static_cast<int32_t>(static_cast<uint32_t>(pixels) << 16); }
// Whole pixels, rounded towards minus infinity (the integer part for positive values).
constexpr int32_t ToPixels(int32_t value) { return value >> 16; }
// Add half a pixel, then clear the fraction: 10.5 px -> 11, 10.49 px -> 10.
constexpr int32_t RoundToPixel(int32_t value) { return static_cast<int32_t>((static_cast<int64_t>(value) + kHalf) & ~int64_t{0xFFFF}); }
constexpr int32_t FloorPixel(int32_t value) { return value & ~0xFFFF; }
constexpr int32_t CeilPixel(int32_t value) { return static_cast<int32_t>((static_cast<int64_t>(value) + 0xFFFF) & ~int64_t{0xFFFF}); }
// Rounded whole pixels as a plain integer.
constexpr int32_t RoundToInt(int32_t value) { return ToPixels(RoundToPixel(value)); }

constexpr int32_t Mul(int32_t a, int32_t b) { return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> 16); }
// (p << 16) / q in 64 bits, truncating towards zero; 0 for q == 0 instead of a trap.
constexpr int32_t Div(int32_t p, int32_t q) { return q == 0 ? 0 : static_cast<int32_t>((static_cast<int64_t>(p) * kOne) / q); }

constexpr double ToDouble(int32_t value) { return static_cast<double>(value) / kOne; }
// Saturates: a size computed from a damaged record can lie beyond the 16.16 range, where the
// plain conversion is undefined; NaN gives 0.
constexpr int32_t FromDouble(double value)
{
    const double fixed = value * kOne;
    if (!(fixed == fixed)) {
        return 0;
    }
    return static_cast<int32_t>(std::clamp(fixed, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

} // namespace Fixed16
