#pragma once
// The alarm service of the runtime: observes every alarm tag (a change is posted to the GUI
// thread and becomes a came or gone event), records acknowledgements and system messages, and
// offers the history, its texts, filter, clearing and export to the alarm list, the special
// functions and printing. Built by Alarm::FactoryVRN; GUI thread only.

#include "utility/OperatorFileName.h"
#include "project/AlarmServiceAbs.h"
#include "utility/UpdateObserver.h"

#include <cstdint>
#include <functional>
#include <memory>

class TagRegistry;

namespace Alarm {

class AlarmTextService;
class ServiceBackend;

class ServiceVRN final : public ServiceAbs {
public:
    // The current history time.
    using Clock = std::function<uint32_t()>;

    ServiceVRN(std::shared_ptr<ServiceBackend> backend, std::shared_ptr<AlarmTextService> texts, TagRegistry& tags,
               Clock now);
    ~ServiceVRN() override;
    ServiceVRN(const ServiceVRN&) = delete;
    // The path name the user action log shows for an alarm's tag (none: the log gets no path).
    void SetTagPathNames(std::function<std::string(const TagValue*)> pathName) { m_pathName = std::move(pathName); }
    ServiceVRN& operator=(const ServiceVRN&) = delete;

    bool AttachWindow(WindowAbs* window) override;
    void DetachWindow(WindowAbs* window) override;
    void AppendEntry(const HistoryEntry& entry) override;
    std::size_t GetCount() const override;
    const HistoryEntry* Begin() const override;
    const HistoryEntry* End() const override;
    bool IsAcknowledgeable(const HistoryEntry& entry) const override;
    void AcknowledgeAll(bool useWindowFilter) override;
    void AppendBuiltEntry(const HistoryEntry& entry) override;
    void RefreshWindow() override;
    void Publish() override;
    std::string GetFilterText() const override;
    void SetTextFilter(bool on, const std::string& text) override;
    bool IsTextFilterOn() const override;
    std::string GetText(const HistoryEntry& entry) override;
    void ExportWindowEntries(const KTN::Utility::FileDestination& path, char separator, uint32_t day, bool withoutTextFilter,
                             bool severityColumn) override;
    void ExportHistory(bool system, const KTN::Utility::FileDestination& path, char separator, uint32_t day,
                       bool severityColumn) override;
    void ClearAllHistories() override;
    void StartObserving() override;
    bool ClearHistoryByMask(const std::vector<uint8_t>& mask) override;
    bool ReloadHistory(bool keepUnstored) override;
    bool IsFull() const override;
    void CopyPersistentEntries(std::vector<HistoryEntry>& out) const override;
    void ClearSystemHistory() override;

    // GUI thread: an alarm tag's data object changed.
    void OnTagChanged(DataModel::DataAbs* data);
    ServiceBackend& Backend() { return *m_backend; }

private:
    // The entry's line in the user action log, when the alarm asks for one.
    void LogEntry(const HistoryEntry& entry) const;
    class TagObserver final : public UpdateObserver {
    public:
        explicit TagObserver(ServiceVRN& service) : m_service(service) {}

    private:
        void OnUpdate(DataModel::DataAbs* data) override { m_service.OnTagChanged(data); }
        ServiceVRN& m_service;
    };

    std::shared_ptr<ServiceBackend> m_backend;
    std::shared_ptr<AlarmTextService> m_texts;
    std::function<std::string(const TagValue*)> m_pathName;
    TagRegistry& m_tags;
    Clock m_now;
    TagObserver m_observer{*this};
    bool m_observing = false;
};

} // namespace Alarm
