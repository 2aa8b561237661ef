#include "platform/lq/ReconnectBackoff.h"

#include <algorithm>

namespace lq::detail {

// Delays beyond the longest the tick can tell are cut to it.
ReconnectBackoff::ReconnectBackoff(std::uint32_t minMs, std::uint32_t maxMs)
    : m_minMs(std::min(std::max<std::uint32_t>(minMs, 1), MaxIntervalMs)),
      m_maxMs(std::min(std::max(maxMs, m_minMs), MaxIntervalMs)), m_delayMs(m_minMs)
{
}

void ReconnectBackoff::Restart(Tick now)
{
    m_delayMs = m_minMs;
    m_next = now;
}

void ReconnectBackoff::TryNow(Tick now)
{
    m_next = now;
}

void ReconnectBackoff::Failed(Tick now)
{
    ++m_failures;
    m_next = After(now, m_delayMs);
    m_delayMs = std::min(m_delayMs * 2, m_maxMs); // both at most 2^31 - 1: no wrap
}

void ReconnectBackoff::Succeeded()
{
    m_failures = 0;
    m_delayMs = m_minMs;
}

void ReconnectBackoff::Lost(Tick now)
{
    m_next = After(now, m_minMs);
}

} // namespace lq::detail
