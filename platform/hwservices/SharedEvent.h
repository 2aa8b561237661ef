#pragma once
// A named event shared with another process of the device: a small shared-memory segment with a
// process-shared mutex and condition variable, the signalled state and a pulse counter. A
// manual-reset event stays set until reset, and "set then reset at once" still wakes those
// waiting; an auto-reset event lets one waiter take each set. Like the shared blocks, an event
// made by another user, or writable by other users, is refused.

#include "platform/os/KernelObject.h"

#include <cstdint>
#include <memory>
#include <string>

namespace HwApi {

class SharedEvent {
public:
    ~SharedEvent();
    SharedEvent(const SharedEvent&) = delete;
    SharedEvent& operator=(const SharedEvent&) = delete;

    // Opens the event of that name, or creates it (owner only) with the given kind and state.
    // An existing event keeps the kind it was made with. Null when it cannot be had.
    static std::unique_ptr<SharedEvent> CreateOrOpen(const std::string& name, bool manualReset, bool initialState);
    static void Unlink(const std::string& name);

    void Set();
    void Reset();
    // Set and reset at once: wakes the waiters of a manual-reset event, leaves it unsignalled.
    void Pulse();
    // True when the event was set (or pulsed) within the time; Os::Infinite waits for ever.
    bool Wait(uint32_t timeoutMs);
    // How often the event was set so far. A waiter that reads it before it looks at what the
    // event guards and then waits with WaitAfter misses no set or pulse in between.
    uint32_t SetCount();
    bool WaitAfter(uint32_t seenSetCount, uint32_t timeoutMs);
    bool IsManualReset() const;

private:
    struct Shared;
    explicit SharedEvent(Shared* shared) : m_shared(shared) {}
    void Lock();
    void Unlock();

    Shared* m_shared;
};

} // namespace HwApi
