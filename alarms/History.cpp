/*
 * Keeps alarm and system entries in one vector, in step with the persistent memory. Apply settles
 * whether an event is recorded, writes it through m_flash and only then lets AddEntry make room
 * and Append number it. NumberEntry advances m_persistentCount, m_nextSequence and m_current
 * together, so code that replaces m_entries has to run Renumber afterwards. Deleting touches the
 * persistent records alone; the entries here stay until a Reload.
 */
#include "alarms/History.h"

#include "alarms/AlarmExceptions.h"
#include "alarms/FlashHistory.h"

#include <algorithm>

namespace Alarm {

namespace {

constexpr std::size_t GrowthStep = 256;
// Storage is set aside for the capacity, but never for more than this many entries at once: a
// capacity read from a damaged header must not ask for gigabytes before the first entry.
constexpr std::size_t MaxReservation = 65536;

std::size_t Reservation(std::size_t wanted)
{
    return std::min(wanted, MaxReservation);
}

HistoryEntry EmptyEntry()
{
    return HistoryEntry::FromNumber(HistoryEntry::InvalidNumber, 0, 0, 0);
}

} // namespace

History::History(std::shared_ptr<FlashHistory> flash, uint32_t alarmCount, uint32_t capacity)
    : m_flash(std::move(flash)), m_capacity(capacity), m_alarmCount(alarmCount), m_lastRemoved(EmptyEntry()),
      m_current(alarmCount, -1)
{
    // Has to come before Reload, which runs the flash's Load while its own alarm count would still
    // be 0. RestoreAlarmTags in turn needs the m_current that Reload fills.
    m_flash->SetAlarmCount(alarmCount);
    m_entries.reserve(Reservation(capacity));
    if (!Reload(false)) {
        throw HistoryLoadingFailed();
    }
    RestoreAlarmTags();
}

void History::RestoreAlarmTags() const
{
    for (const HistoryEntry& entry : m_entries) {
        if (IsCurrentEntry(entry)) {
            entry.RestoreTagState();
        }
    }
}

// Compares sequence numbers, not positions, so erasing an older entry leaves m_current right. The
// -1 test comes before the cast, which would turn -1 into 4294967295.
bool History::IsCurrentEntry(const HistoryEntry& entry) const
{
    const uint16_t number = entry.GetSystemNumber();
    return !entry.IsSystemEntry() && number < m_current.size() && m_current[number] != -1 &&
           static_cast<uint32_t>(m_current[number]) == entry.GetSequenceNumber();
}

int History::Apply(HistoryEntry entry)
{
    // A gone event without an earlier entry of its alarm is not recorded.
    if (entry.IsGone() && !entry.IsCame() && !(entry.HasPredecessor() && !entry.IsClosed())) {
        return NotAdded;
    }
    // Closed means gone with no acknowledgement outstanding; NumberEntry then sets the alarm's
    // m_current to -1, which frees its entries for eviction.
    if (entry.IsGone() && (!entry.NeedsAcknowledgement() || entry.HasAcknowledgement())) {
        entry.SetClosed();
    }
    uint32_t recordIndex = HistoryEntry::NoRecord;
    std::vector<HistoryEntry> rebuilt;
    if (!m_flash->Write(entry, m_entries, m_current, recordIndex, rebuilt)) {
        return NotAdded;
    }
    int result = Added;
    // The rebuilt list goes in before AddEntry: ReplaceEntries numbers from 0 again, and the new
    // entry must get the highest number.
    if (!rebuilt.empty()) {
        ReplaceEntries(rebuilt);
        result = AddedAfterRebuild;
    }
    AddEntry(entry, recordIndex);
    return result;
}

void History::AddEntry(HistoryEntry entry, uint32_t recordIndex)
{
    m_lastRemoved = EmptyEntry();
    const bool persistent = entry.IsPersistent();
    const std::size_t inPool = persistent ? m_persistentCount : m_entries.size() - m_persistentCount;
    // Runs before the new entry is numbered, so an open previous entry of the same alarm still
    // counts as current and is passed over.
    if (inPool >= m_capacity) {
        // The oldest entry of the pool that no alarm still needs; none: the pool grows.
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->IsPersistent() != persistent || IsCurrentEntry(*it)) {
                continue;
            }
            m_lastRemoved = *it;
            m_flash->MarkDeleted(it->GetRecordIndex());
            if (persistent) {
                --m_persistentCount;
            }
            m_entries.erase(it);
            break;
        }
    }
    entry.SetRecordIndex(recordIndex);
    Append(entry);
}

void History::Append(HistoryEntry entry)
{
    const std::size_t needed = m_entries.size() + 1;
    if (needed > m_entries.capacity()) {
        // Two pools together can exceed m_capacity, so beyond it room grows in steps of 256: with
        // capacity 1000, needing 1257 entries gives 1000 + 256 * (257 / 256 + 1) = 1512. The inner
        // minimum limits one growth to MaxReservation, the outer maximum still guarantees what is
        // needed.
        const std::size_t size =
            needed < m_capacity ? m_capacity : m_capacity + GrowthStep * ((needed - m_capacity) / GrowthStep + 1);
        m_entries.reserve(std::max(needed, std::min(size, m_entries.capacity() + MaxReservation)));
    }
    NumberEntry(entry);
    m_entries.push_back(entry);
}

void History::NumberEntry(HistoryEntry& entry)
{
    if (entry.IsPersistent()) {
        ++m_persistentCount;
    }
    entry.SetSequenceNumber(m_nextSequence++);
    const uint16_t number = entry.GetSystemNumber();
    if (!entry.IsSystemEntry() && number < m_alarmCount) {
        // Later entries overwrite earlier ones, so numbering from oldest to newest leaves the
        // newest entry's state here.
        m_current[number] = entry.IsClosed() ? -1 : static_cast<int32_t>(entry.GetSequenceNumber());
    }
}

void History::Renumber()
{
    m_persistentCount = 0;
    m_nextSequence = 0;
    std::fill(m_current.begin(), m_current.end(), -1);
    for (HistoryEntry& entry : m_entries) {
        NumberEntry(entry);
    }
}

void History::ReplaceEntries(const std::vector<HistoryEntry>& entries)
{
    m_entries = entries;
    Renumber();
}

void History::DeleteAlarmRecords(const std::vector<uint8_t>& mask)
{
    m_flash->DeleteAlarmRecords(m_current, mask);
}

void History::DeleteSystemRecords()
{
    m_flash->DeleteSystemRecords();
}

bool History::Reload(bool keepUnstored)
{
    if (m_entries.empty()) {
        if (!m_flash->Load(m_entries)) {
            return false;
        }
    } else {
        // What the persistent memory does not hold of the alarms still open stays.
        std::vector<HistoryEntry> unstored;
        if (keepUnstored) {
            unstored = HistoryMerge::CollectOpenPersistent(
                m_entries, m_current, [](uint32_t record) { return record == HistoryEntry::NoRecord; });
        }
        // Both selections read m_entries and m_current, so they come before either is replaced. If
        // Load fails, m_entries stays as it was.
        const std::vector<HistoryEntry> kept =
            HistoryMerge::MergeDescending(HistoryMerge::CollectOpenVolatile(m_entries, m_current), unstored);
        std::vector<HistoryEntry> loaded;
        loaded.reserve(Reservation(m_capacity));
        if (!m_flash->Load(loaded)) {
            return false;
        }
        m_entries = HistoryMerge::MergeByTime(kept, loaded);
    }
    Renumber();
    return true;
}

// The pointer leads into m_entries, so it must not be used after an Apply or Reload.
const HistoryEntry* History::FindLastEntry(uint32_t alarmIndex) const
{
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (!it->IsSystemEntry() && it->GetSystemNumber() == alarmIndex) {
            return &*it;
        }
    }
    return nullptr;
}

bool History::GetLastRemoved(HistoryEntry& out) const
{
    out = m_lastRemoved;
    return m_lastRemoved.IsValid() && (m_lastRemoved.IsSystemEntry() || m_lastRemoved.GetSystemNumber() < m_alarmCount);
}

void History::CopyPersistentEntries(std::vector<HistoryEntry>& out) const
{
    out.reserve(out.size() + m_persistentCount);
    for (const HistoryEntry& entry : m_entries) {
        if (entry.IsPersistent()) {
            out.push_back(entry);
        }
    }
}

} // namespace Alarm
