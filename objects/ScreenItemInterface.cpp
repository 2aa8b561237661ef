/*
 * Finds the screen item behind a kit object, or null for a null or foreign one, and turns a
 * rectangle's corners into position and size: x from 10 to 110 becomes width 100.
 */
#include "objects/ScreenItemInterface.h"

#include "platform/kit/CGUIObject.h"

ScreenItemInterface* AsScreenItem(CGUIObject* kitObject)
{
    auto* item = dynamic_cast<ScreenItemInterface*>(kitObject);
    return item != nullptr && item->GetObjectTag() == ScreenItemInterface::kObjectTag ? item : nullptr;
}

void SetObjectRect(CGUIObject& kitObject, const CGUIRect& rect)
{
    kitObject.SetXPos(rect.GetX1());
    kitObject.SetYPos(rect.GetY1());
    kitObject.SetWidth(rect.GetX2() - rect.GetX1());
    kitObject.SetHeight(rect.GetY2() - rect.GetY1());
}
