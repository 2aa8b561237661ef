#pragma once
// The kit part of a screen object that takes two-finger gestures (pinch, flick) besides the
// kit's press, drag and tap: it owns a gesture receiver registered with the process-wide
// gesture registry. The registry arms the receiver whose object lies under a starting gesture;
// the object then takes the focus, so the gesture events reach it, and keeps it while the
// gesture runs. While a gesture runs, every other kit event but a move with the button held
// and the button's release is swallowed. GUI thread only.

#include "platform/kit/CGUIObject.h"
#include "services/TouchGestureRegistry.h"

#include <cstdint>

struct CGUIGestureRecord;

class DraggableObjectBase : public CGUIObject {
public:
    DraggableObjectBase(CGUICompositeObject* parent, const CGUIRect& rect);
    ~DraggableObjectBase() override;
    DraggableObjectBase(const DraggableObjectBase&) = delete;
    DraggableObjectBase& operator=(const DraggableObjectBase&) = delete;

    bool DoUserEvent(const CGUIEvent& event) override;
    // An object in a running gesture keeps the focus.
    bool KeepsFocus() const override { return m_inGesture; }

    // The registry's switch: Begin arms the receiver and asks for the focus; Reset ends the gesture.
    void BeginGesture();
    void ResetGesture();
    bool IsInGesture() const { return m_inGesture; }
    bool IsGestureArmed() const { return m_armed; }

protected:
    // Pinch step: centre (absolute, 16.16), the distance ratio last / new (16.16; below 1.0 the
    // fingers moved apart) and the centre's movement since the last step (16.16).
    virtual void OnPinch(int32_t x, int32_t y, int32_t factor, int32_t dx, int32_t dy) = 0;
    virtual void OnGestureEnd() = 0;
    // Flick: centre (16.16), direction (1 up, 2 right, 3 down, 4 left) and speed (pixels, 16.16).
    virtual void OnGestureFlick(int32_t x, int32_t y, int32_t direction, int32_t speed) = 0;

private:
    class Receiver final : public TouchGestureReceiver {
    public:
        explicit Receiver(DraggableObjectBase& owner) : m_owner(owner) {}
        void Activate(CGUIObject*) override { m_owner.BeginGesture(); }
        void Deactivate() override { m_owner.ResetGesture(); }
        CGUIObject* GetTarget() const override { return &m_owner; }

    private:
        DraggableObjectBase& m_owner;
    };

    bool OnGesture(const CGUIGestureRecord& record);

    Receiver m_receiver{*this};
    bool m_armed = false;
    bool m_inGesture = false;
    int32_t m_lastDistance = -1;
    int32_t m_lastX = -1;
    int32_t m_lastY = -1;
};
