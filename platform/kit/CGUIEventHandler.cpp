/*
 * Routes an event to a start object and lets it bubble up the parents until one handles it.
 * HandleEvent picks the pointer or the key path; pointer events start at the hit or pressed
 * object, keys at the focus object, the top modal object or the root. The pressed object, the drag
 * flag and the last position carry one touch from press through moves to release. Objects are held
 * as raw pointers and handlers may delete them, so ObjectDestroyed must be called for a dying
 * object before these pointers are used again.
 */
#include "platform/kit/CGUIEventHandler.h"

#include "platform/kit/CGUICompositeObject.h"
#include "platform/kit/FixedPoint.h"

#include <algorithm>
#include <cstdlib>

CGUIEventHandler& CGUIEventHandler::GetInstance() {
    static CGUIEventHandler instance;
    return instance;
}

template <typename Handler>
CGUIEventHandler::BubbleResult CGUIEventHandler::Bubble(CGUIObject* start, const CGUIEvent& event, Handler&& handler) {
    // Kept as a member so that ObjectDestroyed can null the entries of objects that a handler
    // deletes; the previous chain is restored for re-entrant dispatch.
    std::vector<CGUIObject*> saved = std::move(m_chain);
    // A moved-from vector has unspecified contents, so it is emptied explicitly before the new
    // chain is built.
    m_chain.clear();
    for (CGUIObject* obj = start; obj != nullptr; obj = obj->GetParent()) {
        m_chain.push_back(obj);
    }
    BubbleResult result;
    // A Disabled object and everything inside it take no event: the first that may is the parent
    // of the outermost Disabled object on the chain.
    const size_t first = FirstEnabledInChain(m_chain);
    for (size_t i = first; i < m_chain.size() && !result.handled; ++i) {
        CGUIObject* obj = m_chain[i];
        if (obj == nullptr) {
            continue;
        }
        result.handled = obj->DoUserEvent(event);
        // The entry is read again because DoUserEvent may have destroyed the object; obj itself
        // would still hold the old address.
        if (!result.handled && m_chain[i] != nullptr) {
            result.handled = handler(obj);
        }
        if (result.handled) {
            // Taken from the chain and not from obj, so an object that handled the event and
            // deleted itself is reported as null.
            result.handledBy = m_chain[i];
        }
    }
    result.startAlive = !m_chain.empty() && m_chain.front() != nullptr;
    m_chain = std::move(saved);
    return result;
}

// The chain runs from the inside out, so the last match is the outermost Disabled object. With
// Disabled entries at 0 and 2 of a chain of four the result is 3; when the last entry is Disabled
// the result equals the size and Bubble delivers to nobody.
size_t CGUIEventHandler::FirstEnabledInChain(const std::vector<CGUIObject*>& chain) {
    size_t first = 0;
    for (size_t i = 0; i < chain.size(); ++i) {
        if (chain[i] != nullptr && chain[i]->Disabled) {
            first = i + 1;
        }
    }
    return first;
}

// Applies the rule of FirstEnabledInChain to the live parent links. Returns null when the topmost
// parent is Disabled. The object must still exist, which is why the press path checks startAlive
// first.
CGUIObject* CGUIEventHandler::EnabledAncestor(CGUIObject* object) {
    CGUIObject* enabled = object;
    for (CGUIObject* obj = object; obj != nullptr; obj = obj->GetParent()) {
        if (obj->Disabled) {
            enabled = obj->GetParent();
        }
    }
    return enabled;
}

bool CGUIEventHandler::IsEnabledInTree(const CGUIObject* object) {
    for (const CGUIObject* obj = object; obj != nullptr; obj = obj->GetParent()) {
        if (obj->Disabled) {
            return false;
        }
    }
    return true;
}

// A hit outside the top modal object becomes null, so the event is dropped and not redirected to
// the modal object.
CGUIObject* CGUIEventHandler::HitAllowed(CGUICompositeObject& root, int32_t x, int32_t y) const {
    CGUIObject* hit = root.HitTest(x, y);
    if (hit == nullptr || !IsInsideTopModal(hit)) {
        return nullptr;
    }
    return hit;
}

bool CGUIEventHandler::HandleEvent(const CGUIEvent& event, CGUICompositeObject& root) {
    if (m_ignoreEvents) {
        return false;
    }
    if (event.IsPointerEvent()) {
        return HandlePointer(event, root);
    }
    if (event.IsKeyEvent() || event.GetType() == CGUIEventType::UserEvent) {
        return HandleKey(event, root);
    }
    return false;
}

bool CGUIEventHandler::HandlePointer(const CGUIEvent& event, CGUICompositeObject& root) {
    const auto* mouse = dynamic_cast<const CGUIMouseEvent*>(&event);
    if (mouse == nullptr) {
        return false;
    }
    // Positions are 16.16 from here on, including the stored press and last points, the drag
    // deltas and what the object handlers receive.
    const int32_t x = Fixed16::FromPixels(mouse->GetX());
    const int32_t y = Fixed16::FromPixels(mouse->GetY());
    // Declines for each object, so Bubble delivers through the raw hook DoUserEvent alone.
    const auto rawOnly = [](CGUIObject*) { return false; };

    switch (event.GetType()) {
    case CGUIEventType::LeftButtonDown:
    case CGUIEventType::DoubleClick: {
        CGUIObject* hit = HitAllowed(root, x, y);
        if (hit == nullptr) {
            return false;
        }
        // Press and last point start equal, so the first move reports its delta from the press
        // position.
        m_pressX = m_lastX = x;
        m_pressY = m_lastY = y;
        m_dragged = false;
        const bool isDouble = event.GetType() == CGUIEventType::DoubleClick;
        const BubbleResult result = Bubble(hit, event, [&](CGUIObject* obj) {
            return isDouble ? obj->OnDoubleClick(x, y) : obj->OnButtonDown(x, y);
        });
        // The object that answered is pressed; when nobody answered, the hit object is, or, when it
        // lies inside a Disabled object, the parent of the outermost Disabled one.
        CGUIObject* pressed = result.handled ? result.handledBy : (result.startAlive ? EnabledAncestor(hit) : nullptr);
        SetPressedObject(pressed);
        return result.handled;
    }
    case CGUIEventType::MouseMoveWithButton: {
        // Deltas count from the previous press or move, not from the start of the touch: 100 to
        // 103 pixels gives a dx of 3 pixels, 196608 in 16.16. The last point is updated even when
        // nothing is pressed.
        const int32_t dx = x - m_lastX;
        const int32_t dy = y - m_lastY;
        m_lastX = x;
        m_lastY = y;
        if (m_pressed == nullptr) {
            CGUIObject* hit = HitAllowed(root, x, y);
            return hit && Bubble(hit, event, rawOnly).handled;
        }
        const int32_t tolerance = Fixed16::FromPixels(m_clickTolerancePx);
        // The comparison is strict: with the default tolerance of 8 a shift of 8 pixels still
        // clicks and 9 makes a drag. The flag stays set for the rest of the touch, so moving back
        // does not restore the click. DoDrag is called below the tolerance as well.
        if (std::abs(x - m_pressX) > tolerance || std::abs(y - m_pressY) > tolerance) {
            m_dragged = true;
        }
        return Bubble(m_pressed, event, [&](CGUIObject* obj) { return obj->DoDrag(dx, dy, x, y); }).handled;
    }
    case CGUIEventType::LeftButtonUp: {
        CGUIObject* pressed = m_pressed;
        if (pressed == nullptr) {
            CGUIObject* hit = HitAllowed(root, x, y);
            return hit && Bubble(hit, event, rawOnly).handled;
        }
        // The plain hit test is enough here, as the result is only compared with the pressed
        // object. Releasing over a child of the pressed object counts as over it.
        CGUIObject* hit = root.HitTest(x, y);
        const bool over = hit != nullptr && hit->IsDescendantOf(pressed);
        const bool dragged = m_dragged;
        const bool click = over && !dragged;
        const BubbleResult result = Bubble(pressed, event, [&](CGUIObject* obj) {
            return click ? obj->DoClick(x, y) : obj->OnButtonUp(x, y);
        });
        // Handlers may have destroyed or replaced the pressed object; ObjectDestroyed clears
        // m_pressed, so a match shows that the pointer can still be used. The local copy of the
        // drag flag is needed because ObjectDestroyed resets the member.
        if (dragged && m_pressed == pressed) {
            // The drag end is part of the same event: no second raw delivery.
            for (CGUIObject* obj = pressed; obj != nullptr; obj = obj->GetParent()) {
                // This walk does not go through Bubble, so it has to apply the Disabled rule
                // itself.
                if (IsEnabledInTree(obj) && obj->DoDragEnd(x, y)) {
                    break;
                }
            }
        }
        // Cleared only after the handlers have run, so that they can still ask for the drag state
        // and the pressed object.
        m_dragged = false;
        SetPressedObject(nullptr);
        return result.handled;
    }
    case CGUIEventType::LongPress: {
        CGUIObject* target = m_pressed ? m_pressed : HitAllowed(root, x, y);
        return target && Bubble(target, event, [&](CGUIObject* obj) { return obj->OnLongClick(x, y); }).handled;
    }
    case CGUIEventType::MouseWheel: {
        CGUIObject* hit = HitAllowed(root, x, y);
        // Narrowing to 16 bits keeps the sign of the amount: both -120 and 65416 become -120.
        const auto amount = static_cast<int16_t>(mouse->GetWheelAmount());
        return hit && Bubble(hit, event, [&](CGUIObject* obj) { return obj->DoMouseWheel(x, y, amount); }).handled;
    }
    default: {
        CGUIObject* hit = HitAllowed(root, x, y);
        return hit && Bubble(hit, event, rawOnly).handled;
    }
    }
}

bool CGUIEventHandler::HandleKey(const CGUIEvent& event, CGUICompositeObject& root) {
    // A focus object outside the top modal object is passed over in favour of the modal object,
    // but it stays the focus object.
    CGUIObject* target = m_focus;
    if (!m_modal.empty() && (target == nullptr || !IsInsideTopModal(target))) {
        target = m_modal.back();
    }
    if (target == nullptr) {
        target = &root;
    }
    // Null for a UserEvent; the handler then declines and only DoUserEvent can take the gesture.
    const auto* key = dynamic_cast<const CGUIKeyboardEvent*>(&event);
    const BubbleResult result = Bubble(target, event, [&](CGUIObject* obj) {
        if (key == nullptr) {
            return false;
        }
        switch (event.GetType()) {
        case CGUIEventType::KeyDown:
            return obj->DoKeyDown(key->GetKeyIdentifier(), key->GetModifiers());
        case CGUIEventType::KeyUp:
            return obj->DoKeyUp(key->GetKeyIdentifier(), key->GetModifiers());
        case CGUIEventType::Char:
            return obj->DoChar(key->GetCharacter(), key->GetKeyIdentifier(), key->GetModifiers());
        default:
            return false;
        }
    });
    return result.handled;
}

void CGUIEventHandler::SetPressedObject(CGUIObject* object) {
    if (object == m_pressed) {
        return;
    }
    CGUIObject* previous = m_pressed;
    // Stored before the two Invalidate calls, so code they reach already sees the new pressed
    // object.
    m_pressed = object;
    if (previous != nullptr) {
        previous->Invalidate();
    }
    if (object != nullptr) {
        object->Invalidate();
    }
}

// Asking again for the current focus object succeeds without a redraw or a KeepsFocus check. Only
// Focussable is tested on the new object; the stricter conditions are in CanTakeFocus.
bool CGUIEventHandler::RequestFocus(CGUIObject* object) {
    if (object == nullptr || !object->Focussable) {
        return false;
    }
    if (object == m_focus) {
        return true;
    }
    if (m_focus != nullptr && m_focus->KeepsFocus()) {
        return false;
    }
    CGUIObject* previous = m_focus;
    m_focus = object;
    if (previous != nullptr) {
        previous->Invalidate();
    }
    object->Invalidate();
    return true;
}

// Does not ask KeepsFocus, so even a holder that refuses RequestFocus loses the focus here.
void CGUIEventHandler::ReleaseFocus() {
    if (m_focus != nullptr) {
        m_focus->Invalidate();
        m_focus = nullptr;
    }
}

bool CGUIEventHandler::CanTakeFocus(const CGUIObject* object) const {
    return object != nullptr && object->Focussable && !object->GrayedOut && !object->Disabled &&
           object->IsVisibleInTree() && IsInsideTopModal(object);
}

void CGUIEventHandler::AddModalObject(CGUIObject* object) {
    if (object == nullptr) {
        return;
    }
    // Removing it first keeps the list free of duplicates and moves a listed object to the top:
    // adding A to A, B gives B, A.
    std::erase(m_modal, object);
    m_modal.push_back(object);
}

void CGUIEventHandler::RemoveModalObject(CGUIObject* object) { std::erase(m_modal, object); }

bool CGUIEventHandler::IsInsideTopModal(const CGUIObject* object) const {
    return m_modal.empty() || (object != nullptr && object->IsDescendantOf(m_modal.back()));
}

// Skips the Focussable and KeepsFocus checks of RequestFocus. Null is accepted and leaves no focus
// object.
void CGUIEventHandler::RetargetInput(CGUIObject* object) {
    SetPressedObject(nullptr);
    m_dragged = false;
    if (m_focus != nullptr) {
        m_focus->Invalidate();
    }
    m_focus = object;
}

// Only compares the address and does not call the object, which is being destroyed.
void CGUIEventHandler::ObjectDestroyed(CGUIObject* object) {
    if (m_pressed == object) {
        m_pressed = nullptr;
        m_dragged = false;
    }
    if (m_focus == object) {
        m_focus = nullptr;
    }
    std::erase(m_modal, object);
    // The entry is nulled and not erased because Bubble walks the chain by index; erasing would
    // shift the later parents.
    std::replace(m_chain.begin(), m_chain.end(), object, static_cast<CGUIObject*>(nullptr));
}

// Drops the pointers without Invalidate calls. The click tolerance is a setting and keeps its
// value.
void CGUIEventHandler::Reset() {
    m_pressed = nullptr;
    m_focus = nullptr;
    m_modal.clear();
    m_chain.clear();
    m_dragged = false;
    m_ignoreEvents = false;
    m_inputState = 0;
}
