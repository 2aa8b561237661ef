/*
 * Searches the tree of kit objects below the given roots and compares addresses. The three Holds
 * functions differ only in the test they pass to one shared walk, which stops at the first match.
 * The roots themselves are never tested, only what lies below them. CommonOf maps a kit object to
 * its common member and, unlike the searches, needs a live object or null.
 */
#include "screens/ShownObjects.h"

#include "controls/lists/ListComposite.h"
#include "objects/actions/ClickableObjectBase.h"
#include "objects/core/ScreenObjectBases.h"
#include "platform/kit/CGUICompositeObject.h"

#include <functional>

namespace {

// Walks every object below the roots until `found` answers true.
bool ShownObjectsAny(const std::vector<const CGUICompositeObject*>& roots,
                     const std::function<bool(CGUIObject&)>& found)
{
    // The copy of the roots doubles as the stack of composites still to be opened, so deep nesting
    // costs no recursion.
    std::vector<const CGUICompositeObject*> open = roots;
    while (!open.empty()) {
        const CGUICompositeObject* composite = open.back();
        open.pop_back();
        // A null root is skipped, so callers may pass a slot that has no screen.
        if (composite == nullptr) {
            continue;
        }
        for (CGUIObject* child : composite->GetChildren()) {
            if (found(*child)) {
                return true;
            }
            if (const auto* inner = dynamic_cast<const CGUICompositeObject*>(child)) {
                open.push_back(inner);
            }
        }
    }
    return false;
}

} // namespace

// The bases are tried one after another, each with its own Common(). A null object fails every
// cast and gives null.
ScreenObjectCommon* ShownObjects::CommonOf(CGUIObject* object)
{
    if (auto* plain = dynamic_cast<ScreenObjectBase*>(object)) {
        return &plain->Common();
    }
    if (auto* tagged = dynamic_cast<ScreenObjectBaseWithTagRef*>(object)) {
        return &tagged->Common();
    }
    if (auto* composite = dynamic_cast<CompositeScreenObject*>(object)) {
        return &composite->Common();
    }
    if (auto* composite = dynamic_cast<CompositeScreenObjectTagRef*>(object)) {
        return &composite->Common();
    }
    // A list that opens a keyboard for itself (the recipe list's names) is its target.
    if (auto* list = dynamic_cast<ListComposite*>(object)) {
        return &list->Common();
    }
    return nullptr;
}

bool ShownObjects::Holds(const std::vector<const CGUICompositeObject*>& roots, const CGUIObject* object)
{
    return object != nullptr && ShownObjectsAny(roots, [object](CGUIObject& child) { return &child == object; });
}

bool ShownObjects::HoldsClickable(const std::vector<const CGUICompositeObject*>& roots, const CGUIObject* object)
{
    if (object == nullptr) {
        return false;
    }
    return ShownObjectsAny(roots, [object](CGUIObject& child) {
        // The cast is made on the child found in the tree, never on `object`, which may be a stale
        // address.
        return &child == object && dynamic_cast<const ClickableObjectBase*>(&child) != nullptr;
    });
}

bool ShownObjects::HoldsClickableCommon(const std::vector<const CGUICompositeObject*>& roots,
                                        const ScreenObjectCommon* common)
{
    if (common == nullptr) {
        return false;
    }
    return ShownObjectsAny(roots, [common](CGUIObject& child) {
        auto* clickable = dynamic_cast<ClickableObjectBase*>(&child);
        // The common member is taken from the live child and compared by address; `common` itself
        // is not read.
        return clickable != nullptr && CommonOf(clickable) == common;
    });
}
