#pragma once
// Finding screen objects among the screens on the display (the current main screen and the open
// pop-ups) by address only: an object asked about may be gone already, so it is never
// dereferenced, only compared with what the shown screens hold.

#include <vector>

class CGUICompositeObject;
class CGUIObject;
class ScreenObjectCommon;

namespace ShownObjects {

// The common member of a screen object's kit object; null for kit objects that are not screen
// objects.
ScreenObjectCommon* CommonOf(CGUIObject* object);

// Whether `object` lies somewhere below one of the roots.
bool Holds(const std::vector<const CGUICompositeObject*>& roots, const CGUIObject* object);
// Whether `object` is a clickable object somewhere below one of the roots.
bool HoldsClickable(const std::vector<const CGUICompositeObject*>& roots, const CGUIObject* object);
// Whether `common` is the common member of a clickable object somewhere below one of the roots.
bool HoldsClickableCommon(const std::vector<const CGUICompositeObject*>& roots, const ScreenObjectCommon* common);

} // namespace ShownObjects
