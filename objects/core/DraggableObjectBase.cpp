/*
 * Feeds two-finger gesture events to the virtual handlers of a screen object. The registry's
 * receiver arms the object, which then accepts gesture records from user events; pinch records are
 * turned into steps relative to the previous sample, flicks are passed on directly. Resetting
 * clears the samples and both state flags.
 */
#include "objects/core/DraggableObjectBase.h"

#include "platform/kit/CGUIEvent.h"

DraggableObjectBase::DraggableObjectBase(CGUICompositeObject* parent, const CGUIRect& rect) : CGUIObject(parent, rect)
{
    SetFocussable(false);
    TouchGestureRegistry::Instance().Add(&m_receiver);
}

// The registry was given a pointer to a member, so it has to be removed before that member goes.
DraggableObjectBase::~DraggableObjectBase() { TouchGestureRegistry::Instance().Remove(&m_receiver); }

void DraggableObjectBase::BeginGesture()
{
    m_armed = true;
    // The object is not focussable outside gestures, so this has to come before the focus request.
    SetFocussable(true);
    RequestFocus();
}

void DraggableObjectBase::ResetGesture()
{
    // A distance of -1 marks that no sample exists, so the next pinch starts afresh instead of
    // measuring against the last gesture.
    m_lastDistance = -1;
    m_lastX = -1;
    m_lastY = -1;
    m_inGesture = false;
    m_armed = false;
    OnGestureEnd();
    SetFocussable(false);
}

bool DraggableObjectBase::DoUserEvent(const CGUIEvent& event)
{
    if (m_armed && event.GetType() == CGUIEventType::UserEvent) {
        const auto* user = dynamic_cast<const CGUIUserEvent*>(&event);
        if (const CGUIGestureRecord* record = user != nullptr ? user->GetGestureRecord() : nullptr) {
            return OnGesture(*record);
        }
        return false;
    }
    // A running gesture swallows the rest, but for the moves and the release of the button.
    if (!m_inGesture) {
        return false;
    }
    return event.GetType() != CGUIEventType::MouseMoveWithButton && event.GetType() != CGUIEventType::LeftButtonUp;
}

bool DraggableObjectBase::OnGesture(const CGUIGestureRecord& record)
{
    constexpr int32_t kOne = 0x10000;
    switch (record.phase) {
    case 1: {
        // The first event of a gesture is only its starting sample.
        if (m_lastDistance == -1) {
            m_lastDistance = record.distance;
            m_lastX = record.x;
            m_lastY = record.y;
            return true;
        }
        // Equal distances need no scaling and zero cannot be divided by. Going from 100 to 200
        // gives 0.5, passed on as 0x8000.
        const float factor = record.distance == m_lastDistance || record.distance == 0
                                 ? 1.0f
                                 : static_cast<float>(m_lastDistance) / static_cast<float>(record.distance);
        const int32_t dx = (record.x - m_lastX) * kOne;
        const int32_t dy = (record.y - m_lastY) * kOne;
        m_lastDistance = record.distance;
        m_lastX = record.x;
        m_lastY = record.y;
        // Set only from the second sample on; a flick or a lone first sample does not start the
        // swallowing of other events.
        m_inGesture = true;
        OnPinch(record.x * kOne, record.y * kOne, static_cast<int32_t>(factor * kOne), dx, dy);
        return true;
    }
    case 2:
        OnGestureFlick(record.x * kOne, record.y * kOne, record.count, record.value * kOne);
        return true;
    default:
        return false;
    }
}
