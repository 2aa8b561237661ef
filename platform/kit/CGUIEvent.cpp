/*
 * Sorts event types into a pointer group and a key group, by which the event handler chooses a
 * delivery path; UserEvent belongs to neither group, so callers have to test for it separately.
 */
#include "platform/kit/CGUIEvent.h"

bool CGUIEvent::IsPointerEvent() const {
    switch (m_type) {
    case CGUIEventType::MouseMoveWithButton:
    case CGUIEventType::MouseMove:
    case CGUIEventType::MouseWheel:
    case CGUIEventType::LeftButtonUp:
    case CGUIEventType::LeftButtonDown:
    case CGUIEventType::DoubleClick:
    case CGUIEventType::RightButtonUp:
    case CGUIEventType::RightButtonDown:
    case CGUIEventType::LongPress:
        return true;
    default:
        return false;
    }
}

bool CGUIEvent::IsKeyEvent() const {
    return m_type == CGUIEventType::KeyDown || m_type == CGUIEventType::KeyUp || m_type == CGUIEventType::Char;
}
