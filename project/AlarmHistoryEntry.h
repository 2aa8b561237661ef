#pragma once
// One alarm or system entry of the alarm history, and the same record on its way in as an event
// (an alarm came, went or was acknowledged). A plain value, copied by value: the alarm service,
// its history and persistent memory, the export, the alarm list and printing read it through
// the accessors below. An alarm entry borrows its alarm tag; a system entry has none.

#include <cstdint>
#include <string>

class BitTagValue;
class TagValue;

namespace Alarm {

class ServiceAbs;

class HistoryEntry {
public:
    static constexpr uint32_t NoRecord = 0xFFFFFFFF;
    static constexpr uint16_t InvalidNumber = 0xFFFF;

    // Flags byte.
    static constexpr uint8_t FlagLogged = 0x01;
    static constexpr uint8_t FlagNeedsAcknowledgement = 0x02;
    static constexpr uint8_t FlagPersistent = 0x04;
    static constexpr uint8_t SystemClassMask = 0x18;
    static constexpr uint8_t SystemClassShift = 3;
    static constexpr uint8_t FlagValueFormatted = 0x20;
    // State byte.
    static constexpr uint8_t StateGone = 0x01;
    static constexpr uint8_t StateCame = 0x02;
    static constexpr uint8_t StateAcknowledgedGone = 0x04;
    static constexpr uint8_t StateAcknowledgedActive = 0x08;
    static constexpr uint8_t StateClosed = 0x10;
    static constexpr uint8_t StateHasPredecessor = 0x20;

    HistoryEntry() = default;
    static HistoryEntry FromAlarm(BitTagValue* tag, uint32_t time, uint8_t flags, uint8_t state);
    static HistoryEntry FromNumber(uint16_t number, uint32_t time, uint8_t flags, uint8_t state);
    // Kind 0 error, 1 warning, 2 message; any other kind throws std::logic_error("Missing impl").
    static HistoryEntry FromSystemMessage(uint32_t kind, uint16_t messageId, uint32_t time);

    char GetStateLetter() const;
    std::string GetStateText() const { return std::string(1, GetStateLetter()); }
    bool IsAcknowledged() const;
    bool HasAcknowledgement() const { return (m_state & (StateAcknowledgedGone | StateAcknowledgedActive)) != 0; }
    bool IsCame() const { return (m_state & StateCame) != 0; }
    bool IsGone() const { return (m_state & StateGone) != 0; }
    bool IsClosed() const { return (m_state & StateClosed) != 0; }
    void SetClosed() { m_state |= StateClosed; }
    bool HasPredecessor() const { return (m_state & StateHasPredecessor) != 0; }
    bool IsLogged() const { return (m_flags & FlagLogged) != 0; }
    bool NeedsAcknowledgement() const { return (m_flags & FlagNeedsAcknowledgement) != 0; }
    bool IsPersistent() const { return (m_flags & FlagPersistent) != 0; }
    void SetPersistent() { m_flags |= FlagPersistent; }
    bool IsValueFormatted() const { return (m_flags & FlagValueFormatted) != 0; }
    bool IsSystemEntry() const { return (m_flags & SystemClassMask) != 0; }
    // 0 error, 1 warning, 2 message.
    uint8_t GetSeverity() const;
    // The system message id, or the alarm's number as the operator knows it.
    uint32_t GetNumber() const;
    // The system message id, or the alarm's text id.
    uint32_t GetTextId() const;
    // The 16-bit number field: the alarm index, or the system message id.
    uint16_t GetSystemNumber() const { return m_number; }
    BitTagValue* GetTag() const { return m_tag; }
    TagValue* GetLinkedTag() const;
    bool HasValue() const { return m_valuePresent != 0; }
    uint32_t GetValue() const { return m_value; }
    void SetValue(uint32_t value)
    {
        m_value = value;
        m_valuePresent = 1;
    }
    // The record index only for a persistent entry.
    uint32_t GetRecordIndex() const { return IsPersistent() ? m_recordIndex : NoRecord; }
    void SetRecordIndex(uint32_t index) { m_recordIndex = index; }
    uint32_t GetSequenceNumber() const { return m_sequence; }
    void SetSequenceNumber(uint32_t sequence) { m_sequence = sequence; }
    uint8_t GetKind() const { return m_kind & 0x03; }
    void SetKind(uint8_t kind) { m_kind = static_cast<uint8_t>((m_kind & ~0x03) | (kind & 0x03)); }
    uint32_t GetTime() const { return m_time; }
    uint8_t GetFlags() const { return m_flags; }
    uint8_t GetStateFlags() const { return m_state; }
    void SetStateFlags(uint8_t state) { m_state = state; }
    bool IsValid() const;
    // An alarm entry writes its came bit into its tag; a system entry does nothing.
    void RestoreTagState() const;

    // The acknowledgement or predecessor an event takes over from the alarm's newest entry.
    void InheritFrom(const HistoryEntry& previous);
    // The event adds nothing to what `previous` already records.
    static bool IsCoveredBy(const HistoryEntry& previous, const HistoryEntry& event);
    // Whether a view shows the entry: a history view (alarms and/or system) persistent entries of
    // its kind; the current alarms view alarms that came, or went and still wait for acknowledgement.
    static bool IsShownInView(const HistoryEntry& entry, bool alarms, bool system);
    // The service's text filter lets the entry through (off or empty: every entry).
    static bool MatchesTextFilter(const HistoryEntry& entry, ServiceAbs& service);

private:
    uint8_t m_kind = 0;
    uint8_t m_flags = 0;
    uint8_t m_state = 0;
    uint32_t m_recordIndex = NoRecord;
    uint32_t m_sequence = 0;
    uint32_t m_time = 0;
    uint32_t m_value = 0;
    uint8_t m_valuePresent = 0;
    BitTagValue* m_tag = nullptr;
    uint16_t m_number = 0;
};

} // namespace Alarm
