#pragma once
// The columns of a graph block: a live column reads the block's ring, a viewer column the
// viewer buffer of a loaded archive. Ages count back from the newest slot around the ring.

#include "trends/GraphColumn.h"

class GraphBlock;

class BlockColumn : public GraphColumn {
public:
    BlockColumn(const GraphBlock& block, bool viewer);

    std::uint32_t GetCount() const override;
    std::uint32_t GetCapacity() const override { return m_capacity; }
    bool IsSegmentStart(std::uint32_t age) const override;
    std::uint32_t AgeToSlot(std::uint32_t age) const override;

    bool IsViewer() const { return m_viewer; }

protected:
    const GraphBlock& Block() const { return m_block; }

private:
    std::uint32_t m_capacity;
    const GraphBlock& m_block;
    bool m_viewer;
};

// The sample times of a block as X values (milliseconds since 1601-01-01 UTC).
class TimeStampColumn final : public BlockColumn {
public:
    using BlockColumn::BlockColumn;

    double GetValue(std::uint32_t age) const override;
    bool IsTimeColumn() const override { return true; }
};
