/*
 * Turns each touch step into pointer messages for one finger and gesture records for all fingers.
 * The tracker sees every step, whether or not the finger drives the pointer.
 */
#include "platform/display/X11TouchInput.h"

#include "platform/kit/KitMessages.h"

namespace KitDisplay {

X11TouchInput::Result X11TouchInput::Touch(Phase phase, uint32_t touch, int32_t x, int32_t y, uint32_t ms)
{
    Result result;
    const intptr_t at = KitMsgId::MakePointParam(x, y);
    switch (phase) {
    case Phase::Begin:
        if (!m_pointerTouch) {
            m_pointerTouch = touch;
            result.pointer.push_back({KitMsgId::LButtonDown, KitMsgId::LeftButtonFlag, at});
        }
        result.gestures = m_tracker.Down(touch, x, y, ms);
        break;
    case Phase::Update:
        if (m_pointerTouch == touch) {
            result.pointer.push_back({KitMsgId::MouseMove, KitMsgId::LeftButtonFlag, at});
        }
        result.gestures = m_tracker.Move(touch, x, y, ms);
        break;
    case Phase::End:
        // Only Begin assigns the pointer, so a second finger still down does not take it over; the
        // next new touch does.
        if (m_pointerTouch == touch) {
            m_pointerTouch.reset();
            result.pointer.push_back({KitMsgId::LButtonUp, 0, at});
        }
        result.gestures = m_tracker.Up(touch, x, y, ms);
        break;
    }
    return result;
}

} // namespace KitDisplay
