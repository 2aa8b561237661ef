/*
 * Turns a tag's value into a page number and shows that page on the control. Each run fetches the
 * value, saturates it to 32 bits, reduces it to 0 or 1 if a mask is set, and compares it with the
 * page count before anything is shown.
 */
#include "objects/core/ControlTagBinding.h"

#include "objects/core/ScreenObjectCommon.h"
#include "platform/kit/CGUIObject.h"
#include "tags/DisplayableValue.h"
#include "tags/TagValue.h"

#include <cmath>
#include <limits>

ControlTagBinding::ControlTagBinding(ScreenObjectCommon& control, const TagValue* value, std::uint32_t mask)
    : m_control(control), m_value(value), m_mask(mask)
{
    Apply();
}

const TagValue* ControlTagBinding::Value() const
{
    // Without a fixed value the control's tag is looked up on every run, not kept.
    if (m_value != nullptr) {
        return m_value;
    }
    const DisplayableValue* holder = m_control.GetTagRef();
    return holder != nullptr ? holder->GetValue() : nullptr;
}

std::uint32_t ControlTagBinding::SaturatedValue(const TagValue& value)
{
    constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
    if (value.IsFloatingPoint()) {
        const double v = value.AsDouble();
        // NaN must be caught here, as converting it to an integer is undefined.
        if (std::isnan(v) || v <= 0.0) {
            return 0;
        }
        return v >= static_cast<double>(kMax) ? kMax : static_cast<std::uint32_t>(v);
    }
    if (value.IsSigned()) {
        const std::int64_t v = value.AsInt64();
        return v <= 0 ? 0 : (v >= static_cast<std::int64_t>(kMax) ? kMax : static_cast<std::uint32_t>(v));
    }
    const std::uint64_t v = value.AsUInt64();
    return v >= kMax ? kMax : static_cast<std::uint32_t>(v);
}

bool ControlTagBinding::Apply()
{
    const CGUIObject* owner = m_control.GetOwner();
    const TagValue* value = Value();
    if (value == nullptr || (owner != nullptr && owner->Invisible)) {
        return false;
    }
    std::uint32_t page = SaturatedValue(*value);
    if (m_mask != kWholeValue) {
        // Mask 4 gives page 1 for value 6 and page 0 for value 3.
        page = (page & m_mask) != 0 ? 1 : 0;
    }
    if (page >= m_control.PageCount()) {
        return false;
    }
    m_control.ShowPage(page);
    return true;
}
