#pragma once
// The one-shot timer that tells a list's control, some time after the PLC last moved the list,
// that the scrolling has settled. GUI thread only.

#include "platform/kit/CGUIAnimatable.h"

#include <cstdint>
#include <functional>

class ListSettleTimer final : public CGUIAnimatable {
public:
    explicit ListSettleTimer(std::function<void()> settled) : m_settled(std::move(settled)) {}
    ~ListSettleTimer() override { Stop(); }
    ListSettleTimer(const ListSettleTimer&) = delete;
    ListSettleTimer& operator=(const ListSettleTimer&) = delete;

    // (Re)starts the wait.
    void Start(std::uint32_t periodMs);
    void Stop();
    bool IsRunning() const { return IsAnimationTimerRunning(); }
    void DoAnimate() override;

private:
    std::function<void()> m_settled;
};
