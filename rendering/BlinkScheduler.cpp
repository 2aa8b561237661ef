/*
 * Keeps a set of object pointers it does not own, runs the kit timer while that set has members,
 * and on each tick flips the phase and invalidates the objects that can be seen.
 */
#include "rendering/BlinkScheduler.h"

#include "platform/kit/CGUIObject.h"
#include "rendering/OverlapScreensAbs.h"

#include <vector>

namespace Rnd {

BlinkScheduler::BlinkScheduler(OverlapScreensAbs& owner) : m_owner(owner) {}

BlinkScheduler::~BlinkScheduler() {
    if (IsRegistered()) {
        StopAnimationTimer();
    }
}

bool BlinkScheduler::Add(CGUIObject* object) {
    const bool inserted = object != nullptr && m_objects.insert(object).second;
    // Null on an empty set starts nothing; a duplicate returns false but still restarts a timer
    // that is not running.
    if (!m_objects.empty() && !IsRegistered()) {
        StartAnimationTimer(kPeriodMs);
    }
    return inserted;
}

bool BlinkScheduler::Remove(CGUIObject* object) {
    if (m_objects.erase(object) == 0) {
        return false;
    }
    if (m_objects.empty()) {
        StopAnimationTimer();
    }
    return true;
}

void BlinkScheduler::Clear() {
    StopAnimationTimer();
    m_objects.clear();
    // Unlike Remove of the last object, this also resets the phase.
    m_phase = 0;
}

void BlinkScheduler::DoAnimate() {
    m_phase = static_cast<uint8_t>(1 - m_phase);
    // An invalidation may make an object leave the set: walk a copy.
    const std::vector<CGUIObject*> objects(m_objects.begin(), m_objects.end());
    for (CGUIObject* object : objects) {
        // The membership test comes first because an earlier Invalidate may have removed this
        // object, and its pointer must then not be followed.
        if (m_objects.count(object) != 0 && !object->Invisible && !m_owner.IsCoveredByPopup(*object)) {
            object->Invalidate();
        }
    }
}

} // namespace Rnd
