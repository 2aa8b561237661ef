#pragma once
// The saturating conversions between the numeric types of tag values. Integers saturate at the
// target's range; floating-point values saturate at the target's bounds (taken in the source
// type) and are truncated toward zero inside them; a NaN becomes 0 in an integer target.
// Conversions into float or double are the ordinary ones (double to float may give infinity).

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

namespace TagConversion {

template <class To, class From>
To Saturate(From value)
{
    static_assert(std::is_arithmetic_v<To> && std::is_arithmetic_v<From>);
    if constexpr (std::is_same_v<To, bool>) {
        return value != From{};
    } else if constexpr (std::is_same_v<From, bool>) {
        return static_cast<To>(value ? 1 : 0);
    } else if constexpr (std::is_floating_point_v<To>) {
        if constexpr (std::is_floating_point_v<From> && sizeof(From) > sizeof(To)) {
            // Beyond the target's range the ordinary conversion gives an infinity; spelled out
            // because the language leaves it undefined.
            if (value > static_cast<From>(std::numeric_limits<To>::max())) {
                return std::numeric_limits<To>::infinity();
            }
            if (value < static_cast<From>(std::numeric_limits<To>::lowest())) {
                return -std::numeric_limits<To>::infinity();
            }
        }
        return static_cast<To>(value);
    } else if constexpr (std::is_floating_point_v<From>) {
        if (std::isnan(value)) {
            return To{0};
        }
        if (value <= static_cast<From>(std::numeric_limits<To>::min())) {
            return std::numeric_limits<To>::min();
        }
        if (value >= static_cast<From>(std::numeric_limits<To>::max())) {
            return std::numeric_limits<To>::max();
        }
        return static_cast<To>(value);
    } else {
        if (std::cmp_less(value, std::numeric_limits<To>::min())) {
            return std::numeric_limits<To>::min();
        }
        if (std::cmp_greater(value, std::numeric_limits<To>::max())) {
            return std::numeric_limits<To>::max();
        }
        return static_cast<To>(value);
    }
}

// The largest value a tag value of T can hold (largest finite for floating point), and the
// smallest (the negative largest for floating point).
template <class T>
constexpr T Highest()
{
    return std::numeric_limits<T>::max();
}
template <class T>
constexpr T Lowest()
{
    return std::numeric_limits<T>::lowest();
}

// Equality as the tag values see it: IEEE comparison for floating point (a NaN never equals).
template <class T>
bool Equal(T a, T b)
{
    return a == b;
}

} // namespace TagConversion
