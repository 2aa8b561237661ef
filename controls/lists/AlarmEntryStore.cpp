/*
 * Keeps alarm entries in one contiguous list, either plain or divided into three groups stored in
 * the order 2, 1, 0. In grouped use, m_bounds holds each group's start and end index, and every
 * insertion or removal shifts them along with the list. Ungrouped calls leave the bounds alone, so
 * the grouped flag must stay the same between two calls of Clear.
 */
#include "controls/lists/AlarmEntryStore.h"

#include "utility/SystemMessagePosters.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace {

enum Bound : std::size_t { kStart2, kStart1, kStart0, kEnd2, kEnd1, kEnd0 };

void PostNoHistoryMemory()
{
    SystemMessage::PostError(AlarmEntryStore::kNoMemory, SystemMessage::Action::ShutDown);
}

} // namespace

AlarmEntryStore::AlarmEntryStore(std::size_t historyCapacity)
    : m_base(historyCapacity + kGrowStep), m_historyCapacity(historyCapacity)
{
}

int AlarmEntryStore::GroupOf(const Alarm::HistoryEntry& entry)
{
    const int kind = entry.GetKind();
    return kind >= 2 ? 2 : kind;
}

std::size_t AlarmEntryStore::GroupStart(int group, bool grouped) const
{
    if (!grouped) {
        return 0;
    }
    // Group 2 is stored first, so its start is always 0.
    return group == 0 ? m_bounds[kStart0] : group == 1 ? m_bounds[kStart1] : 0;
}

std::size_t AlarmEntryStore::GroupEnd(int group, bool grouped) const
{
    if (!grouped) {
        return m_entries.size();
    }
    return group == 0 ? m_bounds[kEnd0] : group == 1 ? m_bounds[kEnd1] : m_bounds[kEnd2];
}

void AlarmEntryStore::AdjustBounds(int group, bool grouped, int step)
{
    // With two entries in group 2, three in group 1 and one in group 0, the ends are 2, 5 and 6.
    // Adding to group 1 moves its end to 6 and group 0 to 6..7; group 2 stays.
    if (!grouped) {
        return;
    }
    // A change in a group moves every group stored after it.
    static constexpr Bound kMoved[3][5] = {{kEnd0},
                                           {kEnd1, kStart0, kEnd0},
                                           {kEnd2, kStart1, kEnd1, kStart0, kEnd0}};
    // The shorter rows are padded with zeros, which would read as kStart2; these counts stop the
    // loop before them.
    static constexpr std::size_t kCounts[3] = {1, 3, 5};
    for (std::size_t i = 0; i < kCounts[group]; ++i) {
        // A step of -1 wraps to the largest size_t, and the unsigned addition then subtracts one.
        m_bounds[kMoved[group][i]] += static_cast<std::size_t>(step);
    }
}

bool AlarmEntryStore::EnsureCapacity()
{
    if (m_entries.size() < m_entries.capacity()) {
        return true;
    }
    const std::size_t needed = m_entries.size() + 1;
    // Beyond the base, capacity grows in whole steps: with a base of 110 and a step of 10, a full
    // list of 110 needs 111 and reserves 120.
    const std::size_t wanted = needed < m_base ? m_base : m_base + ((needed - m_base) / kGrowStep + 1) * kGrowStep;
    try {
        m_entries.reserve(wanted);
    } catch (const std::bad_alloc&) {
        PostNoHistoryMemory();
        return false;
    } catch (const std::length_error&) {
        PostNoHistoryMemory();
        return false;
    }
    return true;
}

bool AlarmEntryStore::InsertAt(std::size_t index, const Alarm::HistoryEntry& entry, bool grouped)
{
    AdjustBounds(GroupOf(entry), grouped, +1);
    m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(index), entry);
    return true;
}

bool AlarmEntryStore::Append(const Alarm::HistoryEntry& entry, bool grouped)
{
    // Capacity comes first, so a failed allocation changes neither bounds nor list. The index is
    // worked out before InsertAt moves the bounds.
    return EnsureCapacity() && InsertAt(GroupEnd(GroupOf(entry), grouped), entry, grouped);
}

bool AlarmEntryStore::Insert(const Alarm::HistoryEntry& entry, bool grouped)
{
    return EnsureCapacity() && InsertAt(GroupStart(GroupOf(entry), grouped), entry, grouped);
}

bool AlarmEntryStore::RemoveInGroup(const Alarm::HistoryEntry& entry, bool grouped)
{
    const int group = GroupOf(entry);
    const std::size_t end = std::min(GroupEnd(group, grouped), m_entries.size());
    for (std::size_t i = GroupStart(group, grouped); i < end; ++i) {
        const Alarm::HistoryEntry& shown = m_entries[i];
        // The exact kind is compared because group 2 gathers all kinds from 2 upwards.
        if (shown.GetSystemNumber() == entry.GetSystemNumber() && shown.GetKind() == entry.GetKind()) {
            AdjustBounds(group, grouped, -1);
            m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

bool AlarmEntryStore::RemoveLastOf(const Alarm::HistoryEntry& entry, bool grouped, Alarm::HistoryEntry* removed)
{
    for (std::size_t i = m_entries.size(); i-- > 0;) {
        const Alarm::HistoryEntry& shown = m_entries[i];
        // The kind may differ from the given entry's, so the search covers the whole list, newest
        // position first, and the bounds follow the group of the entry found.
        if (shown.GetSystemNumber() == entry.GetSystemNumber() && shown.IsSystemEntry() == entry.IsSystemEntry()) {
            if (removed != nullptr) {
                *removed = shown;
            }
            // Must run before the erase, after which shown no longer refers to the removed entry.
            AdjustBounds(GroupOf(shown), grouped, -1);
            m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

void AlarmEntryStore::Clear()
{
    m_entries.clear();
    m_bounds = {};
    try {
        m_entries.reserve(m_base);
    } catch (const std::exception&) {
        // The capacity check below reports it.
    }
    // Measured against the history capacity, not the larger base, so missing only the spare step
    // is no error.
    if (m_entries.capacity() < m_historyCapacity) {
        PostNoHistoryMemory();
    }
}
