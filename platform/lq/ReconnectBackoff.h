#pragma once
// When a communication tries to connect next. Switching on tries at once; a failed attempt
// waits the current delay before the next one, and the delay doubles from ReconnectMinMs up to
// ReconnectMaxMs (never below the minimum); a success brings it back to the minimum. A lost
// link is tried again after the minimum. Not locked: its owner's lock guards it.

#include "platform/lq/ScheduleClock.h"

#include <cstdint>

namespace lq::detail {

class ReconnectBackoff {
public:
    ReconnectBackoff(std::uint32_t minMs, std::uint32_t maxMs);

    // Switched on: the next attempt is due now, and the delay is back at the minimum.
    void Restart(Tick now);
    // The link changed: try again now, keeping the delay.
    void TryNow(Tick now);
    void Failed(Tick now);
    void Succeeded();
    // A connection was lost: the next attempt after the minimum.
    void Lost(Tick now);

    bool IsDue(Tick now) const { return detail::IsDue(m_next, now); }
    Tick Next() const { return m_next; }
    // Failed attempts since the last success.
    std::uint32_t Failures() const { return m_failures; }

private:
    const std::uint32_t m_minMs;
    const std::uint32_t m_maxMs;
    std::uint32_t m_delayMs;
    std::uint32_t m_failures = 0;
    Tick m_next = 0;
};

} // namespace lq::detail
