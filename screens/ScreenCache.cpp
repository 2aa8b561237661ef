/*
 * Keeps objects in two places: m_entries, by key, and m_discarded, the ones waiting to go. Forget,
 * SetPreloadList and DiscardAll move objects from the first to the second, and Discard also takes
 * objects that were never stored. Nothing is deleted here: ReleaseDiscarded hands each object no
 * longer in use to the host, as a screen or as a pop-up.
 */
#include "screens/ScreenCache.h"

#include "objects/containers/SubscribedControl.h"

#include <algorithm>
#include <tuple>

namespace {

constexpr std::uint16_t kCacheNoScreen = 0xFFFF;

} // namespace

ScreenCache::ScreenCache(ScreenCacheHostAbs& host) : m_host(host)
{
    // Room for 64 entries without reallocation, not a limit.
    m_discarded.reserve(64);
}

SubscribedControl* ScreenCache::Find(std::uint16_t screenId, std::uint8_t kind) const
{
    const auto found = m_entries.find(Key(screenId, kind));
    return found == m_entries.end() ? nullptr : found->second;
}

void ScreenCache::Store(std::uint16_t screenId, std::uint8_t kind, SubscribedControl* object)
{
    m_entries.emplace(Key(screenId, kind), object);
}

void ScreenCache::Discard(SubscribedControl* object, std::uint8_t kind)
{
    // A second entry for the same object would have ReleaseDiscarded release it twice.
    const bool listed =
        std::ranges::any_of(m_discarded, [object](const Discarded& entry) { return entry.object == object; });
    if (!listed) {
        m_discarded.push_back({object, kind});
    }
}

bool ScreenCache::Holds(const SubscribedControl& object) const
{
    // Searches by address through all entries, since the caller has the object and not its key.
    return std::ranges::any_of(m_entries, [&object](const auto& entry) { return entry.second == &object; });
}

void ScreenCache::Withdraw(const SubscribedControl& object)
{
    std::erase_if(m_discarded, [&object](const Discarded& entry) { return entry.object == &object; });
}

void ScreenCache::Forget(const SubscribedControl* object)
{
    for (auto entry = m_entries.begin(); entry != m_entries.end(); ++entry) {
        if (entry->second == object) {
            // The entry is read before the erase, which invalidates the iterator; the return then
            // ends the loop. An object not in the cache is left alone.
            Discard(entry->second, static_cast<std::uint8_t>(entry->first >> 16));
            m_entries.erase(entry);
            return;
        }
    }
}

void ScreenCache::SetPreloadList(const std::vector<PreloadItem>& sorted)
{
    const auto byKey = [](const PreloadItem& a, const PreloadItem& b) {
        return std::tie(a.screenId, a.kind) < std::tie(b.screenId, b.kind);
    };
    for (auto entry = m_entries.begin(); entry != m_entries.end();) {
        const auto kind = static_cast<std::uint8_t>(entry->first >> 16);
        // Takes the key apart again: 16711685 is kind 255 in the upper bits and screen 5 in the
        // lower sixteen. The priority 0 is a filler that byKey does not look at.
        const PreloadItem key{static_cast<std::uint16_t>(entry->first & 0xFFFF), kind, 0};
        if (std::binary_search(sorted.begin(), sorted.end(), key, byKey)) {
            ++entry;
            continue;
        }
        Discard(entry->second, kind);
        // erase returns the next entry, so the loop does not advance by itself here.
        entry = m_entries.erase(entry);
    }
}

void ScreenCache::DiscardAll()
{
    for (const auto& [key, object] : m_entries) {
        Discard(object, static_cast<std::uint8_t>(key >> 16));
    }
    m_entries.clear();
}

bool ScreenCache::IsInUse(const Discarded& entry) const
{
    const SubscribedControl& object = *entry.object;
    // An open keyboard is not held back here; the pop-up release checks for that.
    if (object.IsKeyboard()) {
        return false;
    }
    if (m_host.IsShownScreen(object)) {
        return true;
    }
    // The screen a change is asking for is not deleted under it, unless the cache keeps nothing.
    const std::uint16_t requested = m_host.GetRequestedScreenId();
    // During a change from screen 12 to 20, a discarded object with id 20 waits. Once 20 is the
    // current screen this test no longer holds it, and only IsShownScreen can.
    return m_host.GetConfiguredCacheCount() != 0 && requested != kCacheNoScreen && object.GetId() == requested &&
           m_host.GetCurrentScreenId() != requested;
}

void ScreenCache::ReleaseDiscarded()
{
    std::vector<Discarded> waiting;
    std::vector<Discarded> released;
    for (const Discarded& entry : m_discarded) {
        (IsInUse(entry) ? waiting : released).push_back(entry);
    }
    // The list is settled before a release, which may hide a screen and so call back.
    m_discarded = std::move(waiting);
    // Walks a local list, so an object discarded by a callback meanwhile goes to m_discarded and
    // waits for the next call.
    for (const Discarded& entry : released) {
        // A pop-up goes through the pop-up release, which leaves an open one alone.
        if (entry.object->IsKeyboard() || entry.kind != PreloadItem::kMainScreen) {
            m_host.ReleasePopup(*entry.object);
        } else {
            m_host.ReleaseScreen(*entry.object);
        }
    }
}
