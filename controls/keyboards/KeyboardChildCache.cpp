/*
 * Keeps the children and registrations of screen layouts aside, by screen id. Store merges a
 * layout in, Take moves it out whole, and the Release calls delete it. Ownership sits in the
 * children list alone; the other members are plain pointers, good only as long as those children
 * live.
 */
#include "controls/keyboards/KeyboardChildCache.h"

#include "platform/kit/CGUIObject.h"

namespace {

std::vector<ScreenObjectInterface*> SubscribedChildrenOf(const KeyboardLayout& layout)
{
    std::vector<ScreenObjectInterface*> children;
    for (const auto& entry : layout.subscribers) {
        children.push_back(entry.first);
    }
    return children;
}

void DeleteLayoutChildren(KeyboardLayout& layout)
{
    // Last first, as the kit deletes a composite's children: a child may still reach a sibling
    // read before it while it goes.
    while (!layout.children.empty()) {
        layout.children.pop_back();
    }
}

} // namespace

KeyboardChildCache::KeyboardChildCache() = default;

KeyboardChildCache::~KeyboardChildCache() { ReleaseAll(); }

void KeyboardChildCache::Store(std::uint16_t screenId, KeyboardLayout layout)
{
    // A new id starts with an empty layout. Under a known id the new children go behind the old
    // ones: two kept and three stored make five.
    KeyboardLayout& kept = m_layouts[screenId];
    for (auto& child : layout.children) {
        kept.children.push_back(std::move(child));
    }
    kept.subscribers.insert(kept.subscribers.end(), layout.subscribers.begin(), layout.subscribers.end());
    kept.registered.insert(kept.registered.end(), layout.registered.begin(), layout.registered.end());
    // A later part without a list leaves the list of an earlier part in place.
    if (layout.listTarget != nullptr) {
        kept.listTarget = layout.listTarget;
    }
}

std::unique_ptr<KeyboardLayout> KeyboardChildCache::Take(std::uint16_t screenId)
{
    const auto found = m_layouts.find(screenId);
    if (found == m_layouts.end()) {
        return nullptr;
    }
    // Moved out before the erase, which would otherwise delete the children.
    auto layout = std::make_unique<KeyboardLayout>(std::move(found->second));
    m_layouts.erase(found);
    return layout;
}

std::vector<ScreenObjectInterface*> KeyboardChildCache::Release(std::uint16_t screenId)
{
    const auto found = m_layouts.find(screenId);
    if (found == m_layouts.end()) {
        return {};
    }
    // Collected first, since the erase takes the list away. The children are gone when the caller
    // gets these pointers: they serve as lookup keys and must not be dereferenced.
    std::vector<ScreenObjectInterface*> subscribed = SubscribedChildrenOf(found->second);
    DeleteLayoutChildren(found->second);
    m_layouts.erase(found);
    return subscribed;
}

std::vector<ScreenObjectInterface*> KeyboardChildCache::ReleaseAll()
{
    std::vector<ScreenObjectInterface*> subscribed;
    for (auto& [id, layout] : m_layouts) {
        const std::vector<ScreenObjectInterface*> children = SubscribedChildrenOf(layout);
        subscribed.insert(subscribed.end(), children.begin(), children.end());
        DeleteLayoutChildren(layout);
    }
    m_layouts.clear();
    return subscribed;
}
