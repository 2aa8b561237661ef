#pragma once
// The current minimum and maximum of a numeric tag of any type, copied exactly into values of a
// wide type (signed or unsigned 64-bit, double).

#include "tags/TagValue.h"

#include <cstdint>
#include <type_traits>

// A number of type T into a value of a wide type, widened exactly.
template <class T>
void SetWideNumber(TagValue& value, T number)
{
    if constexpr (std::is_floating_point_v<T>) {
        value.SetFromDouble(static_cast<double>(number));
    } else if constexpr (std::is_signed_v<T>) {
        value.SetFromInt64(static_cast<std::int64_t>(number));
    } else {
        value.SetFromUInt64(static_cast<std::uint64_t>(number));
    }
}

// False when the tag is not a numeric value with limits (the two values are left alone).
bool CopyTargetLimits(const TagValue& target, TagValue& minimum, TagValue& maximum);
