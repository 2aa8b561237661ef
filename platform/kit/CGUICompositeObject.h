#pragma once
// An object with children. Children are drawn first to last (last on top) after the composite
// itself and before DoPostDraw; the composite owns them and deletes them when it is deleted.
// Children are clipped to the composite's rectangle, in drawing and in the hit test.

#include "platform/kit/CGUIObject.h"
#include "platform/kit/KitChildBoxes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class CGUICompositeObject : public CGUIObject {
public:
    CGUICompositeObject(CGUICompositeObject* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                        uint32_t objectId = 0);
    CGUICompositeObject(CGUICompositeObject* parent, const CGUIRect& rect, uint32_t objectId = 0);
    ~CGUICompositeObject() override;

    // Takes ownership and puts the object on top. An object of another parent leaves that parent
    // first; a null object is ignored.
    virtual void AddObject(CGUIObject* object);
    // Removes without deleting; a null or foreign object is ignored.
    virtual void RemoveObject(CGUIObject* object);
    // Removes and deletes every child.
    void DeleteAllObjects();
    void BringObjectToFront(CGUIObject* object);

    size_t GetNumberOfChildren() const { return m_children.size(); }
    CGUIObject* GetChild(size_t index) const { return index < m_children.size() ? m_children[index] : nullptr; }
    const std::vector<CGUIObject*>& GetChildren() const { return m_children; }
    // Counts every change of the child list, so that a walk over it can tell cheaply whether
    // children came, went or moved meanwhile.
    uint64_t GetChildrenVersion() const { return m_childrenVersion; }
    bool HasChild(const CGUIObject* object) const;
    // First object with the id among the children (and, when nested, their descendants).
    CGUIObject* GetObjectByID(uint32_t id, bool nested) const;

    // Sets the flag on all children first (recursively), then on the composite itself.
    void SetDisabledRecursive(bool disabled);
    // Calls DoNotification on every child (recursively), then on the composite itself.
    void NotifyRecursive(bool value);

    // Topmost object under the absolute point that is visible, not excluded from hit testing and
    // inside every parent's rectangle; null when none.
    virtual CGUIObject* HitTest(int32_t absX, int32_t absY);

    // Called after the children were drawn.
    virtual bool DoPostDraw() { return false; }

    // The children's places for the refresh walk, one per child in child-list order; empty while
    // the composite has too few children for the list to pay.
    std::span<const KitChildBoxes::Box> CurrentChildBoxes();
    // Changes whenever an invalidation may have moved a child of the list.
    uint64_t ChildBoxNotes() const { return m_childBoxes != nullptr ? m_childBoxes->NoteCount() : 0; }

protected:
    // A child left this composite (removed or destroyed); derived composites drop references.
    virtual void OnChildRemoved(CGUIObject* object) { (void)object; }
    void NotePlaceInvalidated() override;

private:
    friend class CGUIObject;
    void DetachChild(CGUIObject* object);
    void NoteChildInvalidated(const CGUIObject& child);

    std::vector<CGUIObject*> m_children;
    uint64_t m_childrenVersion = 0;
    std::unique_ptr<KitChildBoxes::List> m_childBoxes;
};
