#pragma once
// Delivers kit events to objects and keeps the input state around them: the pressed object
// under a held touch, the focus object, the modal-object list and the flags that hold input off.
//
// One touch: a press goes to the topmost hit object and bubbles up its parents until one answers
// handled (that one becomes the pressed object, else the hit object does); moves while pressed
// go to the pressed object as drags; the release gives exactly one of DoClick (released over the
// pressed object without having moved beyond the click tolerance) or OnButtonUp, then DoDragEnd
// when the touch moved beyond the tolerance. A long press goes to the pressed object; a double
// click takes the place of the second press. Keys and characters go to the focus object and
// bubble. No event reaches a Disabled object or anything inside it: the event goes on to the
// parent of the outermost Disabled object. While a modal object is listed, presses outside the
// top one are dropped.

#include "platform/kit/CGUIEvent.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CGUI;
class CGUICompositeObject;
class CGUIObject;

class CGUIEventHandler {
public:
    static CGUIEventHandler& GetInstance();

    // Delivers the event below root; true when an object handled it.
    bool HandleEvent(const CGUIEvent& event, CGUICompositeObject& root);

    // --- pressed object ---
    CGUIObject* GetPressedObject() const { return m_pressed; }
    // Replaces the pressed object; the previous and the new one are invalidated.
    void SetPressedObject(CGUIObject* object);
    void ClearPressedObject() { SetPressedObject(nullptr); }

    // --- focus ---
    CGUIObject* GetFocussedObject() const { return m_focus; }
    // Refused (false) when the object is not focussable or the current holder keeps the focus.
    bool RequestFocus(CGUIObject* object);
    void ReleaseFocus();
    // Focussable, not grayed out, not disabled, visible with all parents and inside the top modal
    // object.
    bool CanTakeFocus(const CGUIObject* object) const;

    // --- modal objects ---
    void AddModalObject(CGUIObject* object);
    void RemoveModalObject(CGUIObject* object);
    CGUIObject* GetTopModalObject() const { return m_modal.empty() ? nullptr : m_modal.back(); }
    const std::vector<CGUIObject*>& GetModalObjects() const { return m_modal; }
    // True when nothing modal is listed or the object lies inside the top modal object.
    bool IsInsideTopModal(const CGUIObject* object) const;

    // --- flags ---
    // While raised, events are dropped and the pressed object changes without notifying anyone.
    void SetIgnoreEvents(bool ignore) { m_ignoreEvents = ignore; }
    bool IsIgnoringEvents() const { return m_ignoreEvents; }
    // Hands input to the object: it takes the focus unconditionally and any press in progress is
    // forgotten.
    void RetargetInput(CGUIObject* object);
    void SetInputState(int32_t value) { m_inputState = value; }
    int32_t GetInputState() const { return m_inputState; }
    // Movement (in whole pixels, either axis) after which a touch is a drag and no click.
    void SetClickTolerance(int32_t pixels) { m_clickTolerancePx = pixels; }
    int32_t GetClickTolerance() const { return m_clickTolerancePx; }
    bool IsDragging() const { return m_dragged; }

    // Every kit object reports its destruction so that no reference dangles.
    void ObjectDestroyed(CGUIObject* object);
    // Forgets everything (tests, runner destruction).
    void Reset();

private:
    CGUIEventHandler() = default;
    struct BubbleResult {
        bool handled = false;
        CGUIObject* handledBy = nullptr; // null when the handler destroyed itself
        bool startAlive = true;          // the start object still exists
    };
    // Offers the event to start and its parents (raw hook first, then the handler), skipping
    // Disabled objects and their descendants, until one answers handled. Objects destroyed on the
    // way are skipped.
    template <typename Handler>
    BubbleResult Bubble(CGUIObject* start, const CGUIEvent& event, Handler&& handler);
    // The index of the first chain entry outside every Disabled object of the chain.
    static size_t FirstEnabledInChain(const std::vector<CGUIObject*>& chain);
    // The object, or the parent of its outermost Disabled ancestor (itself included).
    static CGUIObject* EnabledAncestor(CGUIObject* object);
    // Neither the object nor any of its parents is Disabled.
    static bool IsEnabledInTree(const CGUIObject* object);
    bool HandlePointer(const CGUIEvent& event, CGUICompositeObject& root);
    bool HandleKey(const CGUIEvent& event, CGUICompositeObject& root);
    CGUIObject* HitAllowed(CGUICompositeObject& root, int32_t x, int32_t y) const;

    CGUIObject* m_pressed = nullptr;
    CGUIObject* m_focus = nullptr;
    std::vector<CGUIObject*> m_modal;
    // The chain of objects an event is travelling along; entries of destroyed objects become null.
    std::vector<CGUIObject*> m_chain;
    int32_t m_pressX = 0; // 16.16, absolute
    int32_t m_pressY = 0;
    int32_t m_lastX = 0;
    int32_t m_lastY = 0;
    bool m_dragged = false;
    bool m_ignoreEvents = false;
    int32_t m_inputState = 0;
    int32_t m_clickTolerancePx = 8;
};
