#pragma once
// The name of each screen id (the screen file's name, with its extension) and where the
// screen's image prefetch list lies in the companion prefetch file.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct ScreenNameEntry {
    std::string name;
    int16_t prefetchCount = 0;
    int32_t prefetchOffset = 0;
};

class ScreenNameTable {
public:
    // A copy of the name; empty when the id is unknown.
    std::string GetName(uint32_t screenId) const;
    // True when the id is known; the outputs are left alone otherwise.
    bool GetPrefetchRange(uint32_t screenId, int16_t& count, int32_t& offset) const;
    // The entry of the id and whether it was added: a present id keeps its entry.
    std::pair<const ScreenNameEntry*, bool> Insert(uint32_t screenId, ScreenNameEntry entry);
    bool Contains(uint32_t screenId) const { return m_entries.count(screenId) != 0; }
    std::size_t Size() const { return m_entries.size(); }
    // Every id, in no particular order.
    std::vector<uint32_t> Ids() const;

private:
    std::unordered_map<uint32_t, ScreenNameEntry> m_entries;
};
