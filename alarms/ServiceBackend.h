#pragma once
// The working core behind the alarm service: turns events into history entries (raising the
// alarm-came event triggers), feeds the attached alarm window with new and removed entries and
// rebuilds its view, holds the text filter, finds what can be acknowledged, runs the clearing and
// the exports, and publishes the alarm-pending and history-full indicators. It also binds the
// service's tag observer to every alarm tag. GUI thread only.

#include "utility/OperatorFileName.h"
#include "project/AlarmHistoryEntry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class EventManagerAbs;
class TagRegistry;
class TagValue;

namespace DataModel {
class ObserverAbs;
}

namespace Alarm {

class FileSaver;
class History;
class WindowAbs;

// Whether an alarm waits for the operator, computed again only after an alarm event.
class PendingAlarmCache {
public:
    PendingAlarmCache(std::shared_ptr<History> history, uint32_t alarmCount)
        : m_history(std::move(history)), m_alarmCount(alarmCount)
    {
    }
    bool Get();
    void MarkStale() { m_stale = true; }

private:
    bool Compute() const;

    std::shared_ptr<History> m_history;
    uint32_t m_alarmCount;
    bool m_stale = true;
    bool m_pending = false;
};

class ServiceBackend {
public:
    struct Settings {
        EventManagerAbs* events = nullptr;
        uint32_t firstAlarmTagId = 0;
        bool activeAcknowledgement = false;
        // Borrowed; either may be null.
        TagValue* pendingTag = nullptr;
        TagValue* fullTag = nullptr;
    };
    enum Result : int { Added = 0, NotAdded = 1, AddedAfterRebuild = 2 };

    ServiceBackend(std::shared_ptr<History> history, std::shared_ptr<FileSaver> saver, Settings settings);

    void AttachObserver(DataModel::ObserverAbs* observer, TagRegistry& tags);
    void DetachObserver(DataModel::ObserverAbs* observer, TagRegistry& tags);
    bool AttachWindow(WindowAbs* window);
    void DetachWindow(WindowAbs* window);
    WindowAbs* GetWindow() const { return m_window; }
    void RefreshWindow();
    void Publish();
    void ClearAll();
    void ClearSystem();
    void ExportHistory(bool system, const KTN::Utility::FileDestination& path, char separator, uint32_t day, bool severityColumn);
    void ExportWindowEntries(const KTN::Utility::FileDestination& path, char separator, uint32_t day, bool withoutTextFilter,
                             bool severityColumn);
    void DeleteAlarmRecords(const std::vector<uint8_t>& mask);
    bool Reload(bool keepUnstored);
    int ProcessEvent(const HistoryEntry& event);
    const std::string& GetFilterText() const { return m_filterText; }
    void SetTextFilter(bool on, const std::string& text);
    bool IsTextFilterOn() const { return m_filterOn; }
    void SetEntryCallback(std::function<void(const HistoryEntry&)> callback) { m_entryCallback = std::move(callback); }
    bool IsFull() const;
    const std::vector<HistoryEntry>& GetEntries() const;
    std::size_t GetCount() const;
    void CopyPersistentEntries(std::vector<HistoryEntry>& out) const;
    uint32_t GetAlarmCount() const { return m_alarmCount; }
    bool IsAcknowledgeable(const HistoryEntry& entry) const;
    // Per alarm its newest entry when it can be acknowledged; newest first.
    void CollectAcknowledgeable(std::vector<HistoryEntry>& out, bool useWindowFilter) const;
    bool RebuildWindowView();

private:
    bool IsCountable(const HistoryEntry& entry) const;
    int SaveInHistory(const HistoryEntry& entry);
    void NotifyWindow(HistoryEntry entry);
    void UpdateWindow(const HistoryEntry& entry);
    void RaiseCame(const HistoryEntry& event);

    std::shared_ptr<History> m_history;
    std::shared_ptr<FileSaver> m_saver;
    Settings m_settings;
    PendingAlarmCache m_pending;
    uint32_t m_alarmCount;
    WindowAbs* m_window = nullptr;
    std::function<void(const HistoryEntry&)> m_entryCallback;
    std::string m_filterText;
    bool m_filterOn = false;
};

} // namespace Alarm
