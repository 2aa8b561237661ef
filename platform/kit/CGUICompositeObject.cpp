/*
 * Keeps an object's children in one vector that is both the ownership list and the drawing order,
 * and walks it for lookup, flags, notifications and hit testing. Changes to the list raise
 * m_childrenVersion, and a child's parent pointer is kept in step with its membership.
 * Invalidations are also passed to an optional box list, which is created on demand for the
 * refresh walk.
 */
#include "platform/kit/CGUICompositeObject.h"

#include <algorithm>

CGUICompositeObject::CGUICompositeObject(CGUICompositeObject* parent, int32_t x, int32_t y, int32_t width,
                                         int32_t height, uint32_t objectId)
    : CGUIObject(parent, x, y, width, height, objectId) {
    // HitTest and the recursive walks rely on this mark before they static_cast a child to
    // CGUICompositeObject.
    MarkComposite();
}

CGUICompositeObject::CGUICompositeObject(CGUICompositeObject* parent, const CGUIRect& rect, uint32_t objectId)
    : CGUIObject(parent, rect, objectId) {
    MarkComposite();
}

CGUICompositeObject::~CGUICompositeObject() {
    // The children go without invalidating one by one: they lie inside this composite, whose
    // whole area the base destructor invalidates while it is still in its parent's tree (and a
    // composite outside the current root's tree shows nothing). The root empties itself first.
    // Children may delete siblings in their destructors: take them one at a time.
    while (!m_children.empty()) {
        // The child is off the list and has no parent before it is deleted, so its destructor does
        // not see this half-destroyed composite. A call to OnChildRemoved from here would reach
        // only the base version, as the derived part is already gone.
        CGUIObject* child = m_children.back();
        m_children.pop_back();
        ++m_childrenVersion;
        child->m_parent = nullptr;
        delete child;
    }
}

std::span<const KitChildBoxes::Box> CGUICompositeObject::CurrentChildBoxes() {
    // Once the count falls below the minimum the box list is freed, and ChildBoxNotes returns 0
    // again.
    if (m_children.size() < KitChildBoxes::kMinimumChildren) {
        m_childBoxes.reset();
        return {};
    }
    if (m_childBoxes == nullptr) {
        m_childBoxes = std::make_unique<KitChildBoxes::List>();
    }
    return m_childBoxes->Current(*this);
}

void CGUICompositeObject::NotePlaceInvalidated() {
    if (m_childBoxes != nullptr) {
        m_childBoxes->NoteWhole();
    }
    CGUIObject::NotePlaceInvalidated();
}

void CGUICompositeObject::NoteChildInvalidated(const CGUIObject& child) {
    if (m_childBoxes != nullptr) {
        m_childBoxes->NoteChild(child);
    }
}

void CGUICompositeObject::AddObject(CGUIObject* object) {
    if (object == nullptr || object == this) {
        return;
    }
    // Adding a present child again only raises it; a second entry in the list would get it deleted
    // twice.
    if (object->m_parent == this) {
        BringObjectToFront(object);
        return;
    }
    if (object->m_parent != nullptr) {
        // The old parent has to let go first, or two composites would both own the object and
        // delete it.
        object->m_parent->RemoveObject(object);
    }
    object->m_parent = this;
    m_children.push_back(object);
    ++m_childrenVersion;
    object->Invalidate();
}

void CGUICompositeObject::RemoveObject(CGUIObject* object) {
    if (object == nullptr || object->m_parent != this) {
        return;
    }
    // Must come before the detach: the object's position is relative to its parent, so the area it
    // leaves is found only while the parent pointer is set.
    object->Invalidate();
    DetachChild(object);
    object->m_parent = nullptr;
}

void CGUICompositeObject::DetachChild(CGUIObject* object) {
    // The hook runs only for an object that really was in the list, and an override already sees
    // the list without it.
    if (std::erase(m_children, object) > 0) {
        ++m_childrenVersion;
        OnChildRemoved(object);
    }
}

void CGUICompositeObject::DeleteAllObjects() {
    if (m_children.empty()) {
        return;
    }
    // The children draw inside this object only: one area for all of them, and none at all for a
    // screen that is thrown away unshown.
    Invalidate();
    // Children may delete siblings in their destructors: take them one at a time.
    while (!m_children.empty()) {
        CGUIObject* child = m_children.back();
        m_children.pop_back();
        ++m_childrenVersion;
        // The child is still whole at this point, so an override can compare or read it while
        // dropping its references.
        OnChildRemoved(child);
        child->m_parent = nullptr;
        delete child;
    }
}

void CGUICompositeObject::BringObjectToFront(CGUIObject* object) {
    auto it = std::find(m_children.begin(), m_children.end(), object);
    if (it == m_children.end()) {
        return;
    }
    // Raising A in A, B, C gives B, C, A. The rectangle stays the same, but what overlapped the
    // object must be redrawn beneath it.
    m_children.erase(it);
    m_children.push_back(object);
    ++m_childrenVersion;
    object->Invalidate();
}

bool CGUICompositeObject::HasChild(const CGUIObject* object) const {
    return std::find(m_children.begin(), m_children.end(), object) != m_children.end();
}

CGUIObject* CGUICompositeObject::GetObjectByID(uint32_t id, bool nested) const {
    // Direct children are checked before any descent, so a direct child with the id wins over a
    // descendant of an earlier sibling.
    for (CGUIObject* child : m_children) {
        if (child->GetID() == id) {
            return child;
        }
    }
    if (nested) {
        for (CGUIObject* child : m_children) {
            if (child->IsCompositeObject()) {
                if (CGUIObject* found = static_cast<CGUICompositeObject*>(child)->GetObjectByID(id, true)) {
                    return found;
                }
            }
        }
    }
    return nullptr;
}

void CGUICompositeObject::SetDisabledRecursive(bool disabled) {
    for (CGUIObject* child : m_children) {
        if (child->IsCompositeObject()) {
            static_cast<CGUICompositeObject*>(child)->SetDisabledRecursive(disabled);
        } else {
            child->SetDisabled(disabled);
        }
    }
    SetDisabled(disabled);
}

void CGUICompositeObject::NotifyRecursive(bool value) {
    for (CGUIObject* child : m_children) {
        if (child->IsCompositeObject()) {
            static_cast<CGUICompositeObject*>(child)->NotifyRecursive(value);
        } else {
            child->DoNotification(value);
        }
    }
    DoNotification(value);
}

CGUIObject* CGUICompositeObject::HitTest(int32_t absX, int32_t absY) {
    if (Invisible || !GetAbsRect().Contains(absX, absY)) {
        return nullptr;
    }
    // Starts at the last child, which is drawn on top. A composite child without a hit does not
    // end the search; the siblings beneath it are tried next.
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        CGUIObject* child = *it;
        // NotHitTestable is not checked before descending: such a composite is never the result
        // itself, but its children can still be hit.
        if (child->IsCompositeObject()) {
            if (CGUIObject* hit = static_cast<CGUICompositeObject*>(child)->HitTest(absX, absY)) {
                return hit;
            }
        } else if (!child->Invisible && !child->NotHitTestable && child->GetAbsRect().Contains(absX, absY)) {
            return child;
        }
    }
    return NotHitTestable ? nullptr : this;
}
