/*
 * Decides whether an object's redraw can be skipped because something opaque hides all of it.
 * IsCovered follows the mode fixed at construction: either the pop-up stack is tested, or the kit
 * tree is walked for an object drawn later. One single rectangle must hide the object; two that
 * only cover it together do not count.
 */
#include "rendering/OverlapChecker.h"

#include "platform/kit/CGUICompositeObject.h"
#include "platform/kit/CGUIObject.h"
#include "platform/kit/gfx/CGfxWrap.h"
#include "rendering/OverlapScreensAbs.h"
#include "shell/ConfigAbs.h"

#include <algorithm>

namespace Rnd {

namespace {

OverlapChecker::Mode ModeOf(int setting) {
    switch (setting) {
    case 0: return OverlapChecker::Mode::None;
    case 2: return OverlapChecker::Mode::LaterObject;
    default: return OverlapChecker::Mode::Popup;
    }
}

bool IsSelfOrAncestorOf(const CGUIObject& candidate, const CGUIObject& object) {
    for (const CGUIObject* o = &object; o != nullptr; o = o->GetParent()) {
        if (o == &candidate) {
            return true;
        }
    }
    return false;
}

} // namespace

OverlapChecker::OverlapChecker(OverlapScreensAbs& screens, const ConfigAbs& config)
    : OverlapChecker(screens, config.GetOverlapCheck()) {}

OverlapChecker::OverlapChecker(OverlapScreensAbs& screens, int overlapCheck)
    : m_screens(screens), m_mode(ModeOf(overlapCheck)) {}

bool OverlapChecker::Contains(const CGUIRect& outer, const CGUIRect& inner) {
    return outer.Contains(inner.x1, inner.y1) && outer.Contains(inner.x2, inner.y2);
}

bool OverlapChecker::IsCovered(const CGUIObject* object) const {
    switch (m_mode) {
    case Mode::None: return false;
    case Mode::LaterObject: return CoveredByLaterObject(object);
    default: return CoveredByPopup(object);
    }
}

bool IsCoveredByPopup(const OverlapChecker& checker, const CGUIObject* object) { return checker.CoveredByPopup(object); }

bool OverlapChecker::CoveredByPopup(const CGUIObject* object) const {
    if (object == nullptr || !m_screens.IsAnyPopupOpen() || m_screens.IsHelpActive()) {
        return false;
    }
    const CGUIObject* top = m_screens.GetTopPopup();
    if (top != nullptr && IsSelfOrAncestorOf(*top, *object)) {
        return false;
    }
    if (const CGUICompositeObject* manager = m_screens.GetKitComposite(); manager != nullptr && top != nullptr) {
        // Children are in drawing order, so an object found after the top pop-up is painted over
        // it. Only direct children of the manager are found this way.
        const auto& children = manager->GetChildren();
        const auto at = std::find(children.begin(), children.end(), top);
        if (at != children.end() && std::find(at + 1, children.end(), object) != children.end()) {
            return false; // above the top pop-up
        }
    }
    const size_t count = m_screens.GetPopupCount();
    // An object inside a pop-up can be hidden only by those above it. With A, B and C stacked and
    // the object in B, start is 1: B is passed over as its ancestor and C is tested. For an object
    // outside all of them the search starts at 0.
    size_t start = 0;
    for (size_t i = 0; i < count; ++i) {
        const CGUIObject* popup = m_screens.GetPopupAt(i);
        if (popup != nullptr && IsSelfOrAncestorOf(*popup, *object)) {
            start = i;
            break;
        }
    }
    const CGUIRect rect = object->GetAbsRect();
    for (size_t i = start; i < count; ++i) {
        const CGUIObject* stacked = m_screens.GetPopupAt(i);
        if (stacked != nullptr && Contains(stacked->GetAbsRect(), rect) && !m_screens.IsSeeThrough(*stacked) &&
            !IsSelfOrAncestorOf(*stacked, *object)) {
            return true;
        }
    }
    return false;
}

bool OverlapChecker::CoveredByLaterObject(const CGUIObject* object) const {
    const CGUICompositeObject* manager = m_screens.GetKitComposite();
    if (object == nullptr || manager == nullptr) {
        return false;
    }
    CGUIRect area = object->GetAbsRect();
    if (const CGfxWrap* gfx = CGfxWrap::GetInstance()) {
        CGUIRect clip;
        gfx->GetCliprect(clip);
        // Only the part inside the clip rectangle has to be hidden, so a later object may count
        // even when it leaves clipped parts of this one free.
        area = area.Intersect(clip);
    }
    bool passed = false;
    return CoveredInside(*manager, *object, area, false, passed);
}

// All levels share the one passed flag. Take a screen holding the object and a button, followed by
// a pop-up: the screen is not tested, since passed is still false; inside it the object sets
// passed, then the button is tested, and back outside, the pop-up.
bool OverlapChecker::CoveredInside(const CGUICompositeObject& composite, const CGUIObject& object,
                                   const CGUIRect& area, bool nested, bool& passed) const {
    for (const CGUIObject* child : composite.GetChildren()) {
        if (child == &object) {
            passed = true;
            // Skips the object's own children too, so they never count as hiding it.
            continue;
        }
        // Before the object is reached, invisible composites are still searched, as it may be
        // inside one.
        if (passed && child->Invisible) {
            continue;
        }
        OverlapScreensAbs::ScreenItem item;
        if (passed && m_screens.GetScreenItem(*child, item) && item.seeThrough == 0 &&
            Contains(child->GetAbsRect(), area) &&
            (!nested || child->IsCompositeObject() || (item.typeId != kLineType && item.typeId != kPolygonType))) {
            return true;
        }
        if (child->IsCompositeObject() &&
            CoveredInside(static_cast<const CGUICompositeObject&>(*child), object, area, true, passed)) {
            return true;
        }
    }
    return false;
}

} // namespace Rnd
