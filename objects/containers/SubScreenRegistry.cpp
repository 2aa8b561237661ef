/*
 * Looks up sub-screen containers by id and pairs navigation buttons with them, whichever of the
 * two is read first. A button whose container cannot be found yet waits in m_pending, and
 * AddContainer hands it over when a matching container arrives. Each hand-over goes through
 * Attach, which also notes the pair in m_attached so that ForgetButton can reach the containers
 * holding the button. The maps hold plain pointers, so an object's entries have to go before the
 * object does.
 */
#include "objects/containers/SubScreenRegistry.h"

#include "objects/containers/SubScreenContainer.h"

bool SubScreenRegistry::Register(uint32_t id, SubScreenContainer& container)
{
    // emplace leaves an existing entry alone: the first container keeps the id, a second one gets
    // false, and registering the same container again gives true.
    const auto [entry, added] = m_containers.emplace(id, &container);
    return added || entry->second == &container;
}

void SubScreenRegistry::Unregister(uint32_t id, const SubScreenContainer& container)
{
    const auto found = m_containers.find(id);
    // A container that was refused the id must not remove the entry of the one that holds it.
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

bool SubScreenIsEndFunction(uint16_t functionId)
{
    return functionId == static_cast<uint16_t>(SubScreenFunction::Next) ||
           functionId == static_cast<uint16_t>(SubScreenFunction::Previous) ||
           functionId == static_cast<uint16_t>(SubScreenFunction::First) ||
           functionId == static_cast<uint16_t>(SubScreenFunction::Last);
}

} // namespace

void SubScreenRegistry::RegisterNavigationButton(uint32_t containerId, CGUIObject& button, uint16_t functionId,
                                                 ReadScreen screen)
{
    // With a screen given, only that screen's container will do; there is no fallback to the one
    // registered under the id.
    SubScreenContainer* container = screen ? FindOfScreen(*screen, containerId) : Find(containerId);
    if (container == nullptr) {
        if (SubScreenIsEndFunction(functionId)) {
            m_pending.emplace(containerId, PendingButton{&button, static_cast<SubScreenFunction>(functionId), screen});
        }
        return;
    }
    if (SubScreenIsEndFunction(functionId)) {
        Attach(button, *container, static_cast<SubScreenFunction>(functionId));
    } else {
        container->ApplyAtFirstPageState();
    }
}

std::vector<CGUIObject*> SubScreenRegistry::PendingButtons(uint32_t containerId, SubScreenFunction function) const
{
    std::vector<CGUIObject*> buttons;
    const auto [first, last] = m_pending.equal_range(containerId);
    for (auto it = first; it != last; ++it) {
        if (it->second.function == function) {
            buttons.push_back(it->second.button);
        }
    }
    return buttons;
}

void SubScreenRegistry::AddContainer(uint32_t containerId, SubScreenContainer& container, ReadScreen screen,
                                     bool registered)
{
    if (screen) {
        // Unlike Register, a later container of the same screen and id replaces the earlier one.
        m_ofScreens[{*screen, containerId}] = &container;
    }
    const auto [first, last] = m_pending.equal_range(containerId);
    for (auto it = first; it != last; ++it) {
        const ReadScreen& waiting = it->second.screen;
        // A button waiting for screen 5 goes only to a container read into screen 5; one without a
        // screen goes only to a registered container. The entry stays in m_pending, so a container
        // read later under the same id gets the button too.
        if (waiting ? waiting == screen : registered) {
            Attach(*it->second.button, container, it->second.function);
        }
    }
}

void SubScreenRegistry::ClearPendingButtons()
{
    // Buttons that wait for a particular screen stay until ForgetButton removes them.
    std::erase_if(m_pending, [](const auto& entry) { return !entry.second.screen; });
}

SubScreenContainer* SubScreenRegistry::FindOfScreen(uint16_t screen, uint32_t containerId) const
{
    const auto found = m_ofScreens.find({screen, containerId});
    return found == m_ofScreens.end() ? nullptr : found->second;
}

void SubScreenRegistry::Attach(CGUIObject& button, SubScreenContainer& container, SubScreenFunction function)
{
    container.AddNavigationButton(button, function);
    m_attached.emplace(&button, &container);
}

void SubScreenRegistry::ForgetButton(const CGUIObject& button)
{
    std::erase_if(m_pending, [&](const auto& entry) { return entry.second.button == &button; });
    // The containers that took it may belong to a screen that is not shown now, and so be out of
    // the registry: they are told all the same, or they would keep a button that is gone.
    const auto [first, last] = m_attached.equal_range(&button);
    for (auto it = first; it != last; ++it) {
        it->second->ForgetNavigationButton(button);
    }
    m_attached.erase(first, last);
}

// Leaves m_containers to Unregister, and m_pending untouched, so waiting buttons can still join
// the next container with this id.
void SubScreenRegistry::ForgetContainer(const SubScreenContainer& container)
{
    std::erase_if(m_attached, [&](const auto& entry) { return entry.second == &container; });
    std::erase_if(m_ofScreens, [&](const auto& entry) { return entry.second == &container; });
}
