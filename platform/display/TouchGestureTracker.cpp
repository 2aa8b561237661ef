/*
 * Keeps the fingers that are down, in the order they landed, and works gesture records out of
 * their changes. Down, Move and Up each return at most one record for the caller to post.
 * m_pinching runs from the second finger's landing to the next lift, while m_multi lasts until a
 * finger lands on an empty screen, so the finger left over from a pinch cannot flick.
 */
#include "platform/display/TouchGestureTracker.h"

#include <algorithm>
#include <cmath>

namespace KitDisplay {

// The pointer goes into m_fingers and holds only until a finger is added or erased.
TouchGestureTracker::Finger* TouchGestureTracker::Find(int64_t id)
{
    const auto it = std::find_if(m_fingers.begin(), m_fingers.end(), [id](const Finger& f) { return f.id == id; });
    return it != m_fingers.end() ? &*it : nullptr;
}

// Reads the first two fingers without a check, so callers make sure of two: (100, 100) and (400,
// 500) give the centre (250, 300) and the distance 500.
CGUIGestureRecord TouchGestureTracker::PinchStep() const
{
    const Finger& a = m_fingers[0];
    const Finger& b = m_fingers[1];
    CGUIGestureRecord record;
    record.x = (a.x + b.x) / 2;
    record.y = (a.y + b.y) / 2;
    record.distance = static_cast<int32_t>(std::lround(std::hypot(double(a.x - b.x), double(a.y - b.y))));
    record.phase = 1;
    return record;
}

std::vector<CGUIGestureRecord> TouchGestureTracker::Down(int64_t finger, int32_t x, int32_t y, uint32_t ms)
{
    if (m_fingers.empty()) {
        m_multi = false;
    }
    if (Find(finger) == nullptr) {
        m_fingers.push_back({finger, x, y, ms});
    }
    if (m_fingers.size() == 2) {
        // The first step of a pinch is its starting sample.
        m_pinching = true;
        m_multi = true;
        return {PinchStep()};
    }
    return {};
}

std::vector<CGUIGestureRecord> TouchGestureTracker::Move(int64_t finger, int32_t x, int32_t y, uint32_t ms)
{
    Finger* f = Find(finger);
    if (f == nullptr) {
        return {};
    }
    // An event no later than the last keeps the old speed, which also avoids a division by zero;
    // 30 pixels in 20 ms make 1500 per second.
    if (ms > f->ms) {
        const double seconds = (ms - f->ms) / 1000.0;
        f->vx = (x - f->x) / seconds;
        f->vy = (y - f->y) / seconds;
    }
    const bool moved = x != f->x || y != f->y;
    f->x = x;
    f->y = y;
    f->ms = ms;
    if (m_pinching && moved && m_fingers.size() >= 2) {
        return {PinchStep()};
    }
    return {};
}

std::vector<CGUIGestureRecord> TouchGestureTracker::Up(int64_t finger, int32_t x, int32_t y, uint32_t ms)
{
    Finger* f = Find(finger);
    if (f == nullptr) {
        return {};
    }
    std::vector<CGUIGestureRecord> records;
    if (m_pinching) {
        m_pinching = false;
        CGUIGestureRecord end;
        end.x = x;
        end.y = y;
        records.push_back(end);
    } else if (!m_multi && ms - f->ms <= kFlickRestMs) {
        const double speed = std::hypot(f->vx, f->vy);
        if (speed >= kFlickSpeed) {
            CGUIGestureRecord flick;
            flick.x = x;
            flick.y = y;
            // 1 up, 2 right, 3 down, 4 left: the direction the finger went.
            if (std::fabs(f->vx) >= std::fabs(f->vy)) {
                flick.count = f->vx > 0 ? 2 : 4;
            } else {
                flick.count = f->vy > 0 ? 3 : 1;
            }
            flick.value = static_cast<int32_t>(std::min<double>(speed, kMaximumSpeed));
            flick.phase = 2;
            records.push_back(flick);
        }
    }
    m_fingers.erase(m_fingers.begin() + (f - m_fingers.data()));
    return records;
}

} // namespace KitDisplay
