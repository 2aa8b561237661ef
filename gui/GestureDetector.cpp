/*
 * Filter lets an event pass through three stages: the touch position goes to the host, Track
 * updates the press state and may drop the event, and Synthesise may replace or drop what is left.
 * The stages share the kit's LeftButtonDown flag: Track sets it, and Synthesise runs only while it
 * is set. A double click is built up over several calls, with m_pressSeen and m_firstPress set by
 * the first press, m_clickPending by its release, and the decision taken at the next press.
 */
#include "gui/GestureDetector.h"

#include "platform/kit/CGUIInputWindows.h"

#include <cstdlib>

namespace JX {

namespace {

// Null for an event that is no CGUIMouseEvent, so the callers test the result before they read a
// position.
const CGUIMouseEvent* AsPointer(const CGUIEvent& event)
{
    return dynamic_cast<const CGUIMouseEvent*>(&event);
}

} // namespace

GestureDetector::GestureDetector(CGUIInputWindows& kit, HostAbs& host, Times times)
    : m_kit(kit), m_host(host), m_times(times)
{
}

std::unique_ptr<CGUIEvent> GestureDetector::Filter(std::unique_ptr<CGUIEvent> event)
{
    // The position comes first because Track may reset the event. A call without an event still
    // reaches Synthesise, so a finger held still can get its long press.
    if (event) {
        UpdateTouchPosition(*event);
        Track(event);
    }
    if (m_kit.LeftButtonDown) {
        Synthesise(event);
    }
    return event;
}

void GestureDetector::UpdateTouchPosition(const CGUIEvent& event)
{
    const CGUIEventType type = event.GetType();
    // A plain move (no button held) is no touch: the last touched point stays.
    if (!event.IsPointerEvent() || type == CGUIEventType::MouseMove) {
        return;
    }
    if (type == CGUIEventType::LeftButtonUp || type == CGUIEventType::RightButtonUp) {
        m_host.SetTouchPosition(-1, -1);
    } else if (const CGUIMouseEvent* pointer = AsPointer(event)) {
        m_host.SetTouchPosition(pointer->GetX(), pointer->GetY());
    }
}

void GestureDetector::Track(std::unique_ptr<CGUIEvent>& event)
{
    const uint32_t now = m_kit.GetTimerClockMs();
    bool activity = false;
    switch (event->GetType()) {
    case CGUIEventType::MouseMoveWithButton:
    case CGUIEventType::MouseMove:
        if (const CGUIMouseEvent* pointer = AsPointer(*event)) {
            m_x = pointer->GetX();
            m_y = pointer->GetY();
        }
        activity = event->GetType() == CGUIEventType::MouseMoveWithButton;
        break;
    case CGUIEventType::KeyDown:
    case CGUIEventType::KeyUp:
        activity = true;
        break;
    case CGUIEventType::LeftButtonUp:
        // With 0 here the next press passes the repeat filter: at clock 10000 its elapsed time is
        // 10000, far above 500.
        m_lastPressRepeat = 0;
        if (m_pressSeen) {
            m_clickPending = true;
        }
        // Re-arms the long press, which Synthesise tries once per press.
        m_longPressDone = false;
        m_firstReleaseX = m_kit.LastPressX;
        m_firstReleaseY = m_kit.LastPressY;
        activity = true;
        break;
    case CGUIEventType::LeftButtonDown:
        if (const CGUIMouseEvent* pointer = AsPointer(*event)) {
            m_x = pointer->GetX();
            m_y = pointer->GetY();
        }
        // An old first click is forgotten, so this press starts a new pair. With 500 ms and a
        // first press at 1000, a press at 1600 becomes the first one, while a press at 1300 keeps
        // m_firstPress at 1000.
        if (m_clickPending && now - m_firstPress > m_times.doubleClickMs) {
            m_clickPending = false;
            m_pressSeen = false;
        }
        if (!m_pressSeen) {
            m_firstPress = now;
        }
        m_kit.LeftButtonDown = true;
        m_pressSeen = true;
        activity = true;
        break;
    case CGUIEventType::DoubleClick:
        // Only the project's rule makes double clicks.
        event.reset();
        // Lets Synthesise run in this same call, where a pending click can still become the
        // project's double click.
        m_kit.LeftButtonDown = true;
        if (!m_pressSeen) {
            m_firstPress = now;
        }
        break;
    case CGUIEventType::LongPress:
        // The kit's own long press: the project's comes from Synthesise. The kit cleared the
        // button flag when it made this event.
        event.reset();
        m_pressSeen = true;
        m_kit.LeftButtonDown = true;
        break;
    default:
        break;
    }
    if (activity) {
        m_host.UserActivity();
    }
}

bool GestureDetector::NearLastPress(int32_t x, int32_t y) const
{
    // Each axis is tested alone and the limit is exclusive: 19 px off on both axes is near, 20 px
    // on one is not.
    return std::abs(x - m_kit.LastPressX) < kSlopPx && std::abs(y - m_kit.LastPressY) < kSlopPx;
}

std::unique_ptr<CGUIEvent> GestureDetector::MakePointerEvent(CGUIEventType type) const
{
    return std::make_unique<CGUIMouseEvent>(type, m_x, m_y, true);
}

void GestureDetector::Synthesise(std::unique_ptr<CGUIEvent>& event)
{
    const uint32_t now = m_kit.GetTimerClockMs();
    if (!m_longPressDone && m_kit.GetElapsedSinceLastPress() >= m_times.longPressMs) {
        // Set even when the pointer has moved too far, so moving back later in the same press
        // makes no long press. Clearing m_pressSeen keeps the coming release from counting as a
        // first click.
        m_longPressDone = true;
        m_clickPending = false;
        m_pressSeen = false;
        if (NearLastPress(m_x, m_y)) {
            event = MakePointerEvent(CGUIEventType::LongPress);
        }
    }
    if (m_clickPending) {
        const uint32_t elapsed = now - m_firstPress;
        // m_firstRelease holds the kit's press position as it was at the release, so this compares
        // the earlier press with the latest one. A press in the same millisecond as the first does
        // not count.
        const bool counts = elapsed < m_times.doubleClickMs && elapsed != 0 &&
                            NearLastPress(m_firstReleaseX, m_firstReleaseY);
        m_clickPending = false;
        m_pressSeen = false;
        m_firstReleaseX = 0;
        m_firstReleaseY = 0;
        if (counts) {
            event = MakePointerEvent(CGUIEventType::DoubleClick);
            return;
        }
    }
    if (!m_clickPending && event && event->GetType() == CGUIEventType::LeftButtonDown) {
        // Measured from the previous press, dropped or not: presses at 1000, 1200 and 1400 without
        // a release deliver only the first.
        const uint32_t elapsed = now - m_lastPressRepeat;
        m_lastPressRepeat = now;
        if (elapsed <= m_times.doubleClickMs) {
            event.reset();
        }
    }
}

} // namespace JX
