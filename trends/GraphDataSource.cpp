#include "trends/GraphDataSource.h"

#include <atomic>

namespace {

// Never reset: an index once given is not given again while the process runs (it wraps at 16 bits).
std::atomic<std::uint16_t>& BlockIndexCounter()
{
    static std::atomic<std::uint16_t> counter{0};
    return counter;
}

} // namespace

GraphDataSource::GraphDataSource(std::uint32_t capacity, TimeOperand interval, std::uint8_t tagCount)
    : m_capacity(capacity), m_interval(interval), m_blockIndex(BlockIndexCounter().fetch_add(1)), m_tagCount(tagCount)
{
}

std::uint16_t GraphDataSource::PeekNextBlockIndex()
{
    return BlockIndexCounter().load();
}
