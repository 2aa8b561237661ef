/*
 * Sizes the kit's image cache from the free memory and fills it with pictures up to a byte budget.
 * Start runs CreateImageCache, which checks the memory, picks a size through ChooseCacheSize,
 * makes the cache if there is none and prefetches unless the project forbids it. The cache is the
 * kit's single instance, fetched anew where it is used and possibly null, so its size and use are
 * asked of the kit and not taken from m_cacheSize. The destructor deletes that instance.
 */
#include "screens/ImageCacheSetup.h"

#include "platform/kit/CGUIResourceManager.h"
#include "platform/kit/image/CGUIImageCache.h"
#include "services/Trace.h"
#include "shell/SplashScreen.h"
#include "utility/MemoryProvider.h"
#include "utility/SystemMessagePosters.h"

#include <limits>
#include <map>
#include <string>

namespace {

// Decoded pictures are estimated at 5 bytes a pixel: 4 for the pixels, one for the mask.
constexpr uint64_t kBytesPerPixel = 5;

// Counting in halves lets a row give one and a half screens in integers: times2 is 3 there.
struct CacheStep {
    uint64_t above; // the available memory must be more than this many screens
    uint64_t times2; // cache size in half screens
};

// The steps from the largest down; the last row of the table is "the available memory itself".
constexpr CacheStep kCacheSteps[] = {
    {200, 160}, {100, 80}, {50, 40}, {20, 20}, {10, 12}, {5, 6}, {2, 3}, {1, 2},
};

} // namespace

ImageCacheSetup::ImageCacheSetup(ImageCacheProject project, uint64_t threshold)
    : m_project(std::move(project)), m_threshold(threshold)
{
}

ImageCacheSetup::~ImageCacheSetup()
{
    CGUIImageCache::Delete();
}

uint64_t ImageCacheSetup::ChooseCacheSize(uint64_t available, uint64_t screenBytes)
{
    // The first row that fits wins, so the rows must stay in falling order. For 800 x 480,
    // screenBytes is 1,536,000; 20,000,000 available is not above 20 screens (30,720,000) but
    // above 10 (15,360,000), so the result is 12 halves: 6 screens, 9,216,000 bytes.
    for (const CacheStep& step : kCacheSteps) {
        if (available > step.above * screenBytes) {
            return step.times2 * screenBytes / 2;
        }
    }
    // One screen or less is available: all of it goes to the cache.
    return available;
}

void ImageCacheSetup::CreateImageCache()
{
    if (Trace::IsStarted()) {
        Trace::PushMemorySize();
    }
    CGUIResourceManager::GetInstance().SetUseImageCache(true);
    const uint64_t free = m_project.memory != nullptr ? m_project.memory->GetAvailableMemory() : 0;
    const uint64_t screenBytes = uint64_t{m_project.displayWidth} * m_project.displayHeight * 4;
    // This check also keeps free - m_threshold below from wrapping round to a huge size. Leaving
    // here does not set the use flag, which is false from construction, so registrations with
    // option get 0.
    if (free < m_threshold) {
        SystemMessage::PostError("Cannot initiate image cache: Runtime running low on memory (free RAM) ! ",
                                 SystemMessage::Action::None);
        return;
    }
    // The kit's cache counts in size_t; a size beyond 4 GiB is not needed on any panel.
    m_cacheSize = std::min<uint64_t>(ChooseCacheSize(free - m_threshold, screenBytes),
                                     std::numeric_limits<uint32_t>::max());
    if (Trace::IsStarted()) {
        Trace::Message("Created ImageCache with cache size " + std::to_string(m_cacheSize));
    }
    // A cache that already exists keeps its own size, which may then differ from m_cacheSize.
    if (!CGUIImageCache::Exists()) {
        CGUIImageCache::Create(static_cast<size_t>(m_cacheSize));
    }
    m_useFlag = true;
    if (!m_project.noPrefetch) {
        PrefetchImages();
    }
    if (Trace::IsStarted()) {
        Trace::PopMemorySize("Created image cache and prefetched images");
    }
}

void ImageCacheSetup::PrefetchImages()
{
    if (SplashScreen::Instance() != nullptr) {
        SplashScreen::ShowMessage("Prefetching images...");
    }
    m_prefetching = true;
    CGUIImageCache* cache = CGUIImageCache::GetInstance();
    uint64_t budget = cache != nullptr ? cache->GetSize() : 0;
    uint64_t sum = 0;
    // Sorted by estimated size, smallest first; a multimap, because pictures of equal size must
    // all be kept.
    std::multimap<uint64_t, int32_t> bySize;
    for (uint32_t n = 0; n < m_project.imageCount; ++n) {
        const auto [width, height] = m_project.pictureSize ? m_project.pictureSize(n) : std::pair<uint32_t, uint32_t>{};
        // Widened before multiplying, so large pictures do not overflow 32 bits. 800 x 480 gives
        // 1,920,000 bytes; an unknown size gives 0 and sorts first.
        const uint64_t bytes = uint64_t{width} * height * kBytesPerPixel;
        sum += bytes;
        bySize.emplace(bytes, m_project.imageId ? m_project.imageId(n) : 0);
    }
    // The cache need not be larger than all the pictures together, so the surplus is given back.
    if (cache != nullptr && cache->GetSize() > sum) {
        SetCacheSize(sum);
        budget = sum;
    }
    std::size_t requested = 0;
    for (const auto& [bytes, id] : bySize) {
        const uint64_t use = cache != nullptr ? cache->GetUse() : 0;
        // The use is read again for each picture, so the kit's real figure counts for those
        // already loaded and the estimate just for the next. With a budget of 10,000,000 and
        // 9,000,000 in use, a picture of 1,920,000 ends the loop; those after it are at least as
        // large.
        if (use + bytes > budget) {
            break;
        }
        if (m_project.requestImage) {
            m_project.requestImage(id);
        }
        ++requested;
    }
    // Freed again at once: the pictures stay cached, but the kit may drop them when it needs room.
    auto entry = bySize.begin();
    // The loop above stopped at the first picture that did not fit, so the first entries in map
    // order are exactly the ones it requested.
    for (std::size_t i = 0; i < requested; ++i, ++entry) {
        if (m_project.freeImage) {
            m_project.freeImage(entry->second);
        }
    }
    if (Trace::IsStarted()) {
        Trace::Message("Prefetched " + std::to_string(requested) + " of " + std::to_string(bySize.size()) +
                       " images. Used " + std::to_string(GetUsedBytes()) + " Bytes in Cache");
    }
    m_prefetching = false;
}

int64_t ImageCacheSetup::GetUsedBytes() const
{
    const CGUIImageCache* cache = CGUIImageCache::GetInstance();
    return cache != nullptr ? static_cast<int64_t>(cache->GetUse()) : 0;
}

int64_t ImageCacheSetup::GetCacheSize() const
{
    const CGUIImageCache* cache = CGUIImageCache::GetInstance();
    return cache != nullptr ? static_cast<int64_t>(cache->GetSize()) : 0;
}

bool ImageCacheSetup::SetCacheSize(uint64_t bytes)
{
    CGUIImageCache* cache = CGUIImageCache::GetInstance();
    return cache != nullptr && cache->SetSize(static_cast<size_t>(bytes));
}
