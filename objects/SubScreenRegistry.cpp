/*
 * Keeps lookups from container ids to live containers, saved pages and waiting buttons. Containers
 * and buttons are held as plain pointers, so each must be withdrawn, through Unregister or
 * ForgetButton, before it is destroyed. Saved pages are plain values and do not depend on their
 * container's lifetime.
 */
#include "objects/SubScreenRegistry.h"

#include "objects/SubScreenContainer.h"

bool SubScreenRegistry::Register(uint32_t id, SubScreenContainer& container)
{
    // emplace leaves an existing entry untouched and reports false, which is how the first
    // container keeps the id.
    return m_containers.emplace(id, &container).second;
}

void SubScreenRegistry::Unregister(uint32_t id, const SubScreenContainer& container)
{
    const auto found = m_containers.find(id);
    // The pointer is compared as well as the id, so a container that was refused cannot remove the
    // one that holds the id. An id already cleared is simply not found.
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

namespace {

// Goto (4610) lies between these values but is left out, so a range test would be wrong here.
bool SubScreenIsEndFunction(uint16_t functionId)
{
    return functionId == static_cast<uint16_t>(SubScreenFunction::Next) ||
           functionId == static_cast<uint16_t>(SubScreenFunction::Previous) ||
           functionId == static_cast<uint16_t>(SubScreenFunction::First) ||
           functionId == static_cast<uint16_t>(SubScreenFunction::Last);
}

} // namespace

void SubScreenRegistry::RegisterNavigationButton(uint32_t containerId, CGUIObject& button, uint16_t functionId)
{
    SubScreenContainer* container = Find(containerId);
    if (container == nullptr) {
        if (SubScreenIsEndFunction(functionId)) {
            // The check above makes the cast valid. Several buttons may wait under one id, which
            // is why this is a multimap.
            m_pending.emplace(containerId, PendingButton{&button, static_cast<SubScreenFunction>(functionId)});
        }
        return;
    }
    if (SubScreenIsEndFunction(functionId)) {
        container->AddNavigationButton(button, static_cast<SubScreenFunction>(functionId));
    } else {
        container->ApplyAtFirstPageState();
    }
}

std::vector<CGUIObject*> SubScreenRegistry::PendingButtons(uint32_t containerId, SubScreenFunction function) const
{
    std::vector<CGUIObject*> buttons;
    // An id without waiting buttons gives an empty range and so an empty result.
    const auto [first, last] = m_pending.equal_range(containerId);
    for (auto it = first; it != last; ++it) {
        if (it->second.function == function) {
            buttons.push_back(it->second.button);
        }
    }
    return buttons;
}

void SubScreenRegistry::ForgetButton(const CGUIObject& button)
{
    // The button's container id is not known here, so the entries of all ids are searched, and
    // then every registered container is told.
    std::erase_if(m_pending, [&](const auto& entry) { return entry.second.button == &button; });
    for (const auto& [id, container] : m_containers) {
        container->ForgetNavigationButton(button);
    }
}
