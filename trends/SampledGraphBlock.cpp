/*
 * Keeps the ring's sample times and segment marks by slot, both under m_timeLock, while the write
 * index and sample count are atomics read without it. LockBuffer is a separate lock that callers
 * hold across several calls.
 */
#include "trends/SampledGraphBlock.h"

SampledGraphBlock::SampledGraphBlock(GraphBlockManager& manager, GraphBlockSettingsAbs& settings,
                                     const GraphBlockRecord& record, const std::vector<GraphBlockTagRecord>& tags,
                                     bool remote)
    : GraphBlock(manager, settings, record, tags, remote)
{
    SetUpSamplers(tags);
}

SampledGraphBlock::~SampledGraphBlock()
{
    // The thread uses the ring: it ends before the ring goes.
    WorkerThread::Stop();
}

void SampledGraphBlock::RefreshViewers()
{
    PostLiveRefreshes();
}

std::int64_t SampledGraphBlock::GetTimeStamp(std::uint32_t slot) const
{
    const std::lock_guard<std::mutex> lock(m_timeLock);
    // A slot outside the ring reads as 0, just like one not yet written.
    return slot < m_timeStamps.size() ? m_timeStamps[slot] : 0;
}

void SampledGraphBlock::SetTimeStamp(std::uint32_t slot, std::int64_t time)
{
    const std::lock_guard<std::mutex> lock(m_timeLock);
    if (slot < m_timeStamps.size()) {
        m_timeStamps[slot] = time;
    }
}

void SampledGraphBlock::ResizeTimeStamps()
{
    const std::lock_guard<std::mutex> lock(m_timeLock);
    // Slots that remain keep their times; added ones start at 0.
    m_timeStamps.resize(GetCapacity(), 0);
}

void SampledGraphBlock::ResizeSegmentMarks()
{
    const std::lock_guard<std::mutex> lock(m_timeLock);
    m_segmentMarks.resize(GetCapacity(), false);
}

void SampledGraphBlock::ClearSegmentMarks()
{
    const std::lock_guard<std::mutex> lock(m_timeLock);
    m_segmentMarks.assign(m_segmentMarks.size(), false);
}

void SampledGraphBlock::MarkSegment(std::uint32_t slot)
{
    // Read before the lock is taken, so m_timeLock is not held during the call. A false flag is
    // stored too, which clears the mark of the sample that had this slot before.
    const bool mark = IsSegmentStartFlag();
    const std::lock_guard<std::mutex> lock(m_timeLock);
    if (slot < m_segmentMarks.size()) {
        m_segmentMarks[slot] = mark;
    }
}

bool SampledGraphBlock::IsSegmentStart(std::uint32_t slot) const
{
    const std::lock_guard<std::mutex> lock(m_timeLock);
    return slot < m_segmentMarks.size() && m_segmentMarks[slot];
}

void SampledGraphBlock::LockBuffer(bool on)
{
    // The mutex is recursive: a thread may lock it repeatedly, but must itself unlock it as often.
    if (on) {
        m_bufferLock.lock();
    } else {
        m_bufferLock.unlock();
    }
}

std::uint32_t SampledGraphBlock::NewestIndex() const
{
    // Loaded once, so that test and subtraction see the same index. With capacity 100, index 0
    // gives slot 99.
    const std::uint32_t write = m_writeIndex.load();
    return write == 0 ? GetCapacity() - 1 : write - 1;
}

void SampledGraphBlock::CreateTagSamplers(TagValue& tag, bool onDemand, const GraphBlockTagRecord& entry)
{
    const auto nameId = static_cast<std::int32_t>(entry.nameKey);
    // The second sampler is on demand whatever `onDemand` says.
    AddSamplers(MakeTagSampler(*this, tag, false, onDemand, entry.tagId, nameId),
                MakeTagSampler(*this, tag, true, true, entry.tagId, nameId));
}
