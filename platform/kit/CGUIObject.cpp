/*
 * Places an object in its parent's tree and works out which part of it the screen shows. Most
 * geometry questions are answered by walking the m_parent chain: upwards to add offsets, to look
 * for an ancestor or a hidden parent, and to clip. Invalidate first tells the parent about the
 * changed place, then hands the clipped rectangle to the graphics wrapper. Focus requests go to
 * the event handler singleton, and the default event handlers decline everything.
 */
#include "platform/kit/CGUIObject.h"

#include "platform/kit/CGUI.h"
#include "platform/kit/CGUIAnimation.h"
#include "platform/kit/CGUICompositeObject.h"
#include "platform/kit/CGUIEventHandler.h"
#include "platform/kit/gfx/CGfxWrap.h"

CGUIObject::CGUIObject(CGUICompositeObject* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                       uint32_t objectId)
    : XPos(x), YPos(y), Width(width), Height(height), m_objectId(objectId) {
    // Runs before any derived constructor body, so virtual calls made on this object while it is
    // being added reach the CGUIObject versions.
    AttachTo(parent);
}

CGUIObject::CGUIObject(CGUICompositeObject* parent, const CGUIRect& rect, uint32_t objectId)
    : XPos(rect.x1), YPos(rect.y1), Width(rect.GetWidth()), Height(rect.GetHeight()), m_objectId(objectId) {
    AttachTo(parent);
}

CGUIObject::~CGUIObject() {
    // Both singletons are told first, while the object is still linked to its parent.
    CGUIEventHandler::GetInstance().ObjectDestroyed(this);
    CGUIAnimationHandler::GetInstance().ObjectDestroyed(this);
    if (m_parent != nullptr) {
        // Must come before the detach: GetShownRect reaches the root through m_parent and would
        // find nothing to repaint afterwards.
        Invalidate();
        m_parent->DetachChild(this);
        m_parent = nullptr;
    }
}

void CGUIObject::AttachTo(CGUICompositeObject* parent) {
    if (parent != nullptr) {
        parent->AddObject(this);
    }
}

void CGUIObject::SetRelRect(const CGUIRect& rect) {
    if (rect.x1 == XPos && rect.y1 == YPos && rect.GetWidth() == Width && rect.GetHeight() == Height) {
        return;
    }
    // Adds the old rectangle, so it has to run before the first setter and outside the hold.
    Invalidate();
    {
        // Clears the flag at the end of the block even if a setter throws; otherwise the object
        // would never add a rectangle again.
        struct Hold {
            bool& held;
            explicit Hold(bool& flag) : held(flag) { held = true; }
            ~Hold() { held = false; }
            Hold(const Hold&) = delete;
            Hold& operator=(const Hold&) = delete;
        } hold(m_holdInvalidation);
        // The virtual setters are used rather than the fields, so that derived controls still
        // adjust their parts.
        SetXPos(rect.x1);
        SetYPos(rect.y1);
        SetWidth(rect.GetWidth());
        SetHeight(rect.GetHeight());
    }
    Invalidate();
}

int32_t CGUIObject::GetAbsXPos() const { return m_parent ? Fixed16::Add(m_parent->GetAbsXPos(), XPos) : XPos; }

int32_t CGUIObject::GetAbsYPos() const { return m_parent ? Fixed16::Add(m_parent->GetAbsYPos(), YPos) : YPos; }

CGUIRect CGUIObject::GetAbsRect() const { return CGUIRect::FromSize(GetAbsXPos(), GetAbsYPos(), Width, Height); }

bool CGUIObject::IsDescendantOf(const CGUIObject* ancestor) const {
    for (const CGUIObject* obj = this; obj != nullptr; obj = obj->m_parent) {
        if (obj == ancestor) {
            return true;
        }
    }
    return false;
}

// Looks only at the flags: an object in a tree that is not on screen can still answer true.
bool CGUIObject::IsVisibleInTree() const {
    for (const CGUIObject* obj = this; obj != nullptr; obj = obj->m_parent) {
        if (obj->Invisible) {
            return false;
        }
    }
    return true;
}

void CGUIObject::Invalidate() {
    // Also while held: the place read for the parent's child list is the one after the change.
    NotePlaceInvalidated();
    CGfxWrap* gfx = CGfxWrap::GetInstance();
    if (gfx == nullptr || m_holdInvalidation) {
        return;
    }
    const CGUIRect shown = GetShownRect();
    if (shown.IsComprehensive()) {
        gfx->InvalidateRect(shown);
    }
}

void CGUIObject::NotePlaceInvalidated() {
    if (m_parent != nullptr) {
        m_parent->NoteChildInvalidated(*this);
    }
}

CGUIRect CGUIObject::GetShownRect() const {
    // A screen being read or torn down hangs below no root: find that out before any arithmetic,
    // since every object of such a screen asks on each change.
    const CGUIObject* top = this;
    while (top->m_parent != nullptr) {
        top = top->m_parent;
    }
    // Also covers a missing root, since top is never null.
    if (top != CGUI::GetInstance()) {
        return CGUIRect();
    }
    // Upwards in one pass: area is in the coordinates of node's parent.
    const int32_t overhang = GetDrawOverhang();
    // Rounding outward makes partly covered edge pixels count as whole ones.
    CGUIRect area = overhang > 0 ? GetRelRect().Expanded(overhang).RoundedOutward() : GetRelRect();
    const CGUIObject* node = this;
    for (;;) {
        if (node->Invisible) {
            return CGUIRect();
        }
        const CGUICompositeObject* parent = node->m_parent;
        if (parent == nullptr) {
            break;
        }
        // The parent's own area starts at 0,0 in these coordinates, so clip first and move second.
        // For example, a child at x 90, 20 wide, in a parent 100 wide at x 50: 90-110 is cut to
        // 90-100, then moved to 140-150.
        area = area.Intersect(CGUIRect::FromSize(0, 0, parent->Width, parent->Height));
        if (!area.IsComprehensive()) {
            return CGUIRect();
        }
        area = area.Moved(parent->XPos, parent->YPos);
        node = parent;
    }
    return area;
}

bool CGUIObject::RequestFocus() { return CGUIEventHandler::GetInstance().RequestFocus(this); }

bool CGUIObject::IsFocussed() const { return CGUIEventHandler::GetInstance().GetFocussedObject() == this; }

bool CGUIObject::DoClick(int32_t, int32_t) { return false; }
bool CGUIObject::OnLongClick(int32_t, int32_t) { return false; }
bool CGUIObject::OnDoubleClick(int32_t, int32_t) { return false; }
bool CGUIObject::OnButtonDown(int32_t, int32_t) { return false; }
bool CGUIObject::OnButtonUp(int32_t, int32_t) { return false; }
bool CGUIObject::DoDrag(int32_t, int32_t, int32_t, int32_t) { return false; }
bool CGUIObject::DoDragEnd(int32_t, int32_t) { return false; }
bool CGUIObject::DoZoom(int32_t, int32_t, int32_t) { return false; }
bool CGUIObject::DoMouseWheel(int32_t, int32_t, int16_t) { return false; }
bool CGUIObject::DoChar(char32_t, uint32_t, uint32_t) { return false; }
bool CGUIObject::DoKeyDown(uint32_t, uint32_t) { return false; }
bool CGUIObject::DoKeyUp(uint32_t, uint32_t) { return false; }
bool CGUIObject::DoUserEvent(const CGUIEvent&) { return false; }
