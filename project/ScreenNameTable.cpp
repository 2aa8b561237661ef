/*
 * Keeps one entry per screen id in a hash map; lookups go through find, so asking for an unknown
 * id adds no entry.
 */
#include "project/ScreenNameTable.h"

std::string ScreenNameTable::GetName(uint32_t screenId) const
{
    const auto it = m_entries.find(screenId);
    return it == m_entries.end() ? std::string() : it->second.name;
}

bool ScreenNameTable::GetPrefetchRange(uint32_t screenId, int16_t& count, int32_t& offset) const
{
    const auto it = m_entries.find(screenId);
    if (it == m_entries.end()) {
        return false;
    }
    count = it->second.prefetchCount;
    offset = it->second.prefetchOffset;
    return true;
}

std::pair<const ScreenNameEntry*, bool> ScreenNameTable::Insert(uint32_t screenId, ScreenNameEntry entry)
{
    // emplace leaves a present entry as it is, and the returned pointer survives later inserts
    // because unordered_map never moves its elements.
    const auto [it, added] = m_entries.emplace(screenId, std::move(entry));
    return {&it->second, added};
}

std::vector<uint32_t> ScreenNameTable::Ids() const
{
    std::vector<uint32_t> ids;
    ids.reserve(m_entries.size());
    for (const auto& [id, entry] : m_entries) {
        ids.push_back(id);
    }
    return ids;
}
