/*
 * Picks the newest non-persistent entries of open alarms and merges entry lists by time. The
 * selection comes out newest first, MergeDescending turns two such lists into one that is oldest
 * first, and MergeByTime works that into the loaded entries.
 */
#include "alarms/HistoryMerge.h"

namespace Alarm::HistoryMerge {

std::vector<HistoryEntry> CollectOpenVolatile(const std::vector<HistoryEntry>& entries, const CurrentIndex& current)
{
    std::vector<HistoryEntry> result;
    std::vector<bool> seen(current.size(), false);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const uint16_t number = it->GetSystemNumber();
        if (it->IsSystemEntry() || it->IsPersistent() || number >= current.size() || seen[number]) {
            continue;
        }
        seen[number] = true;
        if (current[number] != -1) {
            result.push_back(*it);
        }
    }
    return result;
}

std::vector<HistoryEntry> MergeDescending(const std::vector<HistoryEntry>& a, const std::vector<HistoryEntry>& b)
{
    std::vector<HistoryEntry> result;
    result.reserve(a.size() + b.size());
    auto ia = a.rbegin();
    auto ib = b.rbegin();
    while (ia != a.rend() || ib != b.rend()) {
        // Both lists are read from the back, oldest first: a = 9, 5 and b = 7, 5 come out as b's
        // 5, a's 5, 7, 9.
        const bool takeB = ia == a.rend() || (ib != b.rend() && ib->GetTime() <= ia->GetTime());
        result.push_back(takeB ? *ib++ : *ia++);
    }
    return result;
}

std::vector<HistoryEntry> MergeByTime(const std::vector<HistoryEntry>& kept, const std::vector<HistoryEntry>& loaded)
{
    std::vector<HistoryEntry> result;
    result.reserve(kept.size() + loaded.size());
    auto k = kept.begin();
    for (const HistoryEntry& entry : loaded) {
        // Strictly less puts a kept entry behind a loaded one of the same time, so later numbering
        // treats the kept one as newer.
        while (k != kept.end() && k->GetTime() < entry.GetTime()) {
            result.push_back(*k++);
        }
        result.push_back(entry);
    }
    result.insert(result.end(), k, kept.end());
    return result;
}

} // namespace Alarm::HistoryMerge
