#pragma once
// Turns the fingers of a touch screen into the kit's gesture records: with two fingers down,
// every change is a pinch step (phase 1) at their centre with their distance, and lifting one
// of them ends the gesture (a record of phase 0); one finger lifted while still moving fast is
// a flick (phase 2) with its direction and speed. Single-finger presses, drags and releases
// reach the kit as pointer events anyway; this adds only what a pointer cannot say.

#include "platform/kit/CGUIEvent.h"

#include <cstdint>
#include <vector>

namespace KitDisplay {

class TouchGestureTracker {
public:
    // Pixels per second a lifted finger must still move at to flick.
    static constexpr int32_t kFlickSpeed = 400;
    // A finger that rested this long before it was lifted does not flick.
    static constexpr uint32_t kFlickRestMs = 100;
    static constexpr int32_t kMaximumSpeed = 20000;

    // Positions in window pixels, times in milliseconds; each answers the records to post.
    std::vector<CGUIGestureRecord> Down(int64_t finger, int32_t x, int32_t y, uint32_t ms);
    std::vector<CGUIGestureRecord> Move(int64_t finger, int32_t x, int32_t y, uint32_t ms);
    std::vector<CGUIGestureRecord> Up(int64_t finger, int32_t x, int32_t y, uint32_t ms);

private:
    struct Finger {
        int64_t id = 0;
        int32_t x = 0;
        int32_t y = 0;
        uint32_t ms = 0;
        // Speed of the last move, pixels per second.
        double vx = 0.0;
        double vy = 0.0;
    };
    Finger* Find(int64_t id);
    CGUIGestureRecord PinchStep() const;

    std::vector<Finger> m_fingers;
    bool m_pinching = false;
    // Set once a second finger joined; the touch then ends without a flick.
    bool m_multi = false;
};

} // namespace KitDisplay
