#include "platform/kit/KitChildBoxes.h"

#include "platform/kit/CGUICompositeObject.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace KitChildBoxes {
namespace {

struct List {
    std::vector<Box> boxes;
    // The child list the boxes follow, and whether a composite's invalidation asks to read them all.
    uint64_t version = 0;
    bool valid = false;
    // Children that invalidated themselves since the boxes were read; never followed while the
    // version is not the composite's (a child in it may be gone).
    std::vector<const CGUIObject*> touched;
    // Where each child stands in the list, for the touched ones; read again when the list changes.
    std::unordered_map<const CGUIObject*, uint32_t> slots;
    uint64_t slotsVersion = 0;
    bool slotsRead = false;
    uint64_t notes = 0;
};

struct Table {
    std::mutex mutex;
    std::unordered_map<const void*, List> lists;
};

Table& TheTable() {
    static Table* table = new Table();
    return *table;
}

Box BoxOf(const CGUIObject& child) { return Box{child.XPos, child.YPos, child.Width, child.Height}; }

void ReadAll(const CGUICompositeObject& composite, List& list) {
    const std::vector<CGUIObject*>& children = composite.GetChildren();
    list.boxes.resize(children.size());
    for (size_t i = 0; i < children.size(); ++i) {
        list.boxes[i] = BoxOf(*children[i]);
    }
    list.version = composite.GetChildrenVersion();
    list.valid = true;
    list.touched.clear();
}

// False when a touched child is not where the list says (the list must be read whole).
bool ReadTouched(const CGUICompositeObject& composite, List& list) {
    if (list.touched.empty()) {
        return true;
    }
    const std::vector<CGUIObject*>& children = composite.GetChildren();
    if (!list.slotsRead || list.slotsVersion != list.version) {
        list.slots.clear();
        for (size_t i = 0; i < children.size(); ++i) {
            list.slots.emplace(children[i], static_cast<uint32_t>(i));
        }
        list.slotsVersion = list.version;
        list.slotsRead = true;
    }
    for (const CGUIObject* child : list.touched) {
        const auto slot = list.slots.find(child);
        if (slot == list.slots.end() || slot->second >= children.size() || children[slot->second] != child) {
            return false;
        }
        list.boxes[slot->second] = BoxOf(*child);
    }
    list.touched.clear();
    return true;
}

} // namespace

void NoteInvalidated(const CGUIObject& object) {
    // Only crowded composites keep places: most invalidations need not look.
    const CGUICompositeObject* parent = object.GetParent();
    const bool crowdedParent = parent != nullptr && parent->GetNumberOfChildren() >= kMinimumChildren;
    // A composite is looked up by its address only: its own destructor's invalidation comes when
    // only its object part is left.
    if (!crowdedParent && !object.IsCompositeObject()) {
        return;
    }
    Table& table = TheTable();
    const std::lock_guard lock(table.mutex);
    if (table.lists.empty()) {
        return;
    }
    if (object.IsCompositeObject()) {
        if (const auto own = table.lists.find(static_cast<const void*>(&object));
            own != table.lists.end()) {
            own->second.valid = false;
            own->second.touched.clear();
            ++own->second.notes;
        }
    }
    if (!crowdedParent) {
        return;
    }
    const auto found = table.lists.find(parent);
    if (found == table.lists.end()) {
        return;
    }
    List& list = found->second;
    ++list.notes;
    if (!list.valid) {
        return;
    }
    // Many changes at once: reading the list whole is cheaper than finding each child.
    if (list.touched.size() >= list.boxes.size() / 4) {
        list.valid = false;
        list.touched.clear();
        return;
    }
    list.touched.push_back(&object);
}

void Forget(const CGUICompositeObject& composite) {
    Table& table = TheTable();
    const std::lock_guard lock(table.mutex);
    table.lists.erase(&composite);
}

std::span<const Box> Current(const CGUICompositeObject& composite) {
    Table& table = TheTable();
    const std::lock_guard lock(table.mutex);
    if (composite.GetNumberOfChildren() < kMinimumChildren) {
        table.lists.erase(&composite);
        return {};
    }
    List& list = table.lists[&composite];
    if (!list.valid || list.version != composite.GetChildrenVersion() ||
        list.boxes.size() != composite.GetNumberOfChildren() || !ReadTouched(composite, list)) {
        ReadAll(composite, list);
    }
    return list.boxes;
}

uint64_t NoteCount(const CGUICompositeObject& composite) {
    Table& table = TheTable();
    const std::lock_guard lock(table.mutex);
    const auto found = table.lists.find(&composite);
    return found != table.lists.end() ? found->second.notes : 0;
}

} // namespace KitChildBoxes
