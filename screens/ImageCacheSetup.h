#pragma once
// The image policy of the screen loading: once, when screen loading is set up, it sizes the kit's
// image cache from the free memory in steps of full-screen pictures and fills it with the
// project's pictures, smallest first ("prefetch"); afterwards it answers the cache's size and use
// and resizes it for the memory stages and the suspension of caching. GUI thread only.

#include "screens/CachePolicy.h"

#include <cstdint>
#include <functional>
#include <utility>

namespace KTN::Utility {
class MemoryProviderAbs;
}

// What the policy needs of the project and the kit, so that tests can give it by hand.
struct ImageCacheProject {
    // The free memory (borrowed); none counts as no free memory.
    const KTN::Utility::MemoryProviderAbs* memory = nullptr;
    uint32_t displayWidth = 0;
    uint32_t displayHeight = 0;
    uint32_t imageCount = 0;
    // The command line's "-noimageprefetch".
    bool noPrefetch = false;
    // Width and height of project picture n from its file's header; {0, 0} when unknown.
    std::function<std::pair<uint32_t, uint32_t>(uint32_t)> pictureSize;
    // The kit image id of project picture n, registered but not decoded.
    std::function<int32_t(uint32_t)> imageId;
    // Decodes a picture into the kit's image cache and holds it; lets go of it again (the screen
    // loading's image resources).
    std::function<bool(int32_t)> requestImage;
    std::function<void(int32_t)> freeImage;
};

class ImageCacheSetup final : public CachePolicy {
public:
    static constexpr uint64_t kExtraThreshold = 0x100000;

    // threshold: the configured minimum free memory plus kExtraThreshold.
    ImageCacheSetup(ImageCacheProject project, uint64_t threshold);
    ~ImageCacheSetup() override;

    void Start() override { CreateImageCache(); }
    int64_t GetUsedBytes() const override;
    int64_t GetCacheSize() const override;
    // Shrinking below what is cached first drops cached pictures; false when the kit cannot.
    bool SetCacheSize(uint64_t bytes) override;
    int32_t GetCount() const override { return -1; }

    void CreateImageCache();
    void PrefetchImages();

    // The size chosen from the memory above the threshold and the bytes of one full-screen
    // picture; computed in 64 bits, so that a large display picks its step right.
    static uint64_t ChooseCacheSize(uint64_t available, uint64_t screenBytes);

    bool InUse() const { return m_useFlag; }
    void SetInUse(bool use) { m_useFlag = use; }
    int64_t RememberedSize() const { return m_rememberedSize; }
    void SetRememberedSize(int64_t size) { m_rememberedSize = size; }
    bool IsPrefetching() const { return m_prefetching; }

private:
    ImageCacheProject m_project;
    uint64_t m_threshold;
    uint64_t m_cacheSize = 0;
    int64_t m_rememberedSize = -1;
    bool m_prefetching = false;
    bool m_useFlag = false;
};
