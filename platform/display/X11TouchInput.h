#pragma once
// Touches the X server reports through its input extension. A window that takes touch events is
// sent no pointer events for them, so the first finger down moves the kit's pointer itself (press,
// drag, release), and every finger goes to the gesture tracker the SDL back-end uses, so that two
// fingers pinch and a lifted finger flicks on either back-end.

#include "platform/display/TouchGestureTracker.h"
#include "platform/kit/CGUIEvent.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace KitDisplay {

class X11TouchInput {
public:
    enum class Phase { Begin, Update, End };
    struct PointerMessage {
        uint32_t message = 0;
        uintptr_t wParam = 0;
        intptr_t lParam = 0;
    };
    struct Result {
        std::vector<PointerMessage> pointer;
        std::vector<CGUIGestureRecord> gestures;
    };

    // A touch's step at a window position (pixels) and server time (ms).
    Result Touch(Phase phase, uint32_t touch, int32_t x, int32_t y, uint32_t ms);

private:
    TouchGestureTracker m_tracker;
    // The touch that stands in for the pointer until it is lifted.
    std::optional<uint32_t> m_pointerTouch;
};

} // namespace KitDisplay
