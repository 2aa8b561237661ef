#pragma once
// A kit timer callback with a period and a running flag: started and stopped by its owner, it
// runs the owner's work every period while it runs. GUI thread only.

#include "platform/kit/CGUIAnimatable.h"

#include <cstdint>
#include <functional>

class PeriodicCallback final : public CTimerCallback {
public:
    PeriodicCallback(uint32_t periodMs, std::function<void()> work);
    ~PeriodicCallback() override;

    void Start();
    void Stop();
    bool IsRunning() const { return m_running; }
    void DoCallback() override;

private:
    uint32_t m_periodMs;
    std::function<void()> m_work;
    bool m_running = false;
};
