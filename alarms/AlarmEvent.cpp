/*
 * Turns a change or an acknowledgement of an alarm tag into a history entry. Make derives flags
 * and state from the tag's extension and the event code, and TakeValue adds the linked tag's
 * number as it is at that moment. AcknowledgementFor picks the event code itself and then goes
 * through FromTag.
 */
#include "alarms/AlarmEvent.h"

#include "tags/BitTagValue.h"

#include <bit>

namespace Alarm {

HistoryEntry Event::Make(BitTagValue& tag, uint32_t time, uint8_t eventFlags)
{
    const BitExtension& extension = tag.GetExtension();
    const auto bit = [&extension](std::size_t index, uint8_t flag) {
        return extension.flags[index] != 0 ? flag : uint8_t{0};
    };
    const auto flags = static_cast<uint8_t>(bit(0, HistoryEntry::FlagLogged) |
                                            bit(1, HistoryEntry::FlagNeedsAcknowledgement) |
                                            bit(2, HistoryEntry::FlagPersistent) | bit(3, HistoryEntry::FlagValueFormatted));
    uint8_t state = 0;
    // The event code is compared as a whole, not bit by bit: Gone | Came, which is 3, matches no
    // case and leaves the state 0.
    switch (eventFlags) {
    case Gone: state = HistoryEntry::StateGone; break;
    case Came: state = HistoryEntry::StateCame; break;
    case AcknowledgedGone: state = HistoryEntry::StateGone | HistoryEntry::StateAcknowledgedGone; break;
    case AcknowledgedActive: state = HistoryEntry::StateCame | HistoryEntry::StateAcknowledgedActive; break;
    default: break;
    }
    return HistoryEntry::FromAlarm(&tag, time, flags, state);
}

void Event::TakeValue(HistoryEntry& entry)
{
    const TagValue* linked = entry.GetLinkedTag();
    if (linked == nullptr || !(linked->IsNumeric() || linked->IsBool())) {
        return;
    }
    // The value is kept as 32 raw bits, which AlarmTextService::GetValueText turns back by the
    // linked tag's type: 1.5 is stored as 0x3FC00000, -1 as 0xFFFFFFFF.
    if (linked->IsFloatingPoint()) {
        entry.SetValue(std::bit_cast<uint32_t>(linked->AsFloat()));
    } else if (linked->IsSigned()) {
        entry.SetValue(static_cast<uint32_t>(linked->AsInt32()));
    } else {
        entry.SetValue(linked->AsUInt32());
    }
}

HistoryEntry Event::FromTag(BitTagValue& tag, uint8_t eventFlags, uint32_t time)
{
    HistoryEntry entry = Make(tag, time, eventFlags);
    TakeValue(entry);
    return entry;
}

HistoryEntry Event::AcknowledgementFor(const HistoryEntry& entry, uint32_t time)
{
    BitTagValue* tag = entry.IsSystemEntry() ? nullptr : entry.GetTag();
    if (tag == nullptr) {
        return HistoryEntry{};
    }
    // The tag's present state decides, not the state in the entry: an alarm that has gone since
    // then is acknowledged as gone.
    return FromTag(*tag, tag->AsBool() ? AcknowledgedActive : AcknowledgedGone, time);
}

} // namespace Alarm
