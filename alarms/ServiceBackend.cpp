/*
 * Takes prepared events into the history and carries the result to the window, the tags and the
 * event triggers. ProcessEvent is the main path: it drops events that add nothing, raises the came
 * trigger, completes the event from the alarm's last entry, saves it, then informs the window and
 * the callback. Walks that need an alarm's newest entry run backwards with a seen flag per alarm.
 * Publish writes the pending and full tags; ProcessEvent and the clearing methods do not call it
 * themselves.
 */
#include "alarms/ServiceBackend.h"

#include "alarms/FileSaver.h"
#include "alarms/History.h"
#include "communication/TagSubscriber.h"
#include "project/AlarmServiceAbs.h"
#include "project/AlarmWindowAbs.h"
#include "project/EventManagerAbs.h"
#include "tags/BitTagValue.h"
#include "tags/TagRegistry.h"

#include <stdexcept>

namespace Alarm {

namespace {

constexpr int FirstCameEvent = 21; // 21 error, 22 warning, 23 message

} // namespace

// The history is walked again only after the state went stale, so several changes between two
// reads cost one Compute.
bool PendingAlarmCache::Get()
{
    if (m_stale) {
        m_pending = Compute();
        m_stale = false;
    }
    return m_pending;
}

bool PendingAlarmCache::Compute() const
{
    const std::vector<HistoryEntry>& entries = m_history->GetEntries();
    std::vector<bool> seen(m_alarmCount, false);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const uint16_t number = it->GetSystemNumber();
        if (!it->IsValid() || it->IsSystemEntry() || number >= m_alarmCount || seen[number]) {
            continue;
        }
        // Marked before the test: once the newest entry is judged, an older one must not report
        // the alarm as pending. An acknowledged entry still counts while it is came.
        seen[number] = true;
        if (it->NeedsAcknowledgement() && (it->IsCame() || !it->HasAcknowledgement())) {
            return true;
        }
    }
    return false;
}

// Members are initialised in declaration order, so m_history has to be declared before m_pending
// and m_alarmCount, which read it.
ServiceBackend::ServiceBackend(std::shared_ptr<History> history, std::shared_ptr<FileSaver> saver, Settings settings)
    : m_history(std::move(history)), m_saver(std::move(saver)), m_settings(settings),
      m_pending(m_history, m_history->GetAlarmCount()), m_alarmCount(m_history->GetAlarmCount())
{
    Publish();
}

// Alarm n belongs to tag firstAlarmTagId + n; an id without a bit tag is skipped. Each AddUse
// here, for the tag and for its linked value, is matched by a ReleaseUse in DetachObserver, so the
// two loops must change together.
void ServiceBackend::AttachObserver(DataModel::ObserverAbs* observer, TagRegistry& tags)
{
    for (uint32_t i = 0; i < m_alarmCount; ++i) {
        auto* tag = dynamic_cast<BitTagValue*>(tags.Find(m_settings.firstAlarmTagId + i));
        if (tag == nullptr) {
            continue;
        }
        tag->GetData()->AddObserver(DataModel::ObserverWord::Borrowed(observer));
        TagSubscriptionManager::Instance().AddUse(tag);
        if (TagValue* linked = tag->GetLinkedValue()) {
            TagSubscriptionManager::Instance().AddUse(linked);
        }
    }
}

void ServiceBackend::DetachObserver(DataModel::ObserverAbs* observer, TagRegistry& tags)
{
    for (uint32_t i = 0; i < m_alarmCount; ++i) {
        auto* tag = dynamic_cast<BitTagValue*>(tags.Find(m_settings.firstAlarmTagId + i));
        if (tag == nullptr) {
            continue;
        }
        tag->GetData()->RemoveObserver(observer);
        TagSubscriptionManager::Instance().ReleaseUse(tag);
        if (TagValue* linked = tag->GetLinkedValue()) {
            TagSubscriptionManager::Instance().ReleaseUse(linked);
        }
    }
}

bool ServiceBackend::AttachWindow(WindowAbs* window)
{
    const bool changed = m_window != window;
    m_window = window;
    return changed;
}

void ServiceBackend::DetachWindow(WindowAbs* window)
{
    // A window that detaches after another has been attached must not clear its successor.
    if (m_window == window) {
        m_window = nullptr;
    }
}

// RebuildWindowView indexes its per-alarm flags with the number after this test, so the range
// check must stay.
bool ServiceBackend::IsCountable(const HistoryEntry& entry) const
{
    return entry.IsValid() && (entry.IsSystemEntry() || entry.GetSystemNumber() < m_alarmCount);
}

void ServiceBackend::RefreshWindow()
{
    RebuildWindowView();
    if (m_window != nullptr) {
        m_window->Invalidate();
    }
}

void ServiceBackend::Publish()
{
    if (m_settings.pendingTag != nullptr) {
        m_settings.pendingTag->SetFromBool(m_pending.Get());
    }
    if (m_settings.fullTag != nullptr) {
        m_settings.fullTag->SetFromBool(m_history->IsFull());
    }
}

void ServiceBackend::ClearAll()
{
    m_history->DeleteAlarmRecords({});
    // Brings the entries in memory into line with the deletion; true keeps open persistent entries
    // that have no record to be loaded from.
    m_history->Reload(true);
    m_pending.MarkStale();
    RefreshWindow();
}

void ServiceBackend::ClearSystem()
{
    m_history->DeleteSystemRecords();
    m_history->Reload(true);
    RefreshWindow();
}

void ServiceBackend::ExportHistory(bool system, const KTN::Utility::FileDestination& path, char separator, uint32_t day,
                                   bool severityColumn)
{
    m_saver->Save(m_history->GetEntries(), path, system, severityColumn, separator, day);
}

void ServiceBackend::ExportWindowEntries(const KTN::Utility::FileDestination& path, char separator, uint32_t day, bool withoutTextFilter,
                                         bool severityColumn)
{
    if (m_window == nullptr) {
        return;
    }
    ServiceAbs* service = m_window->GetService();
    std::vector<HistoryEntry> kept;
    for (const HistoryEntry& entry : m_history->GetEntries()) {
        if (!IsCountable(entry) || !m_window->IsNumberShown(entry.GetSystemNumber())) {
            continue;
        }
        if (withoutTextFilter || service == nullptr || HistoryEntry::MatchesTextFilter(entry, *service)) {
            kept.push_back(entry);
        }
    }
    m_saver->Save(kept, path, false, severityColumn, separator, day);
}

void ServiceBackend::DeleteAlarmRecords(const std::vector<uint8_t>& mask)
{
    m_history->DeleteAlarmRecords(mask);
}

bool ServiceBackend::Reload(bool keepUnstored)
{
    m_pending.MarkStale();
    return m_history->Reload(keepUnstored);
}

int ServiceBackend::SaveInHistory(const HistoryEntry& entry)
{
    const int result = m_history->Apply(entry);
    // Apply is virtual, so an override could return a value outside Result.
    if (result != Added && result != NotAdded && result != AddedAfterRebuild) {
        throw std::runtime_error("ServiceBackend::SaveInHistory");
    }
    return result;
}

void ServiceBackend::RaiseCame(const HistoryEntry& event)
{
    // The equality lets through a state of came and nothing else, so came together with a further
    // state flag raises nothing. Severity 1 gives 21 + 1 = 22, a warning.
    if (event.GetStateFlags() == HistoryEntry::StateCame && m_settings.events != nullptr) {
        // The triggers read the value -1 as "no value".
        m_settings.events->RaiseEvent(false, static_cast<std::uint8_t>(FirstCameEvent + event.GetSeverity()),
                                      static_cast<std::uint32_t>(-1));
    }
}

int ServiceBackend::ProcessEvent(const HistoryEntry& original)
{
    HistoryEntry event = original;
    const bool alarm = !event.IsSystemEntry();
    // An alarm event needs its alarm: an acknowledgement of an entry without a tag records nothing.
    if (alarm && (event.GetSystemNumber() >= m_alarmCount || event.GetTag() == nullptr)) {
        return NotAdded;
    }
    // The pointer leads into the history's vector, which SaveInHistory may reallocate or replace,
    // so it must not be used after that call.
    const HistoryEntry* previous = alarm ? m_history->FindLastEntry(event.GetSystemNumber()) : nullptr;
    if (previous != nullptr && HistoryEntry::IsCoveredBy(*previous, event)) {
        return NotAdded;
    }
    RaiseCame(event);
    if (alarm) {
        m_pending.MarkStale();
    }
    // Apply judges a gone event by its predecessor and acknowledgement state, so the inheritance
    // has to come before saving.
    if (previous != nullptr && IsCountable(*previous)) {
        event.InheritFrom(*previous);
    }
    const int result = SaveInHistory(event);
    if (result == NotAdded) {
        return result;
    }
    NotifyWindow(event);
    if (m_entryCallback) {
        m_entryCallback(event);
    }
    return result;
}

void ServiceBackend::NotifyWindow(HistoryEntry entry)
{
    if (m_window == nullptr) {
        return;
    }
    // Works on this method's own copy, so a group set here does not reach the event that
    // ProcessEvent passes to the callback.
    m_window->AssignPriorityGroup(entry);
    UpdateWindow(entry);
}

void ServiceBackend::UpdateWindow(const HistoryEntry& entry)
{
    const bool accepted = m_window->PassesNumberFilter(entry);
    bool changed = false;
    // With history shown, a row leaves here when the history dropped its entry; otherwise the
    // alarm's previous row makes way for the new one.
    if (m_window->IsAnyHistoryShown()) {
        HistoryEntry removed;
        if (m_history->GetLastRemoved(removed)) {
            m_window->RemoveEntryInGroup(removed);
            changed = accepted;
        }
    } else {
        m_window->RemoveLastEntryOfAlarm(entry, entry.IsGone());
        changed = accepted;
    }
    if (accepted &&
        HistoryEntry::IsShownInView(entry, m_window->IsHistoryShown(), m_window->IsSystemHistoryShown())) {
        m_window->AppendEntry(entry);
        changed = true;
    }
    m_window->EndUpdate(changed);
    m_window->UpdateScrollTags();
}

// Returns false only for an empty history; having no window counts as done.
bool ServiceBackend::RebuildWindowView()
{
    if (m_window == nullptr) {
        return true;
    }
    m_window->ClearEntries();
    const std::vector<HistoryEntry>& entries = m_history->GetEntries();
    if (entries.empty()) {
        return false;
    }
    ServiceAbs* service = m_window->GetService();
    std::vector<bool> seen(m_alarmCount, false);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        HistoryEntry entry = *it;
        m_window->AssignPriorityGroup(entry);
        if (!IsCountable(entry)) {
            continue;
        }
        if (!entry.IsSystemEntry()) {
            if (seen[entry.GetSystemNumber()]) {
                continue;
            }
            // Set before the filters: if the newest entry is filtered out, no older entry of the
            // alarm takes its place.
            seen[entry.GetSystemNumber()] = true;
        }
        if (m_window->PassesNumberFilter(entry) &&
            (service == nullptr || HistoryEntry::MatchesTextFilter(entry, *service)) &&
            HistoryEntry::IsShownInView(entry, m_window->IsHistoryShown(), m_window->IsSystemHistoryShown())) {
            m_window->InsertEntry(entry);
        }
    }
    return true;
}

void ServiceBackend::SetTextFilter(bool on, const std::string& text)
{
    m_filterText = text;
    // Turning off a filter that was on needs a rebuild as well; going from off to off just stores
    // the text.
    if (m_filterOn || on) {
        m_filterOn = on;
        if (m_window != nullptr) {
            RebuildWindowView();
            m_window->RebuildIfHistoryShown();
        }
    }
}

bool ServiceBackend::IsFull() const
{
    return m_history->IsFull();
}

const std::vector<HistoryEntry>& ServiceBackend::GetEntries() const
{
    return m_history->GetEntries();
}

std::size_t ServiceBackend::GetCount() const
{
    return m_history->GetCount();
}

void ServiceBackend::CopyPersistentEntries(std::vector<HistoryEntry>& out) const
{
    m_history->CopyPersistentEntries(out);
}

// An alarm that needs acknowledgement qualifies once it is gone; while it is still active, the
// activeAcknowledgement setting decides.
bool ServiceBackend::IsAcknowledgeable(const HistoryEntry& entry) const
{
    if (!entry.NeedsAcknowledgement()) {
        return false;
    }
    return entry.IsGone() || m_settings.activeAcknowledgement;
}

void ServiceBackend::CollectAcknowledgeable(std::vector<HistoryEntry>& out, bool useWindowFilter) const
{
    const std::vector<HistoryEntry>& entries = m_history->GetEntries();
    // The range test below lets a number equal to m_alarmCount through, hence one flag more: 10
    // alarms need indices 0 to 10.
    std::vector<bool> seen(m_alarmCount + 1, false);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const uint16_t number = it->GetSystemNumber();
        if (number > m_alarmCount || it->IsSystemEntry()) {
            continue;
        }
        if (useWindowFilter && m_window != nullptr && !m_window->IsNumberShown(number)) {
            continue;
        }
        if (IsAcknowledgeable(*it) && !seen[number]) {
            out.push_back(*it);
        }
        // Set even when the entry was not collected, so an older entry is not offered in place of
        // the newest.
        seen[number] = true;
    }
}

} // namespace Alarm
