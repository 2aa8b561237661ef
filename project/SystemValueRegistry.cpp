/*
 * Looks up the values listed under an id without ever adding one. Get throws for a missing or
 * empty list, and Has tells beforehand whether it would.
 */
#include "project/SystemValueRegistry.h"

TagValue* SystemValueRegistry::Get(uint32_t id) const
{
    const auto it = m_values.find(id);
    if (it == m_values.end() || it->second.empty()) {
        throw UnkownSystemValueID(id);
    }
    return it->second.front();
}

const std::vector<TagValue*>& SystemValueRegistry::List(uint32_t id) const
{
    const auto it = m_values.find(id);
    if (it == m_values.end()) {
        throw UnkownSystemValueID(id);
    }
    return it->second;
}

bool SystemValueRegistry::Has(uint32_t id) const
{
    const auto it = m_values.find(id);
    return it != m_values.end() && !it->second.empty();
}
