#pragma once
// The base of every kit object: a rectangle relative to the parent (16.16), the flags the
// runtime reads and writes directly, drawing and event handler virtuals, and a CGUIAnimatable
// part for the timer list. An object built with a parent is added to it at once; the parent owns
// it from then on. Deleting an object through a kit pointer runs the whole derived destructor.
//
// The setters invalidate by themselves, and only when the value changes: where the object was
// drawn and where it will be. Writing the public fields directly leaves invalidating to the
// writer.

#include "platform/kit/CGUIAnimatable.h"
#include "platform/kit/CGUIEvent.h"
#include "platform/kit/CGUIRect.h"

#include <cstdint>

class CGUICompositeObject;

class CGUIObject : public CGUIAnimatable {
public:
    CGUIObject(CGUICompositeObject* parent, int32_t x, int32_t y, int32_t width, int32_t height,
               uint32_t objectId = 0);
    CGUIObject(CGUICompositeObject* parent, const CGUIRect& rect, uint32_t objectId = 0);
    ~CGUIObject() override;

    // --- geometry (16.16, relative to the parent) ---
    int32_t GetRelXPos() const { return XPos; }
    int32_t GetRelYPos() const { return YPos; }
    int32_t GetWidth() const { return Width; }
    int32_t GetHeight() const { return Height; }
    virtual void SetXPos(int32_t x) { ChangeArea(XPos, x); }
    virtual void SetYPos(int32_t y) { ChangeArea(YPos, y); }
    // Derived controls adjust their parts when resized.
    virtual void SetWidth(int32_t width) { ChangeArea(Width, width); }
    virtual void SetHeight(int32_t height) { ChangeArea(Height, height); }
    // Sets X, Y, width and height through the four setters, in that order; only the old and the
    // new rectangle are invalidated, none of the steps between.
    void SetRelRect(const CGUIRect& rect);
    CGUIRect GetRelRect() const { return CGUIRect::FromSize(XPos, YPos, Width, Height); }
    // Absolute = own position plus the absolute origin of the parents.
    int32_t GetAbsXPos() const;
    int32_t GetAbsYPos() const;
    CGUIRect GetAbsRect() const;

    // --- identity and tree ---
    CGUICompositeObject* GetParent() const { return m_parent; }
    uint32_t GetID() const { return m_objectId; }
    void SetID(uint32_t id) { m_objectId = id; }
    bool IsCompositeObject() const { return m_isComposite; }
    // True when ancestor is this object or one of its parents.
    bool IsDescendantOf(const CGUIObject* ancestor) const;
    // True when this object and all its parents are visible.
    bool IsVisibleInTree() const;

    // --- flags ---
    virtual void SetInvisible(bool invisible) { ChangeArea(Invisible, invisible); }
    virtual void SetDisabled(bool disabled) { ChangeLook(Disabled, disabled); }
    virtual void SetGrayedOut(bool grayedOut) { ChangeLook(GrayedOut, grayedOut); }
    // An empty hook: composites pass a value to all their children through it (for instance when
    // a visibility condition hides the composite).
    virtual void DoNotification(bool value) { (void)value; }
    void SetFocussable(bool focussable) { Focussable = focussable; }
    void SetAlpha(uint8_t alpha) { ChangeLook(Alpha, alpha); }

    // --- drawing ---
    // Adds the part of the object the screen shows to the graphics wrapper's invalidated list: its
    // absolute rectangle cut to every parent's; nothing while the object or a parent is invisible
    // or the object is not in the current root's tree.
    void Invalidate();
    // How far (16.16) the object's drawing may reach beyond its rectangle: anti-aliased edges and
    // strokes centred on the outline. Invalidate covers it, so that a change leaves no marks.
    virtual int32_t GetDrawOverhang() const { return 0; }
    // Draws the object itself; true when something was drawn. Composites draw their children after
    // it and then call DoPostDraw.
    virtual bool DoDraw() { return false; }
    // True when DoDraw covers every pixel of the object's rectangle with opaque colour: a refresh
    // then leaves the area below it uncleared.
    virtual bool IsOpaque() const { return false; }

    // --- focus ---
    bool RequestFocus();
    bool IsFocussed() const;
    // Asked of the focus holder when another object requests the focus; true refuses the request.
    virtual bool KeepsFocus() const { return false; }

    // --- event handlers; each answers true when it handled the event. Positions are absolute
    // 16.16 values. Unhandled events go on to the parent. ---
    virtual bool DoClick(int32_t x, int32_t y);
    virtual bool OnLongClick(int32_t x, int32_t y);
    virtual bool OnDoubleClick(int32_t x, int32_t y);
    virtual bool OnButtonDown(int32_t x, int32_t y);
    virtual bool OnButtonUp(int32_t x, int32_t y);
    // The finger moved while this object is pressed: movement since the last step and the
    // absolute position.
    virtual bool DoDrag(int32_t dx, int32_t dy, int32_t absX, int32_t absY);
    virtual bool DoDragEnd(int32_t absX, int32_t absY);
    virtual bool DoZoom(int32_t x, int32_t y, int32_t factor);
    virtual bool DoMouseWheel(int32_t x, int32_t y, int16_t amount);
    virtual bool DoChar(char32_t character, uint32_t keyIdentifier, uint32_t modifiers);
    virtual bool DoKeyDown(uint32_t keyIdentifier, uint32_t modifiers);
    virtual bool DoKeyUp(uint32_t keyIdentifier, uint32_t modifiers);
    // Every raw event that reaches this object, before the handlers above (touch gestures of type
    // 20 only come here). True swallows the event.
    virtual bool DoUserEvent(const CGUIEvent& event);

    // Fields read and written directly by the runtime (names as the kit's streams spell them).
    int32_t XPos;
    int32_t YPos;
    int32_t Width;
    int32_t Height;
    bool Focussable = false;
    bool GrayedOut = false;
    bool Invisible = false;
    bool Disabled = false;
    uint8_t Alpha = 255;
    // The hit test passes through this object (its children stay reachable).
    uint8_t NotHitTestable = 0;

protected:
    // Tells the composites whose packed child places may have changed (see KitChildBoxes.h); a
    // composite also marks its own children's places.
    virtual void NotePlaceInvalidated();
    // For composites: marks the object so that the tree can tell composites apart cheaply.
    void MarkComposite() { m_isComposite = true; }
    // Setter bodies: nothing when the value is unchanged. A change of place, size or visibility
    // invalidates the area before and after; a change of look only the area.
    template <typename T>
    bool ChangeArea(T& field, const T& value) {
        if (field == value) {
            return false;
        }
        Invalidate();
        field = value;
        Invalidate();
        return true;
    }
    template <typename T>
    bool ChangeLook(T& field, const T& value) {
        if (field == value) {
            return false;
        }
        field = value;
        Invalidate();
        return true;
    }

private:
    friend class CGUICompositeObject;
    void AttachTo(CGUICompositeObject* parent);
    // What Invalidate adds; invalid when nothing of the object is shown.
    CGUIRect GetShownRect() const;

    CGUICompositeObject* m_parent = nullptr;
    uint32_t m_objectId = 0;
    bool m_isComposite = false;
    // Set while SetRelRect runs its four setters.
    bool m_holdInvalidation = false;
};
