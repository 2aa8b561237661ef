#pragma once
// Event object: manual-reset (stays set until reset) or auto-reset (one waiter takes it).

#include "platform/os/KernelObject.h"

#include <condition_variable>
#include <mutex>

namespace Os {

class Event final : public KernelObject {
public:
    Event(bool manualReset, bool initialState);

    uint32_t Wait(uint32_t timeoutMs) override;
    void Set();
    void Reset();
    bool IsSet() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    const bool m_manualReset;
    bool m_signalled;
};

ObjectHandle CreateEvent(bool manualReset, bool initialState);
// False (last error 6) when the handle is not an event.
bool SetEvent(ObjectHandle handle);
bool ResetEvent(ObjectHandle handle);

} // namespace Os
