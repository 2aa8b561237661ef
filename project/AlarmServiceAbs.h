#pragma once
// The alarm service as the rest of the runtime sees it: start-up creates it through the module
// factory's alarm factory and keeps it in the project root; the alarm list, the special
// functions, printing, the system messages and the GUI runner's refresh task call it. Everything
// but the system-message path (SystemMessageRecordsAbs, which hands over to the GUI thread) runs
// on the GUI thread. The do-nothing service keeps no alarms.

#include "utility/OperatorFileName.h"
#include "project/AlarmHistoryEntry.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ProjectRoot;

namespace Alarm {

class WindowAbs;

class ServiceAbs {
public:
    virtual ~ServiceAbs() = default;
    // One window at a time; true when the attached window changed.
    virtual bool AttachWindow(WindowAbs* window) = 0;
    // Only when it is the attached one.
    virtual void DetachWindow(WindowAbs* window) = 0;
    // Records an event (alarm or system entry).
    virtual void AppendEntry(const HistoryEntry& entry) = 0;
    virtual std::size_t GetCount() const = 0;
    // The history, oldest first; valid until the next change of the history.
    virtual const HistoryEntry* Begin() const = 0;
    virtual const HistoryEntry* End() const = 0;
    virtual bool IsAcknowledgeable(const HistoryEntry& entry) const = 0;
    // Acknowledges every alarm that waits for it (only those the window shows when asked).
    virtual void AcknowledgeAll(bool useWindowFilter) = 0;
    // Acknowledges the alarm of the entry.
    virtual void AppendBuiltEntry(const HistoryEntry& entry) = 0;
    virtual void RefreshWindow() = 0;
    // Writes the alarm-pending and history-full indicators.
    virtual void Publish() = 0;
    virtual std::string GetFilterText() const = 0;
    virtual void SetTextFilter(bool on, const std::string& text) = 0;
    virtual bool IsTextFilterOn() const = 0;
    // The alarm text of an entry in the current language, its value filled in.
    virtual std::string GetText(const HistoryEntry& entry) = 0;
    // `day`: a history time whose calendar day alone is written, 0 for every day.
    virtual void ExportWindowEntries(const KTN::Utility::FileDestination& path, char separator, uint32_t day, bool withoutTextFilter,
                                     bool severityColumn) = 0;
    virtual void ExportHistory(bool system, const KTN::Utility::FileDestination& path, char separator, uint32_t day,
                               bool severityColumn) = 0;
    virtual void ClearAllHistories() = 0;
    // Once, at the end of start-up: the service starts observing the alarm tags.
    virtual void StartObserving() = 0;
    // Marks the stored entries of the alarms in the byte mask deleted (empty: every alarm); the
    // history in memory changes with the next ReloadHistory.
    virtual bool ClearHistoryByMask(const std::vector<uint8_t>& mask) = 0;
    virtual bool ReloadHistory(bool keepUnstored) = 0;
    virtual bool IsFull() const = 0;
    // A copy of the persistent entries, for readers off the GUI thread (printing).
    virtual void CopyPersistentEntries(std::vector<HistoryEntry>& out) const = 0;
    virtual void ClearSystemHistory() = 0;
};

class ServiceNull : public ServiceAbs {
public:
    bool AttachWindow(WindowAbs*) override { return false; }
    void DetachWindow(WindowAbs*) override {}
    void AppendEntry(const HistoryEntry&) override {}
    std::size_t GetCount() const override { return 0; }
    const HistoryEntry* Begin() const override { return nullptr; }
    const HistoryEntry* End() const override { return nullptr; }
    bool IsAcknowledgeable(const HistoryEntry&) const override { return false; }
    void AcknowledgeAll(bool) override {}
    void AppendBuiltEntry(const HistoryEntry&) override {}
    void RefreshWindow() override {}
    void Publish() override {}
    std::string GetFilterText() const override { return {}; }
    void SetTextFilter(bool, const std::string&) override {}
    bool IsTextFilterOn() const override { return false; }
    std::string GetText(const HistoryEntry&) override { return {}; }
    void ExportWindowEntries(const KTN::Utility::FileDestination&, char, uint32_t, bool, bool) override {}
    void ExportHistory(bool, const KTN::Utility::FileDestination&, char, uint32_t, bool) override {}
    void ClearAllHistories() override {}
    void StartObserving() override {}
    bool ClearHistoryByMask(const std::vector<uint8_t>&) override { return true; }
    bool ReloadHistory(bool) override { return true; }
    bool IsFull() const override { return false; }
    void CopyPersistentEntries(std::vector<HistoryEntry>&) const override {}
    void ClearSystemHistory() override {}
};

class FactoryAbs {
public:
    virtual ~FactoryAbs() = default;
    // The alarm service for the project, or none when none can be made.
    virtual std::shared_ptr<ServiceAbs> CreateService(ProjectRoot& root) = 0;
};

class FactoryNull : public FactoryAbs {
public:
    std::shared_ptr<ServiceAbs> CreateService(ProjectRoot&) override { return std::make_shared<ServiceNull>(); }
};

} // namespace Alarm
