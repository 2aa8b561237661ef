#pragma once
// What the screen loading keeps and how it watches memory: the screen cache and the image policy
// (the kit's image cache), the memory stages asked whenever a loaded screen is added, the
// configured count of screens kept, and whether there is memory to read another screen in the
// background. Memory figures are 64-bit. GUI thread only.

#include "screens/ImageCacheSetup.h"
#include "screens/MemoryStage.h"
#include "screens/ScreenCache.h"

#include <cstdint>
#include <memory>

namespace KTN::Utility {
class MemoryProviderAbs;
}

class ScreenCachePolicy {
public:
    static constexpr std::uint64_t kDefaultMinimumFreeMemory = 0x300000;
    // While caching is suspended the kit's image cache keeps at most this much.
    static constexpr std::uint64_t kSuspendedImageCacheSize = 0x200000;

    // configuredCount: the most screens kept; negative: no limit.
    ScreenCachePolicy(ScreenCacheHostAbs& cacheHost, MemoryStageHostAbs& stageHost,
                      const KTN::Utility::MemoryProviderAbs& memory, std::int32_t configuredCount,
                      std::uint64_t minimumFreeMemory);
    ScreenCachePolicy(const ScreenCachePolicy&) = delete;
    ScreenCachePolicy& operator=(const ScreenCachePolicy&) = delete;

    // Creates the image policy and starts it: the kit's image cache is sized and filled.
    void StartImagePolicy(ImageCacheProject images);

    // There is room to read another screen: 4 GiB free or more, or more free than the minimum
    // plus what the image cache may still fill.
    bool HasMemory() const;
    // Asks the memory stages, then keeps the screen unless the count is reached or caching is off;
    // a screen not kept is deleted once it is no longer shown.
    void AddScreen(std::uint16_t screenId, SubscribedControl* screen);
    // Kept while the count allows, there is memory and no other is kept for the key; else
    // discarded.
    void AddPopup(std::uint16_t screenId, std::uint8_t kind, SubscribedControl* popup);

    void SetPreloadList(const std::vector<PreloadItem>& sortedByKey) { m_screens.SetPreloadList(sortedByKey); }
    void DiscardAll() { m_screens.DiscardAll(); }
    void ReleaseDiscarded() { m_screens.ReleaseDiscarded(); }

    void SuspendImageCaching();
    void ResumeImageCaching();
    bool SetImageCacheSize(std::uint64_t bytes);
    std::int64_t GetImageCacheSize() const;
    // What the image cache may still fill: its size less its use, not below 0.
    std::uint64_t ImageCacheRoom() const;

    ScreenCache& GetScreenCache() { return m_screens; }
    const ScreenCache& GetScreenCache() const { return m_screens; }
    ImageCacheSetup* GetImagePolicy() { return m_images.get(); }
    const ImageCacheSetup* GetImagePolicy() const { return m_images.get(); }
    PrefetchTrigger& GetTrigger() { return m_trigger; }
    const PrefetchTrigger& GetTrigger() const { return m_trigger; }
    std::uint64_t GetMinimumFreeMemory() const { return m_minimumFree; }

private:
    bool IsLimitHit() const;

    ScreenCache m_screens;
    std::unique_ptr<ImageCacheSetup> m_images;
    MemoryStageHostAbs& m_stageHost;
    const KTN::Utility::MemoryProviderAbs& m_memory;
    PrefetchTrigger m_trigger;
    std::int32_t m_configuredCount;
    std::uint64_t m_minimumFree;
};
