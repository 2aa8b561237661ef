#include "objects/actions/TagActions.h"

#include "communication/CommunicationDirectory.h"
#include "tags/DisplayableValue.h"
#include "tags/TagValue.h"

#include <algorithm>
#include <bit>
#include <string>

namespace {

constexpr uint16_t kTagActionValueBits = 64;

uint64_t TagActionBitMask(uint16_t bit) { return bit < kTagActionValueBits ? uint64_t{1} << bit : 0; }

} // namespace

bool TagBitToggleAction::Execute(intptr_t, intptr_t)
{
    const uint64_t mask = TagActionBitMask(m_bit);
    if (m_tag == nullptr || mask == 0) {
        return false;
    }
    return m_tag->SetFromUInt64(m_tag->AsUInt64() ^ mask);
}

bool TagValueAlternateAction::Execute(intptr_t, intptr_t)
{
    const uint64_t mask = TagActionBitMask(m_bit);
    if (m_tag == nullptr) {
        return false;
    }
    const uint64_t bit = m_tag->AsUInt64() & mask;
    if (bit != (m_valueA & mask)) {
        return m_tag->SetFromUInt64(m_valueA);
    }
    if (bit != (m_valueB & mask)) {
        return m_tag->SetFromUInt64(m_valueB);
    }
    return false;
}

bool TagSetValueAction::Execute(intptr_t, intptr_t)
{
    if (m_tag == nullptr) {
        return false;
    }
    if (!m_tag->IsSigned()) {
        return m_tag->SetFromUInt64(static_cast<uint64_t>(m_value));
    }
    switch (m_tag->GetSize()) {
    case 1:
        return m_tag->SetFromInt8(static_cast<int8_t>(m_value));
    case 2:
        return m_tag->SetFromInt16(static_cast<int16_t>(m_value));
    case 4:
        return m_tag->SetFromInt32(static_cast<int32_t>(m_value));
    default:
        return m_tag->SetFromInt64(m_value);
    }
}

TagBitShiftAction::TagBitShiftAction(TagValue* tag, uint16_t width, bool wrap, bool left)
    : m_tag(tag), m_width(width), m_wrap(wrap), m_left(left)
{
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
    if (m_left) {
        if (value == 0) {
            return m_tag->SetFromUInt64(1);
        }
        if (lowest < topBit) {
            return m_tag->SetFromUInt64(uint64_t{1} << (lowest + 1));
        }
        return m_wrap && m_tag->SetFromUInt64(1);
    }
    if (value == 0) {
        return m_tag->SetFromUInt64(top);
    }
    if (lowest == 0) {
        return m_wrap && m_tag->SetFromUInt64(top);
    }
    return m_tag->SetFromUInt64(uint64_t{1} << (lowest - 1));
}

bool TagBitWriteAction::Execute(intptr_t, intptr_t)
{
    const uint64_t mask = TagActionBitMask(m_bit);
    if (m_tag == nullptr || mask == 0) {
        return false;
    }
    const uint64_t value = m_set ? (m_tag->AsUInt64() | mask) : (m_tag->AsUInt64() & ~mask);
    if (!m_syncWrite) {
        return m_tag->SetFromUInt64(value);
    }
    DisplayableValue holder(m_tag, 0, nullptr, 0, 0);
    return Tag::AssignAndSyncWriteVRN().AssignAndSyncWrite(holder, std::to_string(value));
}
