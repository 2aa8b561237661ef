/*
 * Supplies screens from the cache or from one of two loaders: the foreground one reads a requested
 * screen at once, the background one reads expected screens in slices. BuildPreloadList turns a
 * change into a ranked queue, and repeated ProcessQueue calls work it off one step at a time. Main
 * screens from either loader pass through AddLoadedScreen, which hands them to the kit parent and
 * then to the cache policy; pop-ups are read by a separate loader that uses the same cache. The
 * policy calls back into this class to learn what is shown and to have objects deleted.
 */
#include "screens/ScreenLoadManager.h"

#include "objects/containers/SubscribedControl.h"
#include "platform/kit/CGUICompositeObject.h"
#include "screens/PopupLoadingAbs.h"
#include "screens/PreloadList.h"
#include "screens/ScreenProjectAbs.h"

#include <algorithm>

namespace {

constexpr std::uint16_t kLoadNoScreen = 0xFFFF;
// Never read as a pop-up or keyboard.
constexpr std::uint16_t kLoadSystemScreen = 65000;

std::vector<PreloadItem> LinkedItems(const SubscribedControl& screen)
{
    std::vector<PreloadItem> items;
    for (const PreloadEntry& entry : screen.GetPrefetchList()) {
        items.push_back({entry.screenId, entry.a, entry.b});
    }
    return items;
}

} // namespace

// The limits are derived from m_configuredCount, which must therefore stay declared before them. A
// count of 5 gives a preload limit of 5, -1 gives no limit, and 0 turns preloading off.
ScreenLoadManager::ScreenLoadManager(ScreenProjectAbs& project, const ObjectReaderTable& readers,
                                     CGUICompositeObject& screens)
    : m_project(project),
      m_screens(screens),
      m_configuredCount(project.GetScreenCacheMaxCount()),
      m_preloadingConfigured(m_configuredCount != 0),
      m_preloadingOn(m_preloadingConfigured),
      m_preloadLimit(m_configuredCount < 0 ? kNoPreloadLimit : static_cast<std::uint32_t>(m_configuredCount)),
      m_policy(*this, *this, project.GetMemoryProvider(), m_configuredCount, project.GetMinimumFreeMemory()),
      m_foreground(project, readers),
      m_background(project, readers)
{
    m_project.OfferImageResources(&m_imageAccess);
    ImageCacheProject images = project.MakeImageCacheProject();
    images.requestImage = [this](std::int32_t kitImage) { return m_imageAccess.RequestImage(kitImage); };
    images.freeImage = [this](std::int32_t kitImage) { m_imageAccess.FreeImage(kitImage); };
    m_policy.StartImagePolicy(std::move(images));
}

// The cached screens are kit children of the screen manager, which deletes them.
ScreenLoadManager::~ScreenLoadManager()
{
    // The project must let go of m_imageAccess before that member is destroyed.
    m_project.OfferImageResources(nullptr);
}

ShownScreens ScreenLoadManager::Shown() const
{
    return m_shownScreens ? m_shownScreens() : ShownScreens{};
}

// Main screens share the cache with pop-ups and are told apart by their kind.
SubscribedControl* ScreenLoadManager::FindCached(std::uint16_t screenId) const
{
    return m_policy.GetScreenCache().Find(screenId, PreloadItem::kMainScreen);
}

SubscribedControl* ScreenLoadManager::FindCachedPopup(std::uint16_t screenId, std::uint8_t kind) const
{
    return m_policy.GetScreenCache().Find(screenId, kind);
}

std::uint32_t ScreenLoadManager::GetCachedCount() const
{
    return static_cast<std::uint32_t>(m_policy.GetScreenCache().GetCount());
}

SubscribedControl* ScreenLoadManager::GetScreen(std::uint16_t screenId, bool& fromCache)
{
    fromCache = false;
    if (SubscribedControl* cached = FindCached(screenId)) {
        fromCache = true;
        return cached;
    }
    // The screen is about to be read here, so a queued load of it is needless. Keyboard requests
    // with the same id stay queued.
    std::erase_if(m_queue, [screenId](const LoadRequest& request) {
        return request.kind == PreloadItem::kMainScreen && request.screenId == screenId;
    });
    std::unique_ptr<SubscribedControl> screen;
    // A load already begun in the background is finished by the loader that holds it, instead of
    // being started again in the foreground.
    if (m_background.GetLoadingId() == screenId) {
        screen = m_background.ForceLoadScreenNow(screenId);
    } else {
        screen = m_foreground.ForceLoadScreenNow(screenId);
    }
    if (!screen) {
        return nullptr;
    }
    // Taken before the move, which leaves the unique_ptr empty.
    SubscribedControl* added = screen.get();
    AddLoadedScreen(screenId, std::move(screen));
    return added;
}

void ScreenLoadManager::AddLoadedScreen(std::uint16_t screenId, std::unique_ptr<SubscribedControl> screen)
{
    // Hidden before it joins the parent, since a screen read ahead must not appear until a change
    // shows it.
    screen->SetInvisible(true);
    m_screens.AddObject(screen.get());
    // Ownership leaves the unique_ptr here; from now on the screen is deleted as a kit child or
    // through ReleaseScreen.
    m_policy.AddScreen(screenId, screen.release());
}

void ScreenLoadManager::Discard(SubscribedControl* screen)
{
    m_policy.GetScreenCache().Forget(screen);
}

void ScreenLoadManager::ReleaseDiscarded()
{
    m_policy.ReleaseDiscarded();
}

void ScreenLoadManager::SetPopupLoading(PopupLoadingAbs* popups)
{
    // The old loader is detached first, so that it no longer points to this cache once another
    // takes its place.
    if (m_popups != nullptr) {
        m_popups->SetCache(nullptr);
    }
    m_popups = popups;
    if (m_popups != nullptr) {
        m_popups->SetCache(this);
    }
}

bool ScreenLoadManager::HoldsPopup(const SubscribedControl& popup) const
{
    return m_policy.GetScreenCache().Holds(popup);
}

void ScreenLoadManager::WithdrawDiscarded(const SubscribedControl& popup)
{
    m_policy.GetScreenCache().Withdraw(popup);
}

void ScreenLoadManager::AddPopup(std::uint16_t screenId, std::uint8_t kind, SubscribedControl* popup)
{
    m_policy.AddPopup(screenId, kind, popup);
}

void ScreenLoadManager::DropKeyboardRequests(std::uint16_t screenId, std::uint8_t kind)
{
    std::erase_if(m_queue, [screenId, kind](const LoadRequest& request) {
        return request.kind == kind && request.screenId == screenId;
    });
}

void ScreenLoadManager::BuildPreloadList(const SubscribedControl& newScreen, const SubscribedControl* oldScreen,
                                         const ScreenHistory& history)
{
    if (!m_preloadingOn) {
        return;
    }
    PreloadSources sources;
    sources.newId = newScreen.GetId();
    sources.newLinks = LinkedItems(newScreen);
    // Without an old screen, or when the new one does not ask for it, the old screen's id and
    // links stay out of the ranking.
    sources.withPrevious = newScreen.PreloadsPrevious() && oldScreen != nullptr;
    if (sources.withPrevious) {
        sources.oldId = oldScreen->GetId();
        sources.previousPriority = newScreen.GetPreviousPriority();
        sources.oldLinks = LinkedItems(*oldScreen);
    }
    m_preloadList = RankPreloadItems(sources, history);
    // With 12 ranked items and a limit of 5, the first 5 are queued and kept. The minimum is taken
    // as size_t and never exceeds the 32-bit limit, so the cast loses nothing.
    const auto count =
        static_cast<std::uint32_t>(std::min<std::size_t>(m_preloadLimit, m_preloadList.size()));
    // Must run before the sort below: the queue needs the items in rank order, while the cache
    // policy expects them sorted by key.
    QueueFirstItems(count);
    m_preloadList.resize(count);
    SortPreloadItemsByKey(m_preloadList);
    m_policy.SetPreloadList(m_preloadList);
}

void ScreenLoadManager::QueueFirstItems(std::uint32_t count)
{
    m_queue.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        const PreloadItem& item = m_preloadList[i];
        // Skipped items are not replaced by later ones, so fewer than count requests may be
        // queued.
        if (item.screenId == kLoadNoScreen || (item.kind != PreloadItem::kMainScreen && item.screenId == kLoadSystemScreen)) {
            continue;
        }
        m_queue.push_back({item.screenId, item.kind});
    }
}

bool ScreenLoadManager::IsRequestLoading(const LoadRequest& request) const
{
    if (request.kind == PreloadItem::kMainScreen) {
        return m_background.IsLoading();
    }
    return m_popups != nullptr && m_popups->IsLoading();
}

bool ScreenLoadManager::ProcessQueue()
{
    // m_current stays set while its load runs, so each call continues the same request. Once
    // nothing is loading for it, it is dropped and the next request starts within the same call.
    if (m_current) {
        if (IsRequestLoading(*m_current)) {
            RunRequest(*m_current);
            return true;
        }
        m_current.reset();
    }
    if (m_queue.empty()) {
        m_project.SetSystemNumber(kLoadingStateValue, 1);
        return false;
    }
    m_current = m_queue.front();
    m_queue.pop_front();
    // The first step runs unconditionally. If it starts no load, for instance because the screen
    // is already cached, the next call moves on.
    RunRequest(*m_current);
    return true;
}

void ScreenLoadManager::RunRequest(const LoadRequest& request)
{
    if (request.kind == PreloadItem::kMainScreen) {
        LoadScreenSlice(request.screenId);
    } else if (m_popups != nullptr) {
        m_popups->LoadStep(request.screenId, request.kind);
    }
}

void ScreenLoadManager::LoadScreenSlice(std::uint16_t screenId)
{
    // Cache and memory are checked only before a load begins, not between its slices.
    if (m_background.IsLoading()) {
        // A load once begun goes on to its end (or to a foreground request that finishes it).
        screenId = static_cast<std::uint16_t>(m_background.GetLoadingId());
    } else if (FindCached(screenId) != nullptr || !m_policy.HasMemory()) {
        return;
    }
    // Null until the last slice delivers the finished screen.
    if (std::unique_ptr<SubscribedControl> screen = m_background.DoLoadScreen(screenId)) {
        AddLoadedScreen(screenId, std::move(screen));
    }
}

void ScreenLoadManager::ClearQueue()
{
    m_queue.clear();
}

void ScreenLoadManager::CloseBackgroundLoad()
{
    m_background.Close();
}

void ScreenLoadManager::ClearCache()
{
    // Emptied along with the cache, so that old requests do not fill it again.
    m_queue.clear();
    m_policy.DiscardAll();
    m_background.Close();
}

void ScreenLoadManager::SetPreloadLimit(std::uint32_t limit)
{
    const std::uint32_t configured =
        m_configuredCount < 0 ? kNoPreloadLimit : static_cast<std::uint32_t>(m_configuredCount);
    // With 10 configured, a limit of 4 gives 4 and a limit of 20 gives 10. The queue and the kept
    // list change only at the next BuildPreloadList.
    m_preloadLimit = std::min(configured, limit);
}

void ScreenLoadManager::SuspendCaching()
{
    // Preloading has its own switch, m_preloadingOn, which this leaves alone.
    m_cachingOn = false;
    m_policy.SuspendImageCaching();
}

void ScreenLoadManager::ResumeCaching()
{
    m_cachingOn = true;
    m_policy.ResumeImageCaching();
}

bool ScreenLoadManager::IsShownScreen(const SubscribedControl& object) const
{
    const ShownScreens shown = Shown();
    // During a transition both screens count as shown, so the one being left is protected too.
    return &object == shown.current || &object == shown.leaving;
}

std::uint16_t ScreenLoadManager::GetCurrentScreenId() const
{
    const SubscribedControl* current = Shown().current;
    return current != nullptr ? current->GetId() : kLoadNoScreen;
}

void ScreenLoadManager::ReleaseScreen(SubscribedControl& screen)
{
    // Deleting a kit child takes it out of the screen manager's children.
    delete &screen;
}

void ScreenLoadManager::ReleasePopup(SubscribedControl& popup)
{
    // The pop-up loader, when set, decides how its object goes; without one the pop-up is deleted
    // directly.
    if (m_popups != nullptr) {
        m_popups->Release(popup);
    } else {
        delete &popup;
    }
}
