/*
 * Connects an owner's function to the GUI timer; the running flag keeps repeated Start or Stop
 * calls from registering or removing it twice, and destruction stops it too.
 */
#include "objects/core/PeriodicCallback.h"

#include "platform/kit/CGUITimer.h"

PeriodicCallback::PeriodicCallback(uint32_t periodMs, std::function<void()> work)
    : m_periodMs(periodMs), m_work(std::move(work))
{
}

PeriodicCallback::~PeriodicCallback() { Stop(); }

void PeriodicCallback::Start()
{
    if (m_running) {
        return;
    }
    m_running = true;
    CGUITimer::GetInstance().AddCallback(m_periodMs, this);
}

void PeriodicCallback::Stop()
{
    if (!m_running) {
        return;
    }
    m_running = false;
    CGUITimer::GetInstance().RemoveCallback(this);
}

void PeriodicCallback::DoCallback()
{
    // Calling an empty std::function would throw.
    if (m_work) {
        m_work();
    }
}
