/*
 * Refreshes the boxes lazily: the Note calls just record what went stale, and Current does the
 * reading when a walk asks for the list. It patches the touched entries while the child list is
 * still the one last read, and otherwise reads every child again.
 */
#include "platform/kit/KitChildBoxes.h"

#include "platform/kit/CGUICompositeObject.h"

namespace KitChildBoxes {
namespace {

Box BoxOf(const CGUIObject& child) { return Box{child.XPos, child.YPos, child.Width, child.Height}; }

} // namespace

void List::ReadAll(const CGUICompositeObject& composite) {
    const std::vector<CGUIObject*>& children = composite.GetChildren();
    m_boxes.resize(children.size());
    for (size_t i = 0; i < children.size(); ++i) {
        m_boxes[i] = BoxOf(*children[i]);
    }
    m_version = composite.GetChildrenVersion();
    m_valid = true;
    m_touched.clear();
}

// False when a touched child is not where the list says (the list must be read whole).
bool List::ReadTouched(const CGUICompositeObject& composite) {
    if (m_touched.empty()) {
        return true;
    }
    const std::vector<CGUIObject*>& children = composite.GetChildren();
    // The pointer-to-index map serves patching alone, so it is built at the first patch after the
    // child list changed and reused until the version moves again.
    if (!m_slotsRead || m_slotsVersion != m_version) {
        m_slots.clear();
        for (size_t i = 0; i < children.size(); ++i) {
            m_slots.emplace(children[i], static_cast<uint32_t>(i));
        }
        m_slotsVersion = m_version;
        m_slotsRead = true;
    }
    for (const CGUIObject* child : m_touched) {
        const auto slot = m_slots.find(child);
        if (slot == m_slots.end() || slot->second >= children.size() || children[slot->second] != child) {
            return false;
        }
        m_boxes[slot->second] = BoxOf(*child);
    }
    m_touched.clear();
    return true;
}

void List::NoteChild(const CGUIObject& child) {
    ++m_notes;
    if (!m_valid) {
        return;
    }
    // Many changes at once: reading the list whole is cheaper than finding each child.
    if (m_touched.size() >= m_boxes.size() / 4) {
        // With 100 boxes the 26th note since the last read lands here; repeated notes of one child
        // count too.
        NoteWhole();
        return;
    }
    m_touched.push_back(&child);
}

void List::NoteWhole() {
    ++m_notes;
    m_valid = false;
    m_touched.clear();
}

std::span<const Box> List::Current(const CGUICompositeObject& composite) {
    // The version is tested before ReadTouched runs, so noted pointers to children that may be
    // gone are dropped by ReadAll without being followed.
    if (!m_valid || m_version != composite.GetChildrenVersion() || m_boxes.size() != composite.GetNumberOfChildren() ||
        !ReadTouched(composite)) {
        ReadAll(composite);
    }
    // The span views m_boxes itself, so a later call may overwrite or move what it shows.
    return m_boxes;
}

} // namespace KitChildBoxes
