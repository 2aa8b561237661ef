#pragma once
// The entries an alarm list shows, in one contiguous vector, and, while the priority order is on,
// the bounds of its three priority groups: group 2 first, then group 1, then group 0. Insert
// positions come from the bounds, never from a search. The storage is reserved for the whole
// history at once and grows in steps of 256 beyond it; a store that cannot grow stops the
// runtime through the system message channel.

#include "project/AlarmHistoryEntry.h"

#include <array>
#include <cstddef>
#include <vector>

class AlarmEntryStore {
public:
    static constexpr std::size_t kGrowStep = 256;
    static constexpr const char* kNoMemory = "Failed to allocate the history memory !";

    // historyCapacity: the project's alarm history capacity.
    explicit AlarmEntryStore(std::size_t historyCapacity);

    // grouped: the priority order is on and no history view is shown.
    bool Append(const Alarm::HistoryEntry& entry, bool grouped);
    bool Insert(const Alarm::HistoryEntry& entry, bool grouped);
    // Append for a store without groups (a history view), kept inline for the fill of a whole
    // view: one entry after another, where the store has room no more than the copy.
    bool AppendUngrouped(const Alarm::HistoryEntry& entry)
    {
        if (m_entries.size() == m_entries.capacity() && !EnsureCapacity()) {
            return false;
        }
        m_entries.push_back(entry);
        return true;
    }
    // The first entry of the entry's group with its number and kind; false when there is none.
    bool RemoveInGroup(const Alarm::HistoryEntry& entry, bool grouped);
    // The last entry of the same alarm (or system message); false when there is none.
    bool RemoveLastOf(const Alarm::HistoryEntry& entry, bool grouped, Alarm::HistoryEntry* removed = nullptr);
    void Clear();

    std::size_t Size() const { return m_entries.size(); }
    bool Empty() const { return m_entries.empty(); }
    const Alarm::HistoryEntry& At(std::size_t index) const { return m_entries[index]; }
    std::size_t Capacity() const { return m_entries.capacity(); }
    // Start of group 2 (0), of group 1, of group 0, end of group 2, of group 1, of group 0.
    const std::array<std::size_t, 6>& Bounds() const { return m_bounds; }

    // The group of an entry: its kind, 3 counting as 2.
    static int GroupOf(const Alarm::HistoryEntry& entry);

private:
    std::size_t GroupStart(int group, bool grouped) const;
    std::size_t GroupEnd(int group, bool grouped) const;
    void AdjustBounds(int group, bool grouped, int step);
    bool EnsureCapacity();
    bool InsertAt(std::size_t index, const Alarm::HistoryEntry& entry, bool grouped);

    std::size_t m_base;
    std::size_t m_historyCapacity;
    std::vector<Alarm::HistoryEntry> m_entries;
    std::array<std::size_t, 6> m_bounds{};
};
