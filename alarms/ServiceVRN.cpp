/*
 * Adds to the shared ServiceBackend what it is not given elsewhere: time stamps for events, lines
 * in the user action log and the moment of publishing. Tag changes, acknowledgements and entries
 * from callers all meet in AppendEntry, which stores first and logs afterwards. Acknowledging and
 * a successful reload end with Publish, while a tag change does not call it here. The remaining
 * calls go straight through to the backend. Observation lasts from StartObserving until
 * destruction.
 */
#include "alarms/ServiceVRN.h"

#include "alarms/AlarmEvent.h"
#include "alarms/AlarmTextService.h"
#include "alarms/ServiceBackend.h"
#include "tags/BitTagValue.h"
#include "tags/TagRegistry.h"
#include "tags/UserLoggerAbs.h"

#include <stdexcept>

namespace Alarm {

ServiceVRN::ServiceVRN(std::shared_ptr<ServiceBackend> backend, std::shared_ptr<AlarmTextService> texts,
                       TagRegistry& tags, Clock now)
    : m_backend(std::move(backend)), m_texts(std::move(texts)), m_tags(tags), m_now(std::move(now))
{
}

// The observer is a member of this object, so it must be detached before the members are
// destroyed. The flag skips this when observation was never started.
ServiceVRN::~ServiceVRN()
{
    if (m_observing) {
        m_backend->DetachObserver(&m_observer, m_tags);
    }
}

bool ServiceVRN::AttachWindow(WindowAbs* window)
{
    return m_backend->AttachWindow(window);
}

void ServiceVRN::DetachWindow(WindowAbs* window)
{
    m_backend->DetachWindow(window);
}

void ServiceVRN::AppendEntry(const HistoryEntry& entry)
{
    const int result = m_backend->ProcessEvent(entry);
    // The result comes as a plain int, so a value outside the three known ones is thrown on
    // instead of being logged. NotAdded (1) passes this check but gets no log line; 0 and 2 both
    // mean that the history took the entry.
    if (result != ServiceBackend::Added && result != ServiceBackend::NotAdded &&
        result != ServiceBackend::AddedAfterRebuild) {
        throw std::runtime_error("ServiceVRN::AppendEntry");
    }
    if (result != ServiceBackend::NotAdded) {
        LogEntry(entry);
    }
}

void ServiceVRN::LogEntry(const HistoryEntry& entry) const
{
    UserLoggerAbs* log = UserLoggerAbs::Instance();
    if (log == nullptr || entry.IsSystemEntry() || !entry.IsLogged()) {
        return;
    }
    UserLogAlarmLine line;
    line.logged = true;
    line.severity = entry.GetSeverity();
    // Without a path-name function, a tag or a text service the field concerned stays empty, and
    // the line is still written.
    line.tagPathName = m_pathName && entry.GetTag() != nullptr ? m_pathName(entry.GetTag()) : std::string();
    line.state = entry.GetStateText();
    line.text = m_texts ? m_texts->GetText(entry) : std::string();
    log->LogAlarmEntry(line);
}

std::size_t ServiceVRN::GetCount() const
{
    return m_backend->GetCount();
}

const HistoryEntry* ServiceVRN::Begin() const
{
    // The pointers from Begin and End lead into the backend's own vector and hold only until that
    // vector changes. For an empty history both are equal, so a loop between them does nothing.
    return m_backend->GetEntries().data();
}

const HistoryEntry* ServiceVRN::End() const
{
    return m_backend->GetEntries().data() + m_backend->GetEntries().size();
}

bool ServiceVRN::IsAcknowledgeable(const HistoryEntry& entry) const
{
    return m_backend->IsAcknowledgeable(entry);
}

void ServiceVRN::AcknowledgeAll(bool useWindowFilter)
{
    // The candidates are collected into a separate vector first, because each AppendEntry may
    // change the history. Publish follows the loop, so ten acknowledgements lead to one call here.
    std::vector<HistoryEntry> waiting;
    m_backend->CollectAcknowledgeable(waiting, useWindowFilter);
    for (const HistoryEntry& entry : waiting) {
        AppendEntry(Event::AcknowledgementFor(entry, m_now()));
    }
    m_backend->Publish();
}

// Takes the alarm entry to be acknowledged, not a finished acknowledgement; that is built from it
// with the current time.
void ServiceVRN::AppendBuiltEntry(const HistoryEntry& entry)
{
    AppendEntry(Event::AcknowledgementFor(entry, m_now()));
    m_backend->Publish();
}

void ServiceVRN::RefreshWindow()
{
    m_backend->RefreshWindow();
}

void ServiceVRN::Publish()
{
    m_backend->Publish();
}

std::string ServiceVRN::GetFilterText() const
{
    return m_backend->GetFilterText();
}

void ServiceVRN::SetTextFilter(bool on, const std::string& text)
{
    m_backend->SetTextFilter(on, text);
}

bool ServiceVRN::IsTextFilterOn() const
{
    return m_backend->IsTextFilterOn();
}

std::string ServiceVRN::GetText(const HistoryEntry& entry)
{
    return m_texts->GetText(entry);
}

void ServiceVRN::ExportWindowEntries(const KTN::Utility::FileDestination& path, char separator, uint32_t day, bool withoutTextFilter,
                                     bool severityColumn)
{
    m_backend->ExportWindowEntries(path, separator, day, withoutTextFilter, severityColumn);
}

void ServiceVRN::ExportHistory(bool system, const KTN::Utility::FileDestination& path, char separator, uint32_t day,
                               bool severityColumn)
{
    m_backend->ExportHistory(system, path, separator, day, severityColumn);
}

void ServiceVRN::ClearAllHistories()
{
    m_backend->ClearAll();
    if (UserLoggerAbs* log = UserLoggerAbs::Instance()) {
        log->LogClearAllHistories();
    }
}

void ServiceVRN::StartObserving()
{
    // A repeated call must not attach the observer twice.
    if (!m_observing) {
        m_backend->AttachObserver(&m_observer, m_tags);
        m_observing = true;
    }
}

bool ServiceVRN::ClearHistoryByMask(const std::vector<uint8_t>& mask)
{
    m_backend->DeleteAlarmRecords(mask);
    return true;
}

bool ServiceVRN::ReloadHistory(bool keepUnstored)
{
    if (!m_backend->Reload(keepUnstored)) {
        return false;
    }
    m_backend->Publish();
    return true;
}

bool ServiceVRN::IsFull() const
{
    return m_backend->IsFull();
}

void ServiceVRN::CopyPersistentEntries(std::vector<HistoryEntry>& out) const
{
    m_backend->CopyPersistentEntries(out);
}

void ServiceVRN::ClearSystemHistory()
{
    m_backend->ClearSystem();
    if (UserLoggerAbs* log = UserLoggerAbs::Instance()) {
        log->LogClearSystemHistory();
    }
}

void ServiceVRN::OnTagChanged(DataModel::DataAbs* data)
{
    // The cast also gives null when no tag was found, so unknown data objects and tags that are
    // not bit tags both end here. The bit is read when this runs, so the event follows the tag's
    // value at that moment.
    auto* tag = dynamic_cast<BitTagValue*>(m_tags.FindByData(data));
    if (tag == nullptr) {
        return;
    }
    AppendEntry(Event::FromTag(*tag, tag->AsBool() ? Event::Came : Event::Gone, m_now()));
}

} // namespace Alarm
