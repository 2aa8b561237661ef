/*
 * Copies the minimum and maximum of a numeric tag into two wide values by finding out which number
 * type the tag holds. CopyTargetLimits tries one type after another, and the first whose cast
 * succeeds does the copy.
 */
#include "controls/keyboards/TargetLimits.h"

#include "tags/NumericValue.h"

namespace {

template <class T>
bool CopyLimitsOf(const TagValue& target, TagValue& minimum, TagValue& maximum)
{
    const auto* numeric = dynamic_cast<const NumericValueBase<T>*>(&target);
    if (numeric == nullptr) {
        return false;
    }
    SetWideNumber<T>(minimum, numeric->GetMinimum());
    SetWideNumber<T>(maximum, numeric->GetMaximum());
    return true;
}

} // namespace

bool CopyTargetLimits(const TagValue& target, TagValue& minimum, TagValue& maximum)
{
    // The || stops at the first match. When no type matches, each cast fails before a setter is
    // reached, so both outputs keep their values.
    return CopyLimitsOf<std::int8_t>(target, minimum, maximum) || CopyLimitsOf<std::int16_t>(target, minimum, maximum) ||
           CopyLimitsOf<std::int32_t>(target, minimum, maximum) || CopyLimitsOf<std::int64_t>(target, minimum, maximum) ||
           CopyLimitsOf<std::uint8_t>(target, minimum, maximum) ||
           CopyLimitsOf<std::uint16_t>(target, minimum, maximum) ||
           CopyLimitsOf<std::uint32_t>(target, minimum, maximum) ||
           CopyLimitsOf<std::uint64_t>(target, minimum, maximum) || CopyLimitsOf<float>(target, minimum, maximum) ||
           CopyLimitsOf<double>(target, minimum, maximum);
}
