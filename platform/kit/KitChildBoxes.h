#pragma once
// The places of a crowded composite's children in one packed list, so that a refresh of a small
// dirty area finds the children it touches without visiting every child object (on a screen of a
// thousand objects that visit cost more than drawing the changed value). Each composite owns its
// list.
//
// The list follows the child list and the children's invalidations: a child that invalidates
// itself is looked at again before the next walk, a composite that invalidates itself has all its
// children looked at again, and any change of the child list rebuilds it. A child moved by
// writing its fields directly is found through the invalidation that must make the move visible
// (its own or its composite's). The list only rules children out; a child it lets through is
// tested on its own fields as before.

#include "platform/kit/CGUIRect.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

class CGUICompositeObject;
class CGUIObject;

namespace KitChildBoxes {

// Composites with fewer children are walked child by child: the list would not pay.
inline constexpr size_t kMinimumChildren = 64;

// A child's place relative to its composite (16.16), as its fields gave it.
struct Box {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// Whether the box shares a point with the area (composite coordinates, left and top inside,
// right and bottom outside); an empty box shares none.
inline bool Overlaps(const Box& box, int64_t left, int64_t top, int64_t right, int64_t bottom) {
    return box.width > 0 && box.height > 0 && box.x < right && left < int64_t{box.x} + box.width && box.y < bottom &&
           top < int64_t{box.y} + box.height;
}

class List {
public:
    // A child invalidated itself: its place may have changed.
    void NoteChild(const CGUIObject& child);
    // The composite invalidated itself: its children's places may all have changed.
    void NoteWhole();
    // The boxes, one per child in child-list order, brought up to date.
    std::span<const Box> Current(const CGUICompositeObject& composite);
    // Counts the invalidations noted; a walk that sees it change while children draw leaves the
    // list for the rest of that walk.
    uint64_t NoteCount() const { return m_notes; }

private:
    void ReadAll(const CGUICompositeObject& composite);
    bool ReadTouched(const CGUICompositeObject& composite);

    std::vector<Box> m_boxes;
    // The child list the boxes follow, and whether a composite's invalidation asks to read them all.
    uint64_t m_version = 0;
    bool m_valid = false;
    // Children that invalidated themselves since the boxes were read; never followed while the
    // version is not the composite's (a child in it may be gone).
    std::vector<const CGUIObject*> m_touched;
    // Where each child stands in the list, for the touched ones; read again when the list changes.
    std::unordered_map<const CGUIObject*, uint32_t> m_slots;
    uint64_t m_slotsVersion = 0;
    bool m_slotsRead = false;
    uint64_t m_notes = 0;
};

} // namespace KitChildBoxes
