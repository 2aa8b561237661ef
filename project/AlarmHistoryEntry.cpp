/*
 * Builds alarm and system entries and answers what their packed flag and state bytes mean. The
 * factories all end in FromNumber; the class bits in the flags then decide whether the accessors
 * use the entry's own number or ask the borrowed tag, which must still exist at that point. For a
 * new event, InheritFrom merges the acknowledgement of the alarm's previous entry into the state,
 * and the view and acknowledgement checks read the result.
 */
#include "project/AlarmHistoryEntry.h"

#include "project/AlarmServiceAbs.h"
#include "tags/BitTagValue.h"
#include "utility/StringUtilities.h"
#include "utility/SystemMessageDispatcher.h"

#include <stdexcept>

namespace Alarm {

HistoryEntry HistoryEntry::FromAlarm(BitTagValue* tag, uint32_t time, uint8_t flags, uint8_t state)
{
    // Without a tag the number becomes 0xFFFF, which IsValid rejects.
    HistoryEntry entry = FromNumber(tag != nullptr ? tag->GetBitOrdinal() : InvalidNumber, time, flags, state);
    entry.m_tag = tag;
    return entry;
}

HistoryEntry HistoryEntry::FromNumber(uint16_t number, uint32_t time, uint8_t flags, uint8_t state)
{
    HistoryEntry entry;
    entry.m_number = number;
    entry.m_time = time;
    entry.m_flags = flags;
    entry.m_state = state;
    return entry;
}

HistoryEntry HistoryEntry::FromSystemMessage(uint32_t kind, uint16_t messageId, uint32_t time)
{
    if (kind > 2) {
        throw std::logic_error("Missing impl");
    }
    // The kind is stored plus one because zero class bits mean an alarm: kind 2 gives 3 << 3 =
    // 0x18, and GetSeverity gets 2 back. Kind 3 would give 0x20, outside the class mask, hence the
    // check above.
    const auto systemClass = static_cast<uint8_t>((kind + 1) << SystemClassShift);
    return FromNumber(messageId, time, systemClass, StateCame);
}

char HistoryEntry::GetStateLetter() const
{
    if (IsAcknowledged()) {
        return 'X';
    }
    if (IsCame()) {
        return '1';
    }
    return IsGone() ? '0' : '?';
}

// An acknowledgement counts only in the phase it was given for: state 0x09 (gone, acknowledged
// while active) yields false here, though HasAcknowledgement is true.
bool HistoryEntry::IsAcknowledged() const
{
    return ((m_state & StateAcknowledgedGone) != 0 && IsGone()) ||
           ((m_state & StateAcknowledgedActive) != 0 && IsCame());
}

uint8_t HistoryEntry::GetSeverity() const
{
    if (IsSystemEntry()) {
        return static_cast<uint8_t>(((m_flags & SystemClassMask) >> SystemClassShift) - 1);
    }
    return m_tag != nullptr ? m_tag->GetExtension().byte : 0;
}

uint32_t HistoryEntry::GetNumber() const
{
    if (IsSystemEntry() || m_tag == nullptr) {
        return m_number;
    }
    return m_tag->GetExtension().word3;
}

uint32_t HistoryEntry::GetTextId() const
{
    if (IsSystemEntry() || m_tag == nullptr) {
        return m_number;
    }
    return m_tag->GetExtension().word1;
}

TagValue* HistoryEntry::GetLinkedTag() const
{
    return IsSystemEntry() || m_tag == nullptr ? nullptr : m_tag->GetLinkedValue();
}

bool HistoryEntry::IsValid() const
{
    return m_number != InvalidNumber && m_time != 0 && m_time != 0xFFFFFFFF;
}

void HistoryEntry::RestoreTagState() const
{
    if (!IsSystemEntry() && m_tag != nullptr) {
        m_tag->SetFromBool(IsCame());
    }
}

void HistoryEntry::InheritFrom(const HistoryEntry& previous)
{
    if (IsCame()) {
        return;
    }
    m_state |= StateHasPredecessor;
    // An acknowledgement of its own is kept: with both bits the entry's record would be refused
    // when the history is read back, and the entry lost after a restart. (An operator may
    // acknowledge an alarm acknowledged while active once more after its bit went to 0.)
    if (HasAcknowledgement()) {
        return;
    }
    // The bit follows the previous entry's phase: after 0x0A (came, acknowledged while active) a
    // gone event 0x01 becomes 0x29, so its letter is 0 and not X.
    if (previous.HasAcknowledgement() && previous.IsCame()) {
        m_state |= StateAcknowledgedActive;
    } else if (previous.HasAcknowledgement() && previous.IsGone()) {
        m_state |= StateAcknowledgedGone;
    }
}

bool HistoryEntry::IsCoveredBy(const HistoryEntry& previous, const HistoryEntry& event)
{
    if (event.IsCame() && !previous.IsCame()) {
        return false;
    }
    if (event.IsGone() && !previous.IsGone()) {
        return false;
    }
    return !event.HasAcknowledgement() || previous.HasAcknowledgement();
}

bool HistoryEntry::IsShownInView(const HistoryEntry& entry, bool alarms, bool system)
{
    if (alarms || system) {
        if (!entry.IsPersistent()) {
            return false;
        }
        return entry.IsSystemEntry() ? system : alarms;
    }
    if (entry.IsSystemEntry()) {
        return false;
    }
    if (entry.IsCame()) {
        return true;
    }
    // An acknowledgement inherited from the active phase counts too, so such an alarm leaves this
    // view once it goes.
    return entry.IsGone() && entry.NeedsAcknowledgement() && !entry.HasAcknowledgement();
}

bool HistoryEntry::MatchesTextFilter(const HistoryEntry& entry, ServiceAbs& service)
{
    const std::string filter = service.GetFilterText();
    if (!service.IsTextFilterOn() || filter.empty()) {
        return true;
    }
    const std::string text =
        entry.IsSystemEntry() ? SystemMessage::GetText(entry.GetTextId()) : service.GetText(entry);
    // An entry without text never passes an active filter; lowering both sides makes the search
    // ignore case.
    return !text.empty() && KTN::Utility::StringToLower(text).find(KTN::Utility::StringToLower(filter)) != std::string::npos;
}

} // namespace Alarm
