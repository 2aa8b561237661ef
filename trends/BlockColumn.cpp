/*
 * Maps an age, 0 being the newest sample, to a slot of a graph block and reads the sample time
 * there. Count and newest slot are asked of the block on each call; only the capacity is copied.
 * The block must outlive the column.
 */
#include "trends/BlockColumn.h"

#include "trends/GraphBlock.h"

BlockColumn::BlockColumn(const GraphBlock& block, bool viewer)
    : m_capacity(block.GetCapacity()), m_block(block), m_viewer(viewer)
{
}

std::uint32_t BlockColumn::GetCount() const
{
    return m_viewer ? m_block.GetViewerSampleCount() : m_block.GetSampleCount();
}

bool BlockColumn::IsSegmentStart(std::uint32_t age) const
{
    return !m_viewer && m_block.IsSegmentStart(AgeToSlot(age));
}

std::uint32_t BlockColumn::AgeToSlot(std::uint32_t age) const
{
    if (m_capacity == 0) {
        return 0;
    }
    const std::uint32_t newest = m_viewer ? m_block.GetViewerNewestIndex() : m_block.NewestIndex();
    const std::uint32_t back = age % m_capacity;
    // Capacity 8, newest 2 and age 5 give slot 5; adding first avoids unsigned wrap-around.
    return newest >= back ? newest - back : newest + m_capacity - back;
}

double TimeStampColumn::GetValue(std::uint32_t age) const
{
    if (age >= GetCount()) {
        return 0.0;
    }
    const std::uint32_t slot = AgeToSlot(age);
    return static_cast<double>(IsViewer() ? Block().GetViewerTimeStamp(slot) : Block().GetTimeStamp(slot));
}
