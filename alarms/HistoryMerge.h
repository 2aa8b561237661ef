#pragma once
// The selections and merges that rebuild the history in memory from the persistent memory
// without losing the entries it does not hold: the newest entries of alarms still open.

#include "project/AlarmHistoryEntry.h"

#include <cstdint>
#include <vector>

namespace Alarm::HistoryMerge {

// One word per alarm index: the sequence number of the alarm's current entry, or -1.
using CurrentIndex = std::vector<int32_t>;

// Walking from the newest: per alarm index the newest non-system entry that is not persistent,
// taken when its alarm is open. Newest first.
std::vector<HistoryEntry> CollectOpenVolatile(const std::vector<HistoryEntry>& entries, const CurrentIndex& current);
// Walking from the newest: per alarm index the newest persistent entry, taken when its alarm is
// open and `unstored` says so of its record index. Copies without record index, newest first.
template <class Unstored>
std::vector<HistoryEntry> CollectOpenPersistent(const std::vector<HistoryEntry>& entries, const CurrentIndex& current,
                                                Unstored unstored);
// Both newest first; the result oldest first, the older entry first (on equal times `b`'s).
std::vector<HistoryEntry> MergeDescending(const std::vector<HistoryEntry>& a, const std::vector<HistoryEntry>& b);
// `kept` and `loaded` oldest first: every kept entry goes before the first loaded entry that is
// not older; on equal times the loaded entry comes first.
std::vector<HistoryEntry> MergeByTime(const std::vector<HistoryEntry>& kept, const std::vector<HistoryEntry>& loaded);

template <class Unstored>
std::vector<HistoryEntry> CollectOpenPersistent(const std::vector<HistoryEntry>& entries, const CurrentIndex& current,
                                                Unstored unstored)
{
    std::vector<HistoryEntry> result;
    std::vector<bool> seen(current.size(), false);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const uint16_t number = it->GetSystemNumber();
        if (it->IsSystemEntry() || !it->IsPersistent() || number >= current.size() || seen[number]) {
            continue;
        }
        seen[number] = true;
        if (current[number] != -1 && unstored(it->GetRecordIndex())) {
            HistoryEntry copy = *it;
            copy.SetRecordIndex(HistoryEntry::NoRecord);
            result.push_back(copy);
        }
    }
    return result;
}

} // namespace Alarm::HistoryMerge
