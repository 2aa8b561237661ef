#pragma once
// The one blink phase of all blinking screen objects and the one kit timer that drives it: every
// 500 ms the phase flips and every registered object that is visible and not under a pop-up is
// invalidated, so that the kit redraws it in the same frame step. The scheduler is on the kit's
// timer list exactly while it has objects. GUI thread only.

#include "platform/kit/CGUIAnimatable.h"

#include <cstddef>
#include <cstdint>
#include <set>

class CGUIObject;

namespace Rnd {

class OverlapScreensAbs;

class BlinkScheduler : public CGUIAnimatable {
public:
    static constexpr uint32_t kPeriodMs = 500;

    explicit BlinkScheduler(OverlapScreensAbs& owner);
    ~BlinkScheduler() override;

    // True when the object was not registered yet.
    bool Add(CGUIObject* object);
    // False when the object was not registered.
    bool Remove(CGUIObject* object);
    void Clear();

    // 1 during the on phase.
    uint8_t GetPhase() const { return m_phase; }
    bool IsRegistered() const { return IsAnimationTimerRunning(); }
    size_t GetCount() const { return m_objects.size(); }

    void DoAnimate() override;

private:
    std::set<CGUIObject*> m_objects;
    uint8_t m_phase = 0;
    OverlapScreensAbs& m_owner;
};

} // namespace Rnd
