#include "platform/kit/CGUIObject.h"

#include "platform/kit/CGUIAnimation.h"
#include "platform/kit/CGUICompositeObject.h"
#include "platform/kit/CGUIEventHandler.h"
#include "platform/kit/gfx/CGfxWrap.h"

CGUIObject::CGUIObject(CGUICompositeObject* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                       uint32_t objectId)
    : XPos(x), YPos(y), Width(width), Height(height), m_objectId(objectId) {
    AttachTo(parent);
}

CGUIObject::CGUIObject(CGUICompositeObject* parent, const CGUIRect& rect, uint32_t objectId)
    : XPos(rect.x1), YPos(rect.y1), Width(rect.GetWidth()), Height(rect.GetHeight()), m_objectId(objectId) {
    AttachTo(parent);
}

CGUIObject::~CGUIObject() {
    CGUIEventHandler::GetInstance().ObjectDestroyed(this);
    CGUIAnimationHandler::GetInstance().ObjectDestroyed(this);
    if (m_parent != nullptr) {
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
    SetXPos(rect.x1);
    SetYPos(rect.y1);
    SetWidth(rect.GetWidth());
    SetHeight(rect.GetHeight());
}

int32_t CGUIObject::GetAbsXPos() const { return m_parent ? m_parent->GetAbsXPos() + XPos : XPos; }

int32_t CGUIObject::GetAbsYPos() const { return m_parent ? m_parent->GetAbsYPos() + YPos : YPos; }

CGUIRect CGUIObject::GetAbsRect() const { return CGUIRect::FromSize(GetAbsXPos(), GetAbsYPos(), Width, Height); }

bool CGUIObject::IsDescendantOf(const CGUIObject* ancestor) const {
    for (const CGUIObject* obj = this; obj != nullptr; obj = obj->m_parent) {
        if (obj == ancestor) {
            return true;
        }
    }
    return false;
}

bool CGUIObject::IsVisibleInTree() const {
    for (const CGUIObject* obj = this; obj != nullptr; obj = obj->m_parent) {
        if (obj->Invisible) {
            return false;
        }
    }
    return true;
}

void CGUIObject::Invalidate() {
    if (CGfxWrap* gfx = CGfxWrap::GetInstance()) {
        gfx->InvalidateRect(GetAbsRect());
    }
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
