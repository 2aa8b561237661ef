/*
 * Computes a tag's next value from its current one and passes it as a setter to
 * TagWriteAction::Write, the common way out to OperatorWrite. Each Execute first rejects what it
 * cannot work on, such as a null tag, and then returns Write's result. A press and its release may
 * share one writer, so the press has to run first.
 */
#include "objects/actions/TagActions.h"

#include "tags/TagValue.h"

#include <algorithm>
#include <bit>
#include <optional>

namespace {

constexpr uint16_t kTagActionValueBits = 64;

// A bit number of 64 or more gives mask 0, because shifting a 64-bit value that far is undefined.
uint64_t TagActionBitMask(uint16_t bit) { return bit < kTagActionValueBits ? uint64_t{1} << bit : 0; }

OperatorWrite::Setter Unsigned(uint64_t value)
{
    return [value](TagValue& tag) { return tag.SetFromUInt64(value); };
}

} // namespace

bool TagWriteAction::Write(const OperatorWrite::Setter& set, bool evenUnchanged)
{
    const std::vector<OperatorWrite::Change> changes{{m_tag, set}};
    OperatorWrite::Outcome outcome = OperatorWrite::Outcome::Unchanged;
    if (!m_touch.writes) {
        outcome = OperatorWrite::Once(changes, evenUnchanged);
    } else {
        // Only the press resets the shared writer; a reset on release would forget that the press
        // had failed.
        if (m_touch.beginsTouch) {
            m_touch.writes->NewTouch();
        }
        outcome = m_touch.writes->Write(changes, evenUnchanged);
    }
    return outcome == OperatorWrite::Outcome::Written || outcome == OperatorWrite::Outcome::Unchanged;
}

bool TagBitToggleAction::Execute(intptr_t, intptr_t)
{
    const uint64_t mask = TagActionBitMask(m_bit);
    if (m_tag == nullptr || mask == 0) {
        return false;
    }
    return Write(Unsigned(m_tag->AsUInt64() ^ mask));
}

bool TagValueAlternateAction::Execute(intptr_t, intptr_t)
{
    const uint64_t mask = TagActionBitMask(m_bit);
    if (m_tag == nullptr) {
        return false;
    }
    // Only the chosen bit is compared, but whole values are written. With bit 0, A = 5 and B = 2,
    // a tag at 4 gets 5, then 2, then 5 again. If the bit agrees in all three, nothing is written.
    const uint64_t bit = m_tag->AsUInt64() & mask;
    if (bit != (m_valueA & mask)) {
        return Write(Unsigned(m_valueA));
    }
    if (bit != (m_valueB & mask)) {
        return Write(Unsigned(m_valueB));
    }
    return false;
}

bool TagSetValueAction::Execute(intptr_t, intptr_t)
{
    if (m_tag == nullptr) {
        return false;
    }
    if (!m_tag->IsSigned()) {
        return Write(Unsigned(static_cast<uint64_t>(m_value)));
    }
    // Narrowing before the setter keeps the low bits instead of saturating: 200 on a one-byte
    // signed tag becomes -56, not 127.
    const int64_t value = m_value;
    switch (m_tag->GetSize()) {
    case 1:
        return Write([value](TagValue& tag) { return tag.SetFromInt8(static_cast<int8_t>(value)); });
    case 2:
        return Write([value](TagValue& tag) { return tag.SetFromInt16(static_cast<int16_t>(value)); });
    case 4:
        return Write([value](TagValue& tag) { return tag.SetFromInt32(static_cast<int32_t>(value)); });
    default:
        return Write([value](TagValue& tag) { return tag.SetFromInt64(value); });
    }
}

TagBitShiftAction::TagBitShiftAction(TagValue* tag, uint16_t width, bool wrap, bool left, TagActionTouch touch)
    : TagWriteAction(tag, std::move(touch)), m_width(width), m_wrap(wrap), m_left(left)
{
    // A signed two-byte tag with width 16 gets width 15, so bit 14 becomes its top bit.
    if (m_tag != nullptr && m_tag->IsSigned() && m_width != 0 && m_width == m_tag->GetSize() * 8) {
        --m_width;
    }
}

bool TagBitShiftAction::Execute(intptr_t, intptr_t)
{
    if (m_tag == nullptr || m_width == 0 || m_width > kTagActionValueBits) {
        return false;
    }
    const uint64_t value = m_tag->AsUInt64();
    const uint16_t topBit = static_cast<uint16_t>(m_width - 1);
    const uint64_t top = uint64_t{1} << topBit;
    // A lowest set bit at or above the width counts as the width.
    const uint16_t lowest =
        value == 0 ? m_width : static_cast<uint16_t>(std::min<int>(std::countr_zero(value), m_width));
    // Stays empty when the bit is at the end and must not wrap. Only the lowest set bit survives a
    // move: 12 (bits 2 and 3) becomes 8 to the left and 2 to the right. A zero tag starts at bit 0
    // or at the top bit, even without wrap.
    std::optional<uint64_t> next;
    if (m_left) {
        if (value == 0) {
            next = 1;
        } else if (lowest < topBit) {
            next = uint64_t{1} << (lowest + 1);
        } else if (m_wrap) {
            next = 1;
        }
    } else if (value == 0) {
        next = top;
    } else if (lowest == 0) {
        if (m_wrap) {
            next = top;
        }
    } else {
        next = uint64_t{1} << (lowest - 1);
    }
    return next && Write(Unsigned(*next));
}

bool TagBitWriteAction::Execute(intptr_t, intptr_t)
{
    const uint64_t mask = TagActionBitMask(m_bit);
    if (m_tag == nullptr || mask == 0) {
        return false;
    }
    const uint64_t value = m_set ? (m_tag->AsUInt64() | mask) : (m_tag->AsUInt64() & ~mask);
    return Write(Unsigned(value), m_syncWrite);
}
