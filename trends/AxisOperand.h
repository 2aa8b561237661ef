#pragma once
// One end of a value axis's configured range: a constant, or a numeric tag that the PLC or an
// entry field may change and into which the axis writes the range the operator pans it to.

#include "objects/core/OperatorWrite.h"

#include <cstdint>
#include <functional>
#include <optional>

class TagValue;

class AxisOperand {
public:
    // Finds and binds a tag by id; null when there is none.
    using TagLookup = std::function<TagValue*(std::uint32_t)>;

    AxisOperand() = default;
    explicit AxisOperand(double constant) : m_constant(constant) {}
    // From the 8 bytes of the record: a tag id in bytes 0-3, or a constant held as an IEEE double
    // or as a signed 64-bit integer. Throws `Exception` "Invalid tag" for a tag that does not
    // exist or holds no number.
    static AxisOperand FromRecord(const std::uint8_t* bytes, bool isTag, bool isDouble, const TagLookup& lookup);

    bool IsTag() const { return m_tag != nullptr; }
    // False for a constant the record held as no finite number (it reads as 0).
    bool IsNumber() const { return m_number; }
    TagValue* Tag() const { return m_tag; }
    double Read() const;
    // Stores the value (as a float, like the range the axis keeps); true when a bound tag's value
    // changed, so that the caller can ignore the echo of its own write.
    bool Write(double value);
    // The value (as a float) for the bound tag, to be written to its PLC as the operator's; none
    // for a constant or a tag that would keep its value.
    std::optional<OperatorWrite::Change> ChangeTo(double value) const;

private:
    TagValue* m_tag = nullptr;
    double m_constant = 0.0;
    bool m_number = true;
};
