#pragma once
// The concrete graph block: the in-memory ring of sample times and segment marks beside the
// samplers' values. The newest sample lies in the slot before the write index; the ring holds
// at most capacity - 1 samples, so the slot at the write index is never part of the valid range.
// A set segment mark says the sample was the first after the block was made or started again:
// a gap in the recording comes before it.

#include "trends/GraphBlock.h"

#include <atomic>
#include <mutex>
#include <vector>

class SampledGraphBlock final : public GraphBlock {
public:
    SampledGraphBlock(GraphBlockManager& manager, GraphBlockSettingsAbs& settings, const GraphBlockRecord& record,
                      const std::vector<GraphBlockTagRecord>& tags, bool remote);
    ~SampledGraphBlock() override;

    void RefreshViewers() override;
    std::int64_t GetTimeStamp(std::uint32_t slot) const override;
    void SetTimeStamp(std::uint32_t slot, std::int64_t time) override;
    std::uint32_t GetWriteIndex() const override { return m_writeIndex.load(); }
    void SetWriteIndex(std::uint32_t index) override { m_writeIndex = index; }
    void ResizeTimeStamps() override;
    void ResizeSegmentMarks() override;
    void ClearSegmentMarks() override;
    void MarkSegment(std::uint32_t slot) override;
    void LockBuffer(bool on) override;
    std::uint32_t NewestIndex() const override;
    std::uint32_t GetSampleCount() const override { return m_sampleCount.load(); }
    void SetSampleCount(std::uint32_t count) override { m_sampleCount = count; }
    bool IsSegmentStart(std::uint32_t slot) const override;
    void CreateTagSamplers(TagValue& tag, bool onDemand, const GraphBlockTagRecord& entry) override;

private:
    std::atomic<std::uint32_t> m_sampleCount{0};
    std::atomic<std::uint32_t> m_writeIndex{0};
    mutable std::mutex m_timeLock;
    std::vector<std::int64_t> m_timeStamps;
    std::vector<bool> m_segmentMarks;
    std::recursive_mutex m_bufferLock;
};
