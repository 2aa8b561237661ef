/*
 * Reads block settings that are either a constant or a tag. Each constructor picks one of the two
 * and leaves the other member at its default, so the getters need only test the tag pointer. A
 * tag's value is read again on each call, while a constant stays as built.
 */
#include "trends/GraphOperands.h"

#include "tags/ConstDynamic.h"
#include "tags/TagValue.h"
#include "trends/GraphBlockSettings.h"

TimeOperand::TimeOperand(const std::array<std::uint8_t, 8>& bytes, bool isTag)
{
    // The first byte is the lowest: 3C 00 and six zeros give 60 seconds.
    std::uint64_t raw = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        raw |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    }
    if (isTag) {
        m_tag = ConstDynamic::BindTimeTag(static_cast<std::uint32_t>(raw & 0xFFFFFFFFu));
    } else {
        m_seconds = static_cast<std::int64_t>(raw);
    }
}

TimeOperand TimeOperand::Seconds(std::int64_t seconds)
{
    TimeOperand operand;
    operand.m_seconds = seconds;
    return operand;
}

std::int64_t TimeOperand::ToMilliseconds() const
{
    const std::int64_t seconds = m_tag != nullptr ? m_tag->AsInt64() : m_seconds;
    // Wraps like the 64-bit product it is; the thread clamps what it waits.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(seconds) * 1000u);
}

TextOperand::TextOperand(const GraphBlockSettingsAbs& settings, std::uint32_t value, bool isTag) : m_settings(settings)
{
    if (isTag) {
        m_tag = ConstDynamic::BindStringTag(value);
    } else {
        m_id = value;
    }
}

std::string TextOperand::GetText() const
{
    if (m_tag != nullptr) {
        return m_tag->ToString();
    }
    // NoText gives an empty text without asking the name table.
    return m_id == NoText ? std::string() : m_settings.GetTagName(m_id);
}
