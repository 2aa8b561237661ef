#pragma once
// The two memory stages that the screen loading passes through as free memory runs short, asked
// each time a loaded screen is added to the cache. Stage 0 (threshold: the minimum free memory
// plus 1 MiB) stops preloading beyond the screens already cached; stage 1 (the minimum free memory)
// switches caching off and empties the cache, and switches caching on again, back at stage 0, once
// free memory suffices again. The room the image cache may still fill counts as taken; 4 GiB free
// or more is never short. GUI thread only.

#include <array>
#include <cstdint>

// What the stages do to the screen loading.
class MemoryStageHostAbs {
public:
    virtual ~MemoryStageHostAbs() = default;
    virtual std::uint32_t GetCachedCount() const = 0;
    virtual void SetPreloadLimit(std::uint32_t limit) = 0;
    virtual void ResetPreloadLimit() = 0;
    virtual void ClearQueue() = 0;
    virtual bool IsCachingOn() const = 0;
    virtual void SuspendCaching() = 0;
    virtual void ResumeCaching() = 0;
    // Preloading on again when the configuration has it.
    virtual void ResumePreloading() = 0;
    virtual void StopPreloading() = 0;
    virtual void ClearCache() = 0;
    virtual void ReleaseDiscarded() = 0;
};

class MemoryStage {
public:
    static constexpr std::uint64_t kStageZeroExtra = 0x100000;

    MemoryStage(int index, std::uint64_t threshold) : m_index(index), m_threshold(threshold) {}

    // Short when the free memory is below 4 GiB and below the threshold plus what the image cache
    // may still fill.
    bool IsShort(std::uint64_t freeMemory, std::uint64_t imageCacheRoom) const;
    std::uint64_t GetThreshold() const { return m_threshold; }
    int GetIndex() const { return m_index; }
    void Act(MemoryStageHostAbs& host) const;

private:
    int m_index;
    std::uint64_t m_threshold;
};

class PrefetchTrigger {
public:
    PrefetchTrigger(MemoryStageHostAbs& host, std::uint64_t minimumFreeMemory);

    // Asks the current stage; when memory is short its action runs (stage 0 then hands over to
    // stage 1); when stage 1 finds enough memory while caching is off, caching resumes at stage 0.
    void Check(std::uint64_t freeMemory, std::uint64_t imageCacheRoom);
    int GetStage() const { return m_stage; }
    void Reset() { m_stage = 0; }
    const MemoryStage& Stage(int index) const { return m_stages.at(static_cast<std::size_t>(index)); }

private:
    MemoryStageHostAbs& m_host;
    std::array<MemoryStage, 2> m_stages;
    int m_stage = 0;
};
