/*
 * Each start replaces a pending wait, and a tick stops the timer before the callback, which may
 * restart it.
 */
#include "controls/lists/ListSettleTimer.h"

void ListSettleTimer::Start(std::uint32_t periodMs)
{
    StopAnimationTimer();
    StartAnimationTimer(periodMs);
}

void ListSettleTimer::Stop()
{
    if (IsAnimationTimerRunning()) {
        StopAnimationTimer();
    }
}

void ListSettleTimer::DoAnimate()
{
    Stop();
    if (m_settled) {
        m_settled();
    }
}
