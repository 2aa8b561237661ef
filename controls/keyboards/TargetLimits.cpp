#include "controls/keyboards/TargetLimits.h"

#include "tags/NumericValue.h"

#include <cstdint>
#include <type_traits>

namespace {

template <class T>
void SetWideLimit(TagValue& value, T number)
{
    if constexpr (std::is_floating_point_v<T>) {
        value.SetFromDouble(static_cast<double>(number));
    } else if constexpr (std::is_signed_v<T>) {
        value.SetFromInt64(static_cast<std::int64_t>(number));
    } else {
        value.SetFromUInt64(static_cast<std::uint64_t>(number));
    }
}

template <class T>
bool CopyLimitsOf(const TagValue& target, TagValue& minimum, TagValue& maximum)
{
    const auto* numeric = dynamic_cast<const NumericValueBase<T>*>(&target);
    if (numeric == nullptr) {
        return false;
    }
    SetWideLimit<T>(minimum, numeric->GetMinimum());
    SetWideLimit<T>(maximum, numeric->GetMaximum());
    return true;
}

} // namespace

bool CopyTargetLimits(const TagValue& target, TagValue& minimum, TagValue& maximum)
{
    return CopyLimitsOf<std::int8_t>(target, minimum, maximum) || CopyLimitsOf<std::int16_t>(target, minimum, maximum) ||
           CopyLimitsOf<std::int32_t>(target, minimum, maximum) || CopyLimitsOf<std::int64_t>(target, minimum, maximum) ||
           CopyLimitsOf<std::uint8_t>(target, minimum, maximum) ||
           CopyLimitsOf<std::uint16_t>(target, minimum, maximum) ||
           CopyLimitsOf<std::uint32_t>(target, minimum, maximum) ||
           CopyLimitsOf<std::uint64_t>(target, minimum, maximum) || CopyLimitsOf<float>(target, minimum, maximum) ||
           CopyLimitsOf<double>(target, minimum, maximum);
}
