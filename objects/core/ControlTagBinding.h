#pragma once
// Lets a value choose the shown page of a screen object's bound items: the value itself (mask
// -1) or, with a mask, page 1 while any mask bit is set and page 0 otherwise. A value at or above
// the object's page count leaves the page shown; nothing changes while the object is Invisible,
// and the next refresh after it shows again applies the value then current. It is the object's
// helper, which its common member runs on every refresh. GUI thread only.

#include "objects/core/ObjectAction.h"

#include <cstdint>

class ScreenObjectCommon;
class TagValue;

class ControlTagBinding final : public ObjectAction {
public:
    static constexpr std::uint32_t kWholeValue = 0xFFFFFFFFu;

    // value: the tag or state value; null for the object's own tag. Applies the value at once.
    ControlTagBinding(ScreenObjectCommon& control, const TagValue* value, std::uint32_t mask = kWholeValue);
    bool Execute(intptr_t, intptr_t) override { return Apply(); }
    // True when a page was chosen.
    bool Apply();

    // The value as an unsigned 32-bit number, saturated (negative values read as 0).
    static std::uint32_t SaturatedValue(const TagValue& value);

private:
    const TagValue* Value() const;

    ScreenObjectCommon& m_control;
    const TagValue* m_value;
    std::uint32_t m_mask;
};
