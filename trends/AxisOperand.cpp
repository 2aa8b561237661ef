/*
 * Reads and writes one end of a range the same way whether it is a constant or a tag. The tag
 * pointer picks the path in each method: null means the constant held here. Write stores the value
 * at once, while ChangeTo only prepares a change and tries it on a copy first. The tag is not
 * owned, so it must outlive the operand.
 */
#include "trends/AxisOperand.h"

#include "tags/TagValue.h"
#include "utility/Exceptions.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

AxisOperand AxisOperand::FromRecord(const std::uint8_t* bytes, bool isTag, bool isDouble, const TagLookup& lookup)
{
    AxisOperand operand;
    if (isTag) {
        std::uint32_t id = 0;
        std::memcpy(&id, bytes, sizeof id);
        operand.m_tag = lookup ? lookup(id) : nullptr;
        if (operand.m_tag == nullptr || !operand.m_tag->IsNumeric()) {
            throw Exception("Invalid tag");
        }
        return operand;
    }
    if (isDouble) {
        double value = 0.0;
        std::memcpy(&value, bytes, sizeof value);
        // The range is kept as floats: a double beyond them is no number to the axis either.
        operand.m_number = std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max();
        operand.m_constant = operand.m_number ? static_cast<float>(value) : 0.0f;
    } else {
        std::int64_t value = 0;
        std::memcpy(&value, bytes, sizeof value);
        // Passing through float costs large integers their low digits: 16777217 is kept as
        // 16777216.
        operand.m_constant = static_cast<float>(value);
    }
    return operand;
}

double AxisOperand::Read() const
{
    if (m_tag == nullptr) {
        return m_constant;
    }
    const double value = m_tag->AsFloat();
    return std::isfinite(value) ? value : 0.0;
}

bool AxisOperand::Write(double value)
{
    if (m_tag == nullptr) {
        m_constant = value;
        return false;
    }
    const float before = m_tag->AsFloat();
    m_tag->SetFromFloat(static_cast<float>(value));
    // Reading back matters: a tag that turns the float into the value it already had counts as
    // unchanged.
    return m_tag->AsFloat() != before;
}

std::optional<OperatorWrite::Change> AxisOperand::ChangeTo(double value) const
{
    if (m_tag == nullptr) {
        return std::nullopt;
    }
    const float stored = static_cast<float>(value);
    OperatorWrite::Change change{m_tag, [stored](TagValue& tag) { return tag.SetFromFloat(stored); }};
    // What the tag makes of the float (a whole number, a limit) decides whether it changes.
    if (std::unique_ptr<TagValue> probe = m_tag->Clone()) {
        // The copy takes over the tag's limit setting, so that the trial meets the same rule as
        // the real write.
        probe->SetLimitCheck(m_tag->IsLimitCheckOn());
        change.set(*probe);
        if (probe->AsFloat() == m_tag->AsFloat()) {
            return std::nullopt;
        }
    }
    return change;
}
