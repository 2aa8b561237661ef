#pragma once
// The trend graph's layout constants, in the kit's 16.16 fixed point (the value × 65536), so that
// the layout adds and compares them with the measured extents without a conversion.

#include <cstdint>

namespace GraphConstants {

inline constexpr int32_t kOne = 0x10000;
// The least room the layout gives each side of the plot that an axis lies on.
inline constexpr int32_t kMinimumExtent = 4 * kOne;
// Label extents are divided by it to centre labels on their position.
inline constexpr int32_t kHalfDivisor = 2 * kOne;
// The horizontal axis's line reaches this far beyond an end where a value axis draws its line
// along the plot.
inline constexpr int32_t kLineExtension = 2 * kOne;
// The width of an axis line and its distance from the edge of its band; ticks closer than this
// are not drawn.
inline constexpr int32_t kUnit = kOne;

// A 16.16 value divided by a 16.16 value.
constexpr int32_t Divide(int32_t value, int32_t divisor)
{
    return static_cast<int32_t>((static_cast<int64_t>(value) << 16) / divisor);
}

} // namespace GraphConstants
