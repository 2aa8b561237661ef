#include "objects/SubScreenRegistry.h"

bool SubScreenRegistry::Register(uint32_t id, SubScreenContainer& container)
{
    return m_containers.emplace(id, &container).second;
}

void SubScreenRegistry::Unregister(uint32_t id, const SubScreenContainer& container)
{
    const auto found = m_containers.find(id);
    if (found != m_containers.end() && found->second == &container) {
        m_containers.erase(found);
    }
}

SubScreenContainer* SubScreenRegistry::Find(uint32_t id) const
{
    const auto found = m_containers.find(id);
    return found == m_containers.end() ? nullptr : found->second;
}

std::optional<SubScreenRegistry::SavedPage> SubScreenRegistry::FindSavedPage(uint32_t id) const
{
    const auto found = m_saved.find(id);
    if (found == m_saved.end()) {
        return std::nullopt;
    }
    return found->second;
}
