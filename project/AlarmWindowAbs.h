#pragma once
// The alarm window: what the alarm list control offers the alarm special functions (scrolling,
// acknowledging, views, help) and the alarm service (its entry store and filters). The list
// attaches itself to the service (ServiceAbs::AttachWindow) while its screen is shown; the
// service then pushes entries into it and takes them out again.

#include "project/AlarmHistoryEntry.h"

#include <cstdint>
#include <string>

namespace Alarm {

class ServiceAbs;

class WindowAbs {
public:
    virtual ~WindowAbs() = default;

    // --- operator operations (special functions) ---
    virtual void SelectFirst() = 0;
    virtual void SelectLast() = 0;
    virtual void SelectPreviousLine() = 0;
    virtual void SelectNextLine() = 0;
    virtual void SelectPreviousPage() = 0;
    virtual void SelectNextPage() = 0;
    virtual void AcknowledgeAll(int32_t argument) = 0;
    virtual void AcknowledgeSelected() = 0;
    virtual void SetPriorityOrder(int16_t parameter) = 0;
    virtual void ShowHistory(bool system, int16_t parameter) = 0;
    virtual void SetAutoScrollOff(bool on) = 0;
    virtual void ClearHistoryInMask() = 0;
    virtual void ShowAlarmHelp() = 0;
    virtual void ShowExtension(uint16_t screenId) = 0;
    virtual void Attach() = 0;
    virtual void Detach() = 0;
    virtual ServiceAbs* GetService() = 0;
    virtual ServiceAbs* GetServiceOfList() = 0;

    // --- the service's side: classifying, filtering and the entry store ---
    // Sets the entry's kind (its priority group) from its severity.
    virtual void AssignPriorityGroup(HistoryEntry& entry) = 0;
    // The number filter and the shown view let the entry in.
    virtual bool PassesNumberFilter(const HistoryEntry& entry) = 0;
    virtual bool IsAnyHistoryShown() = 0;
    virtual void RemoveEntryInGroup(const HistoryEntry& entry) = 0;
    virtual void RemoveLastEntryOfAlarm(const HistoryEntry& entry, bool gone) = 0;
    virtual bool IsHistoryShown() = 0;
    virtual bool IsSystemHistoryShown() = 0;
    // When changed: re-lay out and redraw.
    virtual void EndUpdate(bool changed) = 0;
    virtual void ClearEntries() = 0;
    // The number filter alone (alarm index).
    virtual bool IsNumberShown(uint32_t number) = 0;
    // At the end of the entry's group; false when not inserted.
    virtual bool AppendEntry(const HistoryEntry& entry) = 0;
    // At the start of the entry's group (a view being rebuilt, newest first).
    virtual bool InsertEntry(const HistoryEntry& entry) = 0;
    virtual void Invalidate() = 0;
    virtual void RestoreSelection() = 0;
    virtual void SaveSelection() = 0;
    virtual void UpdateScrollTags() = 0;
    virtual void RebuildIfHistoryShown() = 0;
    virtual std::string GetFilterText() = 0;
};

} // namespace Alarm
