#pragma once
// Where screens come from: the screen cache with its memory stages and the image policy, the
// foreground loader of a change, and the background queue that reads the screens the preload list
// expects next, one record per GUI-loop step. After every change the preload list ranks the new
// screen's links, the left screen's (at half weight) and the history; its first items (at most the
// configured cache count) are queued and kept, every other cached screen goes. A configured count
// of 0 keeps nothing and preloads nothing. GUI thread only.

#include "screens/ImageResourceAccess.h"
#include "screens/PopupLoadingAbs.h"
#include "screens/MemoryStage.h"
#include "screens/ScreenCache.h"
#include "screens/ScreenCachePolicy.h"
#include "screens/ScreenLoader.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CGUICompositeObject;
class ScreenHistory;
class ScreenProjectAbs;
class SubscribedControl;

// The screens a change has on the display, as the screen manager knows them.
struct ShownScreens {
    const SubscribedControl* current = nullptr;
    // The screen being left while a transition runs.
    const SubscribedControl* leaving = nullptr;
    std::uint16_t requestedId = 0xFFFF;
};

class ScreenLoadManager final : private ScreenCacheHostAbs, private MemoryStageHostAbs, private PopupCacheAbs {
public:
    static constexpr std::uint32_t kNoPreloadLimit = 0xFFFFFFFF;
    // Set true whenever the background queue is found empty.
    static constexpr std::uint32_t kLoadingStateValue = 150;

    // Offers its image resources to the project (the GUI runner registers its pictures through
    // them), then starts the image policy: the kit's image cache is sized from the free memory
    // and filled through the same resources.
    ScreenLoadManager(ScreenProjectAbs& project, const ObjectReaderTable& readers, CGUICompositeObject& screens);
    ~ScreenLoadManager() override;
    ScreenLoadManager(const ScreenLoadManager&) = delete;
    ScreenLoadManager& operator=(const ScreenLoadManager&) = delete;

    // What the cache asks of the screen manager; until set, nothing counts as shown.
    void SetShownScreensSource(std::function<ShownScreens()> source) { m_shownScreens = std::move(source); }
    // The pop-up loader (borrowed, may be null); it reads keyboards into this cache.
    void SetPopupLoading(PopupLoadingAbs* popups);
    // What both loaders add to every screen's reading environment.
    void SetEnvironmentCompletion(const std::function<void(ObjectReadEnvironment&)>& complete)
    {
        m_foreground.SetEnvironmentCompletion(complete);
        m_background.SetEnvironmentCompletion(complete);
    }

    // The cached screen, else the screen read now (its queued loads are dropped; a background
    // load of it is finished). Null when it could not be read (reported).
    SubscribedControl* GetScreen(std::uint16_t screenId, bool& fromCache);
    // The screen is no longer cached (a reload reads it anew); it goes once it is not shown.
    void Discard(SubscribedControl* screen);
    // Deletes what the cache discarded and is no longer shown.
    void ReleaseDiscarded() override;

    // Ranks what to load next after a change to newScreen from oldScreen (may be null), queues the
    // first items, and lets the cache drop what is not among them. Nothing while preloading is off.
    void BuildPreloadList(const SubscribedControl& newScreen, const SubscribedControl* oldScreen,
                          const ScreenHistory& history);
    // One slice of the background loading; false (and system value 150 set) when nothing is queued.
    bool ProcessQueue();
    void ClearQueue() override;
    // Drops the screen read in the background so far (the manager's end: its objects may not
    // outlive the registries they entered).
    void CloseBackgroundLoad();
    // Empties the queue, discards every cached object and ends a background load.
    void ClearCache() override;

    // Pop-ups and keyboards, keyed by screen id and the value type code of what they edit.
    SubscribedControl* FindCachedPopup(std::uint16_t screenId, std::uint8_t kind) const override;
    void AddPopup(std::uint16_t screenId, std::uint8_t kind, SubscribedControl* popup) override;
    // Before a keyboard is read at once.
    void DropKeyboardRequests(std::uint16_t screenId, std::uint8_t kind) override;

    // The preload limit becomes the smaller of the configured count and `limit`.
    void SetPreloadLimit(std::uint32_t limit) override;
    void ResetPreloadLimit() override { m_preloadLimit = kNoPreloadLimit; }
    // Caching off: newly loaded screens are not kept, the image cache shrinks to 2 MB.
    void SuspendCaching() override;
    void ResumeCaching() override;
    bool SetImageCacheSize(std::uint64_t bytes) { return m_policy.SetImageCacheSize(bytes); }
    std::int64_t GetImageCacheSize() const { return m_policy.GetImageCacheSize(); }
    void ResetMemoryStage() { m_policy.GetTrigger().Reset(); }

    // The kit's image resources (ImageResourceAccess).
    bool RequestImage(std::int32_t kitImage) { return m_imageAccess.RequestImage(kitImage); }
    void FreeImage(std::int32_t kitImage) { m_imageAccess.FreeImage(kitImage); }
    std::int32_t RequestImageByName(const std::string& path) { return m_imageAccess.RequestImageByName(path); }
    std::int32_t RequestImageByNameWithOption(const std::string& path)
    {
        return m_imageAccess.RequestImageByNameWithOption(path);
    }
    ImageResourcesAbs& GetImageAccess() { return m_imageAccess; }

    SubscribedControl* FindCached(std::uint16_t screenId) const;
    std::uint32_t GetCachedCount() const override;
    std::size_t GetQueuedCount() const { return m_queue.size(); }
    bool IsLoadingInBackground() const { return m_background.IsLoading(); }
    const std::vector<PreloadItem>& GetPreloadList() const { return m_preloadList; }
    std::uint32_t GetPreloadLimit() const { return m_preloadLimit; }
    bool IsPreloadingOn() const { return m_preloadingOn; }
    bool IsCachingOn() const override { return m_cachingOn; }
    int GetMemoryStage() const { return m_policy.GetTrigger().GetStage(); }
    ScreenCachePolicy& GetPolicy() { return m_policy; }

private:
    // A background load request: a main screen (kind 255) or a keyboard for a value type.
    struct LoadRequest {
        std::uint16_t screenId;
        std::uint8_t kind;
    };

    void RunRequest(const LoadRequest& request);
    void LoadScreenSlice(std::uint16_t screenId);
    bool IsRequestLoading(const LoadRequest& request) const;
    void AddLoadedScreen(std::uint16_t screenId, std::unique_ptr<SubscribedControl> screen);
    void QueueFirstItems(std::uint32_t count);
    ShownScreens Shown() const;

    // --- ScreenCacheHostAbs ---
    bool IsShownScreen(const SubscribedControl& object) const override;
    std::uint16_t GetRequestedScreenId() const override { return Shown().requestedId; }
    std::uint16_t GetCurrentScreenId() const override;
    std::int32_t GetConfiguredCacheCount() const override { return m_configuredCount; }
    void ReleaseScreen(SubscribedControl& screen) override;
    void ReleasePopup(SubscribedControl& popup) override;

    // --- PopupCacheAbs ---
    bool HasMemory() const override { return m_policy.HasMemory(); }
    bool HoldsPopup(const SubscribedControl& popup) const override;
    void WithdrawDiscarded(const SubscribedControl& popup) override;

    // --- MemoryStageHostAbs ---
    void ResumePreloading() override { m_preloadingOn = m_preloadingConfigured; }
    void StopPreloading() override { m_preloadingOn = false; }

    ScreenProjectAbs& m_project;
    CGUICompositeObject& m_screens;
    std::int32_t m_configuredCount;
    bool m_preloadingConfigured;
    bool m_preloadingOn;
    bool m_cachingOn = true;
    std::uint32_t m_preloadLimit;
    ScreenCachePolicy m_policy;
    ImageResourceAccess m_imageAccess{m_policy};
    ScreenLoader m_foreground;
    ScreenLoader m_background;
    std::deque<LoadRequest> m_queue;
    std::optional<LoadRequest> m_current;
    std::vector<PreloadItem> m_preloadList;
    std::function<ShownScreens()> m_shownScreens;
    PopupLoadingAbs* m_popups = nullptr;
};
