#include "alarms/AlarmEvent.h"

#include "tags/BitTagValue.h"

#include <bit>

namespace Alarm {

HistoryEntry Event::Make(BitTagValue& tag, uint32_t time, uint8_t eventFlags)
{
    const BitExtension& extension = tag.GetExtension();
    uint8_t flags = 0;
    flags |= extension.flags[0] != 0 ? HistoryEntry::FlagLogged : 0;
    flags |= extension.flags[1] != 0 ? HistoryEntry::FlagNeedsAcknowledgement : 0;
    flags |= extension.flags[2] != 0 ? HistoryEntry::FlagPersistent : 0;
    flags |= extension.flags[3] != 0 ? HistoryEntry::FlagValueFormatted : 0;
    uint8_t state = 0;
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
    return FromTag(*tag, tag->AsBool() ? AcknowledgedActive : AcknowledgedGone, time);
}

} // namespace Alarm
