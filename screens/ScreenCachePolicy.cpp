/*
 * Decides whether an object just read is kept or put on the discard list, and controls the size of
 * the image cache. The configured count limits main screens and pop-ups together; pop-ups must
 * also pass HasMemory, while screens depend on IsCachingOn. The room the image cache may still
 * fill enters the memory checks. Until StartImagePolicy has run, the image methods do nothing or
 * answer 0 or false.
 */
#include "screens/ScreenCachePolicy.h"

#include "platform/kit/image/CGUIImageCache.h"
#include "utility/MemoryProvider.h"

#include <algorithm>

namespace {

// The 64-bit operand is needed: shifting a 32-bit value by 32 is undefined.
constexpr std::uint64_t kPolicyPlentyOfMemory = std::uint64_t{1} << 32;

} // namespace

ScreenCachePolicy::ScreenCachePolicy(ScreenCacheHostAbs& cacheHost, MemoryStageHostAbs& stageHost,
                                     const KTN::Utility::MemoryProviderAbs& memory, std::int32_t configuredCount,
                                     std::uint64_t minimumFreeMemory)
    : m_screens(cacheHost),
      m_stageHost(stageHost),
      m_memory(memory),
      m_trigger(stageHost, minimumFreeMemory),
      m_configuredCount(configuredCount),
      m_minimumFree(minimumFreeMemory)
{
}

void ScreenCachePolicy::StartImagePolicy(ImageCacheProject images)
{
    images.memory = &m_memory;
    m_images = std::make_unique<ImageCacheSetup>(std::move(images), m_minimumFree + ImageCacheSetup::kExtraThreshold);
    m_images->Start();
}

std::uint64_t ScreenCachePolicy::ImageCacheRoom() const
{
    if (m_images == nullptr) {
        return 0;
    }
    // Subtracted as signed values: a size of 100 with 130 used gives -30 and counts as 0.
    // Converted directly, it would become a huge unsigned number.
    const std::int64_t room = m_images->GetCacheSize() - m_images->GetUsedBytes();
    return room > 0 ? static_cast<std::uint64_t>(room) : 0;
}

bool ScreenCachePolicy::HasMemory() const
{
    const std::uint64_t free = m_memory.GetAvailableMemory();
    // The image cache's unused room is treated as already taken. With a minimum of 200 and a room
    // of 50, 250 free is not enough and 251 is.
    return free >= kPolicyPlentyOfMemory || m_minimumFree + ImageCacheRoom() < free;
}

bool ScreenCachePolicy::IsLimitHit() const
{
    // A configured count of 0 is hit even by an empty cache, so nothing is stored; a negative one
    // never is.
    return m_configuredCount >= 0 && m_screens.GetCount() >= m_configuredCount;
}

void ScreenCachePolicy::AddScreen(std::uint16_t screenId, SubscribedControl* screen)
{
    // Checked before the decision, so IsCachingOn is asked only after the trigger has seen the
    // current memory.
    m_trigger.Check(m_memory.GetAvailableMemory(), ImageCacheRoom());
    if (!IsLimitHit() && m_stageHost.IsCachingOn()) {
        m_screens.Store(screenId, PreloadItem::kMainScreen, screen);
    } else {
        m_screens.Discard(screen, PreloadItem::kMainScreen);
    }
}

void ScreenCachePolicy::AddPopup(std::uint16_t screenId, std::uint8_t kind, SubscribedControl* popup)
{
    const SubscribedControl* present = m_screens.Find(screenId, kind);
    // Without this return, adding the same object again would discard it while m_entries still
    // points to it. A null popup with no entry under the key also ends here.
    if (present == popup) {
        return;
    }
    // A second one for the same key is not kept: the first stays.
    if (present == nullptr && !IsLimitHit() && HasMemory()) {
        m_screens.Store(screenId, kind, popup);
    } else {
        m_screens.Discard(popup, kind);
    }
}

void ScreenCachePolicy::SuspendImageCaching()
{
    CGUIImageCache* cache = CGUIImageCache::GetInstance();
    if (cache == nullptr || m_images == nullptr) {
        return;
    }
    // A nested suspension keeps the size from before the first one.
    if (m_images->RememberedSize() < 0) {
        m_images->SetRememberedSize(static_cast<std::int64_t>(cache->GetSize()));
    }
    // Only ever shrinks: a cache already at or below the suspended size keeps its size.
    if (cache->GetSize() > kSuspendedImageCacheSize) {
        m_images->SetCacheSize(kSuspendedImageCacheSize);
    }
    m_images->SetInUse(false);
}

void ScreenCachePolicy::ResumeImageCaching()
{
    if (CGUIImageCache::GetInstance() == nullptr || m_images == nullptr) {
        return;
    }
    // Without a suspension before there is no size to give back.
    if (m_images->RememberedSize() >= 0) {
        m_images->SetCacheSize(static_cast<std::uint64_t>(m_images->RememberedSize()));
    }
    m_images->SetInUse(true);
    // -1 marks that nothing is remembered. Suspensions are not counted, so one resume ends them
    // all, however deeply they were nested.
    m_images->SetRememberedSize(-1);
}

bool ScreenCachePolicy::SetImageCacheSize(std::uint64_t bytes)
{
    return m_images != nullptr && m_images->SetCacheSize(bytes);
}

std::int64_t ScreenCachePolicy::GetImageCacheSize() const
{
    return m_images != nullptr ? m_images->GetCacheSize() : 0;
}
