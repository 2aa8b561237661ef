#pragma once
// The alarm history in memory: alarm and system entries in the order they were added, one
// capacity per pool (persistent and non-persistent entries), the current entry of every alarm,
// persistent entries written through the persistent memory, and the rebuild from that memory at
// start-up and after clearing. The service back end is its only writer; GUI thread only.

#include "alarms/HistoryMerge.h"
#include "project/AlarmHistoryEntry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Alarm {

class FlashHistory;

class History {
public:
    enum Result : int { Added = 0, NotAdded = 1, AddedAfterRebuild = 2 };

    // Loads the persistent entries (HistoryLoadingFailed when that fails) and sets the tags of
    // the alarms still open to their current entry's came bit.
    History(std::shared_ptr<FlashHistory> flash, uint32_t alarmCount, uint32_t capacity);
    virtual ~History() = default;
    History(const History&) = delete;
    History& operator=(const History&) = delete;

    // An event the back end has prepared.
    virtual int Apply(HistoryEntry entry);
    virtual void DeleteAlarmRecords(const std::vector<uint8_t>& mask);
    virtual void DeleteSystemRecords();
    virtual bool Reload(bool keepUnstored);
    virtual void ReplaceEntries(const std::vector<HistoryEntry>& entries);

    uint32_t GetAlarmCount() const { return m_alarmCount; }
    std::size_t GetCount() const { return m_entries.size(); }
    bool IsFull() const { return m_entries.size() >= m_capacity; }
    const std::vector<HistoryEntry>& GetEntries() const { return m_entries; }
    // The newest alarm entry (never a system entry) of an alarm index; null when there is none.
    const HistoryEntry* FindLastEntry(uint32_t alarmIndex) const;
    // The entry the last addition removed, when it is one a window may show.
    bool GetLastRemoved(HistoryEntry& out) const;
    void CopyPersistentEntries(std::vector<HistoryEntry>& out) const;
    bool IsCurrentEntry(const HistoryEntry& entry) const;
    const HistoryMerge::CurrentIndex& GetCurrentIndex() const { return m_current; }

private:
    void AddEntry(HistoryEntry entry, uint32_t recordIndex);
    void Append(HistoryEntry entry);
    void NumberEntry(HistoryEntry& entry);
    void Renumber();
    void RestoreAlarmTags() const;

    std::vector<HistoryEntry> m_entries;
    std::shared_ptr<FlashHistory> m_flash;
    uint32_t m_capacity;
    uint32_t m_alarmCount;
    uint32_t m_persistentCount = 0;
    uint32_t m_nextSequence = 0;
    HistoryEntry m_lastRemoved;
    HistoryMerge::CurrentIndex m_current;
};

} // namespace Alarm
