/*
 * Supplies keyboards by two paths that share Read: GetPopup reads one at once for an opening,
 * LoadStep reads one ahead for the cache. Either way the keyboard becomes a hidden child of the
 * screens, and when a cache is set its address goes into m_owned before the cache receives it.
 * That set decides at closing whether PopupClosed acts at all. Deletion here goes through Delete,
 * reached from PopupClosed or from Release.
 */
#include "screens/PopupLoader.h"

#include "objects/containers/SubscribedControl.h"
#include "screens/ScreenProjectAbs.h"
#include "tags/DisplayableValue.h"

#include <memory>
#include <utility>

namespace {

constexpr std::uint16_t kPopupLoaderNoScreen = 0xFFFF;

// Gives the second half of the cache key. An opening made by LoadStep carries no value, only the
// type code, so a keyboard read ahead is found later by an opening whose value has that type.
std::uint8_t PopupLoaderKindOf(const KeyboardOpening& opening)
{
    const int kind = opening.value != nullptr ? TagValue::GetValueTypeOrDefault(opening.value->GetValue())
                                              : opening.valueTypeCode;
    return static_cast<std::uint8_t>(kind);
}

} // namespace

PopupLoader::PopupLoader(ScreenProjectAbs& project, CGUICompositeObject& screens,
                         std::function<bool(const SubscribedControl*)> isOpen)
    : m_project(project), m_screens(screens), m_isOpen(std::move(isOpen))
{
}

void PopupLoader::SetCache(PopupCacheAbs* cache)
{
    m_cache = cache;
    // Without a cache what is left is the pop-up stack's and the screens'.
    m_owned.clear();
}

SubscribedControl* PopupLoader::Read(const KeyboardOpening& opening)
{
    // m_reader is used unchecked: GetPopup and LoadStep both test it before they call.
    std::unique_ptr<SubscribedControl> read = m_reader->ReadKeyboard(
        &m_screens, m_project.GetProjectRoot(), m_project.GetSystemScreenFilePath(opening.screenWord), opening);
    if (!read) {
        return nullptr;
    }
    // From here no smart pointer guards the keyboard. It is hidden before it is added, so the
    // screens never hold it as a visible child in between.
    SubscribedControl* keyboard = read.release();
    keyboard->SetInvisible(true);
    m_screens.AddObject(keyboard);
    return keyboard;
}

SubscribedControl* PopupLoader::GetPopup(const KeyboardOpening& opening)
{
    const std::uint16_t id = opening.screenWord;
    if (m_reader == nullptr || id == kNeverPopup || id == kPopupLoaderNoScreen) {
        return nullptr;
    }
    const std::uint8_t kind = PopupLoaderKindOf(opening);
    if (m_cache != nullptr) {
        SubscribedControl* cached = m_cache->FindCachedPopup(id, kind);
        // One keyboard edits one entry: while the cached one is open another is read.
        if (cached != nullptr && !m_isOpen(cached)) {
            return cached;
        }
        // Reached when nothing is cached for the key or the cached keyboard is open.
        m_cache->DropKeyboardRequests(id, kind);
    }
    SubscribedControl* keyboard = Read(opening);
    if (keyboard != nullptr && m_cache != nullptr) {
        // Recorded whether or not the cache keeps it: PopupClosed ignores a keyboard that is
        // missing from this set.
        m_owned.insert(keyboard);
        m_cache->AddPopup(id, kind, keyboard);
    }
    return keyboard;
}

void PopupLoader::LoadStep(std::uint16_t screenId, std::uint8_t kind)
{
    if (m_reader == nullptr || m_cache == nullptr || screenId == kNeverPopup || screenId == kPopupLoaderNoScreen) {
        return;
    }
    if (m_cache->FindCachedPopup(screenId, kind) != nullptr || !m_cache->HasMemory()) {
        return;
    }
    // Read for no entry yet: its opening binds it to the value it edits.
    KeyboardOpening opening;
    opening.screenWord = screenId;
    opening.valueTypeCode = kind;
    if (SubscribedControl* keyboard = Read(opening)) {
        m_owned.insert(keyboard);
        m_cache->AddPopup(screenId, kind, keyboard);
    }
}

bool PopupLoader::LoadIntoPopup(std::uint16_t screenId, SubscribedControl& keyboard)
{
    if (m_reader == nullptr) {
        return false;
    }
    return m_reader->ReadLayoutInto(keyboard, m_project.GetProjectRoot(), m_project.GetSystemScreenFilePath(screenId),
                                    screenId);
}

bool PopupLoader::OwnsPopup(const SubscribedControl& popup) const
{
    return m_owned.contains(&popup);
}

void PopupLoader::PopupClosed(SubscribedControl& popup)
{
    if (m_cache == nullptr || !OwnsPopup(popup)) {
        return;
    }
    popup.SetInvisible(true);
    if (m_cache->HoldsPopup(popup)) {
        return;
    }
    // Let go by the cache while open, or never kept: it may still wait on the discard list.
    m_cache->WithdrawDiscarded(popup);
    // The discard entry had to go first, because ScreenCache::ReleaseDiscarded dereferences the
    // objects it lists.
    Delete(popup);
}

void PopupLoader::Release(SubscribedControl& popup)
{
    // An open one is deleted when it closes.
    if (m_isOpen(&popup)) {
        return;
    }
    Delete(popup);
}

void PopupLoader::Delete(SubscribedControl& popup)
{
    // The set and the screens must both let go before the delete. A leftover address could later
    // match a new keyboard allocated at the same place, and the screens would keep a dangling
    // child.
    m_owned.erase(&popup);
    m_screens.RemoveObject(&popup);
    delete &popup;
}
