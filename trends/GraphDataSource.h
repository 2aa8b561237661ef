#pragma once
// The base of everything a trend graph shows: the graph blocks and the tag-array data. It holds
// the number of ring slots, the interval, the block index and the number of tags. The block
// index comes from a process-wide counter that every data source advances, so the graph blocks,
// made first and in record order, hold 0, 1, 2, ...; it selects the block's entries in
// "General.GraphsRunning" and "Performance.CreateGraphBufferOnDemand".

#include "trends/GraphOperands.h"
#include "utility/UpdateObserver.h"

#include <cstdint>
#include <string>
#include <vector>

class GraphColumn;

// A trend graph as its data source sees it. The source's thread only posts; the graph does the
// work on the GUI thread.
class GraphViewerAbs {
public:
    virtual ~GraphViewerAbs() = default;
    // Posts a refresh of the graph to the GUI thread.
    virtual void PostRefresh() = 0;
    // Posts a reset (auto scale on, time window and scales recomputed, repaint).
    virtual void PostReset() = 0;
    virtual void SetAutoScale(bool on) = 0;
    virtual void Invalidate() = 0;
    // Pushes the current value ranges into the graph's scales.
    virtual void UpdateScales() = 0;
    // Adds the names of the graph's curves (a viewer graph: the columns an archive may show).
    virtual void CollectCurveNames(std::vector<std::string>&) const {}
};

class GraphDataSource : public UpdateObserver {
public:
    GraphDataSource(std::uint32_t capacity, TimeOperand interval, std::uint8_t tagCount);
    ~GraphDataSource() override = default;

    virtual void RegisterViewer(GraphViewerAbs* graph, bool viewer) = 0;
    virtual void UnregisterViewer(GraphViewerAbs* graph, bool viewer) = 0;
    virtual GraphColumn* GetXColumn(bool viewer) = 0;
    virtual GraphColumn* FindColumn(std::uint32_t key, bool viewer) = 0;
    virtual void Reset() = 0;

    std::uint32_t GetCapacity() const { return m_capacity; }
    std::uint8_t GetTagCount() const { return m_tagCount; }
    std::uint16_t GetBlockIndex() const { return m_blockIndex; }
    const TimeOperand& GetIntervalOperand() const { return m_interval; }
    // The interval in milliseconds.
    virtual std::int64_t GetInterval() const { return m_interval.ToMilliseconds(); }

    // The index the next data source gets (tests read it to know where the counter stands).
    static std::uint16_t PeekNextBlockIndex();

protected:
    void SetCapacity(std::uint32_t capacity) { m_capacity = capacity; }
    void SetTagCount(std::uint8_t count) { m_tagCount = count; }

private:
    std::uint32_t m_capacity;
    TimeOperand m_interval;
    std::uint16_t m_blockIndex;
    std::uint8_t m_tagCount;
};
