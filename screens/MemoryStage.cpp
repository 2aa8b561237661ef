/*
 * Decides from the free memory when the screen loading must give memory back, and when it may
 * cache again. PrefetchTrigger keeps the current stage and asks it at each Check; the stage
 * compares, then acts on the host.
 */
#include "screens/MemoryStage.h"

namespace {

constexpr std::uint64_t kPlentyOfMemory = std::uint64_t{1} << 32;

} // namespace

bool MemoryStage::IsShort(std::uint64_t freeMemory, std::uint64_t imageCacheRoom) const
{
    // With a minimum of 100 MiB, stage 0 has a threshold of 101 MiB; if the image cache may still
    // take 20 MiB, memory is short below 121 MiB.
    return freeMemory < kPlentyOfMemory && freeMemory < m_threshold + imageCacheRoom;
}

void MemoryStage::Act(MemoryStageHostAbs& host) const
{
    if (m_index == 0) {
        host.SetPreloadLimit(host.GetCachedCount());
        host.ClearQueue();
        return;
    }
    // The sources of new cached screens are shut before the cache is emptied, so that it does not
    // fill again.
    host.StopPreloading();
    host.SuspendCaching();
    host.ClearCache();
    host.ReleaseDiscarded();
}

PrefetchTrigger::PrefetchTrigger(MemoryStageHostAbs& host, std::uint64_t minimumFreeMemory)
    : m_host(host),
      m_stages{MemoryStage(0, minimumFreeMemory + MemoryStage::kStageZeroExtra), MemoryStage(1, minimumFreeMemory)}
{
}

void PrefetchTrigger::Check(std::uint64_t freeMemory, std::uint64_t imageCacheRoom)
{
    const MemoryStage& stage = Stage(m_stage);
    if (stage.IsShort(freeMemory, imageCacheRoom)) {
        stage.Act(m_host);
        // One check runs one action: stage 1 acts at the next check at the earliest, and again at
        // each later one while memory stays short.
        if (m_stage == 0) {
            m_stage = 1;
        }
        return;
    }
    if (m_stage == 1 && !m_host.IsCachingOn()) {
        m_host.ResumeCaching();
        m_host.ResumePreloading();
        m_host.ResetPreloadLimit();
        m_stage = 0;
    }
}
