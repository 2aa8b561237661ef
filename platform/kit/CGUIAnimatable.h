#pragma once
// Clients of the kit's timer list (CGUITimer). Every kit object carries a CGUIAnimatable part;
// program objects override DoAnimate for their repeat, blink and scroll timers. Destroying a
// client takes it off the timer list.

#include <cstdint>

class CGUIAnimatable {
public:
    CGUIAnimatable() = default;
    virtual ~CGUIAnimatable();
    CGUIAnimatable(const CGUIAnimatable&) = delete;
    CGUIAnimatable& operator=(const CGUIAnimatable&) = delete;

    // Called on the GUI thread when the registered period has passed. May remove or re-add this
    // or any other client.
    virtual void DoAnimate() {}
    // Two slots the kit keeps for derived animations; empty here.
    virtual void StartAnimation() {}
    virtual void StopAnimation() {}

    // Shortcuts to the global timer list.
    void StartAnimationTimer(uint32_t periodMs);
    void StopAnimationTimer();
    bool IsAnimationTimerRunning() const;
};

// A plain timer client without an object behind it (one-shot refresh callbacks and the like).
class CTimerCallback {
public:
    CTimerCallback() = default;
    virtual ~CTimerCallback();
    CTimerCallback(const CTimerCallback&) = delete;
    CTimerCallback& operator=(const CTimerCallback&) = delete;

    virtual void DoCallback() = 0;
};
