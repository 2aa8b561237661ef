/*
 * Forwards system messages and export commands to the alarm service for as long as it lives.
 * Messages are queued for the GUI thread, while exports call the service directly on the caller's
 * thread.
 */
#include "alarms/ServiceAdapters.h"

#include "project/AlarmServiceAbs.h"
#include "utility/GuiCallQueue.h"

#include <stdexcept>

namespace Alarm {

void SystemMessageEntries::AppendSystemMessageEntry(uint16_t id, uint32_t kind, uint32_t sortableSeconds)
{
    if (kind > 2) {
        return;
    }
    HistoryEntry entry = HistoryEntry::FromSystemMessage(kind, id, sortableSeconds);
    entry.SetPersistent();
    // Messages come from any thread; the history is the GUI thread's.
    GuiCallQueue::Instance().Post([service = m_service, entry] {
        if (const std::shared_ptr<ServiceAbs> alive = service.lock()) {
            alive->AppendEntry(entry);
        }
    });
}

void FileExportTarget::ExportWindowEntries(const KTN::Utility::FileDestination& path, int8_t separator, int32_t day,
                                           bool withoutTextFilter, bool severityColumn)
{
    // The locked pointer keeps the service alive until the export returns.
    if (const std::shared_ptr<ServiceAbs> service = m_service.lock()) {
        service->ExportWindowEntries(path, static_cast<char>(separator), static_cast<uint32_t>(day), withoutTextFilter,
                                     severityColumn);
    }
}

void FileExportTarget::ExportHistory(bool system, const KTN::Utility::FileDestination& path, int8_t separator, int32_t day,
                                     bool severityColumn)
{
    if (const std::shared_ptr<ServiceAbs> service = m_service.lock()) {
        service->ExportHistory(system, path, static_cast<char>(separator), static_cast<uint32_t>(day), severityColumn);
    }
}

} // namespace Alarm
