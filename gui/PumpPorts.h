#pragma once
// What the message pump of the input model works on, as interfaces so that tests drive it on the
// fake tick without sleeping: its clock (tick and sleeps), its message source (the runtime
// window's queue) and its host (the runtime work it runs between messages).

#include "platform/kit/KitMessages.h"

#include <cstdint>

namespace JX {

class PumpClock {
public:
    virtual ~PumpClock() = default;
    virtual uint32_t Now() = 0;
    virtual void Sleep(uint32_t ms) = 0;
};

// The millisecond tick of the OS layer and real sleeps.
class SystemPumpClock : public PumpClock {
public:
    uint32_t Now() override;
    void Sleep(uint32_t ms) override;
};

class MessageSourceAbs {
public:
    virtual ~MessageSourceAbs() = default;
    // The runtime window has a message waiting (nothing is removed).
    virtual bool HasWindowMessage() = 0;
    // Takes any waiting message without waiting.
    virtual bool PeekAny(KitMsg& msg) = 0;
    // Sets the input timer (666) so that a blocking fetch ends after the period at the latest.
    virtual bool SetWaitTimer(uint32_t periodMs) = 0;
    // Waits for the next message; false when the wait failed (the pump falls back to a peek).
    virtual bool WaitMessage(KitMsg& msg) = 0;
    // Removes waiting pointer messages (0x200-0x20D) of the runtime window: all of them, or
    // only those queued until `before` (stopping at the first newer one).
    virtual void RemovePointerMessages() = 0;
    virtual void RemovePointerMessagesBefore(uint32_t before) = 0;
    // Hands a message that belongs to another window to that window at once.
    virtual void DispatchElsewhere(const KitMsg& msg) = 0;
    virtual bool IsForWindow(const KitMsg& msg) const = 0;
    virtual void EnableWindow(bool enabled) = 0;
};

// The runtime's work that the pump runs between messages.
class PumpHostAbs {
public:
    virtual ~PumpHostAbs() = default;
    // The device's (and the process's) shutdown request; the host runs the shut-down body.
    virtual void PollShutdownRequest() = 0;
    // The script store's cycle time in ms (100 until the project sets it) and one cycle.
    virtual uint32_t ScriptCycleMs() = 0;
    virtual void RunScriptCycle() = 0;
    // Housekeeping: the clock, the user log's flush and the uptime (1 s); disk and memory
    // values (5 s); the run-time state file when it changed (10 s).
    virtual void OneSecondStep() = 0;
    virtual void FiveSecondStep() = 0;
    virtual void TenSecondStep() = 0;
    // The pending GUI requests and the posted calls; true when posted calls are still waiting (a
    // pass runs a bounded number of them), so that the pump does not wait before the next pass.
    virtual bool RunHandedOverWork() = 0;
    // The start-up synchronisation system value (112); told once when it turned non-zero.
    virtual uint32_t ReadSyncState() = 0;
    virtual void OnSynchronised() = 0;
    // One step of the background screen loading; true when it did work.
    virtual bool ProcessLoadQueue() = 0;
    // True when the backlight was off: this input only switches it on and is dropped.
    virtual bool BacklightSwallowsInput() = 0;
};

} // namespace JX
