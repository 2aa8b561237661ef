#pragma once
// The tag step buttons: a press moves a numeric tag one step (1 or 10) down or up, without a
// keyboard, and only when the result stays within the tag's minimum and maximum. The step is
// written to the tag's PLC at once, as a typed value is: one the PLC did not take leaves the tag
// as it was, logs no change and is reported with the keyboard's "not written" message.

#include "specialfunctions/FunctionCall.h"

#include <cstdint>

class DisplayFormatTable;

namespace SF {

// 0x0691 down by 1, 0x0692 down by 10, 0x0693 up by 1, 0x0694 up by 10. Argument 1: the tag id;
// argument 2: the display format (unit conversion) index, 0xFFFF for none. With a conversion the
// step and the limits are taken in the displayed unit, and the result is converted back. Answers
// 0 without the tag or for a tag that is not a number, else 1 (also when the step was refused).
class IncDecTag {
public:
    static constexpr std::uint16_t NoConversion = 0xFFFF;

    // The project's display formats (its unit conversions); null: no conversion applies.
    explicit IncDecTag(const DisplayFormatTable* formats) : m_formats(formats) {}
    std::int32_t operator()(const Call& call) const;

private:
    const DisplayFormatTable* m_formats;
};

} // namespace SF
